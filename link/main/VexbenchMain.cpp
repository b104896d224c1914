// vexbench: the register bench, ISP, EDID and tuning tools for monitor boards.
// Talks to the real board unless BENCHDESK_BOARD=sim selects the simulated one.

#include <QApplication>

#include <cstdio>
#include <memory>

#include "board/ScalerModels.h"
#include "board/SimBoard.h"
#include "link/VexBench.h"
#include "platform/BoardSelection.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/HardwareSettings.h"
#include "platform/LibusbBridge.h"
#include "platform/StartProgram.h"
#include "ui/QtDialogs.h"

namespace {

// The printer port when none can be opened: nothing answers, SDA reads high.
class UnconnectedPort : public platform::PortIo {
public:
    void WritePort(uint16_t, uint8_t) override {}
    uint8_t ReadPort(uint16_t) override { return 0x00; }
};

// The USB side when libusb cannot start or no bridge id is set.
class NoBridgeLibrary : public platform::UsbBridgeLibrary {
    class Device : public platform::UsbBridgeDevice {
    public:
        int DeviceCount() override { return 0; }
        bool Open(int) override { return false; }
        void Reset() override {}
        bool IsOpen() override { return false; }
        int EndpointCount() override { return 0; }
        platform::UsbEndpointInfo Endpoint(int) override { return {}; }
        void SetBulkIn(uint8_t) override {}
        void SetBulkOut(uint8_t) override {}
        void Transfer(bool, uint8_t*, long& length) override { length = 0; }
    };

public:
    std::unique_ptr<platform::UsbBridgeDevice> CreateDevice() override { return std::make_unique<Device>(); }
    void SetDeviceChangeHandler(std::function<void()>) override {}
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Windows are only hidden when closed; the connection window's close
    // ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::SteadyClock clock;
    ui::QtDialogs dialogs("Quorvex Bench Desk");

    std::unique_ptr<board::SimBoard> sim;
    std::unique_ptr<platform::PortIo> hardwarePort;
    std::unique_ptr<platform::UsbBridgeLibrary> hardwareUsb;
    platform::PortIo* port = nullptr;
    platform::UsbBridgeLibrary* usb = nullptr;
    vex::Rs232Link::DeviceForCom deviceForCom = platform::SerialDeviceForCom;

    if (platform::SimulatedBoardSelected()) {
        // The simulated board carries the model that "Configuration" selects.
        sim = std::make_unique<board::SimBoard>(board::ModelPreset(9));
        port = &sim->printerPort;
        usb = &sim->usbBridge;
        deviceForCom = [path = sim->serialPeer.DevicePath()](int) { return path; };
    } else {
        platform::PortIoOpen opened = platform::OpenHardwarePortIo(0x378);
        if (opened.port) {
            hardwarePort = std::move(opened.port);
        } else {
            std::fprintf(stderr, "vexbench: %s\n", opened.error.c_str());
            hardwarePort = std::make_unique<UnconnectedPort>();
        }
        port = hardwarePort.get();
        if (auto id = platform::UsbBridgeId()) {
            std::string error;
            hardwareUsb = platform::OpenLibusbBridgeLibrary(id->first, id->second, &error);
            if (!hardwareUsb) std::fprintf(stderr, "vexbench: %s\n", error.c_str());
        }
        if (!hardwareUsb) hardwareUsb = std::make_unique<NoBridgeLibrary>();
        usb = hardwareUsb.get();
    }

    vex::VexBench program(vex::VexServices{clock, dialogs, platform::SystemFolder(), platform::ProgramFolder(), *port,
                                           *usb, deviceForCom, platform::StartProgram});
    program.CreateWindows();
    return program.Run();
}
