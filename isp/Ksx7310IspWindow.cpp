// "KSX 7310 ISP"
#include "isp/Ksx7310IspWindow.h"

#include <filesystem>
#include <tuple>

#include "context/AdvancedSettings.h"
#include "context/IspCoordinator.h"
#include "context/Notices.h"
#include "context/SettingNames.h"
#include "context/SettingsStore.h"
#include "isp/BankFileDiscovery.h"
#include "isp/FileDate.h"
#include "isp/IspRunEntry.h"
#include "isp/IspRunLog.h"
#include "isp/IspServices.h"
#include "isp/NewestFirmwareFile.h"
#include "isp/WriterFileChooserWindow.h"
#include "isp/image/BankImage.h"
#include "isp/protocol/Ksx7310Runs.h"
#include "isp/protocol/Ksx7310Unit.h"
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

namespace vex {

namespace {
// Passed as Restored's item count, this value turns off the range check.
constexpr uint32_t kAnyValue = 0;
// A bank-0 file of 32 KB to 64 KB is kept. A shorter one is taken by the button with a warning but
// dropped by FormShow; a longer one is refused everywhere.
constexpr uint32_t kBank0Min = 32768;
constexpr uint32_t kBank0Max = 65536;
// An extend file over this many bytes is still loaded, but a warning is shown.
constexpr uint32_t kExtendMax = 32768;

ui::Edit* NewEdit(QWidget* parent, int left, int top, int width) {
    auto* edit = new ui::Edit(parent);
    edit->SetBounds(left, top, width, 21);
    return edit;
}

ui::RadioGroup* NewRadioGroup(QWidget* parent, const std::vector<std::string>& items, int index, int left, int top,
                              int width, int height) {
    auto* group = new ui::RadioGroup(parent);
    group->SetItems(items);
    group->SetItemIndex(index);
    group->SetBounds(left, top, width, height);
    return group;
}
}  // namespace

// The standard window uses kKsx7310Standard; TSflashVEK passes the v6.0 edition to the second
// constructor.
TSflash::TSflash(const IspServices& services) : TSflash(services, kKsx7310Standard) {}

TSflash::TSflash(const IspServices& services, const Ksx7310Edition& edition)
    : ui::Form(services.notices.dialogs), edition_(edition), services_(services) {
    SetCaption(edition_.caption);
    SetClientSize(680, 400);
    move(0, 450);
    BuildControls();
    // The unit is made after BuildControls, and the log and entry after the unit, because both
    // take the unit's RunLog and the log writes into Memo1.
    unit_ = std::make_unique<Ksx7310Unit>(services_.isp, edition_);
    log_ = std::make_unique<IspRunLog>(*Memo1, unit_->RunLog(), services_.notices);
    entry_ = std::make_unique<IspRunEntry>(
        *this, services_, unit_->RunLog(), [this] { return !edition_.standard || bbTCON->Enabled(); }, [this] { bbTCONClick(); });
    // Only the standard edition restores its settings and files each time it is shown.
    if (edition_.standard) OnShow = [this] { FormShow(); };
}

TSflash::~TSflash() = default;

void TSflash::BuildControls() {
    const bool standard = edition_.standard;
    Label1 = ui::NewLabel(this, "File Name", 8, 8);
    // Wide enough for the file's date and time.
    LabelTime = ui::NewLabel(this, "File time", 200, 8);
    LabelTime->resize(205, LabelTime->height());
    ui::SetLongestTexts(*LabelTime, LongestFileDateTexts());
    Label3 = ui::NewLabel(this, "CK Sum", 415, 8);
    Label6 = ui::NewLabel(this, edition_.lengthHead, 468, 8);
    Label2 = ui::NewLabel(this, "Prom Len", 525, 8);
    ComboBox1 = ui::NewComboBox(this, {}, 8, 32, 400);
    ComboBox1->SetEditable(true);
    ComboBox2 = ui::NewComboBox(this, {}, 8, 56, 400);
    ComboBox2->SetEditable(true);
    Code_1_CheckSum = NewEdit(this, 415, 32, 48);
    Code_2_CheckSum = NewEdit(this, 415, 56, 48);
    Edit1 = NewEdit(this, 468, 32, 52);
    Edit2 = NewEdit(this, 468, 56, 52);
    Edit3 = NewEdit(this, 525, 32, 52);
    Edit4 = NewEdit(this, 525, 56, 52);
    Button1 = ui::NewButton(this, "64K", 584, 32, 64, 22);
    Button2 = ui::NewButton(this, "64~96", 584, 56, 64, 22);
    // A row a bank, named by its column's heading and its load button.
    for (auto [file, sum, length, prom, bank] :
         {std::tuple{ComboBox1, Code_1_CheckSum, Edit1, Edit3, "64K"}, std::tuple{ComboBox2, Code_2_CheckSum, Edit2, Edit4, "64~96"}}) {
        file->setAccessibleName(QString("File Name ") + bank);
        sum->setAccessibleName(QString("CK Sum ") + bank);
        length->setAccessibleName(QString(edition_.lengthHead) + " " + bank);
        prom->setAccessibleName(QString("Prom Len ") + bank);
        // The widths fit a four-digit hex sum and a five-digit length.
        ui::SetLongestTexts(*sum, {"FFFF"});
        for (ui::Edit* edit : {length, prom}) ui::SetLongestTexts(*edit, {"65536"});
    }
    // Refresh is a panel made to act as a button; its pressed look comes from the mouse-down and
    // mouse-up handlers wired below.
    Button3 = new ui::Panel(this);
    Button3->SetCaption("Refresh");
    Button3->SetColor(ui::color::Yellow);
    Button3->SetBevelWidth(2);
    Button3->SetBounds(584, 4, 64, 24);
    Button3->ActAsButton();

    Memo1 = new ui::Memo(this);
    Memo1->SetReadOnly(true);
    QFont bold = Memo1->font();
    bold.setBold(true);
    Memo1->setFont(bold);
    Memo1->SetBounds(8, 84, 305, 217);
    Memo1->setAccessibleName("Log");
    // The download type starts at Both; RadioGroup2 starts at CRC, RadioGroup1 at Auto, and the
    // erase type at Mass Erase.
    TargetBankSelect = NewRadioGroup(this, {edition_.downloadTypes.begin(), edition_.downloadTypes.end()}, kBoth,
                                     320, 84, 150, 104);
    RadioGroup2 = NewRadioGroup(this, {"CRC", "Checksum"}, 0, 320, 192, 150, 60);
    RadioGroup1 = NewRadioGroup(this, {"Auto", "Erase "}, 0, 478, 84, 170, 56);
    EraseTypeSelect = NewRadioGroup(this, {"Mass Erase", "Page Erase"}, 0, 478, 144, 170, 56);
    CheckBox1 = ui::NewCheckBox(this, "Extend true size", 478, 204, 160);
    Label4 = ui::NewLabel(this, "Bank2 truesize", 478, 231);
    std::vector<std::string> sizes;
    // The items are "1" to "32", so index i means i+1 KB; ExtendSizeIndex and Page2CodeSizeChange
    // both rely on this.
    for (int kilobytes = 1; kilobytes <= 32; ++kilobytes) sizes.push_back(std::to_string(kilobytes));
    // In the v6.0 edition the combo sits at 580, right of its visible "Bank2 truesize" label. In
    // the standard one that label is hidden and the combo takes its place.
    Page2CodeSize = ui::NewComboBox(this, sizes, standard ? 478 : 580, 228, 60);
    Page2CodeSize->SetEditable(true);
    Page2CodeSize->setAccessibleName(Label4->text());
    Label4->setBuddy(Page2CodeSize);
    Page2CodeSize->SetItemIndex(0);

    PassNg = new ui::Label(this);
    PassNg->SetBounds(8, 310, 300, 50);
    QFont verdict = PassNg->font();
    verdict.setPixelSize(32);
    verdict.setBold(true);
    PassNg->setFont(verdict);
    PassNg->SetFontColor(ui::color::Green);
    PassNg->SetCaption("Pass");
    ui::SetLongestTexts(*PassNg, {"PASS", "NG"});
    BitBtn1 = ui::NewButton(this, "", 440, 320, 75, 40);
    BitBtn1->SetHint("Verify Checksum");
    BitBtn1->SetPicture(ui::Picture::Verify);
    bbTCON = ui::NewButton(this, "", 530, 320, 75, 40);
    bbTCON->SetHint("Run");
    bbTCON->SetPicture(ui::Picture::Run);

    // The v6.0 edition has none of these.
    Label4->setVisible(!standard);
    for (QWidget* absent : std::initializer_list<QWidget*>{Label2, Edit3, Edit4, CheckBox1, RadioGroup2, Button3})
        absent->setVisible(standard);

    TargetBankSelect->OnClick = [this] { TargetBankSelectClick(); };
    Button1->OnClick = [this] { Button1Click(); };
    Button2->OnClick = [this] { Button2Click(); };
    bbTCON->OnClick = [this] { bbTCONClick(); };
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
    // The v6.0 edition wires only the bank select, file, run and verify buttons, so its visible
    // erase-type group has no click handler.
    if (!standard) return;
    EraseTypeSelect->OnClick = [this] { EraseTypeSelectClick(); };
    RadioGroup2->OnClick = [this] { RadioGroup2Click(); };
    CheckBox1->OnClick = [this] { CheckBox1Click(); };
    Page2CodeSize->OnChange = [this] { Page2CodeSizeChange(); };
    Button3->OnClick = [this] { Button3Click(); };
    Button3->OnMouseDown = [this](Qt::MouseButton, int, int) { Button3MouseDown(); };
    Button3->OnMouseUp = [this](Qt::MouseButton, int, int) { Button3MouseUp(); };
}

// ---- The unit ----

int TSflash::ExtendSizeIndex() const {
    // A typed text that is no item has no index.
    const std::string text = Page2CodeSize->Text();
    // For example, the text "29" gives index 28, while "0" or "abc" gives -1.
    for (int index = 0; index < Page2CodeSize->ItemCount(); ++index)
        if (text == std::to_string(index + 1)) return index;
    return -1;
}

// Built fresh from the controls on each call. extendTrueSize is always false in the v6.0 edition,
// whose check box is hidden.
McuIspChoices TSflash::Choices() const {
    McuIspChoices choices;
    choices.pageErase = EraseTypeSelect->ItemIndex() == 1;
    choices.extendSizeIndex = ExtendSizeIndex();
    choices.extendSizeText = Page2CodeSize->Text();
    choices.extendTrueSize = edition_.standard && CheckBox1->Checked();
    choices.writerDownload = TargetBankSelect->ItemIndex() == kWriter;
    return choices;
}

// Called before each unit load, so the unit works with the controls' current state.
void TSflash::BeforeUnit() { unit_->SetChoices(Choices()); }

void TSflash::ShowUnitResults() {
    // Only the values the unit reports are written; an empty one leaves its control as it is.
    const McuShown shown = unit_->TakeShown();
    for (int bank = 0; bank < 2; ++bank) {
        const auto at = static_cast<size_t>(bank);
        if (shown.fileLength[at]) (bank == 0 ? Edit1 : Edit2)->SetText(*shown.fileLength[at]);
        if (shown.promLength[at]) (bank == 0 ? Edit3 : Edit4)->SetText(*shown.promLength[at]);
        if (shown.sum[at]) (bank == 0 ? Code_1_CheckSum : Code_2_CheckSum)->SetText(*shown.sum[at]);
    }
    if (shown.extendSizeIndex) {
        Page2CodeSize->SetItemIndex(*shown.extendSizeIndex);
        // The size index is stored only when the unit asks for it (this does nothing in the v6.0
        // edition).
        if (shown.storeExtendSize) Store(setting::kKsx7310TrueSize, static_cast<uint32_t>(*shown.extendSizeIndex));
    }
}

void TSflash::ShowMessage(const std::string& text) { FormDialogs().ShowMessage(text); }

bool TSflash::BankLoaded(int bank) const { return unit_->BankLoaded(bank); }

// ---- Settings and enabling ----

uint32_t TSflash::Restored(const char* name, uint32_t items, uint32_t fallback) {
    uint32_t value = services_.settings.Load(name);
    if (value == kMissingSetting || (items != kAnyValue && value >= items)) {
        value = fallback;
        Store(name, value);
    }
    return value;
}

void TSflash::Store(const char* name, uint32_t value) {
    // This is the single gate that keeps the v6.0 edition from storing settings.
    if (edition_.standard) services_.settings.Store(name, value);
}

// Both combo texts are written as they stand, empty ones included.
void TSflash::WriteIni() {
    SettingsIni ini = services_.settings.Ini();
    ini.WriteString(setting::kKsx7310FileSection, setting::BankFileKey(0), ComboBox1->Text());
    ini.WriteString(setting::kKsx7310FileSection, setting::BankFileKey(1), ComboBox2->Text());
}

void TSflash::ShowFileTime() {
    // When no date text comes back for the path, the label keeps its old caption.
    if (const auto text = FileDateText(unit_->BankPath(0))) LabelTime->SetCaption(*text);
}

void TSflash::ClearRow(int bank) {
    (bank == 0 ? ComboBox1 : ComboBox2)->SetText("");
    (bank == 0 ? Code_1_CheckSum : Code_2_CheckSum)->SetText("");
    (bank == 0 ? Edit1 : Edit2)->SetText("");
    (bank == 0 ? Edit3 : Edit4)->SetText("");
}

// The verify choice and the extend check box need page erase, and the size combo needs the check
// box as well.
void TSflash::EnableTrueSizeControls() {
    const bool pageErase = EraseTypeSelect->ItemIndex() == 1;
    RadioGroup2->SetEnabled(pageErase);
    CheckBox1->SetEnabled(pageErase);
    Page2CodeSize->SetEnabled(pageErase && CheckBox1->Checked());
}

// Bank 0 and Bank 1 each need their own bank loaded, and Both needs both banks. Writer needs the
// chooser's first two writer files plus both banks. Any other index leaves the button disabled.
void TSflash::UpdateRunButton() {
    // The v6.0 edition leaves its run button alone.
    if (!edition_.standard) return;
    bbTCON->SetEnabled(false);
    const auto loaded = [this](int bank) { return unit_->BankLoaded(bank); };
    bool ready = false;
    switch (TargetBankSelect->ItemIndex()) {
        case kBank0: ready = loaded(0); break;
        case kBank1: ready = loaded(1); break;
        case kBoth: ready = loaded(0) && loaded(1); break;
        case kWriter:
            ready = writerFiles_ != nullptr && writerFiles_->WriterFileLoaded[0] != 0 &&
                    writerFiles_->WriterFileLoaded[1] != 0 && loaded(0) && loaded(1);
            break;
        default: break;
    }
    bbTCON->SetEnabled(ready);
}

void TSflash::TargetBankSelectClick() {
    const int type = TargetBankSelect->ItemIndex();
    // Choosing the writer opens the file chooser modally; the standard edition also re-enables
    // Refresh.
    if (type == kWriter) {
        if (edition_.standard) {
            Button3->SetEnabled(true);
            Button3->SetFontColor(ui::color::Black);
        }
        if (writerFiles_ != nullptr) {
            // The v6.0 edition keeps the chooser's last layout.
            if (edition_.standard) writerFiles_->SetLayout(TForm_LD::kOneWriterLayout);
            writerFiles_->ShowModal();
        }
    } else if (type >= kBank0 && type <= kBoth) {
        // Bank 0 disables "64~96", while Bank 1 disables "64K" and greys out Refresh.
        Button1->SetEnabled(type != kBank1);
        Button2->SetEnabled(type != kBank0);
        EraseTypeSelect->SetEnabled(true);
        if (edition_.standard) {
            Button3->SetEnabled(type != kBank1);
            Button3->SetFontColor(type != kBank1 ? ui::color::Black : ui::color::Silver);
        }
    }
    // The v6.0 edition neither stores the type nor touches its run button.
    if (!edition_.standard) return;
    Store(setting::kKsx7310Download, static_cast<uint32_t>(type));
    UpdateRunButton();
}

void TSflash::EraseTypeSelectClick() {
    const int erase = EraseTypeSelect->ItemIndex();
    Store(setting::kKsx7310Erase, static_cast<uint32_t>(erase));
    // Mass erase is checked by CRC; the verify method is a choice only with
    // page erase.
    RadioGroup2->SetItemIndex(erase);
    // The erase index doubles as the verify index: Mass Erase 0 goes with CRC 0, and Page Erase 1
    // with Checksum 1.
    RadioGroup2->SetEnabled(erase == 1);
    // The extend bank's lengths and sum follow the erase type.
    if (!ComboBox2->Text().empty()) {
        // The extend bank's length is zeroed before it is reloaded with the new choices.
        unit_->SetBankLength(1, 0);
        BeforeUnit();
        unit_->IspLoadFile7310(1);
        ShowUnitResults();
    }
    EnableTrueSizeControls();
    UpdateRunButton();
}

void TSflash::RadioGroup2Click() { Store(setting::kKsx7310Verify, static_cast<uint32_t>(RadioGroup2->ItemIndex())); }

void TSflash::CheckBox1Click() {
    Page2CodeSize->SetEnabled(CheckBox1->Checked());
    // Checking or unchecking both restore the stored size index, whose default 29 is item "30".
    Page2CodeSize->SetItemIndex(static_cast<int>(Restored(setting::kKsx7310TrueSize, 32, 29)));
    Store(setting::kKsx7310ExtendTrueSize, CheckBox1->Checked() ? 1 : 0);
    if (!unit_->BankPath(1).empty()) {
        unit_->SetBankLength(1, 0);
        BeforeUnit();
        // A nonzero return means the load succeeded. Pages are then built to TrueSize and the
        // bank's CRC is computed.
        if (unit_->IspLoadFile7310(1) != 0) {
            unit_->SetBankLoaded(1, true);
            unit_->IspBuildPages7310(unit_->TrueSize());
            unit_->IspCalcCrc7310(1);
        }
        ShowUnitResults();
    }
    UpdateRunButton();
}

void TSflash::Page2CodeSizeChange() {
    // Nothing happens until an extend file is named.
    if (unit_->BankPath(1).empty()) return;
    unit_->SetBankLength(1, 0);
    int index = Page2CodeSize->ItemIndex();
    BeforeUnit();
    if (unit_->IspLoadFile7310(1) != 0) {
        unit_->SetBankLoaded(1, true);
        unit_->IspBuildPages7310(unit_->PromLength());
        unit_->IspCalcCrc7310(1);
        // The index is the loaded length rounded up to whole KB, minus one. For example, 20000
        // bytes gives (20000+1023)/1024 = 20, so index 19, shown as "20"; 40000 bytes gives index
        // 39, which is skipped below.
        index = static_cast<int>((unit_->PromLength() + 1023) / 1024) - 1;
    }
    ShowUnitResults();
    // A failed load keeps the combo's index; the index never leaves the items.
    if (index >= 0 && index <= 31) {
        Store(setting::kKsx7310TrueSize, static_cast<uint32_t>(index));
        Page2CodeSize->SetItemIndex(index);
    }
    UpdateRunButton();
}

// ---- Files ----

bool TSflash::AcceptLoad(int bank) {
    // The unit's shown values reach the form whether or not the load succeeded.
    BeforeUnit();
    const bool taken = unit_->AcceptLoad(bank);
    ShowUnitResults();
    return taken;
}

bool TSflash::OpenBankFile(std::string& path) {
    // The dialog opens on the unit's last filter, and the filter the user ends on is kept for the
    // next open.
    int chosen = unit_->OpenFilterIndex();
    ui::FileDialogOptions options;
    options.filter = kFileFilter;
    options.filterIndex = chosen;
    options.chosenFilterIndex = &chosen;
    const auto file = FormDialogs().OpenFile(options);
    // On cancel, path is left untouched and false is returned.
    if (!file) return false;
    unit_->SetOpenFilterIndex(chosen);
    path = *file;
    return true;
}

void TSflash::CheckExtendLength(bool zeroMessage) {
    // For example, 33000 bytes warns but stays loaded. Only a zero length clears the row and the
    // loaded flag, and the message names the unit's reason when it has one.
    if (unit_->BankLength(1) != 0) {
        // Rounded up to whole kilobytes, more than 32.
        if (unit_->BankLength(1) > kExtendMax) ShowMessage("Bank1_Page is over 32K, please check it!");
        return;
    }
    ClearRow(1);
    unit_->SetBankLoaded(1, false);
    if (zeroMessage) ShowMessage(unit_->WithUnreadReason("File Length is 0. Please check it!"));
}

void TSflash::Button1Click() {
    std::string path;
    // A cancel only re-evaluates the run button; the bank-0 path stays as it was.
    if (!OpenBankFile(path)) {
        UpdateRunButton();
        return;
    }
    if (path.empty()) return;
    unit_->SetBankPath(0, path);
    // When bank 0 is refused, the extend file is kept.
    if (!LoadBankZero()) return;

    // A new bank-0 file drops the extend file.
    unit_->SetBankPath(1, std::string());
    ClearRow(1);
    unit_->SetBankLoaded(1, false);
    const int type = TargetBankSelect->ItemIndex();
    // The extend file is searched for beside bank 0 only for the Both and Writer targets, and only
    // when auto-search is on.
    if (services_.advanced.AutoSearchExtendFiles() && (type == kBoth || type == kWriter)) {
        std::string extend;
        const bool found = IspFindExtendFile7310(unit_->BankPath(0), extend);
        unit_->SetBankPath(1, extend);
        if (!found) {
            ShowMessage("Please select the Extend file!!");
            unit_->SetBankLoaded(1, false);
            bbTCON->SetEnabled(false);
            UpdateRunButton();
            return;
        }
        // The combo shows the extend path only when the load accepted it; CheckExtendLength then
        // unloads a zero-length file.
        if (AcceptLoad(1)) ComboBox2->SetText(unit_->BankPath(1));
        CheckExtendLength(true);
    }
    WriteIni();
    UpdateRunButton();
}

bool TSflash::LoadBankZero() {
    const std::string path = unit_->BankPath(0);
    ComboBox1->SetText(path);
    ShowFileTime();
    // The loaded flag is cleared first, so a refused file leaves bank 0 unloaded.
    unit_->SetBankLoaded(0, false);
    AcceptLoad(0);
    const uint32_t length = unit_->BankLength(0);
    // For example, 65536 bytes passes; 70000 is refused; 20000 passes with the "< 32K" warning.
    if (length == 0 || length > kBank0Max) {
        ClearRow(0);
        ShowMessage(length == 0 ? unit_->WithUnreadReason("File Length = 0, please check it!")
                                : "File Length > 65K, please check it!");
        unit_->SetBankLoaded(0, false);
        UpdateRunButton();
        return false;
    }
    if (length < kBank0Min) ShowMessage("File Length < 32K, please check it!");
    ComboBox1->SetText(path);
    Edit1->SetText(std::to_string(length));
    return true;
}

void TSflash::Button2Click() {
    std::string path;
    if (!OpenBankFile(path)) {
        UpdateRunButton();
        return;
    }
    if (path.empty()) return;
    unit_->SetBankPath(1, path);
    ComboBox2->SetText(path);
    unit_->SetBankLoaded(1, false);
    AcceptLoad(1);
    // With the Bank 1 target, loading bank 1 drops bank 0.
    if (TargetBankSelect->ItemIndex() == kBank1) {
        unit_->SetBankPath(0, std::string());
        ClearRow(0);
        unit_->SetBankLoaded(0, false);
    }
    CheckExtendLength(true);
    WriteIni();
    UpdateRunButton();
}

void TSflash::Button3Click() {
    if (!edition_.standard) return;
    if (ComboBox1->Text().empty()) {
        FormDialogs().MessageBox("can't refresh, please select series hex file manually!!", "warning", ui::MB_OK);
        return;
    }
    const int type = TargetBankSelect->ItemIndex();
    // The extend search happens only for Both or Writer with auto-search on. Bank 0 alone looks
    // only for the newest ".hex" beside the current file.
    const bool search = (type == kBoth || type == kWriter) && services_.advanced.AutoSearchExtendFiles();
    if (type == kBank0 || search) {
        const std::string newest = NewestFirmwareFile(ComboBox1->Text(), ".hex");
        std::string extend;
        // Nothing has changed yet when this fails, so the paths stay as they were.
        if (newest.empty() || (search && !IspFindExtendFile7310(newest, extend))) {
            ShowMessage("refresh failed,please select manually!!");
            UpdateRunButton();
            return;
        }
        unit_->SetBankPath(0, newest);
        if (search) unit_->SetBankPath(1, extend);
    }
    // For Both without auto-search, bank 0 and bank 1 are reloaded from their current paths.
    if (type != kBank1) {
        if (!LoadBankZero()) return;
    }
    if (type == kBoth || type == kWriter) {
        unit_->SetBankLoaded(1, false);
        if (AcceptLoad(1)) ComboBox2->SetText(unit_->BankPath(1));
        // A zero length here empties only the file combo.
        if (unit_->BankLength(1) == 0) {
            ComboBox2->SetText("");
            ShowMessage(unit_->WithUnreadReason("File Length is 0. Please check it!"));
        } else if (unit_->BankLength(1) > kExtendMax) {
            ShowMessage("Bank2_Page is over 32K, please check it!");
        }
    }
    WriteIni();
    UpdateRunButton();
}

void TSflash::Button3MouseDown() {
    Button3->ShowPressed(true);
}

void TSflash::Button3MouseUp() {
    Button3->ShowPressed(false);
}

// ---- Showing ----

void TSflash::FormShow() {
    // Shown in the middle of a run (it waits in a message box): the run's
    // banks and controls stay as they are.
    if (services_.coordinator.IspRunActive) {
        services_.coordinator.IspRunReady = 0;
        return;
    }
    // Every bank is unloaded first, so the run button reflects only the files reloaded below.
    for (int bank = 0; bank < 2; ++bank) unit_->SetBankLoaded(bank, false);
    // Each restore runs its control's click handler when the value changes.
    EraseTypeSelect->SetItemIndex(static_cast<int>(Restored(setting::kKsx7310Erase, 2, 0)));
    RadioGroup2->SetItemIndex(static_cast<int>(Restored(setting::kKsx7310Verify, 2, 1)));
    Page2CodeSize->SetItemIndex(static_cast<int>(Restored(setting::kKsx7310TrueSize, 32, 29)));
    // Restoring the writer item, when it differs from the current one, runs TargetBankSelectClick,
    // which shows the writer file chooser modally.
    TargetBankSelect->SetItemIndex(static_cast<int>(Restored(setting::kKsx7310Download, 4, 2)));
    CheckBox1->SetChecked(Restored(setting::kKsx7310ExtendTrueSize, kAnyValue, 1) != 0);

    SettingsIni ini = services_.settings.Ini();
    ComboBox1->SetText(ini.ReadString(setting::kKsx7310FileSection, setting::BankFileKey(0), ""));
    ComboBox2->SetText(ini.ReadString(setting::kKsx7310FileSection, setting::BankFileKey(1), ""));
    unit_->SetBankPath(0, ComboBox1->Text());
    unit_->SetBankPath(1, ComboBox2->Text());

    auto exists = [](const std::string& path) {
        std::error_code error;
        // The error_code overload turns a missing or unreadable path into false instead of an
        // exception.
        return !path.empty() && std::filesystem::is_regular_file(path, error);
    };
    if (exists(unit_->BankPath(0))) {
        ShowFileTime();
        AcceptLoad(0);
        const uint32_t length = unit_->BankLength(0);
        // For example, a 20000-byte bank-0 file taken earlier with a warning is dropped here.
        if (length >= kBank0Min && length <= kBank0Max) {
            ComboBox1->SetText(unit_->BankPath(0));
            Edit1->SetText(std::to_string(length));
        } else {
            // A short file the button took with a warning is dropped here.
            ClearRow(0);
            unit_->SetBankLoaded(0, false);
        }
    } else {
        ClearRow(0);
    }
    if (exists(unit_->BankPath(1))) {
        AcceptLoad(1);
        // An extend file over 32 KB still warns here; a zero-length one only has its combo
        // emptied, with no message.
        if (unit_->BankLength(1) != 0) CheckExtendLength(false);
        else ComboBox2->SetText("");
    } else {
        ClearRow(1);
    }
    PassNg->SetCaption("");
    // After all the restores, the verify choice is set to the erase type's index, just as
    // EraseTypeSelectClick does.
    RadioGroup2->SetItemIndex(EraseTypeSelect->ItemIndex());
    EnableTrueSizeControls();
    UpdateRunButton();
    // IspRunReady becomes 1 only when the run button ended up enabled.
    services_.coordinator.IspRunReady = bbTCON->Enabled() ? 1 : 0;
}

}  // namespace vex
