// "Serial Flash"
#include "isp/SerialFlashWindow.h"

#include <cctype>
#include <filesystem>
#include <cstdio>
#include <fstream>

#include "context/SettingNames.h"
#include "context/VexContext.h"
#include "isp/BankFileDiscovery.h"
#include "isp/FileDate.h"
#include "isp/IspRunGuard.h"
#include "isp/IspRunLog.h"
#include "isp/IspRunSteps.h"
#include "isp/IspTransfer.h"
#include "isp/NewestFirmwareFile.h"
#include "isp/SerialFlashIsp.h"
#include "isp/image/BankImage.h"
#include "isp/image/Checksums.h"
#include "isp/image/IntelHex.h"
#include "ui/Button.h"
#include "ui/Colors.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/Keys.h"
#include "ui/Label.h"
#include "ui/Memo.h"
#include "ui/Panel.h"
#include "ui/RadioGroup.h"

namespace vex {

namespace {
constexpr const char* kBankButtonCaptions[TfISP_Form::kFixedBanks] = {
    "64", "64~128", "128~192", "192~256", "256~320", "320~384", "384~448", "448~512"};
constexpr const char* kNoExtraPath = "-1";
constexpr uint8_t kControlSlave = SerialFlashIsp::kControlSlave;
constexpr uint8_t kDataPort = 0x70;
constexpr ui::BgrColor kHotLight = IspRunLog::kRunColor;

std::string Hex(int value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

using setting::FileKey;
std::string CheckKey(int bank) { return "Check" + std::to_string(bank + 1); }

// A path not chosen in a dialog is read by its name: "h" third from the end
// (".hex", ".H00") as Intel HEX, "b" (".bin") as raw binary, else HEX.
int KindOfPath(const std::string& path) {
    if (path.size() < 3) return TfISP_Form::kHexFile;
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(path[path.size() - 3])));
    return c == 'b' ? TfISP_Form::kRawFile : TfISP_Form::kHexFile;
}

int KindOfFilter(int filterIndex) { return filterIndex == TfISP_Form::kRawFile ? TfISP_Form::kRawFile : TfISP_Form::kHexFile; }
}  // namespace

TfISP_Form::TfISP_Form(VexContext& app)
    : ui::Form(app.services.dialogs),
      app_(app),
      image_(std::make_unique<firmware::BankImage>()),
      pages_(std::make_unique<firmware::PageRecordTable>()) {
    SetCaption("Serial Flash");
    SetClientSize(680, 500);
    SetKeyPreview(true);
    BuildControls();
    log_ = std::make_unique<IspRunLog>(*Memo1, kLogLines);
    transfer_ = std::make_unique<IspTransfer>(app_.link);
    isp_ = std::make_unique<SerialFlashIsp>(*transfer_, app_.services.clock, *log_,
                                            [this](const std::string& message) { app_.ShowHint(message); });
    isp_->pages = pages_.get();
    bankKind_.fill(kHexFile);
    extraKind_.fill(kHexFile);
    extraShownLength_.fill(-1);

    OnShow = [this] { FormShow(); };
    OnHide = [this] { FormHide(); };
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers) { FormKeyDown(key); };
}

TfISP_Form::~TfISP_Form() = default;

