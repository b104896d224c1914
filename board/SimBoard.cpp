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
    mcuBus.Attach(0xA0, &deviceEeprom);
}

void SimBoard::SetDebugSlaveAddress(uint8_t address) {
    const auto board = Lock();
    pcBus.Detach(debugAddress_);
    debugAddress_ = address;
    pcBus.Attach(debugAddress_, &debugSlave);
}

}  // namespace board
