// "KSX 7320 ISP"
#include "isp/Ksx7320IspWindow.h"

#include <algorithm>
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
#include "isp/protocol/Ksx7320Runs.h"
#include "isp/protocol/Ksx7320Unit.h"
#include "link/HexText.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Colors.h"
#include "ui/ComboBox.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/LongestTexts.h"
#include "ui/Memo.h"
#include "ui/Panel.h"
#include "ui/RadioGroup.h"

namespace vex {

namespace {
constexpr uint32_t kFullBank = 65536;
constexpr uint32_t kHalfBank = 32768;
constexpr int kSizeItems = 32;
constexpr const char* kRefreshFailed = "refresh failed,please select manually!!";

// An empty path is false. The error_code overload turns a filesystem error into false instead of
// throwing.
bool FileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}
}  // namespace

// The controls must exist before the log, which wraps Memo1. The run entry gets two callbacks: one
// reads the run button's enabled state and one presses it.
TfISP2_Form::TfISP2_Form(const IspServices& services) : ui::Form(services.notices.dialogs), services_(services) {
    SetCaption("KSX 7320 ISP");
    SetClientSize(660, 580);
    BuildControls();
    unit_ = std::make_unique<Ksx7320Unit>(services_.isp);
    log_ = std::make_unique<IspRunLog>(*Memo1, unit_->RunLog(), services_.notices);
    // The design state matches "All": every bank box checked and locked.
    ApplyDownloadLayout(kAll);
    UpdateRunButton();
    // The entry starts a run through bbTCONClick only as its enabled callback allows.
    entry_ = std::make_unique<IspRunEntry>(*this, services_, unit_->RunLog(), [this] { return bbTCON->Enabled(); },
                                           [this] { bbTCONClick(); });
    OnShow = [this] { FormShow(); };
}

TfISP2_Form::~TfISP2_Form() = default;

