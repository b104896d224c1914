#pragma once
// "KSX 7310 ISP": programs the KSX7310 MCU's flash in system: bank 0 (64 KB)
// and the extend bank 1 (1 to 32 KB), each from an Intel HEX or raw file; a
// run erases, programs and verifies by CRC-8 or byte sum and shows "PASS" or
// "NG". "1 To 4 Writer" programs a 1-to-4 writer MCU instead, with the
// writer's own firmware picked in the writer file chooser.
//
// The window's settings, file buttons and show are here; starting its runs
// (Ksx7310Runs) and the "Verify Checksum" read-back in Ksx7310IspRun.cpp.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "isp/IspServices.h"
#include "isp/protocol/Ksx7310Edition.h"
#include "ui/Form.h"

namespace ui {
class Button;
class CheckBox;
class ComboBox;
class Edit;
class Label;
class Memo;
class Panel;
class RadioGroup;
}  // namespace ui

namespace vex {

class IspRunEntry;
class IspRunLog;
class Ksx7310Unit;
class TForm_LD;
struct IspRunResult;
struct Ksx7310Plan;
struct McuIspChoices;

class TSflash : public ui::Form {
public:
    static constexpr const char* kFileFilter = "hex|*.hex;*.HEX|bin|*.bin;*.BIN";
    // Download types.
    enum { kBank0 = 0, kBank1 = 1, kBoth = 2, kWriter = 3 };

    explicit TSflash(const IspServices& services);
    ~TSflash() override;

    // The writer file chooser, shared with the other MCU window; set at start-up.
    void AttachWriterFileChooser(TForm_LD& chooser) { writerFiles_ = &chooser; }

    ui::Label *Label1, *Label3, *Label6, *Label2, *LabelTime;
    ui::ComboBox *ComboBox1, *ComboBox2;
    ui::Edit *Code_1_CheckSum, *Code_2_CheckSum;
    ui::Edit *Edit1, *Edit2, *Edit3, *Edit4;  // "File Len", "Prom Len"
    ui::Button *Button1, *Button2;            // "64K", "64~96"
    ui::Panel* Button3;                       // "Refresh"
    ui::RadioGroup* RadioGroup1;              // "Auto", "Erase "
    ui::RadioGroup* TargetBankSelect;
    ui::RadioGroup* EraseTypeSelect;
    ui::RadioGroup* RadioGroup2;  // "CRC", "Checksum"
    ui::CheckBox* CheckBox1;      // "Extend true size"
    ui::ComboBox* Page2CodeSize;  // "1" .. "32"
    ui::Label* Label4;            // v6.0: "Bank2 truesize"
    ui::Memo* Memo1;
    ui::Label* PassNg;
    ui::Button* bbTCON;
    ui::Button* BitBtn1;  // "Verify Checksum"

    void UpdateRunButton();
    void TargetBankSelectClick();
    void EraseTypeSelectClick();
    void RadioGroup2Click();
    void CheckBox1Click();
    void Page2CodeSizeChange();
    // The file buttons "64K" and "64~96" (the v6.0 edition has its own).
    virtual void Button1Click();
    virtual void Button2Click();
    void Button3Click();
    void Button3MouseDown();
    void Button3MouseUp();
    void FormShow();
    // The run (also Space's, the hot key's and the "ISP" panel's) and the
    // read-back; each does nothing while any ISP run is in progress. Space
    // runs the standard edition with its run button enabled, the v6.0
    // edition whatever its run button shows.
    void bbTCONClick();
    void BitBtn1Click();

    IspRunLog& RunLog() { return *log_; }
    // Whether a bank's file is loaded, as the unit holds it.
    bool BankLoaded(int bank) const;

protected:
    TSflash(const IspServices& services, const Ksx7310Edition& edition);

    void ShowFileTime();
    void ClearRow(int bank);
    // The open dialog: false (path untouched) when it was cancelled.
    bool OpenBankFile(std::string& path);
    void ShowMessage(const std::string& text);
    // Hands the unit the window's choices before a load, and shows what the
    // load gave after it.
    void BeforeUnit();
    void ShowUnitResults();

    const Ksx7310Edition& edition_;
    IspServices services_;
    std::unique_ptr<Ksx7310Unit> unit_;
    std::unique_ptr<IspRunLog> log_;

private:
    void BuildControls();
    // Settings: a stored value, or the default (stored) when it is missing
    // or outside its control's items.
    uint32_t Restored(const char* name, uint32_t items, uint32_t fallback);
    void Store(const char* name, uint32_t value);
    void WriteIni();
    void EnableTrueSizeControls();
    // The unit's AcceptLoad between the window's choices and what it showed.
    bool AcceptLoad(int bank);
    // The bank-1 messages: over 32 KB, or length 0 (bank dropped).
    void CheckExtendLength(bool zeroMessage);
    // Loads bank 0's file as the "64K" button does after its dialog;
    // false when its length ended the handler (after its message).
    bool LoadBankZero();

    // The extend size combo's item for its text (-1: a typed text that is
    // no item), the choices the unit follows, and the run's plan.
    int ExtendSizeIndex() const;
    McuIspChoices Choices() const;
    Ksx7310Plan Plan() const;
    // The verdict, "File Time" and boxes a run gave.
    void ShowRunResult(const IspRunResult& result);

    std::unique_ptr<IspRunEntry> entry_;
    TForm_LD* writerFiles_ = nullptr;
};

}  // namespace vex