void TfISP_Form::BuildControls() {
    Label9 = ui::NewLabel(this, "Bank", 8, 8);
    Label1 = ui::NewLabel(this, "File Name", 60, 8);
    LabelTime = ui::NewLabel(this, "File Time", 250, 8);
    Label3 = ui::NewLabel(this, "CK Sum", 440, 8);
    Label6 = ui::NewLabel(this, "LEN", 500, 8);
    for (int bank = 0; bank < kFixedBanks; ++bank) {
        const int top = 28 + bank * 26;
        chkBk[bank] = ui::NewCheckBox(this, std::to_string(bank), 8, top, 40);
        ComboBox[bank] = ui::NewComboBox(this, {}, 60, top, 370);
        ComboBox[bank]->SetEditable(true);
        Code_CheckSum[bank] = new ui::Edit(this);
        Code_CheckSum[bank]->SetBounds(440, top, 50, 21);
        Edit[bank] = new ui::Edit(this);
        Edit[bank]->SetBounds(500, top, 60, 21);
        Button[bank] = ui::NewButton(this, kBankButtonCaptions[bank], 570, top, 100, 22);
        Button[bank]->SetEnabled(false);
        chkBk[bank]->OnClick = [this, bank] { chkBkClick(bank); };
        Button[bank]->OnClick = [this, bank] { BankButtonClick(bank); };
    }
    const int extraTop = 28 + kFixedBanks * 26 + 4;
    chkBk9 = ui::NewCheckBox(this, ">7", 8, extraTop, 50);
    Label7 = ui::NewLabel(this, "Bank8-255", 60, extraTop + 3);
    std::vector<std::string> banks;
    for (int bank = kFirstExtraBank; bank < kBankCount; ++bank) banks.push_back(std::to_string(bank));
    ComboBox9 = ui::NewComboBox(this, banks, 130, extraTop, 60);
    ComboBox9->SetItemIndex(-1);
    Label8 = ui::NewLabel(this, "File Name", 200, extraTop + 3);
    ComboBox10 = ui::NewComboBox(this, {}, 260, extraTop, 170);
    Code_9_256_CheckSum = new ui::Edit(this);
    Code_9_256_CheckSum->SetBounds(440, extraTop, 50, 21);
    Edit9_256 = new ui::Edit(this);
    Edit9_256->SetBounds(500, extraTop, 60, 21);
    cmdLdFile = ui::NewButton(this, "LD File", 570, extraTop, 100, 22);
    cmdLdFile->SetEnabled(false);
    chkBk9->OnClick = [this] { chkBk9Click(); };
    cmdLdFile->OnClick = [this] { cmdLdFileClick(); };
    ComboBox10->OnChange = [this] { ComboBox10Change(); };

    const int lowerTop = extraTop + 34;
    RadioGroup1 = new ui::RadioGroup(this);
    RadioGroup1->SetItems({"Auto", "Erase "});
    RadioGroup1->SetItemIndex(0);
    RadioGroup1->SetBounds(8, lowerTop, 120, 60);
    RadioGroup3 = new ui::RadioGroup(this);
    RadioGroup3->SetCaption("Brand");
    RadioGroup3->SetItems({"P-flash", "SST"});
    RadioGroup3->SetItemIndex(0);
    RadioGroup3->SetBounds(8, lowerTop + 64, 120, 72);
    Memo1 = new ui::Memo(this);
    Memo1->SetReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->SetBounds(140, lowerTop, 330, 500 - lowerTop - 8);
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
    Button9 = new ui::Panel(this);
    Button9->SetCaption("Refresh");
    Button9->SetColor(ui::color::Yellow);
    Button9->SetBevelWidth(2);
    Button9->SetBounds(490, lowerTop + 100, 75, 30);
    Button9->OnMouseDown = [this](Qt::MouseButton, int, int) { Button9MouseDown(); };
    Button9->OnMouseUp = [this](Qt::MouseButton, int, int) { Button9MouseUp(); };
    Button9->OnClick = [this] { Button9Click(); };
}

// ---- Loading ----

std::optional<uint32_t> TfISP_Form::IspLoadFile6690(int bank) {
    const bool extra = bank >= kFirstExtraBank;
    if (extra && !extraLengthsCleared_) {
        extraLengthsCleared_ = true;
        extraLength_.fill(0);
    }
    const std::string& path = extra ? extraPath_[bank] : bankPath_[bank];
    std::ifstream in;
    if (!path.empty() && (!extra || path != kNoExtraPath)) in.open(path, std::ios::binary);
    if (!in.is_open()) {
        FormDialogs().ShowMessage(extra ? "Can not open file Bank8_255" : "Can not open file Bank" + std::to_string(bank));
        return std::nullopt;
    }
    const int kind = extra ? extraKind_[bank] : bankKind_[bank];
    uint32_t length = 0;
    if (kind == kRawFile) {
        length = firmware::LoadRaw(in, *image_);
    } else {
        uint32_t hexLength = 0;
        const firmware::HexLoadResult result = firmware::LoadIntelHex(in, *image_, hexLength);
        if (result.code != 0) {
            // A refused file leaves the image as it was; nothing of it is used.
            FormDialogs().ShowMessage(firmware::HexErrorMessage(result, path));
            return std::nullopt;
        }
        length = hexLength;
    }
    currentLength_ = length;
    const std::string sum = Hex(firmware::ByteSum16(*image_, firmware::kBankSize), 4);
    if (extra) {
        extraLength_[bank] = length;
        extraSum_[bank] = sum;
        Code_9_256_CheckSum->SetText(sum);
    } else {
        bankLength_[bank] = length;
        Code_CheckSum[bank]->SetText(sum);
    }
    return length;
}

uint8_t TfISP_Form::IspCalcCrc6690() {
    const uint8_t crc = firmware::CalcCrc8(*pages_, currentLength_);
    log_->Put("Calculate CRC   0x" + Hex(crc, 2));
    return crc;
}

