#pragma once
// The probe's EDID image and the fields its writer window shows and edits:
// manufacturer letters, input type, the serial-number and monitor-name
// descriptors, the first detailed timing, week, year, the 31-bit serial
// number and the scan code that becomes a serial-number descriptor; and the
// checksums of the base block and one extension block. No Qt: decoders
// return texts, and messages go to ShowMessage, which the window connects
// to its dialogs.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace probe {

struct DdcParams {
    int16_t AutoIncrease = 0;
    int16_t MemoryType = 0;
    int16_t EditMode = 0;
    int16_t DdcTypeIndex = 1;
    int16_t ScanCodeLength = 15;
    int16_t WriteToPowerDownMs = 1000;
    int16_t PowerDownToPowerUpMs = 1000;
    int16_t PowerUpToCheckMs = 2000;
    int16_t WriteToCheckMs = 2000;
    int16_t CustomerProcess = 1;
};

class DdcData {
public:
    std::array<int32_t, 257> DdcImage{};
    std::array<int16_t, 257> DdcFileBuffer{};
    std::array<int16_t, 257> DdcReadBack{};
    std::array<std::array<int16_t, 19>, 5> DdcDescTable{};
    std::array<std::string, 257> DdcHexText;
    int32_t DdcWeek = 0;
    int32_t DdcYear = 0;
    int32_t DdcSerialId = 0;
    std::string DdcSerialText;
    std::array<int16_t, 18> ScanDescriptor{};
    DdcParams Params;

    std::function<void(const std::string&)> ShowMessage;

    void Load_Ddc_Data();
    void Load_HDMI_Data();

    // Texts are UTF-8; descriptor bytes are taken as Windows-1252.
    std::string Get_Mfg_Name() const;
    std::string Get_Input_Type() const;
    std::string Get_Serial_Number() const;
    std::string Get_Monitor_Name() const;
    // "1280x1024@60Hz  108MHz"; empty when a total is zero.
    std::string Get_Timing_Detail() const;

    // Each returns the value for its scroll bar.
    int32_t Get_Week_Data();
    int32_t Get_Year_Data();
    void Get_Serial_ID();
    // Take a box's text into the image; false (nothing changed) when it
    // holds no number or one outside the field (week 0-255, year
    // 1990-2245, serial 0-2147483647).
    bool Set_Week_Data(const std::string& weekText);
    bool Set_Year_Data(const std::string& yearText);
    bool Set_Serial_ID(const std::string& serialText);
    // The accepted code (for the Text1 box); nullopt after "ZPR ID Input
    // Error". The window empties the ZPRID box in both cases.
    std::optional<std::string> Scan_Code_To_Serial(const std::string& zprid);

    void Check_Sum_128();
    void Check_Sum_256();

private:
    void Load(int bytes);
    uint8_t Byte(int index) const { return static_cast<uint8_t>(DdcImage[static_cast<size_t>(index)]); }
    std::string DescriptorText(int tag) const;
    void RepairChecksum(int first);
    void Show(const std::string& text) const;
};

}  // namespace probe
