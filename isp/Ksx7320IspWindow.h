#pragma once
// "KSX 7320 ISP": programs the KSX7320 MCU's flash in system: bank 0 and
// bank 1 (64 KB each) and the extend bank 2 (up to 32 KB). A run checks the
// link, erases, programs banks 2, 1 and 0 and verifies each by the chip's
// CRC-16 and word sum, and ends with "PASS" or "NG". With "1 To 4 Writer" it
// instead programs the two writer chips M1 and M2 with the writer firmware
// of the writer file chooser, the target banks and a parameter page.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "isp/IspServices.h"
#include "ui/Form.h"

namespace ui {
class Button;
class CheckBox;
class ComboBox;
class Edit;
class GroupBox;
class Label;
class Memo;
class Panel;
class RadioGroup;
}  // namespace ui

namespace vex {

class IspRunEntry;
class IspRunLog;
class Ksx7320Unit;
struct McuIspChoices;
struct Ksx7320Plan;

class TfISP2_Form : public ui::Form {
public:
    static constexpr int kBanks = 3;
    static constexpr const char* kFileFilter = "hex|*.hex;*.HEX;*.H*|bin|*.bin;*.BIN";
    // RadioGroup2's items.
    enum DownloadType { kWriter = 0, kAll = 1, kSelect = 2 };

    explicit TfISP2_Form(const IspServices& services);
    ~TfISP2_Form() override;

    // The writer file chooser's rows LD_0, LD_1, LD_M2_0, LD_M2_1: a row's
    // path, whether a chosen file opened, and the chooser shown modally in
    // its two-writer layout. Set at start-up.
    static constexpr int kWriterRows = 4;
    struct WriterFiles {
        std::function<std::string(int row)> path;
        std::function<bool(int row)> loaded;
        std::function<void()> choose;
    };
    void AttachWriterFiles(WriterFiles files) { writerFiles_ = std::move(files); }

    // Column heads; LabelTime shows the bank-0 file's date.
    ui::Label *Label1, *LabelTime, *Label3, *Label6, *Label2;
    // Bank rows 0-2: path, sum, "File Len", "Prom Len", file button.
    ui::ComboBox *ComboBox1, *ComboBox2, *ComboBox3;
    ui::Edit *Code_1_CheckSum, *Code_2_CheckSum, *Code_3_CheckSum;
    ui::Edit *Edit1, *Edit2, *Edit3;
    ui::Edit *Edit4, *Edit5, *Edit6;
    ui::Button *Button1, *Button2, *Button3;  // "64K", "64~128", "128~160"
    ui::Panel* Button4;                       // "Refresh"
    ui::RadioGroup* RadioGroup2;              // "1 To 4 Writer", "All", "Select"
    ui::RadioGroup* RadioGroup1;              // "Auto", "Erase "
    ui::RadioGroup* RadioGroup3;              // "Mass Erase", "Page Erase"
    ui::GroupBox* GroupBox1;                  // "Select"
    ui::CheckBox *CheckBox2, *CheckBox3, *CheckBox4;  // "Bank 0", "Bank 1", "Bank 2"
    ui::CheckBox* CheckBox1;                  // "Extend true size"
    ui::ComboBox* ComboBox4;                  // bank-2 true size in KB, "1" to "32"
    ui::RadioGroup* rgISPAddress;             // "0x90", "0x94"
    ui::Button* bbTCON;                       // the run
    ui::Memo* Memo1;
    ui::Label* PassNg;

    // Settings and the bank files.
    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void RadioGroup2Click();
    void rgISPAddressClick();
    void RadioGroup3Click();
    void CheckBox1Click();
    void ComboBox4Change();
    void BankBoxClick(int bank);
    void Button4MouseDown();
    void Button4MouseUp();
    void UpdateRunButton();
    // "Refresh": the folder's newest ".H00" set becomes the bank files.
    void Button4Click();
    // The run (also Space's, the hot key's and the "ISP" panel's); ignored
    // while any ISP run is in progress. Space runs it with the run button
    // enabled.
    void bbTCONClick();

    // The bank files' paths and whether each is loaded, as the unit holds them.
    const std::string& BankPath(int bank) const;
    bool BankLoaded(int bank) const;
    IspRunLog& RunLog() { return *log_; }

private:
    enum class LengthCheck { Show, Chosen, Found };

    void BuildControls();
    void ApplyDownloadLayout(int type);
    void UpdateRefreshPanel();
    void UpdateTrueSizeControls();
    uint32_t LoadSetting(const std::string& name, uint32_t highest, uint32_t fallback);
    std::string ChooseFile();
    void ShowFileTime(const std::string& path);
    // Loads a bank from BankFilePath: loaded flag, pages (and the writer's
    // true size for bank 2), PC CRC. True when the loader took the file.
    bool LoadBank(int bank);
    // The length rules of banks 0 and 1 and of bank 2: false when the bank
    // was dropped (fields cleared, not loaded).
    bool CheckFullBank(int bank, LengthCheck mode);
    bool CheckExtendBank(LengthCheck mode);
    void ClearRow(int bank);
    void ForgetBanks12();
    // Auto search after a new bank-0 file: false when it ended the handler.
    bool LoadFoundBanks();
    void WriteIni();
    bool ExtendSearchApplies() const;
    void ShowMessage(const std::string& text);

    // The choices the unit's loads and runs follow, and the run's plan.
    McuIspChoices Choices() const;
    Ksx7320Plan Plan() const;
    // Hands the unit the window's choices before a load, and shows what the
    // load gave after it.
    void BeforeUnit();
    void ShowUnitResults();
    // The run, with its verdict shown; the handlers that start it keep a
    // second run from starting while one is in progress.
    void RunToEnd();

    IspServices services_;
    std::unique_ptr<IspRunLog> log_;
    std::unique_ptr<Ksx7320Unit> unit_;
    std::unique_ptr<IspRunEntry> entry_;
    WriterFiles writerFiles_;
    std::array<ui::ComboBox*, kBanks> fileBox_{};
    std::array<ui::Edit*, kBanks> sumBox_{};
    std::array<ui::Edit*, kBanks> lengthBox_{};
    std::array<ui::Edit*, kBanks> promBox_{};
    std::array<ui::Button*, kBanks> fileButton_{};
    std::array<ui::CheckBox*, kBanks> bankBox_{};
};

}  // namespace vex