void TfISP_Form::AfterLoad(int bank, uint32_t length) {
    ComboBox[bank]->SetText(bankPath_[bank]);
    firmware::BuildPages(*image_, currentLength_, kControlSlave, kDataPort, *pages_);
    Edit[bank]->SetText(std::to_string(length));
    IspCalcCrc6690();
    bankLoaded_[bank] = true;
}

void TfISP_Form::WriteIni(int bank) {
    app_.settings.Ini().WriteString(kIniSection, FileKey(bank), ComboBox[bank]->Text());
}

void TfISP_Form::ShowFileTime(const std::string& path) {
    if (const auto text = FileDateText(path)) LabelTime->SetCaption(*text);
}

void TfISP_Form::BankButtonClick(int bank) {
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
    if (file->empty()) return;
    openDialog1Filter_ = chosenFilter;
    if (bank == 0) {
        ReplaceBankZero(*file, KindOfFilter(chosenFilter));
        UpdateRunButton();
        return;
    }
    bankPath_[bank] = *file;
    bankKind_[bank] = KindOfFilter(chosenFilter);
    bankLoaded_[bank] = false;
    if (const auto length = IspLoadFile6690(bank)) AfterLoad(bank, *length);
    WriteIni(bank);
    if (bank == 1) WriteIni(0);
    UpdateRunButton();
}

void TfISP_Form::ReplaceBankZero(const std::string& path, int kind) {
    bankPath_[0] = path;
    bankKind_[0] = kind;
    ShowFileTime(path);
    bankLoaded_[0] = false;
    if (const auto length = IspLoadFile6690(0)) AfterLoad(0, *length);
    WriteIni(0);
    for (int other = 1; other < kFixedBanks; ++other) {
        bankPath_[other].clear();
        ComboBox[other]->SetText("");
        Code_CheckSum[other]->SetText("");
        Edit[other]->SetText("");
        bankLoaded_[other] = false;
        WriteIni(other);
    }
    if (app_.AutoSearchExtendFiles() && IspFindBankFiles6690(bankPath_[0], bankPath_, FormDialogs())) {
        for (int other = 1; other < kFixedBanks; ++other) chkBk[other]->SetChecked(!bankPath_[other].empty());
        LoadBankChain();
    }
}

void TfISP_Form::Button9Click() {
    if (ComboBox[0]->Text().empty()) {
        Button9MouseUp();
        FormDialogs().MessageBox("can't refresh, please select .H00 file manually!!", "warning", ui::MB_OK);
        return;
    }
    const std::string newest = NewestFirmwareFile(ComboBox[0]->Text(), ".H00");
    // The discovery is asked first on a scratch copy: a failure keeps every
    // path as it was.
    std::array<std::string, kFixedBanks> found = bankPath_;
    if (newest.empty() || (app_.AutoSearchExtendFiles() && !IspFindBankFiles6690(newest, found, FormDialogs()))) {
        FormDialogs().ShowMessage("refresh failed,please select manually!!");
        UpdateRunButton();
        return;
    }
    // Banks 8-255 are not part of the refreshed set.
    extraLoaded_ = false;
    ReplaceBankZero(newest, KindOfPath(newest));
    UpdateRunButton();
}

void TfISP_Form::LoadBankChain() {
    for (int bank = 1; bank < kFixedBanks; ++bank) {
        if (bankPath_[bank].empty() || !chkBk[bank]->Checked()) break;
        bankLoaded_[bank] = false;
        bankKind_[bank] = KindOfPath(bankPath_[bank]);
        if (const auto length = IspLoadFile6690(bank)) {
            AfterLoad(bank, *length);
            WriteIni(bank);
        }
    }
}

void TfISP_Form::cmdLdFileClick() {
    if (ComboBox9->ItemIndex() < 0) {
        app_.ShowHint("Please select a bank in Bank8-255 first!");
        return;
    }
    const int bank = ComboBox9->ItemIndex() + kFirstExtraBank;
    if (!extraPathsSet_) {
        extraPathsSet_ = true;
        for (int b = kFirstExtraBank; b < kBankCount; ++b) {
            extraPath_[b] = kNoExtraPath;
            extraShownLength_[b] = -1;
        }
    }
    int chosenFilter = openDialog9Filter_;
    ui::FileDialogOptions options;
    options.filter = kFileFilter;
    options.filterIndex = openDialog9Filter_;
    options.chosenFilterIndex = &chosenFilter;
    const auto file = FormDialogs().OpenFile(options);
    if (file && !file->empty()) {
        openDialog9Filter_ = chosenFilter;
        extraPath_[bank] = *file;
        extraKind_[bank] = KindOfFilter(chosenFilter);
    } else if (extraPath_[bank] == kNoExtraPath) {
        UpdateRunButton();
        return;
    }
    extraLoaded_ = false;
    extraBankLoaded_[bank] = false;
    if (const auto length = IspLoadFile6690(bank)) {
        firmware::BuildPages(*image_, currentLength_, kControlSlave, kDataPort, *pages_);
        Edit9_256->SetText(std::to_string(*length));
        extraShownLength_[bank] = static_cast<int>(*length);
        extraBankLoaded_[bank] = true;
        RebuildExtraList();
        ComboBox10->SetItemIndex(bank - kFirstExtraBank);
        IspCalcCrc6690();
        extraLoaded_ = true;
    }
    UpdateRunButton();
}

