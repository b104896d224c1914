// "KSX 7320 ISP"
#include "isp/Ksx7320IspWindow.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "context/SettingNames.h"
#include "context/VexContext.h"
#include "isp/BankFileDiscovery.h"
#include "isp/FileDate.h"
#include "isp/IspRunGuard.h"
#include "isp/IspRunLog.h"
#include "isp/IspRunSteps.h"
#include "isp/IspSpaceKey.h"
#include "isp/Ksx7320Unit.h"
#include "isp/NewestFirmwareFile.h"
#include "link/HexText.h"
#include "ui/Button.h"
#include "ui/Colors.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/GroupBox.h"
#include "ui/Keys.h"
#include "ui/Label.h"
#include "ui/Memo.h"
#include "ui/Panel.h"
#include "ui/RadioGroup.h"

namespace vex {

namespace {
constexpr const char* kDownloadTypeSetting = "KSX 7320 Download Type";
constexpr const char* kAddressSetting = "KSX 7320 ISP Address";
constexpr const char* kTrueSizeSetting = "KSX7320TrueSize";
constexpr const char* kEraseSetting = "KSX 7320 Mass or Page Erase";
constexpr const char* kExtendTrueSizeSetting = "KSX 7320 Extend true size";
constexpr uint32_t kFullBank = 65536;
constexpr uint32_t kHalfBank = 32768;
constexpr int kSizeItems = 32;
constexpr const char* kRefreshFailed = "refresh failed,please select manually!!";
constexpr const char* kWriterRowNames[TfISP2_Form::kWriterRows] = {"LD_0", "LD_1", "LD_M2_0", "LD_M2_1"};
// Loader indexes of the writer files LD_0, LD_1, LD_M2_0, LD_M2_1.
constexpr int kWriterLoads[TfISP2_Form::kWriterRows] = {3, 4, 6, 7};


using setting::FileKey;

bool FileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}
}  // namespace

TfISP2_Form::TfISP2_Form(VexContext& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("KSX 7320 ISP");
    SetClientSize(660, 580);
    SetKeyPreview(true);
    BuildControls();
    log_ = std::make_unique<IspRunLog>(*Memo1, Ksx7320Unit::kLogLines);
    unit_ = std::make_unique<Ksx7320Unit>(app_, *this);
    // The design state matches "All": every bank box checked and locked.
    ApplyDownloadLayout(kAll);
    UpdateRunButton();
    space_ = std::make_unique<IspSpaceKey>(*this, [this] {
        int key = ui::vk::Space;
        FormKeyDown(key);
    });
    OnShow = [this] { FormShow(); };
}

TfISP2_Form::~TfISP2_Form() = default;

void TfISP2_Form::BuildControls() {
    Label1 = ui::NewLabel(this, "File Name", 8, 8);
    LabelTime = ui::NewLabel(this, "File Time", 200, 8);
    Label3 = ui::NewLabel(this, "CkSum", 380, 8);
    Label6 = ui::NewLabel(this, "File Len", 440, 8);
    Label2 = ui::NewLabel(this, "Prom Len", 510, 8);
    const char* captions[kBanks] = {"64K", "64~128", "128~160"};
    for (int bank = 0; bank < kBanks; ++bank) {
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
    }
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
    ComboBox4->SetItemIndex(kSizeItems - 1);
    rgISPAddress = new ui::RadioGroup(this);
    rgISPAddress->SetCaption("ISP Address");
    rgISPAddress->SetItems({"0x90", "0x94"});
    rgISPAddress->SetItemIndex(1);
    rgISPAddress->SetBounds(8, lowerTop + 370, 130, 72);

    Memo1 = new ui::Memo(this);
    Memo1->SetReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->SetBounds(150, lowerTop, 330, 560 - lowerTop - 8);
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
    Button4 = new ui::Panel(this);
    Button4->SetCaption("Refresh");
    Button4->SetColor(ui::color::Yellow);
    Button4->SetBevelWidth(2);
    Button4->SetBounds(500, lowerTop + 100, 75, 30);

    RadioGroup2->OnClick = [this] { RadioGroup2Click(); };
    RadioGroup3->OnClick = [this] { RadioGroup3Click(); };
    rgISPAddress->OnClick = [this] { rgISPAddressClick(); };
    CheckBox1->OnClick = [this] { CheckBox1Click(); };
    ComboBox4->OnChange = [this] { ComboBox4Change(); };
    for (int bank = 0; bank < kBanks; ++bank) bankBox_[bank]->OnClick = [this, bank] { BankBoxClick(bank); };
    bbTCON->OnClick = [this] { bbTCONClick(); };
    Button4->OnMouseDown = [this](Qt::MouseButton, int, int) { Button4MouseDown(); };
    Button4->OnMouseUp = [this](Qt::MouseButton, int, int) { Button4MouseUp(); };
    Button4->OnClick = [this] { Button4Click(); };
}