void TfISP2_Form::BuildControls() {
    Label1 = ui::NewLabel(this, "File Name", 8, 8);
    // Wide enough for the file's date and time.
    LabelTime = ui::NewLabel(this, "File Time", 120, 8);
    ui::SetLongestTexts(*LabelTime, LongestFileDateTexts());
    Label3 = ui::NewLabel(this, "CkSum", 380, 8);
    Label6 = ui::NewLabel(this, "File Len", 440, 8);
    Label2 = ui::NewLabel(this, "Prom Len", 510, 8);
    // These captions serve both as the load buttons' texts and in the rows' accessible names.
    const char* captions[kBanks] = {"64K", "64~128", "128~160"};
    for (int bank = 0; bank < kBanks; ++bank) {
        // Rows are 28 px apart, starting at 28.
        const int top = 28 + bank * 28;
        fileBox_[bank] = ui::NewComboBox(this, {}, 8, top, 364);
        fileBox_[bank]->SetEditable(true);
        sumBox_[bank] = new ui::Edit(this);
        sumBox_[bank]->SetBounds(380, top, 52, 21);
        lengthBox_[bank] = new ui::Edit(this);
        lengthBox_[bank]->SetBounds(440, top, 62, 21);
        promBox_[bank] = new ui::Edit(this);
        promBox_[bank]->SetBounds(510, top, 62, 21);
        fileButton_[bank] = ui::NewButton(this, captions[bank], 580, top, 72, 22);
        // A row a bank, named by its column's heading and its load button.
        const QString bankName = captions[bank];
        fileBox_[bank]->setAccessibleName("File Name " + bankName);
        sumBox_[bank]->setAccessibleName("CkSum " + bankName);
        lengthBox_[bank]->setAccessibleName("File Len " + bankName);
        promBox_[bank]->setAccessibleName("Prom Len " + bankName);
        ui::SetLongestTexts(*sumBox_[bank], {"FFFF"});
        for (ui::Edit* edit : {lengthBox_[bank], promBox_[bank]}) ui::SetLongestTexts(*edit, {"65536"});
    }
    // The named controls alias the per-bank arrays, so a change through either reaches the same
    // control.
    ComboBox1 = fileBox_[0], ComboBox2 = fileBox_[1], ComboBox3 = fileBox_[2];
    Code_1_CheckSum = sumBox_[0], Code_2_CheckSum = sumBox_[1], Code_3_CheckSum = sumBox_[2];
    Edit1 = lengthBox_[0], Edit2 = lengthBox_[1], Edit3 = lengthBox_[2];
    Edit4 = promBox_[0], Edit5 = promBox_[1], Edit6 = promBox_[2];
    Button1 = fileButton_[0], Button2 = fileButton_[1], Button3 = fileButton_[2];
    Button1->OnClick = [this] { Button1Click(); };
    Button2->OnClick = [this] { Button2Click(); };
    Button3->OnClick = [this] { Button3Click(); };

    const int lowerTop = 120;
    RadioGroup2 = new ui::RadioGroup(this);
    // The item index is read as the download type: Plan casts it to Ksx7320Download, and
    // UpdateRunButton compares it with kWriter, kAll and kSelect.
    RadioGroup2->SetItems({"1 To 4 Writer", "All", "Select"});
    RadioGroup2->SetItemIndex(kAll);
    RadioGroup2->SetBounds(8, lowerTop, 130, 80);
    RadioGroup1 = new ui::RadioGroup(this);
    RadioGroup1->SetItems({"Auto", "Erase "});
    RadioGroup1->SetItemIndex(0);
    RadioGroup1->SetBounds(8, lowerTop + 84, 130, 60);
    RadioGroup3 = new ui::RadioGroup(this);
    RadioGroup3->SetItems({"Mass Erase", "Page Erase"});
    RadioGroup3->SetItemIndex(0);
    RadioGroup3->SetBounds(8, lowerTop + 148, 130, 60);
    GroupBox1 = ui::NewGroupBox(this, "Select", 8, lowerTop + 212, 130, 96);
    CheckBox2 = ui::NewCheckBox(GroupBox1, "Bank 0", 10, 20, 100);
    CheckBox3 = ui::NewCheckBox(GroupBox1, "Bank 1", 10, 44, 100);
    CheckBox4 = ui::NewCheckBox(GroupBox1, "Bank 2", 10, 68, 100);
    bankBox_ = {CheckBox2, CheckBox3, CheckBox4};
    CheckBox1 = ui::NewCheckBox(this, "Extend true size", 8, lowerTop + 316, 130);
    CheckBox1->SetChecked(true);
    std::vector<std::string> sizes;
    for (int kb = 1; kb <= kSizeItems; ++kb) sizes.push_back(std::to_string(kb));
    ComboBox4 = ui::NewComboBox(this, sizes, 8, lowerTop + 340, 80);
    ComboBox4->SetEditable(true);
    ComboBox4->setAccessibleName("Extend true size (KB)");
    // The design default is the last item ("32"); FormShow's fallback for a bad stored index is
    // 29.
    ComboBox4->SetItemIndex(kSizeItems - 1);
    rgISPAddress = new ui::RadioGroup(this);
    rgISPAddress->SetCaption("ISP Address");
    rgISPAddress->SetItems({"0x90", "0x94"});
    // Plan maps index 0 to the chip's first slave pair and any other index to its last.
    rgISPAddress->SetItemIndex(1);
    rgISPAddress->SetBounds(8, lowerTop + 370, 130, 72);

    Memo1 = new ui::Memo(this);
    Memo1->SetReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->SetBounds(150, lowerTop, 330, 560 - lowerTop - 8);
    Memo1->setAccessibleName("Log");
    bbTCON = new ui::Button(this);
    bbTCON->SetBounds(500, lowerTop, 75, 40);
    bbTCON->SetHint("Run");
    bbTCON->SetPicture(ui::Picture::Run);
    PassNg = new ui::Label(this);
    PassNg->SetBounds(500, lowerTop + 50, 150, 44);
    QFont verdictFont = PassNg->font();
    verdictFont.setPixelSize(32);
    verdictFont.setBold(true);
    PassNg->setFont(verdictFont);
    PassNg->SetFontColor(ui::color::Green);
    PassNg->SetCaption("Pass");
    ui::SetLongestTexts(*PassNg, {"PASS", "NG"});
    Button4 = new ui::Panel(this);
    Button4->SetCaption("Refresh");
    Button4->SetColor(ui::color::Yellow);
    Button4->SetBevelWidth(2);
    Button4->SetBounds(500, lowerTop + 100, 75, 30);
    Button4->ActAsButton();

    RadioGroup2->OnClick = [this] { RadioGroup2Click(); };
    RadioGroup3->OnClick = [this] { RadioGroup3Click(); };
    rgISPAddress->OnClick = [this] { rgISPAddressClick(); };
    CheckBox1->OnClick = [this] { CheckBox1Click(); };
    ComboBox4->OnChange = [this] { ComboBox4Change(); };
    // Each bank box captures its own index for BankBoxClick.
    for (int bank = 0; bank < kBanks; ++bank) bankBox_[bank]->OnClick = [this, bank] { BankBoxClick(bank); };
    bbTCON->OnClick = [this] { bbTCONClick(); };
    Button4->OnMouseDown = [this](Qt::MouseButton, int, int) { Button4MouseDown(); };
    Button4->OnMouseUp = [this](Qt::MouseButton, int, int) { Button4MouseUp(); };
    Button4->OnClick = [this] { Button4Click(); };
}