void TfISP_Form::RebuildExtraList() {
    // Item k is always bank k + 8: a blank for a bank without a file.
    int highest = kFirstExtraBank - 1;
    for (int b = kFirstExtraBank; b < kBankCount; ++b)
        if (extraBankLoaded_[b]) highest = b;
    std::vector<std::string> items;
    for (int b = kFirstExtraBank; b <= highest; ++b) items.push_back(extraBankLoaded_[b] ? extraPath_[b] : " ");
    ComboBox10->SetItems(items);
}

void TfISP_Form::ComboBox10Change() {
    const int item = ComboBox10->ItemIndex();
    if (item < 0) return;
    const int bank = item + kFirstExtraBank;
    ComboBox9->SetItemIndex(item);
    Code_9_256_CheckSum->SetText(extraSum_[bank]);
    Edit9_256->SetText(std::to_string(extraShownLength_[bank]));
}

// ---- Enabling ----

bool TfISP_Form::RefreshSetTicked() const {
    // Banks 0 to k ticked, none above: bank 0 ticked and no gap.
    int bank = 0;
    while (bank < kFixedBanks && chkBk[bank]->Checked()) ++bank;
    if (bank == 0) return false;
    for (int above = bank; above < kFixedBanks; ++above)
        if (chkBk[above]->Checked()) return false;
    return true;
}

void TfISP_Form::chkBkClick(int bank) {
    Button[bank]->SetEnabled(chkBk[bank]->Checked());
    const bool refresh = RefreshSetTicked();
    Button9->SetEnabled(refresh);
    Button9->SetFontColor(refresh ? ui::color::Black : ui::color::Silver);
    UpdateRunButton();
}

void TfISP_Form::chkBk9Click() {
    cmdLdFile->SetEnabled(chkBk9->Checked());
    UpdateRunButton();
}

void TfISP_Form::UpdateRunButton() {
    bbTCON->SetEnabled(false);
    bool any = chkBk9->Checked();
    if (chkBk9->Checked() && !extraLoaded_) return;
    for (int bank = 0; bank < kFixedBanks; ++bank) {
        if (!chkBk[bank]->Checked()) continue;
        if (!bankLoaded_[bank]) return;
        any = true;
    }
    bbTCON->SetEnabled(any);
}

void TfISP_Form::Button9MouseDown() {
    Button9->ShowPressed(true);
}

void TfISP_Form::Button9MouseUp() {
    Button9->ShowPressed(false);
    app_.ProcessMessages();
}

// ---- Settings ----

void TfISP_Form::FormShow() {
    // Shown again in the middle of its own run (the "ISP" panel while the
    // run waits in a message): the run's banks stay as they are.
    if (running_) {
        app_.IspRunReady = 0;
        return;
    }
    bankLoaded_[0] = false;
    bankLoaded_[1] = false;
    platform::IniFile ini = app_.settings.Ini();
    for (int bank = 0; bank < kFixedBanks; ++bank) {
        bankPath_[bank] = ini.ReadString(kIniSection, FileKey(bank), "");
        bankKind_[bank] = KindOfPath(bankPath_[bank]);
        ComboBox[bank]->SetText(bankPath_[bank]);
    }
    for (int bank = 0; bank < kFixedBanks; ++bank) {
        const int fallback = bank < 2 ? 1 : 0;
        chkBk[bank]->SetChecked(ini.ReadInt(kIniSection, CheckKey(bank), fallback) != 0);
    }
    for (int bank = 0; bank < kFixedBanks; ++bank) Button[bank]->SetEnabled(chkBk[bank]->Checked());
    for (int bank = 0; bank < kFixedBanks; ++bank) {
        const std::string& path = bankPath_[bank];
        std::error_code error;
        const bool exists = !path.empty() && std::filesystem::exists(path, error);
        if (!exists) {
            ComboBox[bank]->SetText("");
            if (bank < 2) {
                Code_CheckSum[bank]->SetText("");
                Edit[bank]->SetText("");
            }
            continue;
        }
        if (bank == 0) ShowFileTime(path);
        if (const auto length = IspLoadFile6690(bank)) {
            AfterLoad(bank, *length);
        } else {
            bankLoaded_[bank] = false;
        }
    }
    PassNg->SetCaption("");
    bbTCON->SetEnabled(bankLoaded_[0] && bankLoaded_[1]);
    UpdateRunButton();
    app_.IspRunReady = bbTCON->Enabled() ? 1 : 0;
}

