#pragma once
// The master of the second maker's MCU debug port: the same write as Iic2,
// and a read without a sub-address that waits 101 long delays with SCL high
// after the address, while the MCU fetches the answer. It shares Iic2's
// buffers and bit routines.

#include <cstdint>

namespace probe {

class Iic2;

class PLQ830Iic2 {
public:
    explicit PLQ830Iic2(Iic2& master) : master_(master) {}

    uint16_t IicWrite(int count, int flags);
    // 0 once the count fits the buffer (the address's acknowledge is not
    // looked at); 1 without any port access when it does not, and 1 with
    // the read buffer as it was when a port read failed.
    uint16_t IicReadDirect(uint8_t slave, int count);
    static bool TestBit(int value, int n);
    uint8_t BitsToByte() const;

private:
    Iic2& master_;
};

}  // namespace probe