// ---- The unit ----

McuIspChoices TfISP2_Form::Choices() const {
    // The unit loaders read these choices, so BeforeUnit must hand them over before every load.
    McuIspChoices choices;
    choices.pageErase = RadioGroup3->ItemIndex() == 1;
    choices.extendSizeIndex = ComboBox4->ItemIndex();
    choices.extendSizeText = ComboBox4->Text();
    choices.extendTrueSize = CheckBox1->Checked();
    choices.writerDownload = RadioGroup2->ItemIndex() == kWriter;
    return choices;
}

void TfISP2_Form::BeforeUnit() { unit_->SetChoices(Choices()); }

// Only the fields the unit filled in are written; the other boxes keep their text. The size index
// is stored only when the unit asks for it.
void TfISP2_Form::ShowUnitResults() {
    const McuShown shown = unit_->TakeShown();
    for (int bank = 0; bank < kBanks; ++bank) {
        const auto at = static_cast<size_t>(bank);
        if (shown.fileLength[at]) lengthBox_[at]->SetText(*shown.fileLength[at]);
        if (shown.promLength[at]) promBox_[at]->SetText(*shown.promLength[at]);
        if (shown.sum[at]) sumBox_[at]->SetText(*shown.sum[at]);
    }
    if (shown.extendSizeIndex) {
        ComboBox4->SetItemIndex(*shown.extendSizeIndex);
        if (shown.storeExtendSize)
            services_.settings.Store(setting::kKsx7320TrueSize, static_cast<uint32_t>(*shown.extendSizeIndex));
    }
}

void TfISP2_Form::ShowMessage(const std::string& text) { FormDialogs().ShowMessage(text); }

const std::string& TfISP2_Form::BankPath(int bank) const { return unit_->BankPath(bank); }

bool TfISP2_Form::BankLoaded(int bank) const { return unit_->BankLoaded(bank); }

// ---- Loading ----

std::string TfISP2_Form::ChooseFile() {
    // The filter index is kept in the unit. It is updated only when a file was chosen, and a
    // cancelled dialog returns an empty string.
    int chosenFilter = unit_->OpenFilterIndex();
    ui::FileDialogOptions options;
    options.filter = kFileFilter;
    options.filterIndex = chosenFilter;
    options.chosenFilterIndex = &chosenFilter;
    const auto file = FormDialogs().OpenFile(options);
    if (!file) return {};
    if (!file->empty()) unit_->SetOpenFilterIndex(chosenFilter);
    return *file;
}

void TfISP2_Form::ShowFileTime(const std::string& path) {
    // The caption keeps its old text when the file gives no date text.
    if (const auto text = FileDateText(path)) LabelTime->SetCaption(*text);
}

// Returns whether the unit took the file; the boxes are updated either way.
bool TfISP2_Form::LoadBank(int bank) {
    BeforeUnit();
    const bool taken = unit_->AcceptBank(bank);
    ShowUnitResults();
    return taken;
}

void TfISP2_Form::ClearRow(int bank) {
    fileBox_[bank]->SetText("");
    sumBox_[bank]->SetText("");
    lengthBox_[bank]->SetText("");
    promBox_[bank]->SetText("");
}

