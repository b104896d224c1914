// "Serial Flash"
#include "isp/SerialFlashWindow.h"

#include <cctype>
#include <filesystem>

#include "context/AdvancedSettings.h"
#include "context/BoardAccess.h"
#include "context/IspCoordinator.h"
#include "context/Notices.h"
#include "context/SettingNames.h"
#include "context/SettingsStore.h"
#include "isp/BankFileDiscovery.h"
#include "isp/FileDate.h"
#include "isp/IspRunEntry.h"
#include "isp/IspRunLog.h"
#include "isp/IspRunShown.h"
#include "isp/IspServices.h"
#include "isp/NewestFirmwareFile.h"
#include "isp/protocol/IspLog.h"
#include "isp/protocol/SerialFlashBanks.h"
#include "isp/protocol/SerialFlashRun.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Colors.h"
#include "ui/ComboBox.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/Label.h"
#include "ui/LongestTexts.h"
#include "ui/Memo.h"
#include "ui/Panel.h"
#include "ui/RadioGroup.h"
#include "ui/Text.h"

namespace vex {

namespace {
// Indexed by bank: each caption labels that bank's file button.
constexpr const char* kBankButtonCaptions[TfISP_Form::kFixedBanks] = {
    "64", "64~128", "128~192", "192~256", "256~320", "320~384", "384~448", "448~512"};

// A path not chosen in a dialog is read by its name: "h" third from the end
// (".hex", ".H00") as Intel HEX, "b" (".bin") as raw binary, else HEX.
int KindOfPath(const std::string& path) {
    // For example, "FW.BIN" has 'B' third from the end, which lowers to 'b' and gives raw. A path
    // shorter than 3 characters gives HEX.
    if (path.size() < 3) return TfISP_Form::kHexFile;
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(path[path.size() - 3])));
    return c == 'b' ? TfISP_Form::kRawFile : TfISP_Form::kHexFile;
}

// Only the raw filter index maps to raw. Every other index, including an unknown one, is HEX.
int KindOfFilter(int filterIndex) { return filterIndex == TfISP_Form::kRawFile ? TfISP_Form::kRawFile : TfISP_Form::kHexFile; }
}  // namespace

TfISP_Form::TfISP_Form(const IspServices& services)
    : ui::Form(services.notices.dialogs), services_(services), runLog_(std::make_unique<IspLog>(kLogLines)) {
    SetCaption("Serial Flash");
    SetClientSize(680, 500);
    BuildControls();
    log_ = std::make_unique<IspRunLog>(*Memo1, *runLog_, services_.notices);
    banks_ = std::make_unique<SerialFlashBanks>(*runLog_);
    // The entry is given the Run button's enabled state and click handler, so a run it starts goes
    // the same way as a click.
    entry_ = std::make_unique<IspRunEntry>(*this, services_, *runLog_, [this] { return bbTCON->Enabled(); },
                                           [this] { bbTCONClick(); });
    // -1 marks an extra bank whose length was never loaded.
    extraShownLength_.fill(-1);

    OnShow = [this] { FormShow(); };
    OnHide = [this] { FormHide(); };
}

TfISP_Form::~TfISP_Form() = default;

