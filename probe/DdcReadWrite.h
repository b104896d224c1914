#pragma once
// The EDID transfers between the image and the monitor's EDID at 0xA0: the
// 128-byte block in one write (the MCU's memory), byte writes each with the
// speed's pause and then, once the part took its address, the EEPROM's
// write cycle waited out by polling it, fast and slow reads into the
// read-back, and the comparisons. Every address is tried even after a
// missing acknowledge; the run fails when any of its transactions did. A
// transfer whose claim of the port was refused (another program holds it)
// ends the run there, failed: nothing is sent or waited for after it. The
// window shows the result's text in its status panel and picks the lamp
// colour with LampColor: red after every write (its check turns it blue),
// blue after a good read.

#include <cstdint>
#include <string>

namespace probe {

class DdcData;
class Iic2;

struct DdcTransferResult {
    bool write = false;
    bool ok = false;
    std::string text;  // "Write Data is Ok" ... "Read Data is Fail"
};

class DdcReadWrite {
public:
    static constexpr uint8_t kDevice = 0xA0;
    static constexpr int32_t kLampRed = 0x0000FF;   // blue-green-red
    static constexpr int32_t kLampBlue = 0xFF0000;

    DdcReadWrite(Iic2& master, DdcData& ddc) : master_(master), ddc_(ddc) {}

    DdcTransferResult Write_Ddc_Block();
    DdcTransferResult Write_Ddc_Bytes();
    DdcTransferResult Write_HDMI_Ddc();
    DdcTransferResult Read_Ddc();
    DdcTransferResult Read_Ddc_Slow();
    DdcTransferResult Read_HDMI_Ddc();
    bool Verify_Ddc() const;
    bool Verify_HDMI_Ddc() const;

    static int32_t LampColor(const DdcTransferResult& result);

private:
    DdcTransferResult WriteBytes(int count);
    DdcTransferResult Read(int count, bool pause);
    bool Verify(int count) const;

    Iic2& master_;
    DdcData& ddc_;
};

}  // namespace probe