bool TfISP2_Form::CheckFullBank(int bank, LengthCheck mode) {
    const uint32_t length = unit_->BankLength(bank);
    const std::string& path = unit_->BankPath(bank);
    // The range 32 KB–64 KB is accepted. For example, 40000 shows its path, and its length too
    // except when bank 0 is checked at show, whose caller fills Edit1.
    if (length >= kHalfBank && length <= kFullBank) {
        fileBox_[bank]->SetText(path);
        if (mode != LengthCheck::Show || bank == 1) lengthBox_[bank]->SetText(std::to_string(length));
        return true;
    }
    if (mode == LengthCheck::Show && bank == 1) {
        // At show, bank 1 outside 32-64 KB is dropped without a message.
        ClearRow(1);
        unit_->SetBankLoaded(1, false);
        return false;
    }
    // In Found mode a 1..32767 length also clears the row first. The path and length are then
    // rewritten below, so only the sum and Prom Len boxes stay cleared.
    if (mode == LengthCheck::Found || length == 0 || length > kFullBank) ClearRow(bank);
    if (length == 0 || length > kFullBank) {
        ShowMessage(length == 0 ? unit_->WithUnreadReason("File Length = 0, please check it!")
                                : "File Length > 64K, please check it!");
        unit_->SetBankLoaded(bank, false);
        return false;
    }
    // A bank under 32 KB only gets a warning and is still accepted.
    ShowMessage("File Length < 32K, please check it!");
    fileBox_[bank]->SetText(path);
    if (mode != LengthCheck::Show) lengthBox_[bank]->SetText(std::to_string(length));
    return true;
}

bool TfISP2_Form::CheckExtendBank(LengthCheck mode) {
    const uint32_t length = unit_->BankLength(2);
    // The extend bank accepts 1 to 32768 bytes.
    if (length >= 1 && length <= kHalfBank) {
        ComboBox3->SetText(unit_->BankPath(2));
        return true;
    }
    // At show, a bad extend length only empties the path box; its loaded flag is left as the unit
    // set it.
    if (mode == LengthCheck::Show) {
        ComboBox3->SetText("");
        return false;
    }
    ClearRow(2);
    ShowMessage(length == 0 ? unit_->WithUnreadReason("File Length = 0. Please check it!")
                            : "File Length > 32K. Please check it!");
    unit_->SetBankLoaded(2, false);
    return false;
}

void TfISP2_Form::ForgetBanks12() {
    // Drops banks 1 and 2 only; bank 0 stays.
    for (int bank = 1; bank < kBanks; ++bank) {
        ClearRow(bank);
        unit_->SetBankLoaded(bank, false);
    }
}

bool TfISP2_Form::ExtendSearchApplies() const {
    const int type = RadioGroup2->ItemIndex();
    // Under "Select", the search applies only with both bank 0 and bank 1 ticked.
    return type == kWriter || type == kAll || (type == kSelect && CheckBox2->Checked() && CheckBox3->Checked());
}

bool TfISP2_Form::LoadFoundBanks() {
    std::string bank1, extend;
    // The bank 1 and extend paths are set from the search even when empty.
    IspFindBankFiles7320(unit_->BankPath(0), bank1, extend, FormDialogs());
    unit_->SetBankPath(1, bank1);
    unit_->SetBankPath(2, extend);
    if (unit_->BankPath(1).empty()) {
        ShowMessage("Please select the .H01 file!!");
        // The run button is disabled before UpdateRunButton so that a failed search leaves it off
        // until the conditions are rechecked.
        bbTCON->SetEnabled(false);
        UpdateRunButton();
        return false;
    }
    LoadBank(1);
    if (!CheckFullBank(1, LengthCheck::Found)) {
        UpdateRunButton();
        return false;
    }
    if (CheckBox4->Checked()) {
        if (unit_->BankPath(2).empty()) {
            ShowMessage("Please select the Extend file!!");
            bbTCON->SetEnabled(false);
            // Returns with the run button left disabled and without UpdateRunButton, and the
            // caller then skips WriteIni.
            return false;
        }
        if (LoadBank(2)) Edit3->SetText(std::to_string(unit_->BankLength(2)));
        CheckExtendBank(LengthCheck::Chosen);
    }
    return true;
}