void TfISP_Form::BuildControls() {
    Label9 = ui::NewLabel(this, "Bank", 8, 8);
    Label1 = ui::NewLabel(this, "File Name", 60, 8);
    // Wide enough for the file's date and time.
    LabelTime = ui::NewLabel(this, "File Time", 150, 8);
    ui::SetLongestTexts(*LabelTime, LongestFileDateTexts());
    Label3 = ui::NewLabel(this, "CK Sum", 440, 8);
    Label6 = ui::NewLabel(this, "LEN", 500, 8);
    for (int bank = 0; bank < kFixedBanks; ++bank) {
        // Rows are 26 pixels apart, starting at 28.
        const int top = 28 + bank * 26;
        const std::string name = "Bank " + std::to_string(bank);
        chkBk[bank] = ui::NewCheckBox(this, std::to_string(bank), 8, top, 40);
        chkBk[bank]->setAccessibleName(ui::ToQString(name));
        ComboBox[bank] = ui::NewComboBox(this, {}, 60, top, 370);
        ComboBox[bank]->SetEditable(true);
        ComboBox[bank]->setAccessibleName(ui::ToQString(name + " File Name"));
        Code_CheckSum[bank] = new ui::Edit(this);
        Code_CheckSum[bank]->SetBounds(440, top, 50, 21);
        Code_CheckSum[bank]->setAccessibleName(ui::ToQString(name + " CK Sum"));
        ui::SetLongestTexts(*Code_CheckSum[bank], {"FFFF"});
        Edit[bank] = new ui::Edit(this);
        Edit[bank]->SetBounds(500, top, 60, 21);
        Edit[bank]->setAccessibleName(ui::ToQString(name + " LEN"));
        ui::SetLongestTexts(*Edit[bank], {"65536"});
        Button[bank] = ui::NewButton(this, kBankButtonCaptions[bank], 570, top, 100, 22);
        Button[bank]->SetEnabled(false);
        // bank is captured by value, so each row's handlers act on their own bank.
        chkBk[bank]->OnClick = [this, bank] { chkBkClick(bank); };
        Button[bank]->OnClick = [this, bank] { BankButtonClick(bank); };
    }
    const int extraTop = 28 + kFixedBanks * 26 + 4;
    chkBk9 = ui::NewCheckBox(this, ">7", 8, extraTop, 50);
    chkBk9->setAccessibleName("Bank >7");
    Label7 = ui::NewLabel(this, "Bank8-255", 60, extraTop + 3);
    std::vector<std::string> banks;
    // Items "8" to "255" in order, so item index + kFirstExtraBank is the bank.
    for (int bank = kFirstExtraBank; bank < kBankCount; ++bank) banks.push_back(std::to_string(bank));
    ComboBox9 = ui::NewComboBox(this, banks, 130, extraTop, 60);
    // Starts with no bank chosen. cmdLdFileClick refuses to load until one is.
    ComboBox9->SetItemIndex(-1);
    ui::PutAfterLabel(*Label7, *ComboBox9);
    Label8 = ui::NewLabel(this, "File Name", 200, extraTop + 3);
    ComboBox10 = ui::NewComboBox(this, {}, 260, extraTop, 170);
    ui::PutAfterLabel(*Label8, *ComboBox10);
    Code_9_256_CheckSum = new ui::Edit(this);
    Code_9_256_CheckSum->SetBounds(440, extraTop, 50, 21);
    Code_9_256_CheckSum->setAccessibleName("Bank8-255 CK Sum");
    ui::SetLongestTexts(*Code_9_256_CheckSum, {"FFFF"});
    Edit9_256 = new ui::Edit(this);
    Edit9_256->SetBounds(500, extraTop, 60, 21);
    Edit9_256->setAccessibleName("Bank8-255 LEN");
    ui::SetLongestTexts(*Edit9_256, {"65536"});
    cmdLdFile = ui::NewButton(this, "LD File", 570, extraTop, 100, 22);
    cmdLdFile->SetEnabled(false);
    chkBk9->OnClick = [this] { chkBk9Click(); };
    cmdLdFile->OnClick = [this] { cmdLdFileClick(); };
    ComboBox10->OnChange = [this] { ComboBox10Change(); };

    const int lowerTop = extraTop + 34;
    RadioGroup1 = new ui::RadioGroup(this);
    // Item 1 ("Erase ") makes Plan's eraseOnly true.
    RadioGroup1->SetItems({"Auto", "Erase "});
    RadioGroup1->SetItemIndex(0);
    RadioGroup1->SetBounds(8, lowerTop, 120, 60);
    RadioGroup3 = new ui::RadioGroup(this);
    RadioGroup3->SetCaption("Brand");
    // Item 1 ("SST") makes Plan's brand 1.
    RadioGroup3->SetItems({"P-flash", "SST"});
    RadioGroup3->SetItemIndex(0);
    RadioGroup3->SetBounds(8, lowerTop + 64, 120, 72);
    Memo1 = new ui::Memo(this);
    Memo1->SetReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->SetBounds(140, lowerTop, 330, 500 - lowerTop - 8);
    Memo1->setAccessibleName("Log");
    bbTCON = new ui::Button(this);
    bbTCON->SetBounds(490, lowerTop, 75, 40);
    bbTCON->SetHint("Run");
    bbTCON->SetPicture(ui::Picture::Run);
    bbTCON->SetEnabled(false);
    bbTCON->OnClick = [this] { bbTCONClick(); };
    PassNg = new ui::Label(this);
    PassNg->SetBounds(490, lowerTop + 50, 180, 44);
    QFont verdictFont = PassNg->font();
    verdictFont.setPixelSize(32);
    verdictFont.setBold(true);
    PassNg->setFont(verdictFont);
    PassNg->SetFontColor(ui::color::Green);
    PassNg->SetCaption("Pass");
    ui::SetLongestTexts(*PassNg, {"PASS", "NG"});
    Button9 = new ui::Panel(this);
    Button9->SetCaption("Refresh");
    Button9->SetColor(ui::color::Yellow);
    Button9->SetBevelWidth(2);
    Button9->SetBounds(490, lowerTop + 100, 75, 30);
    Button9->ActAsButton();
    Button9->OnMouseDown = [this](Qt::MouseButton, int, int) { Button9MouseDown(); };
    Button9->OnMouseUp = [this](Qt::MouseButton, int, int) { Button9MouseUp(); };
    Button9->OnClick = [this] { Button9Click(); };
}

