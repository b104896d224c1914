/*
 * Wires the simulated board. The constructor attaches the fixed devices to the PC's and MCU's
 * buses under the board lock, and the ISP functions swap the chip behind the control slave at
 * 0x94, adding the second KSX7320 slaves at 0x90 and 0x92 when asked. The bus changes take the
 * recursive lock, so a running link or peer thread sees the buses before or after a change.
 */
#include "board/SimBoard.h"

namespace board {

SimBoard::SimBoard(const ScalerModel& model, uint8_t debugSlaveAddress)
    : scaler(model),
      mcu(mcuBus),
      debugSlave(mcu),
      controlSlave(pcBus, mcuBus),
      printerPort(pcBus, 0x378, &lock_),
      usbBridge(pcBus, &lock_),
      serialPeer(mcu, &lock_),
      debugAddress_(debugSlaveAddress) {
    // The peer's thread already runs.
    const auto board = Lock();
    pcBus.Attach(debugAddress_, &debugSlave);
    pcBus.Attach(0xA0, &edidEeprom);
    pcBus.Attach(0xA2, &keyEeprom);
    pcBus.Attach(McuControlSlave::kAddress, &controlSlave);
    mcuBus.Attach(Scaler::kAddress, &scaler);
    deviceEeprom.SetWriteCycleAttempts(kDeviceEepromWriteCycle);
    mcuBus.Attach(0xA0, &deviceEeprom);
    mcuBus.Attach(0xAC, &hdcpKeyEeprom);
    mcuBus.Attach(0xAE, &hdcpRestEeprom);
    // This runs under the constructor's lock; the recursive mutex lets SetIspTarget take it again.
    SetIspTarget(IspTarget::Ksx6690);
}

namespace {
constexpr uint8_t kIspAddressSlave = 0x96;
constexpr uint8_t kSecondControlSlave = 0x90;
constexpr uint8_t kSecondAddressSlave = 0x92;
}  // namespace

std::optional<SimBoard::IspTarget> SimBoard::IspTargetNamed(const std::string& name) {
    // Only an exact match counts: "KSX6690" or " 6690" gives nothing.
    if (name == "6690") return IspTarget::Ksx6690;
    if (name == "7310") return IspTarget::Ksx7310;
    if (name == "7320") return IspTarget::Ksx7320;
    return std::nullopt;
}

void SimBoard::DetachIsp() {
    // Slaves are detached only for chips that exist, so the constructor's first call detaches
    // nothing.
    if (isp_) pcBus.Detach(kIspAddressSlave);
    if (secondIsp_) {
        pcBus.Detach(kSecondControlSlave);
        pcBus.Detach(kSecondAddressSlave);
    }
    // The control slave lets go of the chip before the chips are destroyed, so it never points at
    // a freed engine.
    controlSlave.SetIspChip(nullptr);
    secondControl_.reset();
    secondIsp_.reset();
    isp_.reset();
}

void SimBoard::SetIspTarget(IspTarget target, int brand) {
    const auto board = Lock();
    // The control slave stays at 0x94; only the chip behind it and the address slaves change, and
    // each call builds a fresh chip, so nothing of the previous target's state carries over.
    DetachIsp();
    switch (target) {
        case IspTarget::Ksx6690:
            isp_ = std::make_unique<SerialFlashProgrammer>(brand);
            break;
        case IspTarget::Ksx7310:
            isp_ = std::make_unique<McuIspEngine>(McuIspEngine::Flavour::Ksx7310);
            break;
        case IspTarget::Ksx7320:
            isp_ = std::make_unique<McuIspEngine>(McuIspEngine::Flavour::Ksx7320);
            secondIsp_ = std::make_unique<McuIspEngine>(McuIspEngine::Flavour::Ksx7320);
            secondControl_ = std::make_unique<IspControlSlave>(*secondIsp_);
            pcBus.Attach(kSecondControlSlave, secondControl_.get());
            pcBus.Attach(kSecondAddressSlave, &secondIsp_->AddressSlave());
            break;
    }
    // The chip's mode bits live in the control slave's registers.
    controlSlave.SetIspChip(isp_.get());
    pcBus.Attach(kIspAddressSlave, &isp_->AddressSlave());
}

void SimBoard::SetIspAbsent(bool absent) {
    const auto board = Lock();
    // Only the first target's slaves go silent; a KSX7320's second pair at 0x90/0x92 keeps
    // answering.
    pcBus.SetAbsent(McuControlSlave::kAddress, absent);
    pcBus.SetAbsent(kIspAddressSlave, absent);
}

void SimBoard::SetLinkConnected(Link link, bool connected) {
    switch (link) {
        case Link::PrinterPort:
            printerPort.SetBoardConnected(connected);
            break;
        case Link::Serial:
            serialPeer.SetConnected(connected);
            break;
        case Link::Usb:
            // Unplugging tells the program (the hot-plug handler) at once.
            if (connected) {
                usbBridge.Plug();
            } else {
                usbBridge.Unplug();
            }
            break;
    }
}

void SimBoard::SetDebugSlaveAddress(uint8_t address) {
    const auto board = Lock();
    // Detaching before attaching keeps one debug slave on the bus, and moving it to the address it
    // already has leaves it attached there.
    pcBus.Detach(debugAddress_);
    debugAddress_ = address;
    pcBus.Attach(debugAddress_, &debugSlave);
}

}  // namespace board