void TfISP2_Form::WriteIni() {
    SettingsIni ini = services_.settings.Ini();
    ini.WriteString(setting::kKsx7320FileSection, setting::BankFileKey(0), ComboBox1->Text());
    ini.WriteString(setting::kKsx7320FileSection, setting::BankFileKey(1), ComboBox2->Text());
    // The bank 2 path is stored only while a bank 2 length is nonzero.
    if (unit_->BankLength(2) != 0) ini.WriteString(setting::kKsx7320FileSection, setting::BankFileKey(2), ComboBox3->Text());
}

void TfISP2_Form::Button1Click() {
    const std::string file = ChooseFile();
    if (file.empty()) {
        UpdateRunButton();
        return;
    }
    unit_->SetBankPath(0, file);
    ShowFileTime(file);
    if (LoadBank(0)) Edit1->SetText(std::to_string(unit_->BankLength(0)));
    if (!CheckFullBank(0, LengthCheck::Chosen)) {
        UpdateRunButton();
        return;
    }
    // A new bank 0 file forgets banks 1 and 2. Without the auto search they stay empty until
    // chosen by hand.
    unit_->SetBankPath(1, std::string());
    unit_->SetBankPath(2, std::string());
    ForgetBanks12();
    // A failed search returns before WriteIni, so the new bank 0 path is not stored.
    if (services_.advanced.AutoSearchExtendFiles() && ExtendSearchApplies() && !LoadFoundBanks()) return;
    WriteIni();
    UpdateRunButton();
}

void TfISP2_Form::Button2Click() {
    const std::string file = ChooseFile();
    if (file.empty()) {
        UpdateRunButton();
        return;
    }
    unit_->SetBankPath(1, file);
    LoadBank(1);
    if (!CheckFullBank(1, LengthCheck::Chosen)) {
        UpdateRunButton();
        return;
    }
    // The bank 1 path is stored only after its length check passed.
    services_.settings.Ini().WriteString(setting::kKsx7320FileSection, setting::BankFileKey(1), ComboBox2->Text());
    UpdateRunButton();
}

void TfISP2_Form::Button3Click() {
    const std::string file = ChooseFile();
    if (file.empty()) {
        UpdateRunButton();
        return;
    }
    unit_->SetBankPath(2, file);
    if (LoadBank(2)) Edit3->SetText(std::to_string(unit_->BankLength(2)));
    if (CheckExtendBank(LengthCheck::Chosen))
        services_.settings.Ini().WriteString(setting::kKsx7320FileSection, setting::BankFileKey(2), unit_->BankPath(2));
    UpdateRunButton();
}

// ---- Settings ----

uint32_t TfISP2_Form::LoadSetting(const std::string& name, uint32_t highest, uint32_t fallback) {
    uint32_t value = services_.settings.Load(name);
    // A value above the highest index is replaced by the fallback and stored back. For example, a
    // stored true size of 40 (highest 31) becomes 29.
    if (value > highest) {
        value = fallback;
        services_.settings.Store(name, value);
    }
    return value;
}