// ---- The unit's view of the window ----

int TfISP2_Form::EraseTypeIndex() { return RadioGroup3->ItemIndex(); }
int TfISP2_Form::ExtendSizeIndex() { return ComboBox4->ItemIndex(); }
std::string TfISP2_Form::ExtendSizeText() { return ComboBox4->Text(); }
void TfISP2_Form::SetExtendSizeIndex(int index) { ComboBox4->SetItemIndex(index); }
bool TfISP2_Form::ExtendTrueSizeChecked() { return CheckBox1->Checked(); }
int TfISP2_Form::DownloadTypeIndex() { return RadioGroup2->ItemIndex(); }
std::string TfISP2_Form::BankPath(int bank) { return bank >= 0 && bank < kBanks ? BankFilePath[bank] : std::string(); }
std::string TfISP2_Form::WriterPath(int file) {
    if (!writerFiles_.path || file < 0 || file >= kWriterRows) return {};
    return writerFiles_.path(file);
}
void TfISP2_Form::ShowFileLength(int bank, const std::string& text) {
    if (bank >= 0 && bank < kBanks) lengthBox_[bank]->SetText(text);
}
void TfISP2_Form::ShowPromLength(int bank, const std::string& text) {
    if (bank >= 0 && bank < kBanks) promBox_[bank]->SetText(text);
}
void TfISP2_Form::ShowBankSum(int bank, const std::string& text) {
    if (bank >= 0 && bank < kBanks) sumBox_[bank]->SetText(text);
}
void TfISP2_Form::ShowLogLine(int line, const std::string& text) {
    if (line < 0 || line >= log_->LineCount()) return;
    log_->SetLine(line);
    log_->Rewrite(text);
}
void TfISP2_Form::ShowMessage(const std::string& text) { FormDialogs().ShowMessage(text); }
void TfISP2_Form::SetParam(const std::string& name, uint32_t value) { app_.settings.Store(name, value); }

bool TfISP2_Form::BankLoaded(int bank) const { return unit_->BankLoaded[bank] != 0; }

// ---- Loading ----

std::string TfISP2_Form::ChooseFile() {
    int chosenFilter = openFilter_;
    ui::FileDialogOptions options;
    options.filter = kFileFilter;
    options.filterIndex = openFilter_;
    options.chosenFilterIndex = &chosenFilter;
    const auto file = FormDialogs().OpenFile(options);
    if (!file) return {};
    if (!file->empty()) openFilter_ = chosenFilter;
    return *file;
}

void TfISP2_Form::ShowFileTime(const std::string& path) {
    if (const auto text = FileDateText(path)) LabelTime->SetCaption(*text);
}

