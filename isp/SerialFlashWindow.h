#pragma once
// "Serial Flash": programs the scaler's serial flash bank by bank, one file
// per 64 KB bank: eight fixed rows for banks 0-7, one extra row for banks
// 8-255. A run reloads the ticked banks' files, erases, programs and
// verifies each bank by the chip's CRC ("Auto"), or erases the whole chip
// ("Erase "), and ends with "PASS" or "NG".

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "isp/IspServices.h"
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

class IspLog;
class IspRunEntry;
class IspRunLog;
class SerialFlashBanks;
struct SerialFlashPlan;

class TfISP_Form : public ui::Form {
public:
    static constexpr int kFixedBanks = 8;
    static constexpr int kFirstExtraBank = 8;
    static constexpr int kBankCount = 256;
    static constexpr int kLogLines = 265;
    static constexpr const char* kFileFilter = "hex|*.hex;*.HEX;*.h*;*.H*|bin|*.bin;*.BIN";
    // How a bank file is read: the open dialog's filter index.
    enum FileKind { kHexFile = 1, kRawFile = 2 };

    explicit TfISP_Form(const IspServices& services);
    ~TfISP_Form() override;

    // Column heads; LabelTime shows the bank-0 file's date.
    ui::Label *Label9, *Label1, *LabelTime, *Label3, *Label6, *Label7, *Label8;
    // The fixed rows, index = bank: chkBk1..chkBk8, ComboBox1..ComboBox8,
    // Code_1_CheckSum..Code_8_CheckSum, Edit1..Edit8, Button1..Button8.
    std::array<ui::CheckBox*, kFixedBanks> chkBk{};
    std::array<ui::ComboBox*, kFixedBanks> ComboBox{};
    std::array<ui::Edit*, kFixedBanks> Code_CheckSum{};
    std::array<ui::Edit*, kFixedBanks> Edit{};
    std::array<ui::Button*, kFixedBanks> Button{};
    // The extra row: ">7", the bank number, the loaded files, CK Sum, LEN.
    ui::CheckBox* chkBk9;
    ui::ComboBox* ComboBox9;
    ui::ComboBox* ComboBox10;
    ui::Edit* Code_9_256_CheckSum;
    ui::Edit* Edit9_256;
    ui::Button* cmdLdFile;
    ui::RadioGroup* RadioGroup1;  // "Auto", "Erase "
    ui::RadioGroup* RadioGroup3;  // "Brand": "P-flash", "SST"
    ui::Memo* Memo1;
    ui::Button* bbTCON;
    ui::Label* PassNg;
    ui::Panel* Button9;  // "Refresh"

    // The run (also Space's, the hot key's and the "ISP" panel's); ignored
    // while any ISP run is in progress.
    void bbTCONClick();
    // File rows: bank 0 ("64"), banks 1-7, the extra row.
    void BankButtonClick(int bank);
    void cmdLdFileClick();
    void ComboBox10Change();
    // Enabling.
    void chkBkClick(int bank);
    void chkBk9Click();
    void UpdateRunButton();
    void Button9MouseDown();
    void Button9MouseUp();
    // "Refresh": the folder's newest ".H00" file becomes bank 0, its set is
    // found and loaded as after bank 0's file dialog.
    void Button9Click();
    // Settings.
    void FormShow();
    void FormHide();

    // State, for tests: the bank files as the run takes them.
    const std::string& BankPath(int bank) const;
    bool BankLoaded(int bank) const;
    bool ExtraLoaded() const;
    uint32_t ExtraLength(int bank) const;
    IspRunLog& RunLog() { return *log_; }

private:
    void BuildControls();
    // Loads a fixed bank's file as its button does: its path, length, pages
    // and PC CRC shown, loaded. Nothing when it was not loaded.
    std::optional<uint32_t> LoadBank(int bank);
    // The sum boxes the banks' loads filled.
    void ShowLoaded();
    // A new bank-0 file: loads it, forgets banks 1-7 and, with auto search,
    // finds and loads its set.
    void ReplaceBankZero(const std::string& path, int kind);
    void LoadBankChain();
    void WriteIni(int bank);
    void ShowFileTime(const std::string& path);
    void RebuildExtraList();
    bool RefreshSetTicked() const;
    SerialFlashPlan Plan() const;
    // The run from the window's choices; its verdict, "File Time" and sums shown.
    void RunToEnd();

    IspServices services_;
    std::unique_ptr<IspLog> runLog_;
    std::unique_ptr<IspRunLog> log_;
    std::unique_ptr<SerialFlashBanks> banks_;
    std::unique_ptr<IspRunEntry> entry_;

    // What the extra row shows per bank: its length and whether it holds a file.
    std::array<int, kBankCount> extraShownLength_{};
    std::array<bool, kBankCount> extraBankLoaded_{};
    int openDialog1Filter_ = kHexFile;
    int openDialog9Filter_ = kHexFile;
};

}  // namespace vex