void TfISP2_Form::FormShow() {
    // Shown again in the middle of its own run (the "ISP" panel while the
    // run waits in a message): the run's banks stay as they are.
    if (entry_->Running()) {
        // The window is not offered as ready while its own run is still going.
        services_.coordinator.IspRunReady = 0;
        return;
    }
    // Every bank starts unloaded, so a missing or rejected file leaves its bank unloaded.
    for (int bank = 0; bank < kBanks; ++bank) unit_->SetBankLoaded(bank, false);
    RadioGroup2->SetItemIndex(static_cast<int>(LoadSetting(setting::kKsx7320Download, kSelect, kSelect)));
    rgISPAddress->SetItemIndex(static_cast<int>(LoadSetting(setting::kKsx7320Address, 1, 1)));
    ComboBox4->SetItemIndex(static_cast<int>(LoadSetting(setting::kKsx7320TrueSize, kSizeItems - 1, 29)));
    RadioGroup3->SetItemIndex(static_cast<int>(LoadSetting(setting::kKsx7320Erase, 1, 0)));
    CheckBox1->SetChecked(LoadSetting(setting::kKsx7320ExtendTrueSize, 1, 1) == 1);
    PassNg->SetCaption("");

    SettingsIni ini = services_.settings.Ini();
    for (int bank = 0; bank < kBanks; ++bank) {
        unit_->SetBankPath(bank, ini.ReadString(setting::kKsx7320FileSection, setting::BankFileKey(bank), ""));
        fileBox_[bank]->SetText(unit_->BankPath(bank));
    }
    // Only an existing file is loaded; a missing one empties its row.
    if (FileExists(unit_->BankPath(0))) {
        if (LoadBank(0)) {
            ShowFileTime(unit_->BankPath(0));
            Edit1->SetText(std::to_string(unit_->BankLength(0)));
        }
        CheckFullBank(0, LengthCheck::Show);
    } else {
        ClearRow(0);
    }
    if (FileExists(unit_->BankPath(1))) {
        LoadBank(1);
        CheckFullBank(1, LengthCheck::Show);
    } else {
        ClearRow(1);
    }
    if (FileExists(unit_->BankPath(2))) {
        if (LoadBank(2)) Edit3->SetText(std::to_string(unit_->BankLength(2)));
        CheckExtendBank(LengthCheck::Show);
    } else {
        ClearRow(2);
    }
    UpdateRunButton();
    // The coordinator's ready flag mirrors the run button.
    services_.coordinator.IspRunReady = bbTCON->Enabled() ? 1 : 0;
    UpdateTrueSizeControls();
}

void TfISP2_Form::UpdateTrueSizeControls() {
    // "Extend true size" is active only with "Page Erase", and the size combo needs both that and
    // the box ticked.
    const bool pageErase = RadioGroup3->ItemIndex() == 1;
    CheckBox1->SetEnabled(pageErase);
    ComboBox4->SetEnabled(pageErase && CheckBox1->Checked());
}

void TfISP2_Form::ApplyDownloadLayout(int type) {
    const bool select = type == kSelect;
    for (int bank = 0; bank < kBanks; ++bank) {
        bankBox_[bank]->SetEnabled(select);
        // "Select" ticks banks 0 and 1, unticks bank 2 and disables bank 2's load button. Every
        // other type ticks all three, locks the boxes and enables all the buttons.
        bankBox_[bank]->SetChecked(!select || bank < 2);
        fileButton_[bank]->SetEnabled(!select || bank < 2);
    }
}

void TfISP2_Form::RadioGroup2Click() {
    const int type = RadioGroup2->ItemIndex();
    ApplyDownloadLayout(type);
    // The writer file chooser opens only when its callback is set.
    if (type == kWriter && writerFiles_.choose) writerFiles_.choose();
    services_.settings.Store(setting::kKsx7320Download, static_cast<uint32_t>(type));
    UpdateRunButton();
}

void TfISP2_Form::rgISPAddressClick() {
    services_.settings.Store(setting::kKsx7320Address, static_cast<uint32_t>(rgISPAddress->ItemIndex()));
}

void TfISP2_Form::RadioGroup3Click() {
    services_.settings.Store(setting::kKsx7320Erase, static_cast<uint32_t>(RadioGroup3->ItemIndex()));
    // Bank 2 is reloaded with the new erase choice, which BeforeUnit hands over, when its path box
    // is not empty.
    if (!ComboBox3->Text().empty()) {
        BeforeUnit();
        unit_->IspLoadFile7320(2);
        ShowUnitResults();
    }
    UpdateTrueSizeControls();
    UpdateRunButton();
}

void TfISP2_Form::CheckBox1Click() {
    ComboBox4->SetEnabled(CheckBox1->Checked());
    // Ticking or unticking restores the stored size index, not the combo's last choice.
    ComboBox4->SetItemIndex(static_cast<int>(LoadSetting(setting::kKsx7320TrueSize, kSizeItems - 1, 29)));
    services_.settings.Store(setting::kKsx7320ExtendTrueSize, CheckBox1->Checked() ? 1 : 0);
    if (!unit_->BankPath(2).empty() && LoadBank(2)) Edit3->SetText(std::to_string(unit_->BankLength(2)));
}