// ---- Loading ----

const std::string& TfISP_Form::BankPath(int bank) const { return banks_->Path(bank); }
bool TfISP_Form::BankLoaded(int bank) const { return banks_->Loaded(bank); }
bool TfISP_Form::ExtraLoaded() const { return banks_->ExtraLoaded(); }
uint32_t TfISP_Form::ExtraLength(int bank) const { return banks_->ExtraLength(bank); }

// Only the checksums the bank set hands over are written. Other boxes keep their text.
void TfISP_Form::ShowLoaded() {
    const SerialFlashBanks::Shown shown = banks_->TakeShown();
    for (int bank = 0; bank < kFixedBanks; ++bank)
        if (const auto& sum = shown.sum[static_cast<size_t>(bank)]) Code_CheckSum[bank]->SetText(*sum);
    if (shown.extraSum) Code_9_256_CheckSum->SetText(*shown.extraSum);
}

// The checksums are shown even after a failed load. On failure the loaded flag is left as it was.
// On success it fills the path, builds the pages, shows the length, computes the CRC and marks the
// bank loaded.
std::optional<uint32_t> TfISP_Form::LoadBank(int bank) {
    const auto length = banks_->IspLoadFile6690(bank);
    ShowLoaded();
    if (!length) return std::nullopt;
    ComboBox[bank]->SetText(banks_->Path(bank));
    banks_->BuildPages();
    Edit[bank]->SetText(std::to_string(*length));
    banks_->IspCalcCrc6690();
    banks_->SetLoaded(bank, true);
    return length;
}

// Stores the combo box's text, which can differ from the bank set's path if the user edited it.
void TfISP_Form::WriteIni(int bank) {
    services_.settings.Ini().WriteString(setting::kSerialFlashFileSection, setting::BankFileKey(bank),
                                         ComboBox[bank]->Text());
}

void TfISP_Form::ShowFileTime(const std::string& path) {
    if (const auto text = FileDateText(path)) LabelTime->SetCaption(*text);
}

void TfISP_Form::BankButtonClick(int bank) {
    // chosenFilter starts at the remembered index, and the dialog writes back the filter the user
    // picked.
    int chosenFilter = openDialog1Filter_;
    ui::FileDialogOptions options;
    options.filter = kFileFilter;
    options.filterIndex = openDialog1Filter_;
    options.chosenFilterIndex = &chosenFilter;
    const auto file = FormDialogs().OpenFile(options);
    if (!file) {
        UpdateRunButton();
        return;
    }
    // An empty selection returns without refreshing the Run button, unlike a cancelled dialog.
    if (file->empty()) return;
    openDialog1Filter_ = chosenFilter;
    // A new bank 0 file replaces the whole set of banks 1-7.
    if (bank == 0) {
        ReplaceBankZero(*file, KindOfFilter(chosenFilter));
        UpdateRunButton();
        return;
    }
    banks_->SetFile(bank, *file, KindOfFilter(chosenFilter));
    banks_->SetLoaded(bank, false);
    LoadBank(bank);
    WriteIni(bank);
    // Choosing bank 1 also writes bank 0's entry again.
    if (bank == 1) WriteIni(0);
    UpdateRunButton();
}

