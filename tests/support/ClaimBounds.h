#pragma once
// A printer port as a program claims it, in front of another (the board's
// wiring): everything passed on, and the bound of every claim asked for, so
// a test judges how long an action could wait on the port by what it asked,
// not by the wall-clock time of the action (which a loaded machine
// stretches).

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/PortIo.h"

namespace testing_support {

class ClaimBounds final : public platform::PortIo {
public:
    explicit ClaimBounds(platform::PortIo& wiring) : wiring_(wiring) {}
    void WritePort(uint16_t port, uint8_t value) override { wiring_.WritePort(port, value); }
    std::optional<uint8_t> ReadPort(uint16_t port) override { return wiring_.ReadPort(port); }
    platform::PortClaimResult Claim(std::chrono::milliseconds bound) override {
        bounds.push_back(bound);
        return wiring_.Claim(bound);
    }
    void Release() override { wiring_.Release(); }
    std::string Name() const override { return wiring_.Name(); }

    std::vector<std::chrono::milliseconds> bounds;

private:
    platform::PortIo& wiring_;
};

}  // namespace testing_support