void TfISP2_Form::ComboBox4Change() {
    if (unit_->BankPath(2).empty()) return;
    if (!LoadBank(2)) {
        // Nothing settled: the combo keeps its own choice.
        if (ComboBox4->ItemIndex() >= 0)
            services_.settings.Store(setting::kKsx7320TrueSize, static_cast<uint32_t>(ComboBox4->ItemIndex()));
        UpdateRunButton();
        return;
    }
    // The pages span the shown "Prom Len".
    unit_->IspBuildPages7320(unit_->PromLength());
    Edit3->SetText(std::to_string(unit_->BankLength(2)));
    // The index is the Prom Len rounded up to whole KB, minus one. For example, 20000 bytes gives
    // 20 KB, index 19 ("20"), and 32768 gives index 31.
    const int index = static_cast<int>((unit_->PromLength() + 1023) / 1024) - 1;
    services_.settings.Store(setting::kKsx7320TrueSize, static_cast<uint32_t>(index));
    ComboBox4->SetItemIndex(index);
    UpdateRunButton();
}

void TfISP2_Form::BankBoxClick(int bank) {
    fileButton_[bank]->SetEnabled(bankBox_[bank]->Checked());
    UpdateRefreshPanel();
    UpdateRunButton();
}

void TfISP2_Form::UpdateRefreshPanel() {
    const bool b0 = CheckBox2->Checked(), b1 = CheckBox3->Checked(), b2 = CheckBox4->Checked();
    // Refresh needs bank 0 ticked and, when bank 2 is ticked, bank 1 as well. For example, ticking
    // banks 0 and 2 only disables it.
    const bool enabled = b0 && (b1 || !b2);
    Button4->SetEnabled(enabled);
    Button4->SetFontColor(enabled ? ui::color::Black : ui::color::Silver);
}

void TfISP2_Form::UpdateRunButton() {
    // Disabled first so that an unknown download index (the default case) leaves it off.
    bbTCON->SetEnabled(false);
    const auto loaded = [this](int bank) { return unit_->BankLoaded(bank); };
    bool ready = false;
    switch (RadioGroup2->ItemIndex()) {
        case kWriter: {
            // The writer download also needs the writer chooser's loaded callback set, all three
            // banks and every writer row.
            ready = writerFiles_.loaded && loaded(0) && loaded(1) && loaded(2);
            for (int row = 0; ready && row < kWriterRows; ++row) ready = writerFiles_.loaded(row);
            break;
        }
        case kAll: ready = loaded(0) && loaded(1) && loaded(2); break;
        case kSelect: {
            bool any = false;
            ready = true;
            for (int bank = 0; bank < kBanks; ++bank) {
                if (!bankBox_[bank]->Checked()) continue;
                any = true;
                ready = ready && loaded(bank);
            }
            // "Select" needs at least one ticked bank, and every ticked bank loaded.
            ready = ready && any;
            break;
        }
        default: break;
    }
    bbTCON->SetEnabled(ready);
}

void TfISP2_Form::Button4MouseDown() {
    Button4->ShowPressed(true);
}

void TfISP2_Form::Button4MouseUp() {
    Button4->ShowPressed(false);
    // Pending window messages are processed once the panel is drawn released.
    services_.board.ProcessMessages();
}

// ---- Refresh ----