// Loads path into bank 0 and clears banks 1-7 (path, fields, loaded flag and stored entry). If
// auto-search is on and the discovery succeeds, it fills their paths from the same folder and
// loads the chain.
void TfISP_Form::ReplaceBankZero(const std::string& path, int kind) {
    banks_->SetFile(0, path, kind);
    ShowFileTime(path);
    banks_->SetLoaded(0, false);
    LoadBank(0);
    WriteIni(0);
    for (int other = 1; other < kFixedBanks; ++other) {
        // The bank's kind is kept while its path is cleared.
        banks_->SetFile(other, std::string(), banks_->Kind(other));
        ComboBox[other]->SetText("");
        Code_CheckSum[other]->SetText("");
        Edit[other]->SetText("");
        banks_->SetLoaded(other, false);
        WriteIni(other);
    }
    std::array<std::string, kFixedBanks> found;
    if (services_.advanced.AutoSearchExtendFiles() && IspFindBankFiles6690(banks_->Path(0), found, FormDialogs())) {
        for (int other = 1; other < kFixedBanks; ++other) {
            banks_->SetFile(other, found[static_cast<size_t>(other)], banks_->Kind(other));
            // Only found banks are ticked, so LoadBankChain stops at the first bank with no file.
            chkBk[other]->SetChecked(!found[static_cast<size_t>(other)].empty());
        }
        LoadBankChain();
    }
}

void TfISP_Form::Button9Click() {
    // The pressed look is cleared before the warning, since the click returns here.
    if (ComboBox[0]->Text().empty()) {
        Button9MouseUp();
        FormDialogs().MessageBox("can't refresh, please select .H00 file manually!!", "warning", ui::MB_OK);
        return;
    }
    // The marker is matched in exact case, so ".h00" names do not count.
    const std::string newest = NewestFirmwareFile(ComboBox[0]->Text(), ".H00");
    // The discovery is asked first on a scratch copy: a failure keeps every
    // path as it was.
    std::array<std::string, kFixedBanks> found;
    // The discovery is asked only when auto-search is on. Its result is discarded here, and
    // ReplaceBankZero runs it again on the new file.
    if (newest.empty() ||
        (services_.advanced.AutoSearchExtendFiles() && !IspFindBankFiles6690(newest, found, FormDialogs()))) {
        FormDialogs().ShowMessage("refresh failed,please select manually!!");
        UpdateRunButton();
        return;
    }
    // Banks 8-255 are not part of the refreshed set.
    banks_->SetExtraLoaded(false);
    ReplaceBankZero(newest, KindOfPath(newest));
    UpdateRunButton();
}

// From bank 1 upward, stops at the first bank with no path or no tick. The file kind is read again
// from the file name.
void TfISP_Form::LoadBankChain() {
    for (int bank = 1; bank < kFixedBanks; ++bank) {
        if (banks_->Path(bank).empty() || !chkBk[bank]->Checked()) break;
        banks_->SetLoaded(bank, false);
        banks_->SetFile(bank, banks_->Path(bank), KindOfPath(banks_->Path(bank)));
        // The stored entry is updated only when the file loaded.
        if (LoadBank(bank)) WriteIni(bank);
    }
}

