#pragma once
// The main window on the Debug Message tab, with the simulated board's MCU
// running its debug-message firmware, and the ways to drive the monitor:
// the worker's run on the test's own thread (ended by the firmware's
// observer), or the real worker with waits on what the firmware has seen.

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "board/DebugFirmware.h"
#include "board/InterleavingChecker.h"
#include "tests/bench/MainWindowBench.h"
#include "tools/DebugMessagePage.h"

namespace testing_support {

struct Row {
    std::string content;
    std::string value;
    std::string hex;
    bool operator==(const Row&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << "{" << row.content << " | " << row.value << " | " << row.hex << "}";
}

struct DebugMessageBench : MainWindowBench {
    explicit DebugMessageBench(const PortOnWiring& portOnWiring = {}) : MainWindowBench(1, nullptr, portOnWiring) {
        board.debugSlave.SetDebugFirmware(true);
        PickTab(vex::TfMainForm::kTabDebugMessage);
        ClearLogs();
    }

    vex::DebugMessagePage& Page() { return *Main().debugMessage; }
    board::DebugFirmware& Firmware() { return board.debugSlave.Firmware(); }

    // Runs the worker here until done() holds after a firmware event, then
    // lets its rows land.
    void RunWorkerUntil(const std::function<bool()>& done) {
        Firmware().SetObserver([this, done](int) {
            if (done()) Page().Monitor().MonitorRun = 0;
        });
        Page().Monitor().MonitorRun = 1;
        Page().Monitor().RunWorker();
        Firmware().SetObserver({});
        Page().Monitor().DeliverEvents();
    }

    // The message rows (below the header), without Index and Time.
    std::vector<Row> Rows() {
        std::vector<Row> rows;
        ui::StringGrid& grid = *Page().DebugGrid;
        for (int r = 1; r < grid.RowCount() - vex::DebugMessagePage::kSpareRows; ++r)
            rows.push_back({grid.Cells(2, r), grid.Cells(3, r), grid.Cells(4, r)});
        return rows;
    }

    // Waits on the real time until the condition holds; false when it did
    // not within the bound, which is seconds more than any wait here needs.
    static bool WaitFor(const std::function<bool()>& condition,
                        std::chrono::milliseconds bound = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return condition();
    }

    static void LetQueuedCallsRun() { QCoreApplication::processEvents(); }
};

}  // namespace testing_support
