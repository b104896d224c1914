#pragma once
// "NVD显示器EDID烧录工具 - V2.2": the burner's one window. The operator opens
// an EDID file, checks the identity fields and burns monitor after monitor
// with Enter or the burn button: each burn writes the image over the
// printer port, reads it back, compares, counts and advances the serial
// number. The window can also read a monitor's EDID to save it.
//
// A burn or a read runs on the window's thread and blocks it until it ends.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "burner/idburner/BurnerFields.h"
#include "burner/idburner/BurnerIic.h"
#include "platform/HardwareSettings.h"
#include "platform/SharedPort.h"
#include "ui/Form.h"
#include "ui/Timer.h"

namespace platform {
class Clock;
class PortIo;
}  // namespace platform

namespace ui {
class Button;
class CheckBox;
class Dialogs;
class FocusEdit;
class GroupBox;
class Label;
class PageControl;
class RadioButton;
class StatusBar;
class StringGrid;
class TabSheet;
class ToolBar;
class VerticalScrollBar;
}  // namespace ui

namespace idburner {

class Frmmain : public ui::Form {
public:
    // The port carries the burner's adapter, claimed from other programs
    // for one burn with its verify, or one read, at a time; the clock paces
    // the bus and runs the status timer. portUnopened: why the machine's
    // port could not be opened ("" when it was), which every box of a
    // transfer that found no hardware names with what to do.
    Frmmain(ui::Dialogs& dialogs, platform::PortIo& port, platform::Clock& clock, std::string portUnopened = {});

    ui::ToolBar* Toolbar1;
    ui::Label* Label8;
    ui::PageControl* SSTab1;
    ui::TabSheet* TabOptions;
    ui::TabSheet* TabBlock1;
    ui::TabSheet* TabBlock2;
    ui::GroupBox* FrmCommSub;
    ui::FocusEdit* Mcode;
    ui::FocusEdit* Pcode;
    ui::FocusEdit* Pname;
    ui::FocusEdit* Psn;
    ui::FocusEdit* Mweek;
    ui::FocusEdit* Myear;
    ui::VerticalScrollBar* VSweek;
    ui::VerticalScrollBar* VSyear;
    ui::RadioButton* SnType1;
    ui::RadioButton* SnType2;
    ui::CheckBox* AutoSn;
    ui::Label* Label10;
    ui::Button* BtnWrite;
    ui::GroupBox* FrameChip;
    ui::RadioButton* EEPROM;
    ui::RadioButton* MCU;
    ui::GroupBox* FrameStart;
    ui::CheckBox* Offset128;
    ui::StringGrid* DG1;
    ui::StringGrid* DG2;
    ui::StatusBar* StatusBar1;
    ui::Timer Timer1;

    void Toolbar1_ButtonClick(const std::string& tag);
    void Form_KeyDown(int& key, Qt::KeyboardModifiers shift);
    // Validates the field boxes, then burns.
    void BtnWrite_Click();
    void Offset128_Click();
    void Timer1_Timer();
    void VSweek_Change();
    void VSyear_Change();
    void Mcode_LostFocus();
    void Pcode_LostFocus();
    void Pname_LostFocus();
    void Psn_LostFocus();
    void Mweek_LostFocus();
    void Myear_LostFocus();

    // The encoders: true when the box was accepted and written into the
    // image; a refusal shows its box and puts the focus back.
    bool UpdateMcode();
    bool UpdatePcode();
    bool UpdateMweek();
    bool UpdateMyear();
    bool UpdatePname();
    bool UpdatePsn();
    void FillGrids();

    // The status panel's text.
    std::string Status() const;
    const idburner::BurnImage& Image() const { return burnImage_; }
    int BurnLength() const { return burnLength_; }
    uint32_t BurnCount() const { return burnCount_; }
    bool FieldsValid() const { return fieldsValid_; }
    bool HasBlock2() const { return hasBlock2_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void Form_Load();
    void OpenFile();
    void SaveFile();
    void ReadMonitor();
    // The fields' encoders before a burn; false when one refused.
    bool ValidateFields();
    void BurnCycle();
    void SetStatus(const std::string& text);
    void Fail(const std::string& status, const std::string& box);
    // kNoHardware in the status and in a box that adds why the port could
    // not be opened, when it could not.
    void FailNoHardware();
    // A claim of the port that was refused, nothing sent: another program
    // kept the port (kPortBusy), or the port refused the claim itself, which
    // is no hardware with the port's reason and what to do, as a port that
    // did not open.
    void FailPortRefused(const platform::PortClaimResult& refusal);
    // The steps as one bus operation of a new user action; how its claim
    // was refused (its transfers then failed, nothing sent), or nothing.
    std::optional<platform::PortClaimResult> OnPort(const std::function<void()>& steps);
    void Spin(ui::VerticalScrollBar& bar, ui::FocusEdit& box, int low, int high);
    bool Refused(const FieldResult& result, ui::FocusEdit& box);
    void SetFieldsEnabled(bool enabled);
    void WatchLeave(ui::FocusEdit& box, void (Frmmain::*handler)());
    SerialKind Kind() const;

    platform::Clock& clock_;
    platform::SharedPort port_;
    IIC iic_;
    BurnImage burnImage_{};
    int burnLength_ = 0;
    uint32_t burnCount_ = 0;
    bool fieldsValid_ = false;
    bool hasMonitorName_ = false;
    bool hasBlock2_ = false;
    int nameOffset_ = 0;
    int serialOffset_ = 0;
    std::string loadedFilePath_;
    std::string portUnopened_;
    bool validating_ = false;  // an encoder or a burn is running
    // A hardware.ini the program could not read (the port device it names
    // is not used) is told in a box.
    platform::HardwareSettingsTeller hardwareSettingsTold_;
};

}  // namespace idburner
