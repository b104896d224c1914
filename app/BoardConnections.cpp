#include "app/BoardConnections.h"

#include <cstdlib>
#include <string>

#include "board/SampleEdid.h"
#include "board/OdMemory.h"
#include "board/Scaler.h"
#include "board/SdramInterface.h"
#include "board/SimBoard.h"
#include "context/SettingsStore.h"
#include "isp/WriterEntryKey.h"
#include "link/ScalerModels.h"
#include "platform/Folders.h"
#include "platform/HardwareSettings.h"
#include "platform/IniFile.h"
#include "platform/LibusbBridge.h"
#include "platform/NullDevices.h"
#include "device/OdWrites.h"

namespace vex {

namespace {
constexpr uint16_t kPrinterPortBase = 0x378;

// BENCHDESK_SIM_ISP names the simulated board's ISP target: 6690 (as the
// board starts), 7310 or 7320.
void ChooseSimulatedIsp(BoardConnections& connections) {
    const char* name = std::getenv("BENCHDESK_SIM_ISP");
    if (name == nullptr || *name == '\0') return;
    const auto target = board::SimBoard::IspTargetNamed(name);
    if (!target) {
        connections.problems.push_back(std::string("BENCHDESK_SIM_ISP=") + name +
                                       " is not 6690, 7310 or 7320: the simulated board carries the KSX6690");
        return;
    }
    connections.simulated->SetIspTarget(*target);
}
}  // namespace

BoardConnections::BoardConnections() = default;
BoardConnections::BoardConnections(BoardConnections&&) noexcept = default;
BoardConnections::~BoardConnections() = default;

BoardConnections OpenHardwareBoard() {
    BoardConnections connections;
    platform::PortIoOpen opened = platform::OpenHardwarePortIo(kPrinterPortBase);
    if (opened.port) {
        connections.ownPort = std::move(opened.port);
    } else {
        connections.problems.push_back(opened.error);
        connections.portUnopened = opened.error;
        connections.ownPort = std::make_unique<platform::NullPortIo>();
    }
    // Without a bridge the USB link's notice says why: none named, or USB
    // access that could not be started.
    std::string noBridge;
    if (auto id = platform::UsbBridgeId()) {
        connections.ownUsb = platform::OpenLibusbBridgeLibrary(id->first, id->second, &noBridge);
        if (!connections.ownUsb) connections.problems.push_back(noBridge);
    } else {
        noBridge = platform::NoUsbBridgeIdReason();
    }
    if (!connections.ownUsb) connections.ownUsb = std::make_unique<platform::NullUsbBridgeLibrary>(noBridge);
    connections.port = connections.ownPort.get();
    connections.usb = connections.ownUsb.get();
    connections.deviceForCom = platform::SerialDeviceForCom;
    return connections;
}

BoardConnections OpenSimulatedBoard(platform::Clock& clock) {
    BoardConnections connections;
    const ScalerModelRow& model = *ScalerModelRowOf(kFallbackScalerType);
    connections.simulated = std::make_unique<board::SimBoard>(
        board::ScalerModelOf(model.chipId, model.pageCount, model.pageSelectRegister));
    {
        const auto lock = connections.simulated->Lock();
        connections.simulatedBlocks = AttachSimulatedScalerBlocks(connections.simulated->scaler, kFallbackScalerType);
        connections.simulatedSdram = std::make_unique<board::SdramInterface>(connections.simulated->scaler);
        connections.simulatedSdram->keepLog = false;
        connections.simulatedOd = std::make_unique<board::OdMemory>(connections.simulated->scaler,
                                                                    ODPageRegister(kFallbackScalerType));
    }
    // Its printer port is claimed as a ppdev port is: one program of this
    // user on the simulated board at a time.
    connections.simulated->printerPort.ShareClaimsWithThisUsersPrograms();
    connections.port = &connections.simulated->printerPort;
    connections.usb = &connections.simulated->usbBridge;
    connections.deviceForCom = [path = connections.simulated->serialPeer.DevicePath()](int) { return path; };
    ChooseSimulatedIsp(connections);
    // A simulated KSX7310 takes the writer key the program sends.
    if (board::McuIspEngine* isp = connections.simulated->McuIsp();
        isp != nullptr && isp->Kind() == board::McuIspEngine::Flavour::Ksx7310) {
        const uint16_t key = ReadWriterEntryKey(platform::IniFile(platform::SystemFolder() / SettingsStore::kIniName));
        const auto lock = connections.simulated->Lock();
        isp->SetWriterKey(static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key));
    }
    // The EDID EEPROM holds a monitor's EDID. It and the key EEPROM answer
    // no address for a 24C02's write cycle after each write they store; the
    // bridge's acknowledge polling takes time on the same clock, as a real
    // bridge's does, so it waits such a cycle out.
    {
        const auto lock = connections.simulated->Lock();
        board::PutSampleEdid(connections.simulated->edidEeprom);
        for (board::Eeprom24c* part : {&connections.simulated->edidEeprom, &connections.simulated->keyEeprom})
            part->SetTimedWriteCycle(&clock, board::Eeprom24c::kTypicalWriteCycleUs);
        connections.simulated->usbBridge.SetPollClock(&clock);
    }
    return connections;
}

}  // namespace vex