void TfISP2_Form::Button4Click() {
    if (ComboBox1->Text().empty()) {
        // The panel is redrawn as released before the modal warning.
        Button4MouseUp();
        FormDialogs().MessageBox("can't refresh, please select .H00 file manually!!", "warning", ui::MB_OK);
        return;
    }
    // Looks for the newest .H00 file based on the current bank 0 file.
    const std::string newest = NewestFirmwareFile(ComboBox1->Text(), ".H00");
    if (newest.empty()) {
        ShowMessage(kRefreshFailed);
        UpdateRunButton();
        return;
    }
    const int type = RadioGroup2->ItemIndex();
    std::string bank1, extend;
    const bool found = IspFindBankFiles7320(newest, bank1, extend, FormDialogs());
    std::array<std::string, kBanks> paths;
    for (int bank = 0; bank < kBanks; ++bank) paths[static_cast<size_t>(bank)] = unit_->BankPath(bank);
    paths[0] = newest;
    bool usable = found;
    // Under "Select", the search result itself is not used: the refresh is usable when each ticked
    // bank 1 or 2 has a found path, and unticked banks keep their old paths. Other types take both
    // found paths.
    if (type == kSelect) {
        usable = !(CheckBox3->Checked() && bank1.empty()) && !(CheckBox4->Checked() && extend.empty());
        if (CheckBox3->Checked()) paths[1] = bank1;
        if (CheckBox4->Checked()) paths[2] = extend;
    } else {
        paths[1] = bank1;
        paths[2] = extend;
    }
    // On failure no path has changed yet, but the run button is disabled.
    if (!usable) {
        ShowMessage(kRefreshFailed);
        bbTCON->SetEnabled(false);
        return;
    }
    for (int bank = 0; bank < kBanks; ++bank) unit_->SetBankPath(bank, paths[static_cast<size_t>(bank)]);

    ShowFileTime(unit_->BankPath(0));
    if (LoadBank(0)) Edit1->SetText(std::to_string(unit_->BankLength(0)));
    if (!CheckFullBank(0, LengthCheck::Chosen)) {
        UpdateRunButton();
        return;
    }
    ForgetBanks12();
    // Under "Select", banks 1 and 2 are reloaded only with banks 0 and 1 both ticked, and bank 2
    // only when also ticked.
    const bool moreBanks = type != kSelect || (CheckBox2->Checked() && CheckBox3->Checked());
    if (moreBanks) {
        // An empty bank 1 path ends the refresh without a message and without WriteIni.
        if (unit_->BankPath(1).empty()) {
            UpdateRunButton();
            return;
        }
        LoadBank(1);
        if (!CheckFullBank(1, LengthCheck::Found)) {
            UpdateRunButton();
            return;
        }
        if (type != kSelect || CheckBox4->Checked()) {
            if (unit_->BankPath(2).empty()) {
                ShowMessage("Please select the Extend file!!");
                UpdateRunButton();
                return;
            }
            if (LoadBank(2)) Edit3->SetText(std::to_string(unit_->BankLength(2)));
            CheckExtendBank(LengthCheck::Chosen);
        }
    }
    WriteIni();
    UpdateRunButton();
}

// ---- The run ----

void TfISP2_Form::bbTCONClick() {
    entry_->Start([this] { RunToEnd(); });
}

Ksx7320Plan TfISP2_Form::Plan() const {
    Ksx7320Plan plan;
    plan.download = static_cast<Ksx7320Download>(RadioGroup2->ItemIndex());
    for (int bank = 0; bank < kBanks; ++bank) plan.bankTicked[static_cast<size_t>(bank)] = bankBox_[bank]->Checked();
    plan.eraseOnly = RadioGroup1->ItemIndex() == 1;
    const auto& pairs = unit_->Chip().slaveChoices;
    // Address index 0 takes the chip's first slave pair, and any other index takes its last.
    plan.slaves = pairs[rgISPAddress->ItemIndex() == 0 ? 0 : pairs.size() - 1];
    plan.choices = Choices();
    plan.fileTime = LabelTime->Caption();
    for (int row = 0; row < kWriterRows; ++row) {
        const auto at = static_cast<size_t>(row);
        // A writer row counts as chosen only when the loaded callback exists and reports it.
        plan.writerChosen[at] = writerFiles_.loaded && writerFiles_.loaded(row);
        if (writerFiles_.path) plan.writerPaths[at] = writerFiles_.path(row);
    }
    return plan;
}

void TfISP2_Form::RunToEnd() {
    PassNg->SetCaption("");
    const Ksx7320Plan plan = Plan();
    // The writer download runs the writer sequence; every other type runs the bank sequence with
    // the same plan.
    const IspRunResult result = plan.download == Ksx7320Download::Writer
                                    ? Ksx7320WriterRun(services_.isp, *unit_).Run(plan)
                                    : Ksx7320BankRun(services_.isp, *unit_).Run(plan);
    // The unit's shown values are applied before the verdict so the boxes match what the run
    // loaded.
    ShowUnitResults();
    ShowRunResult(result, *PassNg, *LabelTime);
}

}  // namespace vex
