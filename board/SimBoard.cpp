#include "board/SimBoard.h"

namespace board {

SimBoard::SimBoard(const ScalerModel& model, uint8_t debugSlaveAddress)
    : scaler(model), mcu(mcuBus), debugSlave(mcu), printerPort(pcBus), usbBridge(pcBus), serialPeer(mcu), debugAddress_(debugSlaveAddress) {
    pcBus.Attach(debugAddress_, &debugSlave);
    pcBus.Attach(0xA0, &edidEeprom);
    pcBus.Attach(0xA2, &keyEeprom);
    mcuBus.Attach(Scaler::kAddress, &scaler);
    mcuBus.Attach(0xA0, &deviceEeprom);
}

void SimBoard::SetDebugSlaveAddress(uint8_t address) {
    pcBus.Detach(debugAddress_);
    debugAddress_ = address;
    pcBus.Attach(debugAddress_, &debugSlave);
}

}  // namespace board