bool TfISP2_Form::LoadBank(int bank) {
    unit_->BankLoaded[bank] = 0;
    // A file that could not be read counts as empty, not as its last length.
    unit_->BankLength[bank] = 0;
    if (unit_->IspLoadFile7320(bank) == 0) return false;
    unit_->BankLoaded[bank] = 1;
    if (bank == 2 && RadioGroup2->ItemIndex() == kWriter) unit_->TrueSize = unit_->BankLength[2];
    unit_->IspBuildPages7320(unit_->TrueSize);
    unit_->IspCalcCrc7320();
    RememberLoad(bank);
    return true;
}

void TfISP2_Form::RememberLoad(int bank) {
    const auto& data = unit_->BankImage().Data;
    loaded_[bank] = {unit_->BankLength[bank], std::vector<uint8_t>(data.begin(), data.end())};
}

void TfISP2_Form::ClearRow(int bank) {
    fileBox_[bank]->SetText("");
    sumBox_[bank]->SetText("");
    lengthBox_[bank]->SetText("");
    promBox_[bank]->SetText("");
}

bool TfISP2_Form::CheckFullBank(int bank, LengthCheck mode) {
    const uint32_t length = unit_->BankLength[bank];
    const std::string& path = BankFilePath[bank];
    if (length >= kHalfBank && length <= kFullBank) {
        fileBox_[bank]->SetText(path);
        if (mode != LengthCheck::Show || bank == 1) lengthBox_[bank]->SetText(std::to_string(length));
        return true;
    }
    if (mode == LengthCheck::Show && bank == 1) {
        // At show, bank 1 outside 32-64 KB is dropped without a message.
        ClearRow(1);
        unit_->BankLoaded[1] = 0;
        return false;
    }
    if (mode == LengthCheck::Found || length == 0 || length > kFullBank) ClearRow(bank);
    if (length == 0 || length > kFullBank) {
        ShowMessage(length == 0 ? "File Length = 0, please check it!" : "File Length > 64K, please check it!");
        unit_->BankLoaded[bank] = 0;
        return false;
    }
    ShowMessage("File Length < 32K, please check it!");
    fileBox_[bank]->SetText(path);
    if (mode != LengthCheck::Show) lengthBox_[bank]->SetText(std::to_string(length));
    return true;
}

bool TfISP2_Form::CheckExtendBank(LengthCheck mode) {
    const uint32_t length = unit_->BankLength[2];
    if (length >= 1 && length <= kHalfBank) {
        ComboBox3->SetText(BankFilePath[2]);
        return true;
    }
    if (mode == LengthCheck::Show) {
        ComboBox3->SetText("");
        return false;
    }
    ClearRow(2);
    ShowMessage(length == 0 ? "File Length = 0. Please check it!" : "File Length > 32K. Please check it!");
    unit_->BankLoaded[2] = 0;
    return false;
}

void TfISP2_Form::ForgetBanks12() {
    for (int bank = 1; bank < kBanks; ++bank) {
        ClearRow(bank);
        unit_->BankLoaded[bank] = 0;
    }
}

bool TfISP2_Form::ExtendSearchApplies() const {
    const int type = RadioGroup2->ItemIndex();
    return type == kWriter || type == kAll || (type == kSelect && CheckBox2->Checked() && CheckBox3->Checked());
}

bool TfISP2_Form::LoadFoundBanks() {
    IspFindBankFiles7320(BankFilePath[0], BankFilePath[1], BankFilePath[2], FormDialogs());
    if (BankFilePath[1].empty()) {
        ShowMessage("Please select the .H01 file!!");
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
        if (BankFilePath[2].empty()) {
            ShowMessage("Please select the Extend file!!");
            bbTCON->SetEnabled(false);
            return false;
        }
        if (LoadBank(2)) Edit3->SetText(std::to_string(unit_->BankLength[2]));
        CheckExtendBank(LengthCheck::Chosen);
    }
    return true;
}

void TfISP2_Form::WriteIni() {
    platform::IniFile ini = app_.settings.Ini();
    ini.WriteString(kIniSection, FileKey(0), ComboBox1->Text());
    ini.WriteString(kIniSection, FileKey(1), ComboBox2->Text());
    if (unit_->BankLength[2] != 0) ini.WriteString(kIniSection, FileKey(2), ComboBox3->Text());
}