void TfISP_Form::cmdLdFileClick() {
    if (ComboBox9->ItemIndex() < 0) {
        services_.notices.ShowHint("Please select a bank in Bank8-255 first!");
        return;
    }
    const int bank = ComboBox9->ItemIndex() + kFirstExtraBank;
    banks_->ForgetExtraPathsOnce();
    int chosenFilter = openDialog9Filter_;
    ui::FileDialogOptions options;
    options.filter = kFileFilter;
    options.filterIndex = openDialog9Filter_;
    options.chosenFilterIndex = &chosenFilter;
    const auto file = FormDialogs().OpenFile(options);
    // A cancelled or empty dialog loads the bank's present path again, unless that is
    // kNoExtraPath.
    if (file && !file->empty()) {
        openDialog9Filter_ = chosenFilter;
        banks_->SetFile(bank, *file, KindOfFilter(chosenFilter));
    } else if (banks_->Path(bank) == SerialFlashBanks::kNoExtraPath) {
        UpdateRunButton();
        return;
    }
    // Cleared before loading, so a failed load leaves the Run button disabled while the extra box
    // is ticked.
    banks_->SetExtraLoaded(false);
    extraBankLoaded_[bank] = false;
    const auto length = banks_->IspLoadFile6690(bank);
    ShowLoaded();
    if (length) {
        banks_->BuildPages();
        Edit9_256->SetText(std::to_string(*length));
        extraShownLength_[bank] = static_cast<int>(*length);
        extraBankLoaded_[bank] = true;
        RebuildExtraList();
        // The list's item index is bank - kFirstExtraBank, matching RebuildExtraList.
        ComboBox10->SetItemIndex(bank - kFirstExtraBank);
        banks_->IspCalcCrc6690();
        banks_->SetExtraLoaded(true);
    }
    UpdateRunButton();
}

void TfISP_Form::RebuildExtraList() {
    // Item k is always bank k + 8: a blank for a bank without a file.
    int highest = kFirstExtraBank - 1;
    for (int b = kFirstExtraBank; b < kBankCount; ++b)
        if (extraBankLoaded_[b]) highest = b;
    std::vector<std::string> items;
    for (int b = kFirstExtraBank; b <= highest; ++b) items.push_back(extraBankLoaded_[b] ? banks_->Path(b) : " ");
    ComboBox10->SetItems(items);
}

void TfISP_Form::ComboBox10Change() {
    const int item = ComboBox10->ItemIndex();
    if (item < 0) return;
    const int bank = item + kFirstExtraBank;
    // Keeps the bank selector on the same bank as the file list.
    ComboBox9->SetItemIndex(item);
    Code_9_256_CheckSum->SetText(banks_->ExtraSum(bank));
    Edit9_256->SetText(std::to_string(extraShownLength_[bank]));
}

// ---- Enabling ----

bool TfISP_Form::RefreshSetTicked() const {
    // Banks 0 to k ticked, none above: bank 0 ticked and no gap.
    int bank = 0;
    while (bank < kFixedBanks && chkBk[bank]->Checked()) ++bank;
    // For example, ticks on 0, 1 and 2 give true. Ticks on 0 and 2 give false because of the gap,
    // and 1 alone gives false.
    if (bank == 0) return false;
    for (int above = bank; above < kFixedBanks; ++above)
        if (chkBk[above]->Checked()) return false;
    return true;
}

void TfISP_Form::chkBkClick(int bank) {
    Button[bank]->SetEnabled(chkBk[bank]->Checked());
    const bool refresh = RefreshSetTicked();
    Button9->SetEnabled(refresh);
    // Refresh is enabled, and drawn in black, only for an unbroken set starting at bank 0.
    Button9->SetFontColor(refresh ? ui::color::Black : ui::color::Silver);
    UpdateRunButton();
}

void TfISP_Form::chkBk9Click() {
    cmdLdFile->SetEnabled(chkBk9->Checked());
    UpdateRunButton();
}

void TfISP_Form::UpdateRunButton() {
    // Disabled first, so each early return leaves it disabled.
    bbTCON->SetEnabled(false);
    bool any = chkBk9->Checked();
    // Run needs every ticked fixed bank loaded, the extra set loaded if its box is ticked, and at
    // least one box ticked.
    if (chkBk9->Checked() && !banks_->ExtraLoaded()) return;
    for (int bank = 0; bank < kFixedBanks; ++bank) {
        if (!chkBk[bank]->Checked()) continue;
        if (!banks_->Loaded(bank)) return;
        any = true;
    }
    bbTCON->SetEnabled(any);
}

void TfISP_Form::Button9MouseDown() {
    Button9->ShowPressed(true);
}

void TfISP_Form::Button9MouseUp() {
    Button9->ShowPressed(false);
    services_.board.ProcessMessages();
}

