/*
 * Passes writes, bit tests and byte assembly to the shared Iic2 master. It builds the read without
 * a sub-address from that master's steps: start, SDA then SCL low, the address with the read bit,
 * one acknowledge clock, a 101-long-delay wait, then receive and stop.
 */
#include "probe/PLQ830Iic2.h"

#include "probe/port/Iic2.h"
#include "probe/port/IicDelay.h"
#include "probe/port/IicPort.h"

namespace probe {

uint16_t PLQ830Iic2::IicWrite(int count, int flags) { return master_.IicWrite(count, flags); }

bool PLQ830Iic2::TestBit(int value, int n) { return Iic2::TestBit(value, n); }

uint8_t PLQ830Iic2::BitsToByte() const { return master_.BitsToByte(); }

uint16_t PLQ830Iic2::IicReadDirect(uint8_t slave, int count) {
    const IicPort::Operation operation(master_.Port());
    if (!master_.CountFits(count)) return 1;
    IicPort& port = master_.Port();
    // The failed-read count from before the transfer, handed to ReceiveAndStop for comparison.
    const uint32_t failedBefore = port.FailedReads();
    Iic& timing = master_.Timing();
    master_.Start();
    timing.Delay();
    port.SDA_L();
    timing.Delay();
    port.SCL_L();
    master_.SendByte(slave | 0x01);
    master_.AckClock();  // the answer is not looked at
    timing.LongDelay101();
    return master_.ReceiveAndStop(count, failedBefore) ? 0 : 1;
}

}  // namespace probe