void TfISP2_Form::Button1Click() {
    const std::string file = ChooseFile();
    if (file.empty()) {
        UpdateRunButton();
        return;
    }
    BankFilePath[0] = file;
    ShowFileTime(file);
    if (LoadBank(0)) Edit1->SetText(std::to_string(unit_->BankLength[0]));
    if (!CheckFullBank(0, LengthCheck::Chosen)) {
        UpdateRunButton();
        return;
    }
    BankFilePath[1].clear();
    BankFilePath[2].clear();
    ForgetBanks12();
    if (app_.AutoSearchExtendFiles() && ExtendSearchApplies() && !LoadFoundBanks()) return;
    WriteIni();
    UpdateRunButton();
}

void TfISP2_Form::Button2Click() {
    const std::string file = ChooseFile();
    if (file.empty()) {
        UpdateRunButton();
        return;
    }
    BankFilePath[1] = file;
    LoadBank(1);
    if (!CheckFullBank(1, LengthCheck::Chosen)) {
        UpdateRunButton();
        return;
    }
    app_.settings.Ini().WriteString(kIniSection, FileKey(1), ComboBox2->Text());
    UpdateRunButton();
}

void TfISP2_Form::Button3Click() {
    const std::string file = ChooseFile();
    if (file.empty()) {
        UpdateRunButton();
        return;
    }
    BankFilePath[2] = file;
    if (LoadBank(2)) Edit3->SetText(std::to_string(unit_->BankLength[2]));
    if (CheckExtendBank(LengthCheck::Chosen))
        app_.settings.Ini().WriteString(kIniSection, FileKey(2), BankFilePath[2]);
    UpdateRunButton();
}

// ---- Settings ----

uint32_t TfISP2_Form::LoadSetting(const std::string& name, uint32_t highest, uint32_t fallback) {
    uint32_t value = app_.settings.Load(name);
    if (value > highest) {
        value = fallback;
        app_.settings.Store(name, value);
    }
    return value;
}

void TfISP2_Form::FormShow() {
    // Shown again in the middle of its own run (the "ISP" panel while the
    // run waits in a message): the run's banks stay as they are.
    if (running_) {
        app_.IspRunReady = 0;
        return;
    }
    unit_->BankLoaded.fill(0);
    RadioGroup2->SetItemIndex(static_cast<int>(LoadSetting(kDownloadTypeSetting, kSelect, kSelect)));
    rgISPAddress->SetItemIndex(static_cast<int>(LoadSetting(kAddressSetting, 1, 1)));
    ComboBox4->SetItemIndex(static_cast<int>(LoadSetting(kTrueSizeSetting, kSizeItems - 1, 29)));
    RadioGroup3->SetItemIndex(static_cast<int>(LoadSetting(kEraseSetting, 1, 0)));
    CheckBox1->SetChecked(LoadSetting(kExtendTrueSizeSetting, 1, 1) == 1);
    PassNg->SetCaption("");

    platform::IniFile ini = app_.settings.Ini();
    for (int bank = 0; bank < kBanks; ++bank) {
        BankFilePath[bank] = ini.ReadString(kIniSection, FileKey(bank), "");
        fileBox_[bank]->SetText(BankFilePath[bank]);
    }
    if (FileExists(BankFilePath[0])) {
        if (LoadBank(0)) {
            ShowFileTime(BankFilePath[0]);
            Edit1->SetText(std::to_string(unit_->BankLength[0]));
        }
        CheckFullBank(0, LengthCheck::Show);
    } else {
        ClearRow(0);
    }
    if (FileExists(BankFilePath[1])) {
        LoadBank(1);
        CheckFullBank(1, LengthCheck::Show);
    } else {
        ClearRow(1);
    }
    if (FileExists(BankFilePath[2])) {
        if (LoadBank(2)) Edit3->SetText(std::to_string(unit_->BankLength[2]));
        CheckExtendBank(LengthCheck::Show);
    } else {
        ClearRow(2);
    }
    UpdateRunButton();
    app_.IspRunReady = bbTCON->Enabled() ? 1 : 0;
    UpdateTrueSizeControls();
}