// ---- Settings ----

void TfISP_Form::FormShow() {
    // Shown again in the middle of its own run (the "ISP" panel while the
    // run waits in a message): the run's banks stay as they are.
    if (entry_->Running()) {
        // Reports not-ready while its own run is still going.
        services_.coordinator.IspRunReady = 0;
        return;
    }
    // Only banks 0 and 1 drop their loaded flag here. Other banks keep theirs unless the file
    // fails to load again.
    banks_->SetLoaded(0, false);
    banks_->SetLoaded(1, false);
    SettingsIni ini = services_.settings.Ini();
    for (int bank = 0; bank < kFixedBanks; ++bank) {
        const std::string path = ini.ReadString(setting::kSerialFlashFileSection, setting::BankFileKey(bank), "");
        banks_->SetFile(bank, path, KindOfPath(path));
        ComboBox[bank]->SetText(path);
    }
    for (int bank = 0; bank < kFixedBanks; ++bank) {
        // With no stored tick, banks 0 and 1 default to ticked and the rest to unticked.
        const int fallback = bank < 2 ? 1 : 0;
        chkBk[bank]->SetChecked(
            ini.ReadInt(setting::kSerialFlashFileSection, setting::BankCheckKey(bank), fallback) != 0);
    }
    for (int bank = 0; bank < kFixedBanks; ++bank) Button[bank]->SetEnabled(chkBk[bank]->Checked());
    for (int bank = 0; bank < kFixedBanks; ++bank) {
        const std::string& path = banks_->Path(bank);
        std::error_code error;
        // The error_code overload makes a failing check count as a missing file instead of
        // throwing.
        const bool exists = !path.empty() && std::filesystem::exists(path, error);
        if (!exists) {
            ComboBox[bank]->SetText("");
            // Only banks 0 and 1 have their checksum and length cleared.
            if (bank < 2) {
                Code_CheckSum[bank]->SetText("");
                Edit[bank]->SetText("");
            }
            continue;
        }
        if (bank == 0) ShowFileTime(path);
        if (!LoadBank(bank)) banks_->SetLoaded(bank, false);
    }
    PassNg->SetCaption("");
    bbTCON->SetEnabled(banks_->Loaded(0) && banks_->Loaded(1));
    UpdateRunButton();
    // Tells the coordinator whether the form is ready to run, using the final Run button state.
    services_.coordinator.IspRunReady = bbTCON->Enabled() ? 1 : 0;
}

void TfISP_Form::FormHide() {
    SettingsIni ini = services_.settings.Ini();
    for (int bank = 0; bank < kFixedBanks; ++bank) {
        // A bank without a path is stored as unticked, whatever its box shows.
        const bool ticked = !banks_->Path(bank).empty() && chkBk[bank]->Checked();
        ini.WriteString(setting::kSerialFlashFileSection, setting::BankCheckKey(bank), ticked ? "1" : "0");
    }
}

// ---- The run ----

void TfISP_Form::bbTCONClick() {
    entry_->Start([this] { RunToEnd(); });
}

SerialFlashPlan TfISP_Form::Plan() const {
    SerialFlashPlan plan;
    plan.eraseOnly = RadioGroup1->ItemIndex() == 1;
    plan.brand = RadioGroup3->ItemIndex() == 1 ? 1 : 0;
    for (int bank = 0; bank < kFixedBanks; ++bank) plan.ticked[static_cast<size_t>(bank)] = chkBk[bank]->Checked();
    plan.extraTicked = chkBk9->Checked();
    // The shown file time becomes the run's file time unless bank 0 is programmed.
    plan.fileTime = LabelTime->Caption();
    return plan;
}

void TfISP_Form::RunToEnd() {
    PassNg->SetCaption("");
    // Each run uses a new SerialFlashRun on the form's shared bank set and log.
    const IspRunResult result = SerialFlashRun(services_.isp, *banks_, *runLog_).Run(Plan());
    // The run reloads files and their checksums, so the boxes are refreshed afterwards.
    ShowLoaded();
    ShowRunResult(result, *PassNg, *LabelTime);
}

}  // namespace vex
