#pragma once
// A slave on the simulated I2C bus, seen at the level of whole bytes.
// The bus (or the pin decoder in front of it) calls these as the master's
// transfer unfolds.

#include <cstdint>

namespace board {

class I2cDevice {
public:
    virtual ~I2cDevice() = default;
    // The device's address was sent; read is the R/W bit. true acknowledges.
    virtual bool Begin(bool read) = 0;
    // A byte written by the master; true acknowledges it.
    virtual bool Write(uint8_t byte) = 0;
    // The next byte the device sends to the master.
    virtual uint8_t Read() = 0;
    // The master's acknowledge of the byte just read (false: no more wanted).
    virtual void MasterAck(bool /*ack*/) {}
    // STOP condition.
    virtual void Stop() {}
    // A repeated START that ends this device's transfer without a STOP. Most
    // devices take it as the end of the transfer; an EEPROM drops a page
    // write there.
    virtual void RepeatedStart() { Stop(); }
};

}  // namespace board