void TfISP2_Form::UpdateTrueSizeControls() {
    const bool pageErase = RadioGroup3->ItemIndex() == 1;
    CheckBox1->SetEnabled(pageErase);
    ComboBox4->SetEnabled(pageErase && CheckBox1->Checked());
}

void TfISP2_Form::ApplyDownloadLayout(int type) {
    const bool select = type == kSelect;
    for (int bank = 0; bank < kBanks; ++bank) {
        bankBox_[bank]->SetEnabled(select);
        bankBox_[bank]->SetChecked(!select || bank < 2);
        fileButton_[bank]->SetEnabled(!select || bank < 2);
    }
}

void TfISP2_Form::RadioGroup2Click() {
    const int type = RadioGroup2->ItemIndex();
    ApplyDownloadLayout(type);
    if (type == kWriter && writerFiles_.choose) writerFiles_.choose();
    app_.settings.Store(kDownloadTypeSetting, static_cast<uint32_t>(type));
    UpdateRunButton();
}

void TfISP2_Form::rgISPAddressClick() {
    app_.settings.Store(kAddressSetting, static_cast<uint32_t>(rgISPAddress->ItemIndex()));
}

void TfISP2_Form::RadioGroup3Click() {
    app_.settings.Store(kEraseSetting, static_cast<uint32_t>(RadioGroup3->ItemIndex()));
    if (!ComboBox3->Text().empty()) unit_->IspLoadFile7320(2);
    UpdateTrueSizeControls();
    UpdateRunButton();
}

void TfISP2_Form::CheckBox1Click() {
    ComboBox4->SetEnabled(CheckBox1->Checked());
    ComboBox4->SetItemIndex(static_cast<int>(LoadSetting(kTrueSizeSetting, kSizeItems - 1, 29)));
    app_.settings.Store(kExtendTrueSizeSetting, CheckBox1->Checked() ? 1 : 0);
    if (!BankFilePath[2].empty() && LoadBank(2)) Edit3->SetText(std::to_string(unit_->BankLength[2]));
}

void TfISP2_Form::ComboBox4Change() {
    if (BankFilePath[2].empty()) return;
    if (!LoadBank(2)) {
        // Nothing settled: the combo keeps its own choice.
        if (ComboBox4->ItemIndex() >= 0)
            app_.settings.Store(kTrueSizeSetting, static_cast<uint32_t>(ComboBox4->ItemIndex()));
        UpdateRunButton();
        return;
    }
    // The pages span the shown "Prom Len".
    unit_->IspBuildPages7320(unit_->PromLength);
    Edit3->SetText(std::to_string(unit_->BankLength[2]));
    const int index = static_cast<int>((unit_->PromLength + 1023) / 1024) - 1;
    app_.settings.Store(kTrueSizeSetting, static_cast<uint32_t>(index));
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
    const bool enabled = b0 && (b1 || !b2);
    Button4->SetEnabled(enabled);
    Button4->SetFontColor(enabled ? ui::color::Black : ui::color::Silver);
}

