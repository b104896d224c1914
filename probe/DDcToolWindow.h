#pragma once
// "Ddc Write Tool": the EDID writing station. It shows the image's base block
// as a hex grid beside its decoded fields, loads images from files or the
// monitor, applies a scanned product code, writes the image to 0xA0 and
// checks it by reading back after a delay, optionally after switching the
// monitor's supply off and on. Settings come from Ddc.par.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "probe/WorkingFrame.h"

namespace ui {
class CheckBox;
class ComboBox;
class Edit;
class GroupBox;
class Label;
class Lamp;
class MenuBar;
class MenuItem;
class RadioButton;
class StatusBar;
class Timer;
class VerticalScrollBar;
}  // namespace ui

namespace probe {

class HDMIDDCRead;
class KeyUpEdit;
class SupplySwitchPort;
struct DdcTransferResult;

inline constexpr char kKind128[] = "128Byte EDID Data";
inline constexpr char kKind256[] = "HDMI 256Byte EDID Data";

class DDcTool : public WorkingFrame {
public:
    explicit DDcTool(ProbeProgram& program);
    ~DDcTool() override;

    // Start-up: Ddc.par, the controls, the start image "new.dat".
    void Form_Load();

    void EDID_Read_Data_Show();
    void HDMIEDID_Read_Data_Show();
    void Show_Ddc_Info();
    void HDMIShow_Ddc_Info() { Show_Ddc_Info(); }
    void Show_Week_Data();
    void Show_Year_Data();
    void Show_Serial_ID();
    void Show_Check_Inc();
    void Show_EDID_VER();
    void Memory_Value_Change();
    void Edit_Mode_Change();
    void text7_serial_ID_PROCESS();

    void Text8_KeyUp(int index, int key);
    void VScroll1_Change();
    void VScroll2_Change();

    void Command1_Click();
    void ZPRID_KeyUp(int key);
    void Timer4_Timer();
    void Timer2_Timer();
    void Timer3_Timer();
    void Timer1_Timer();

    void smOLumoFile_Click();
    void smOVrnFile_Click();
    void smOQMDF_Click();
    void smOQDDC_Click();
    void OHDBF_Click();
    void OHDTF_Click();
    void smSave_Click();
    void smSLumoFile_Click();
    void smSVrnFile_Click();
    void smReadDdc_Click();
    void smReadHDMIDdc_Click();

    std::string DdcDataKind = kKind128;
    // The last name a file dialog returned.
    std::string LastFileName;

    std::array<KeyUpEdit*, 128> Text8{};
    ui::Edit* Text2;
    ui::VerticalScrollBar* VScroll1;
    ui::Edit* Text4;
    ui::VerticalScrollBar* VScroll2;
    ui::Edit* Manufacturer_name;
    ui::Edit* Text7;
    ui::CheckBox* Check1;
    ui::Edit* Input_Tpye;
    ui::Edit* Timing_Detail;
    ui::Edit* Serial_Number;
    ui::Edit* Monitor_Name;
    ui::Edit* DDCTYPE;
    ui::GroupBox* Frame1;
    ui::RadioButton* Option1;
    ui::RadioButton* Option2;
    ui::GroupBox* Frame2;
    ui::RadioButton* Option3;
    ui::RadioButton* Option4;
    ui::ComboBox* Combo1;
    ui::Edit* Text1;
    KeyUpEdit* ZPRID;
    ui::CheckBox* Check2;
    ui::Edit* Text5;
    ui::Edit* Text6;
    ui::Edit* Text3;
    ui::Edit* Text9;
    ui::Lamp* Shape1;
    ui::Button* Command1;
    ui::StatusBar* StatusBar1;
    ui::MenuBar* menuBar;
    std::unique_ptr<ui::Timer> Timer1;
    std::unique_ptr<ui::Timer> Timer2;
    std::unique_ptr<ui::Timer> Timer3;
    std::unique_ptr<ui::Timer> Timer4;
    std::unique_ptr<SupplySwitchPort> MSComm1;
    std::unique_ptr<HDMIDDCRead> HdmiWindow;

    ui::MenuItem* Item(const std::string& caption) const;

private:
    void BuildControls();
    void BuildMenus();
    void SetCell(int index, int value);
    // The status panel and the lamp show the transfer's result. One whose
    // claim of the printer port was refused (another program holds it, or
    // the port refused the claim; the port's box says which) sent nothing:
    // no verdict, of this unit or an earlier one, may stand. The panel says
    // what was not done (notDone: "Not written", ...) and that the port is
    // the reason, the lamp turns red. False then, and the action ends.
    bool ShowTransfer(const DdcTransferResult& result, const char* notDone);
    // The lamp's colour and, for those who do not see it, its name
    // ("Operate Status: pass"): idle and pass blue, fail and a write not
    // yet checked red.
    enum class LampState { Idle, Pass, Fail, Unchecked };
    void ShowLamp(LampState state);
    // Reads the image back and shows the verdict.
    void CheckWrite();
    void ShowResult(bool pass);
    // The status and the lamp say so each time; the first time in the
    // window a box also says which port, why and what to do.
    void SupplyPortError(const std::string& why = {});
    void LoadAndShow128();
    void LoadAndShow256();
    void ShowHdmiWindow();
    // Runs the open command: dialog, reader, then the kind and the load.
    template <class Reader>
    void OpenCommand(const char* kind, const char* filter, const char* ext, Reader reader);
    std::optional<std::string> SaveDialog(const char* filter, const char* ext);
    // Writes the image as ".bin" or ".dat"; a failure is told in a box, and
    // so is a 256-byte image saved as ".dat", which holds block 1 only.
    bool SaveAs(const std::string& file, bool binary);
    // "new.dat" of the settings folder.
    void LoadStartImage();
    // A file that could not be read or written, in a box.
    void ShowFileError(const std::string& error);
    void SaveAsCaption(const std::string& file);

    bool supplyPortTold_ = false;
};

}  // namespace probe
