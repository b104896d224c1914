#include "probe/DdcReadWrite.h"

#include "probe/DdcData.h"
#include "probe/port/Iic2.h"
#include "probe/port/IicDelay.h"
#include "probe/port/IicPort.h"

namespace probe {

namespace {

constexpr int kBlock = 128;

DdcTransferResult Outcome(bool write, bool ok) {
    const std::string what = write ? "Write Data is " : "Read Data is ";
    return {write, ok, what + (ok ? "Ok" : "Fail")};
}

}  // namespace

DdcTransferResult DdcReadWrite::Write_Ddc_Block() {
    // One bus operation: no other program's byte comes between its transfers.
    const IicPort::Operation operation(master_.Port());
    auto& buf = master_.IicWriteBuf;
    buf[0] = kDevice;
    buf[1] = 0x00;
    for (int i = 0; i < kBlock; ++i) {
        buf[static_cast<size_t>(i) + 2] = static_cast<uint8_t>(ddc_.DdcImage[static_cast<size_t>(i)]);
    }
    master_.IicWrite(kBlock + 2, Iic2::kStartAndStop);
    return Outcome(true, !master_.LastWriteMissedAck());
}

DdcTransferResult DdcReadWrite::WriteBytes(int count) {
    // One bus operation: no other program's byte comes between its transfers.
    const IicPort::Operation operation(master_.Port());
    bool ok = true;
    auto& buf = master_.IicWriteBuf;
    for (int address = 0; address < count; ++address) {
        buf[0] = kDevice;
        buf[1] = static_cast<uint16_t>(address);
        buf[2] = static_cast<uint8_t>(ddc_.DdcImage[static_cast<size_t>(address)]);
        master_.IicWrite(3, Iic2::kStartAndStop);
        // Another program holds the port: nothing went out, and nothing
        // after it is tried, so the refusal is told at once.
        if (master_.Port().OperationRefused()) return Outcome(true, false);
        if (master_.LastWriteMissedAck()) ok = false;
        // At least the speed's pause, then until the part answers again: at
        // low speeds the pause is shorter than its write cycle (or none). A
        // part that refused its address stores nothing and is not waited
        // for: a missing one would cost the whole bound at every address.
        master_.Timing().LongDelay201();
        if (master_.LastWriteAddressAcked() && !master_.WaitOutWriteCycle(kDevice)) ok = false;
    }
    return Outcome(true, ok);
}

DdcTransferResult DdcReadWrite::Write_Ddc_Bytes() { return WriteBytes(kBlock); }

DdcTransferResult DdcReadWrite::Write_HDMI_Ddc() { return WriteBytes(2 * kBlock); }

DdcTransferResult DdcReadWrite::Read(int count, bool pause) {
    // One bus operation: no other program's byte comes between its transfers.
    const IicPort::Operation operation(master_.Port());
    bool ok = true;
    auto& buf = master_.IicWriteBuf;
    for (int address = 0; address < count; ++address) {
        buf[0] = kDevice;
        buf[1] = static_cast<uint16_t>(address);
        if (master_.IicRead(kDevice, static_cast<uint8_t>(address), 1) != 0) ok = false;
        if (master_.Port().OperationRefused()) return Outcome(false, false);  // as for a write
        // A failed read leaves the buffer as it was; the check shows it.
        ddc_.DdcReadBack[static_cast<size_t>(address)] = static_cast<int16_t>(master_.IicReadBuf[0]);
        if (pause) master_.Timing().LongDelay101();
    }
    return Outcome(false, ok);
}

DdcTransferResult DdcReadWrite::Read_Ddc() { return Read(kBlock, false); }

DdcTransferResult DdcReadWrite::Read_Ddc_Slow() { return Read(kBlock, true); }

DdcTransferResult DdcReadWrite::Read_HDMI_Ddc() { return Read(2 * kBlock, true); }

bool DdcReadWrite::Verify(int count) const {
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<size_t>(i);
        if (ddc_.DdcImage[at] != ddc_.DdcReadBack[at]) return false;
    }
    return true;
}

bool DdcReadWrite::Verify_Ddc() const { return Verify(kBlock); }

bool DdcReadWrite::Verify_HDMI_Ddc() const { return Verify(2 * kBlock); }

int32_t DdcReadWrite::LampColor(const DdcTransferResult& result) {
    return (!result.write && result.ok) ? kLampBlue : kLampRed;
}

}  // namespace probe