void TfISP2_Form::UpdateRunButton() {
    bbTCON->SetEnabled(false);
    const auto loaded = [this](int bank) { return unit_->BankLoaded[bank] != 0; };
    bool ready = false;
    switch (RadioGroup2->ItemIndex()) {
        case kWriter: {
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
    app_.ProcessMessages();
}

// ---- Refresh ----

void TfISP2_Form::Button4Click() {
    if (ComboBox1->Text().empty()) {
        Button4MouseUp();
        FormDialogs().MessageBox("can't refresh, please select .H00 file manually!!", "warning", ui::MB_OK);
        return;
    }
    const std::string newest = NewestFirmwareFile(ComboBox1->Text(), ".H00");
    if (newest.empty()) {
        ShowMessage(kRefreshFailed);
        UpdateRunButton();
        return;
    }
    const int type = RadioGroup2->ItemIndex();
    std::string bank1, extend;
    const bool found = IspFindBankFiles7320(newest, bank1, extend, FormDialogs());
    std::array<std::string, kBanks> paths = BankFilePath;
    paths[0] = newest;
    bool usable = found;
    if (type == kSelect) {
        usable = !(CheckBox3->Checked() && bank1.empty()) && !(CheckBox4->Checked() && extend.empty());
        if (CheckBox3->Checked()) paths[1] = bank1;
        if (CheckBox4->Checked()) paths[2] = extend;
    } else {
        paths[1] = bank1;
        paths[2] = extend;
    }
    if (!usable) {
        ShowMessage(kRefreshFailed);
        bbTCON->SetEnabled(false);
        return;
    }
    BankFilePath = paths;

    ShowFileTime(BankFilePath[0]);
    if (LoadBank(0)) Edit1->SetText(std::to_string(unit_->BankLength[0]));
    if (!CheckFullBank(0, LengthCheck::Chosen)) {
        UpdateRunButton();
        return;
    }
    ForgetBanks12();
    const bool moreBanks = type != kSelect || (CheckBox2->Checked() && CheckBox3->Checked());
    if (moreBanks) {
        if (BankFilePath[1].empty()) {
            UpdateRunButton();
            return;
        }
        LoadBank(1);
        if (!CheckFullBank(1, LengthCheck::Found)) {
            UpdateRunButton();
            return;
        }
        if (type != kSelect || CheckBox4->Checked()) {
            if (BankFilePath[2].empty()) {
                ShowMessage("Please select the Extend file!!");
                UpdateRunButton();
                return;
            }
            if (LoadBank(2)) Edit3->SetText(std::to_string(unit_->BankLength[2]));
            CheckExtendBank(LengthCheck::Chosen);
        }
    }
    WriteIni();
    UpdateRunButton();
}

// ---- The run ----

void TfISP2_Form::FormKeyDown(int& key) {
    if (key != ui::vk::Space) return;
    key = 0;
    if (app_.IspHotKeyEnabled() && bbTCON->Enabled()) bbTCONClick();
}

void TfISP2_Form::bbTCONClick() {
    IspRunGuard guard(app_);
    if (!guard.Acquired()) return;
    running_ = true;
    RunToEnd();
    running_ = false;
}

void TfISP2_Form::Log(const std::string& text) { ShowLogLine(unit_->LogLine, text); }
void TfISP2_Form::Next(int lines) { unit_->LogLine += lines; }

void TfISP2_Form::Fail() {
    failed_ = true;
    log_->SetTextColor(ui::color::Red);
}

void TfISP2_Form::RunToEnd() {
    IspRunStart(app_);
    PassNg->SetCaption("");
    app_.ProcessMessages();
    unit_->Slaves = rgISPAddress->ItemIndex() == 0 ? IspSlavePair{0x90, 0x92} : IspSlavePair{0x94, 0x96};
    unit_->LogLine = 0;
    log_->Begin();
    unit_->IspClearMemo7320();
    failed_ = false;
    if (RadioGroup2->ItemIndex() == kWriter) WriterRun();
    else BankRun();
}

void TfISP2_Form::BankRun() {
    if (!unit_->IspCheckLink7320() && !unit_->IspCheckLink7320()) {
        app_.ShowHint(McuIspUnit::kLinkError);
        return;
    }
    // An erase that never finished leaves nothing to program.
    if (!unit_->IspEraseMcu7320()) Fail();
    if (!failed_ && RadioGroup1->ItemIndex() != 1) {
        const bool all = RadioGroup2->ItemIndex() == kAll;
        for (int bank = kBanks - 1; bank >= 0; --bank) {
            if (!all && !bankBox_[bank]->Checked()) continue;
            if (!unit_->BankLoaded[bank]) {
                app_.ShowHint("Please load code in Buffer " + std::to_string(bank));
                return;
            }
            if (!BankSequence(bank)) break;
        }
    }
    EndSteps(!failed_);
}

bool TfISP2_Form::ReloadUnchanged(int bank) {
    const LoadedBank& before = loaded_[bank];
    unit_->BankLength[bank] = 0;
    bool same = unit_->IspLoadFile7320(bank) != 0;
    if (same) {
        const auto& data = unit_->BankImage().Data;
        same = unit_->BankLength[bank] == before.length && std::equal(data.begin(), data.end(), before.data.begin(),
                                                                     before.data.end());
    }
    if (!same) {
        app_.ShowHint("Please load code in Buffer " + std::to_string(bank));
        unit_->BankLoaded[bank] = 0;
        UpdateRunButton();
    }
    return same;
}

bool TfISP2_Form::BankSequence(int bank) {
    const std::string name = "Bank" + std::to_string(bank);
    if (bank == 0) ShowFileTime(BankFilePath[0]);
    // A file changed or gone since it was loaded is not programmed.
    if (!ReloadUnchanged(bank)) {
        Fail();
        return false;
    }
    unit_->IspBuildPages7320(unit_->TrueSize);
    unit_->IspProgramBank7320(bank);
    const uint16_t pc = unit_->IspCalcCrc7320();
    const int32_t chip = unit_->IspReadCrc7320(bank);
    if (chip < 0 || static_cast<uint16_t>(chip) != pc) {
        Log(name + " CRC FAIL.");
        Next();
        Fail();
        return false;
    }
    Log(name + " CRC OK.");
    Next();
    Log("Calculate CkSum   0x" + HexWord(unit_->BankSum[bank]));
    Next();
    const int32_t sum = unit_->IspReadChecksum7320(bank);
    if (sum < 0 || static_cast<uint16_t>(sum) != unit_->BankSum[bank]) {
        Log(name + " ChkSum FAIL.");
        Next();
        Fail();
        return false;
    }
    Log(bank == 0 ? "Bank0 CkSum OK." : name + " ChkSum OK.");
    Next(2);
    return true;
}

void TfISP2_Form::EndSteps(bool passed) {
    PassNg->SetCaption(passed ? "PASS" : "NG");
    PassNg->SetFontColor(passed ? ui::color::Green : ui::color::Red);
    unit_->IspLeave7320();
    Next();
    Log("File Time is " + LabelTime->Caption());
    Next();
    IspRunEnd(app_);
}

bool TfISP2_Form::WriterRunReady() {
    // Every writer file chosen and readable, every bank the writer takes
    // loaded and unchanged, before anything goes on the bus.
    for (int row = 0; row < kWriterRows; ++row) {
        const bool chosen = writerFiles_.loaded && writerFiles_.loaded(row);
        if (!chosen || !std::ifstream(WriterPath(row), std::ios::binary).is_open()) {
            app_.ShowHint(std::string("Please load the ") + kWriterRowNames[row] + " file");
            return false;
        }
    }
    // A writer file the images cannot take is refused before the chips are erased.
    for (int row = 0; row < kWriterRows; ++row) {
        const uint32_t length = unit_->IspLoadFile7320(kWriterLoads[row]);
        if (length == 0) return false;  // the loader said why
        if (length > firmware::kWriterFileLimit) {
            ShowMessage(McuIspUnit::kWriterFileTooLong);
            return false;
        }
    }
    if (!unit_->BankLoaded[0]) {
        app_.ShowHint("Please load code in Buffer 0");
        return false;
    }
    for (int bank = 0; bank < kBanks; ++bank)
        if (unit_->BankLoaded[bank] && !ReloadUnchanged(bank)) return false;
    return true;
}

void TfISP2_Form::WriterRun() {
    Ksx7320Unit& unit = *unit_;
    if (!unit.IspWriterLink7320()) return;
    if (!WriterRunReady()) return;
    if (!app_.link.lpt.LptTestSda()) {
        app_.ShowHint("MCU link error 1");
        return;
    }
    if (!unit.IspCheckLink7320()) {
        app_.ShowHint("MCU link error 2");
        return;
    }
    Log("Into K7320_M1 ISP Mode");
    Next();
    unit.IspBusyWait(3000);
    unit.IspEraseWriter7320M1();
    Log("Erase KSX7320_M1 ");
    Next();
    unit.IspBusyWait(6000);
    if (!unit.IspCheckLink7320M2()) {
        app_.ShowHint("MCU_M2 link error 2");
        return;
    }
    Log("Into K7320_M2 ISP Mode");
    Next();
    unit.IspBusyWait(3000);
    unit.IspEraseWriter7320M2();
    Log("Erase KSX7320_M2 ");
    Next();
    unit.IspBusyWait(6000);
    unit.ClearWriterImages();
    Next();

    // Writer chip M1: writer firmware, bank 0 and the extend bank.
    if (!unit.IspFillWriterImage7320(3, unit.IspLoadFile7320(kWriterLoads[0]))) return;
    unit.IspLoadFile7320(0);
    unit.WriterBankSize[0] = unit.BankLength[0];
    unit.IspBuildPages7320(unit.TrueSize);
    Log("Bank0: ");
    Next();
    unit.IspCalcCrc7320();
    unit.IspFillWriterImage7320(0, unit.BankLength[0]);
    unit.IspBusyWait(600);
    if (!unit.IspFillWriterImage7320(4, unit.IspLoadFile7320(kWriterLoads[1]))) return;
    if (unit.BankLoaded[2]) {
        unit.IspLoadFile7320(2);
        unit.WriterBankSize[2] = unit.TrueSize;
        unit.IspBuildPages7320(unit.TrueSize);
        Log("Bank2: ");
        Next();
        unit.IspCalcCrc7320();
        unit.IspFillWriterImage7320(2, unit.BankLength[2]);
    }
    unit.IspProgramWriterBank7320(0, unit.WriterImageA, 0xFFFF);
    for (int i = 0; i < 3; ++i) unit.IspBusyWait(300);
    unit.IspProgramWriterBank7320(1, unit.WriterImageB, 0xFFFF);
    for (int i = 0; i < 2; ++i) unit.IspBusyWait(300);
    // The parameter page goes on M1's own page 63, as M1's image A holds it.
    const firmware::WriterImage m1ImageA = unit.WriterImageA;

    // Writer chip M2: writer firmware and bank 1.
    unit.ClearWriterImages();
    if (!unit.IspFillWriterImage7320(6, unit.IspLoadFile7320(kWriterLoads[2]))) return;
    if (unit.BankLoaded[1]) {
        unit.IspLoadFile7320(1);
        unit.WriterBankSize[1] = unit.BankLength[1];
        unit.IspBuildPages7320M2(unit.TrueSize);
        Log("Bank1: ");
        Next();
        unit.IspCalcCrc7320();
        unit.IspFillWriterImage7320(1, unit.BankLength[1]);
    }
    unit.IspBusyWait(600);
    if (!unit.IspFillWriterImage7320(7, unit.IspLoadFile7320(kWriterLoads[3]))) return;
    unit.IspProgramWriterBank7320(2, unit.WriterImageA, 0xFFFF);
    for (int i = 0; i < 2; ++i) unit.IspBusyWait(300);
    unit.IspProgramWriterBank7320(3, unit.WriterImageB, 0xFFFF);
    for (int i = 0; i < 2; ++i) unit.IspBusyWait(300);
    unit.IspWriteWriterParams7320(m1ImageA);
    unit.IspFinishWriter7320();
}

}  // namespace vex
