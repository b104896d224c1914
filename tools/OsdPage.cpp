/*
 * Builds the OSD tab's controls on a tab sheet, wires their events and turns them into bus writes.
 * A draw reads every control into OsdWindowFields, builds the window's record and sends its eleven
 * port writes with WriteOsd. The record label then shows the bytes written, or the bare caption
 * after a failure. The raw write checks the three hex edits for blanks and for non-hex text before
 * sending them as one write. Each action first asks BoardAccess to start a bus action, and a
 * failure box is skipped when a port refusal was already reported.
 */
#include "tools/OsdPage.h"

#include <algorithm>

#include "context/BoardAccess.h"
#include "context/Notices.h"
#include "device/OsdWrites.h"
#include "device/RegisterRun.h"
#include "link/HexText.h"
#include "tools/OsdWindowRecord.h"
#include "ui/ControlBuilders.h"
#include "ui/Conversions.h"
#include "ui/Dialogs.h"
#include "ui/Keys.h"
#include "ui/LongestTexts.h"
#include "ui/NoValueCells.h"

namespace vex {

namespace {

// The record label before a draw, and after one whose writes failed.
constexpr const char* kNoRecord = "Factor:";
// The raw fields' captions, in the order they are written.
constexpr const char* kRawCaptions[] = {"OSD_Addr_MSB_90", "OSD_Addr_LSB_91", "OSD_Data_92"};

// Decimal texts from first to last inclusive: (1, 8) gives "1" to "8".
std::vector<std::string> Numbers(int first, int last) {
    std::vector<std::string> items;
    for (int i = first; i <= last; ++i) items.push_back(std::to_string(i));
    return items;
}

// A list with nothing chosen that shows its first item's text.
ui::ComboBox* NewList(QWidget* parent, const std::vector<std::string>& items, int left, int top, int width) {
    ui::ComboBox* list = ui::NewComboBox(parent, items, left, top, width);
    // The placeholder shows item 0 while the index is -1, which matches Index(), since it reads -1
    // as item 0.
    list->setPlaceholderText(QString::fromStdString(items.front()));
    list->SetItemIndex(-1);
    return list;
}

// Each choice starts at item 0 in a fixed 165 by 100 box.
ui::RadioGroup* NewChoice(QWidget* parent, const std::string& caption, const std::vector<std::string>& items, int left,
                          int top) {
    auto* group = new ui::RadioGroup(parent);
    group->SetCaption(caption);
    group->SetItems(items);
    group->SetItemIndex(0);
    group->SetBounds(left, top, 165, 100);
    return group;
}

ui::Edit* NewNumberEdit(QWidget* parent, int left, int top) {
    auto* edit = new ui::Edit(parent);
    // Starts at "0", so a draw without typing sends position 0.
    edit->SetText("0");
    edit->SetBounds(left, top, 60, 21);
    return edit;
}

// A combo with nothing chosen counts as its first item.
int Index(const ui::ComboBox& list) { return list.ItemIndex() < 0 ? 0 : list.ItemIndex(); }
// Radio groups follow the same rule, though each one starts at item 0.
int Index(const ui::RadioGroup& group) { return group.ItemIndex() < 0 ? 0 : group.ItemIndex(); }

// StrToInt throws ui::ConversionError for text it cannot read; any number it reads is clamped to 0
// .. 2047.
int Position(const ui::Edit& edit) { return ClampOsdPosition(ui::StrToInt(edit.Text())); }

}  // namespace

OsdPage::OsdPage(BoardAccess& board, Notices& notices, ui::TabSheet& sheet) : board_(board), notices_(notices) {
    // Build must run first, because ConnectHandlers assigns handlers on the controls Build
    // creates.
    Build(sheet);
    ConnectHandlers();
}

void OsdPage::Build(ui::TabSheet& sheet) {
    const std::vector<std::string> disableEnable = {"Disable", "Enable"};
    const std::vector<std::string> decreaseIncrease = {"Decrease", "Increase"};

    // The left column: each field right of its label.
    const auto labelled = [&sheet](const char* caption, int top, auto* field) {
        // The label sits 4 pixels below the field's top, and PutAfterLabel then places the field
        // after the label.
        ui::PutAfterLabel(*ui::NewLabel(&sheet, caption, 16, top + 4), *field);
        return field;
    };
    cbWindows = labelled("Windows Number:", 12, NewList(&sheet, Numbers(0, 7), 130, 12, 60));
    const char* positionCaptions[] = {"Row Start:", "Row End:", "Col Start:", "Col End:"};
    ui::Edit** positions[] = {&edRowStart, &edRowEnd, &edColStart, &edColEnd};
    // The four position edits start at 44, below the windows list, and are 28 pixels apart.
    for (int i = 0; i < 4; ++i) *positions[i] = labelled(positionCaptions[i], 44 + 28 * i, NewNumberEdit(&sheet, 130, 44 + 28 * i));
    cbWidth = labelled("Width:", 160, NewList(&sheet, Numbers(1, 8), 130, 160, 60));
    cbHeight = labelled("Height:", 188, NewList(&sheet, Numbers(1, 8), 130, 188, 60));
    cbShadowC = labelled("Shadow Color:", 216, NewList(&sheet, Numbers(0, 15), 130, 216, 60));
    cbBorderC = labelled("Border Color:", 244, NewList(&sheet, Numbers(0, 15), 130, 244, 60));
    cbWindowC = labelled("Window Color:", 272, NewList(&sheet, Numbers(0, 15), 130, 272, 60));

    // Three columns of three choices, a list under each column.
    constexpr int kChoiceTops[3] = {8, 108, 208};
    constexpr int kListLabelTop = 312;
    constexpr int kListTop = 330;
    rgRG = NewChoice(&sheet, "R Gradient ", decreaseIncrease, 220, kChoiceTops[0]);
    rgGG = NewChoice(&sheet, "G Gradient ", decreaseIncrease, 220, kChoiceTops[1]);
    rgBG = NewChoice(&sheet, "B Gradient ", decreaseIncrease, 220, kChoiceTops[2]);
    ui::Label* levelLabel = ui::NewLabel(&sheet, "Gradient Level:", 220, kListLabelTop);
    cbGradLevel = NewList(&sheet,
                          {"1 step per level", "Repeat 2 step per level", "Repeat 3 step per level",
                           "Repeat 4 step per level"},
                          220, kListTop, 150);
    // Widens the level list to its longest item when the size hint is wider than 150.
    cbGradLevel->resize(std::max(cbGradLevel->width(), cbGradLevel->sizeHint().width()), cbGradLevel->height());
    levelLabel->setBuddy(cbGradLevel);
    rgRGEnable = NewChoice(&sheet, "Enable R Grad ", disableEnable, 390, kChoiceTops[0]);
    rgGGEnable = NewChoice(&sheet, "Enable G Grad  ", disableEnable, 390, kChoiceTops[1]);
    rgBGEnable = NewChoice(&sheet, "Enable B Grad  ", disableEnable, 390, kChoiceTops[2]);
    // Item 0 is "8": the record takes the index, so 8 is sent as 0 and 1 to 7 are sent as
    // themselves.
    cbGLevel = NewList(&sheet, {"8", "1", "2", "3", "4", "5", "6", "7"},
                       std::max(390, cbGradLevel->geometry().right() + 8), kListTop, 60);
    cbGLevel->setAccessibleName("Gradient Level count");

    rgGFunc = NewChoice(&sheet, "Gradient func.", disableEnable, 560, kChoiceTops[0]);
    rgGDir = NewChoice(&sheet, "Gradient dir.", {"Horizontal", "Vertical"}, 560, kChoiceTops[1]);
    rgShadow = NewChoice(&sheet, "Shadow func.", disableEnable, 560, kChoiceTops[2]);
    ui::Label* typeLabel = ui::NewLabel(&sheet, "Window type:", 560, kListLabelTop);
    cbWinType = NewList(&sheet,
                        {"Shadow type 1", "Shadow type 2", "Shadow type 3", "Shadow type 4", "3D button type 1",
                         "3D button type 2", "Reserved", "Border"},
                        560, kListTop, 150);
    typeLabel->setBuddy(cbWinType);
    rgWinEnable = NewChoice(&sheet, "Window Enable ", disableEnable, 560, 360);

    ui::NewLabel(&sheet, "Draw Window", 16, 360);
    // The caption is empty; the arrow picture and the accessible name label the button.
    bbDraw = ui::NewButton(&sheet, "", 16, 378, 75, 40);
    bbDraw->SetPicture(ui::Picture::ArrowRight);
    bbDraw->setAccessibleName("Draw Window");

    // The three raw fields in a column right of the widest of their labels.
    ui::Edit** raw[] = {&edRow, &edCol, &edData};
    ui::Label* rawLabels[3];
    // The raw edits start at 340, or further right when a label ends past 335.
    int rawColumn = 340;
    for (int i = 0; i < 3; ++i) {
        rawLabels[i] = ui::NewLabel(&sheet, std::string(kRawCaptions[i]) + ":", 220, 362 + 26 * i);
        rawColumn = std::max(rawColumn, rawLabels[i]->geometry().right() + 5);
    }
    for (int i = 0; i < 3; ++i) {
        *raw[i] = ui::NewHexEdit(&sheet, rawColumn, 358 + 26 * i);
        rawLabels[i]->setBuddy(*raw[i]);
    }
    // Placed 28 pixels right of the column edit, which the loop above has already positioned.
    bbWrite = ui::NewButton(&sheet, "Draw", edCol->geometry().right() + 28, 384, 75);

    lbCR = ui::NewLabel(&sheet, kNoRecord, 16, 446);
    // The record as written: twelve bytes, the widest digits.
    std::vector<std::string> records;
    for (int digit = 0; digit < 16; ++digit) {
        OsdRecord record;
        // Fills all twelve bytes with one repeated digit (0x00, 0x11 .. 0xFF), so the label is
        // sized for the widest of the sixteen texts.
        for (auto& entry : record) entry.fill(static_cast<uint8_t>(digit * 0x11));
        records.push_back(OsdRecordText(record));
    }
    ui::SetLongestTexts(*lbCR, records);
}

void OsdPage::ConnectHandlers() {
    // The three raw edits share RawKey, and the windows list drives the gradient controls.
    bbDraw->OnClick = [this] { bbDrawClick(); };
    bbWrite->OnClick = [this] { bbWriteClick(); };
    edRow->OnKeyPress = [this](char& key) { edRowKeyPress(key); };
    edCol->OnKeyPress = [this](char& key) { edColKeyPress(key); };
    edData->OnKeyPress = [this](char& key) { edDataKeyPress(key); };
    cbWindows->OnChange = [this] { cbWindowsChange(); };
}

OsdWindowFields OsdPage::ReadFields() const {
    OsdWindowFields f;
    // Each list and group gives its index, with nothing chosen read as 0, and each edit gives its
    // clamped position.
    f.window = Index(*cbWindows);
    f.rowStart = Position(*edRowStart);
    f.rowEnd = Position(*edRowEnd);
    f.colStart = Position(*edColStart);
    f.colEnd = Position(*edColEnd);
    f.width = Index(*cbWidth);
    f.height = Index(*cbHeight);
    f.shadowColor = Index(*cbShadowC);
    f.borderColor = Index(*cbBorderC);
    f.windowColor = Index(*cbWindowC);
    f.rDirection = Index(*rgRG);
    f.gDirection = Index(*rgGG);
    f.bDirection = Index(*rgBG);
    f.gradLevel = Index(*cbGradLevel);
    f.rEnable = Index(*rgRGEnable);
    f.gEnable = Index(*rgGGEnable);
    f.bEnable = Index(*rgBGEnable);
    f.gLevel = Index(*cbGLevel);
    f.gradFunction = Index(*rgGFunc);
    f.gradDirection = Index(*rgGDir);
    f.shadowFunction = Index(*rgShadow);
    f.windowType = Index(*cbWinType);
    f.windowEnable = Index(*rgWinEnable);
    return f;
}

void OsdPage::bbDrawClick() {
    // Without a started bus action, nothing is read or written.
    if (!board_.StartBusAction()) return;
    OsdWindowFields fields;
    try {
        fields = ReadFields();
    } catch (const ui::ConversionError& e) {
        notices_.dialogs.ShowMessage(e.what());
        return;
    }
    const OsdRecord record = BuildOsdRecord(fields);
    // The failure string is empty when every write went through.
    const std::string failure = WriteOsd(board_.bus, OsdRecordWrites(fields.window, record), true);
    // The label shows the record that was written: none when a write failed.
    lbCR->SetCaption(failure.empty() ? OsdRecordText(record) : kNoRecord);
    if (!failure.empty()) ShowStopped("Draw", failure);
}

void OsdPage::ShowStopped(const std::string& action, const std::string& failure) {
    // When the port was refused during the action, its own box has already told the user.
    if (board_.bus.PortRefusedInAction()) return;
    notices_.dialogs.ShowMessage(StoppedText(action, failure));
}

void OsdPage::RawWrite() {
    // This start raises no notice; bbWriteClick and RawKey arm the notice before calling here.
    if (!board_.StartBusActionWithoutNotice()) return;
    // A blank field holds no value: no port gets a 00 the page never showed.
    const ui::Edit* const fields[] = {edRow, edCol, edData};
    std::string blank;
    int blanks = 0;
    for (int i = 0; i < 3; ++i) {
        if (!ui::IsBlank(fields[i]->Text())) continue;
        // Blank captions are joined with ", " in field order, e.g. "OSD_Addr_MSB_90, OSD_Data_92".
        blank += (blank.empty() ? "" : ", ") + std::string(kRawCaptions[i]);
        ++blanks;
    }
    if (blanks > 0) {
        // blanks == 1 chooses the wording for a single field.
        notices_.dialogs.ShowMessage(ui::BlankText("Write", blank, blanks == 1, "type"));
        return;
    }
    // Nor does one whose text is no hex byte ("5G").
    const auto textOf = [&fields](int i) { return fields[i]->Text(); };
    // A blank field is reported before any hex error, since the checks run in that order.
    if (const std::vector<int> notHex = ui::NotHexCells(0, 2, textOf); !notHex.empty()) {
        std::string names;
        for (const int i : notHex) names += (names.empty() ? "" : ", ") + std::string(kRawCaptions[i]);
        notices_.dialogs.ShowMessage(ui::NotANumberText("Write", names, notHex, textOf));
        return;
    }
    const auto hexField = [](const ui::Edit& edit) {
        // Text HexValueOf cannot read would become 0 here; the two checks above run first.
        return static_cast<uint8_t>(ui::HexValueOf(edit.Text()).value_or(0));
    };
    // All three bytes go as one write: row to 0x90, column to 0x91 and data to 0x92.
    const std::string failure = WriteOsd(board_.bus, {{hexField(*edRow), hexField(*edCol), hexField(*edData)}}, false);
    if (!failure.empty()) ShowStopped("Write", failure);
}

void OsdPage::bbWriteClick() {
    // Arms the notice before RawWrite, whose own start does not arm it.
    board_.bus.ArmNotice();
    RawWrite();
}

void OsdPage::RawKey(char& key) {
    // Every key arms the notice, but only Enter writes.
    board_.bus.ArmNotice();
    if (key == ui::kEnterChar) RawWrite();
}

void OsdPage::edRowKeyPress(char& key) { RawKey(key); }
void OsdPage::edColKeyPress(char& key) { RawKey(key); }
void OsdPage::edDataKeyPress(char& key) { RawKey(key); }

std::vector<QWidget*> OsdPage::GradientControls() const {
    return {rgRG, rgGG, rgBG, rgGFunc, rgGDir, rgRGEnable, rgGGEnable, rgBGEnable, cbGLevel, cbGradLevel};
}

void OsdPage::cbWindowsChange() {
    const int window = cbWindows->ItemIndex();
    // Windows 1 to 4 disable the gradient controls; 0, 5, 6, 7 and nothing chosen (-1) enable
    // them.
    const bool gradient = !(window >= 1 && window <= 4);
    for (QWidget* control : GradientControls()) control->setEnabled(gradient);
}

}  // namespace vex
