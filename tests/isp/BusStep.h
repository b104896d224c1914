#pragma once
// Where a step of a healthy ISP run begins in the run's bus transactions,
// so that a test can make the board fall silent right there
// (board::I2cBus::FallSilentAfter) and see the run end on that step.

#include <string>
#include <vector>

namespace testing_support {

// The index of the occurrence-th transaction (from 1) that starts with
// prefix; transactions.size() when there is none.
inline size_t BusStepAt(const std::vector<std::string>& transactions, const std::string& prefix, int occurrence = 1) {
    for (size_t i = 0; i < transactions.size(); ++i)
        if (transactions[i].starts_with(prefix) && --occurrence == 0) return i;
    return transactions.size();
}

}  // namespace testing_support