void TfISP_Form::FormHide() {
    platform::IniFile ini = app_.settings.Ini();
    for (int bank = 0; bank < kFixedBanks; ++bank) {
        const bool ticked = !bankPath_[bank].empty() && chkBk[bank]->Checked();
        ini.WriteString(kIniSection, CheckKey(bank), ticked ? "1" : "0");
    }
}

void TfISP_Form::FormKeyDown(int& key) {
    if (key != ui::vk::Space) return;
    key = 0;
    if (app_.IspHotKeyEnabled() && bbTCON->Enabled()) bbTCONClick();
}

// ---- The run ----

void TfISP_Form::bbTCONClick() {
    IspRunGuard guard(app_);
    if (!guard.Acquired()) return;
    running_ = true;
    RunToEnd();
    running_ = false;
}

void TfISP_Form::RunToEnd() {
    IspRunStart(app_);
    PassNg->SetCaption("");
    app_.ProcessMessages();
    log_->Begin();
    isp_->brand = RadioGroup3->ItemIndex() == 1 ? 1 : 0;
    const bool autoMode = RadioGroup1->ItemIndex() != 1;
    if (autoMode) {
        // Every ticked bank must hold its file before anything is sent: a
        // run that stopped half-way would leave the flash unprotected.
        if (chkBk9->Checked() && !extraLoaded_) {
            app_.ShowHint("Please load code in Buffer 8_255");
            return;
        }
        for (int bank = kFixedBanks - 1; bank >= 0; --bank) {
            if (chkBk[bank]->Checked() && !bankLoaded_[bank]) {
                app_.ShowHint("Please load code in Buffer " + std::to_string(bank));
                return;
            }
        }
    }
    if (!isp_->IspEnter6690() && !isp_->IspEnter6690()) {
        app_.ShowHint("MCU link error ...");
        return;
    }
    bool passed = true;
    if (autoMode) {
        transfer_->WriteRegister(kControlSlave, 0xEE, 0x06);
        passed = RunBanks();
    } else {
        passed = isp_->IspEraseChip6690();
        if (!passed) log_->SetTextColor(ui::color::Red);
    }
    PassNg->SetCaption(passed ? "PASS" : "NG");
    PassNg->SetFontColor(passed ? ui::color::Green : ui::color::Red);
    isp_->IspLeave6690();
    log_->Advance(1);
    log_->Put("File Time is " + LabelTime->Caption());
    IspRunEnd(app_);
}

bool TfISP_Form::RunBanks() {
    if (chkBk9->Checked()) {
        for (int bank = kFirstExtraBank; bank < kBankCount; ++bank) {
            if (extraLength_[bank] != 0 && !BankSequence(bank)) return false;
        }
    }
    for (int bank = kFixedBanks - 1; bank >= 0; --bank) {
        if (!chkBk[bank]->Checked()) continue;
        if (bank == 0) ShowFileTime(bankPath_[0]);
        if (!BankSequence(bank)) return false;
    }
    return true;
}

std::string TfISP_Form::BankResultName(int bank) const {
    return "BANK" + (bank >= kFirstExtraBank ? Hex(bank, 2) : std::to_string(bank));
}

bool TfISP_Form::BankSequence(int bank) {
    bool matched = false;
    if (const auto length = IspLoadFile6690(bank)) {
        firmware::BuildPages(*image_, currentLength_, kControlSlave, kDataPort, *pages_);
        isp_->length = currentLength_;
        isp_->IspEraseBlock6690(bank);
        isp_->IspProgramBank6690(bank);
        const int pcCrc = IspCalcCrc6690();
        const int chipCrc = isp_->IspReadCrc6690(bank);
        matched = pcCrc == chipCrc;
    }
    if (matched) {
        log_->Put(BankResultName(bank) + " CRC OK.");
        log_->Advance(1);
        return true;
    }
    log_->Rewrite(BankResultName(bank) + " CRC FAIL.");
    log_->SetTextColor(ui::color::Red);
    return false;
}

}  // namespace vex
