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

#include "ui/Form.h"

namespace firmware {
struct BankImage;
struct PageRecordTable;
}  // namespace firmware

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

class VexContext;
class IspRunLog;
class IspTransfer;
class SerialFlashIsp;

class TfISP_Form : public ui::Form {
public:
    static constexpr int kFixedBanks = 8;
    static constexpr int kFirstExtraBank = 8;
    static constexpr int kBankCount = 256;
    static constexpr int kLogLines = 265;
    static constexpr const char* kIniSection = "KSX6690 File Path";
    static constexpr const char* kFileFilter = "hex|*.hex;*.HEX;*.h*;*.H*|bin|*.bin;*.BIN";
    // How a bank file is read: the open dialog's filter index.
    enum FileKind { kHexFile = 1, kRawFile = 2 };

    explicit TfISP_Form(VexContext& app);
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

    // The run; ignored while any ISP run is in progress.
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
    void FormKeyDown(int& key);

    // Loads bank's file into the image; its length, or nothing when the
    // file could not be opened or was refused (after the message).
    std::optional<uint32_t> IspLoadFile6690(int bank);
    // CRC-8 of the page records over the current length; logs it.
    uint8_t IspCalcCrc6690();

    // State, for the run and for tests.
    const std::string& BankPath(int bank) const { return bankPath_[bank]; }
    bool BankLoaded(int bank) const { return bankLoaded_[bank]; }
    bool ExtraLoaded() const { return extraLoaded_; }
    uint32_t ExtraLength(int bank) const { return extraLength_[bank]; }
    IspRunLog& RunLog() { return *log_; }

private:
    void BuildControls();
    void AfterLoad(int bank, uint32_t length);
    // A new bank-0 file: loads it, forgets banks 1-7 and, with auto search,
    // finds and loads its set.
    void ReplaceBankZero(const std::string& path, int kind);
    void LoadBankChain();
    void WriteIni(int bank);
    void ShowFileTime(const std::string& path);
    void RebuildExtraList();
    bool RefreshSetTicked() const;
    // The run from its start steps to its end steps or an early end.
    void RunToEnd();
    // Banks of an "Auto" run; false at the first that failed.
    bool RunBanks();
    // One bank: reload, erase, program, verify. False on a mismatch.
    bool BankSequence(int bank);
    std::string BankResultName(int bank) const;

    VexContext& app_;
    std::unique_ptr<IspRunLog> log_;
    std::unique_ptr<IspTransfer> transfer_;
    std::unique_ptr<SerialFlashIsp> isp_;
    std::unique_ptr<firmware::BankImage> image_;
    std::unique_ptr<firmware::PageRecordTable> pages_;

    std::array<std::string, kFixedBanks> bankPath_{};
    std::array<bool, kFixedBanks> bankLoaded_{};
    std::array<uint32_t, kFixedBanks> bankLength_{};
    std::array<int, kFixedBanks> bankKind_{};
    std::array<std::string, kBankCount> extraPath_{};
    std::array<uint32_t, kBankCount> extraLength_{};
    std::array<int, kBankCount> extraShownLength_{};
    std::array<std::string, kBankCount> extraSum_{};
    std::array<int, kBankCount> extraKind_{};
    std::array<bool, kBankCount> extraBankLoaded_{};
    bool running_ = false;
    bool extraLoaded_ = false;
    bool extraPathsSet_ = false;
    bool extraLengthsCleared_ = false;
    uint32_t currentLength_ = 0;
    int openDialog1Filter_ = kHexFile;
    int openDialog9Filter_ = kHexFile;
};

}  // namespace vex
