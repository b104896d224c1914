/*
 * Makes the monitor's supply-switch port: an installed maker if there is one, else a COM1 serial
 * port whose open and close are the switch.
 */
#include "probe/SupplySwitchPort.h"

#include "platform/HardwareSettings.h"
#include "platform/SerialPort.h"

namespace probe {

namespace {

class ComPortSwitch : public SupplySwitchPort {
public:
    bool Open(std::string* problem) override {
        auto opened = platform::OpenSerialDevice(platform::SerialDeviceForCom(1));
        if (!opened.port) {
            if (problem != nullptr) *problem = platform::SerialPortProblem(opened);
            return false;
        }
        // A failed line setting returns false and the opened port is dropped here, so IsOpen stays
        // false.
        if (!opened.port->SetLine(9600, problem)) return false;
        port_ = std::move(opened.port);
        return true;
    }
    bool Close() override {
        port_.reset();
        return true;
    }
    bool IsOpen() const override { return port_ != nullptr; }

private:
    std::unique_ptr<platform::SerialPort> port_;
};

SupplySwitchMaker& Maker() {
    // A function-local static, built on first use, holds the maker that SetSupplySwitchMaker
    // installs.
    static SupplySwitchMaker maker;
    return maker;
}

}  // namespace

void SetSupplySwitchMaker(SupplySwitchMaker maker) { Maker() = std::move(maker); }

std::unique_ptr<SupplySwitchPort> MakeSupplySwitchPort() {
    if (Maker()) return Maker()();
    return std::make_unique<ComPortSwitch>();
}

}  // namespace probe
