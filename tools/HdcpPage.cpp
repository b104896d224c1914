// The HDCP tab's construction, its show and sub-page change, and the key
// files as the pages show them.

#include "tools/HdcpPage.h"

#include <QEvent>
#include <QFont>
#include <QLayout>
#include <QObject>
#include <algorithm>
#include <functional>
#include <utility>
#include <string>
#include <system_error>
#include <vector>

#include "context/AdvancedSettings.h"
#include "context/BoardAccess.h"
#include "context/Notices.h"
#include "device/HdcpKeyArea.h"
#include "link/HexText.h"
#include "ui/Colors.h"
#include "ui/ControlBuilders.h"
#include "ui/LongestTexts.h"

namespace vex {

namespace {

// One label column followed by 16 byte columns, so a row holds 16 bytes.
constexpr int kGridColumns = 17;
constexpr int kGridRows = 25;  // the label row, 21 rows of key bytes, 3 of values
// 21 rows of 16 cells give 336 key-byte cells; the value rows begin right after them, at row
// kKeyRows + 1 = 22.
constexpr int kKeyRows = 21;
// The smallest cell width; NewKeyGrid widens it when the widest cell text needs more room.
constexpr int kCellWidth = 24;
constexpr int kCellHeight = 18;

// The user's visible change of the tab sheet (not the window's restore).
class ShowWatcher : public QObject {
public:
    // The filter is owned through HdcpPage::showWatcher_, not parented to the watched sheet, so it
    // is removed when the page goes.
    ShowWatcher(QObject* watched, std::function<void()> onShow) : onShow_(std::move(onShow)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        // Spontaneous shows come from the window system, such as restoring the window; only a show
        // the program causes runs the callback. Returning false lets the sheet handle the event as
        // usual.
        if (event->type() == QEvent::Show && !event->spontaneous()) onShow_();
        return false;
    }

private:
    std::function<void()> onShow_;
};

// Key bytes in hex and the values' bytes in decimal: the cells hold both.
std::vector<std::string> KeyCellTexts() {
    std::vector<std::string> texts = ui::HexByteTexts();
    // Values are shown in decimal, so "255" is added because it can be wider than any two-digit
    // hex text.
    texts.push_back("255");
    return texts;
}

ui::StringGrid* NewKeyGrid(QWidget* parent) {
    auto* grid = new ui::StringGrid(parent);
    grid->SetColCount(kGridColumns);
    grid->SetRowCount(kGridRows);
    ui::SetLongestTexts(*grid, KeyCellTexts());
    // The cell width is the larger of kCellWidth and the width the widest text needs.
    const int cellWidth = std::max(kCellWidth, ui::WidthToShowAll(*grid, KeyCellTexts()));
    grid->SetDefaultColWidth(cellWidth);
    grid->SetDefaultRowHeight(kCellHeight);
    grid->SetColWidth(0, 30);
    // Width is the 30-pixel label column plus 16 cells, each with a 1-pixel gridline, plus 6; for
    // example, with cellWidth 24 that is 30 + 16 * 25 + 6 = 436. Height is 25 rows of 19 pixels
    // plus 4, which is 479.
    grid->SetBounds(8, 40, 30 + 16 * (cellWidth + 1) + 6, kGridRows * (kCellHeight + 1) + 4);
    return grid;
}

ui::Label* NewResultLabel(QWidget* parent, int left, int top) {
    ui::Label* label = ui::NewLabel(parent, "", left, top);
    QFont font = label->font();
    font.setPointSize(14);
    font.setBold(true);
    label->setFont(font);
    label->resize(180, 28);
    // Sized for both captions that ShowResult sets, so the label never clips either one.
    ui::SetLongestTexts(*label, {"Writing Success", "Writing Failed !"});
    return label;
}

}  // namespace

HdcpPage::HdcpPage(BoardAccess& board, Notices& notices, AdvancedSettings& advanced, ui::TabSheet& sheet)
    : board_(board), notices_(notices), advanced_(advanced), keys_(std::make_unique<HdcpKeyData>()) {
    std::error_code ec;
    // With the error_code overload a failed lookup leaves keyFolder empty instead of throwing.
    keyFolder = std::filesystem::current_path(ec);
    // Controls must exist before ConnectHandlers stores callbacks on them.
    BuildControls(sheet);
    ConnectHandlers(sheet);
}

HdcpPage::~HdcpPage() = default;

void HdcpPage::BuildSubPage(ui::TabSheet& page, ui::StringGrid*& grid) {
    grid = NewKeyGrid(&page);
    // The grid's accessible name comes from the page caption, so BuildControls sets each caption
    // before calling this.
    grid->setAccessibleName(QString::fromStdString(page.Caption() + " key bytes"));
    LabelGrid(*grid);
}

void HdcpPage::BuildControls(ui::TabSheet& sheet) {
    pgcSubHDCP = new ui::PageControl(&sheet);
    pgcSubHDCP->SetBounds(8, 8, 640, 560);
    tbsSubHDCPWrite = new ui::TabSheet;
    tbsSubHDCPWrite->SetCaption("Write");
    pgcSubHDCP->AddPage(tbsSubHDCPWrite);
    tbsSubHDCPRead = new ui::TabSheet;
    tbsSubHDCPRead->SetCaption("Read");
    pgcSubHDCP->AddPage(tbsSubHDCPRead);
    tbsSubHDCPTest = new ui::TabSheet;
    tbsSubHDCPTest->SetCaption("Test");
    pgcSubHDCP->AddPage(tbsSubHDCPTest);
    pgcSubHDCP->SetActivePageIndex(kSubWrite);

    // Write page.
    btnSubHDCPWriteLoadFile = ui::NewButton(tbsSubHDCPWrite, "Load File", 8, 8, 75);
    btnSubHDCPWriteWrite = ui::NewButton(tbsSubHDCPWrite, "Write", 90, 8, 75);
    // Write stays disabled until a key file has loaded.
    btnSubHDCPWriteWrite->SetEnabled(false);
    btnSubHDCPWriteClear = ui::NewButton(tbsSubHDCPWrite, "Clear", 172, 8, 75);
    edtSubHDCPWriteFilePath = new ui::Edit(tbsSubHDCPWrite);
    edtSubHDCPWriteFilePath->SetBounds(256, 10, 200, 21);
    edtSubHDCPWriteFilePath->setAccessibleName("Write key file");
    BuildSubPage(*tbsSubHDCPWrite, sgHDCPWrite);
    // The column right of the Write grid, 12 pixels past it. The Test page reuses it because its
    // grid has the same bounds.
    const int right = sgHDCPWrite->x() + sgHDCPWrite->width() + 12;
    ui::Label* writeSum = ui::NewLabel(tbsSubHDCPWrite, "Checksum: ", right, 48);
    lblHDCPWriteChecksum = ui::NewLabel(tbsSubHDCPWrite, "", writeSum->geometry().right() + 4, 48);
    lblHDCPWriteChecksum->resize(60, 16);
    // HdcpChecksumText gives four hex digits, so "FFFF" is the widest checksum.
    ui::SetLongestTexts(*lblHDCPWriteChecksum, {"FFFF"});
    lblsubHDCPWriteResult = NewResultLabel(tbsSubHDCPWrite, right, 80);

    // Read page.
    btnSubHDCPReadRead = ui::NewButton(tbsSubHDCPRead, "Read", 8, 8, 75);
    BuildSubPage(*tbsSubHDCPRead, sgHDCPRead);

    // Test page.
    btnSubHDCPTestTestWrite = ui::NewButton(tbsSubHDCPTest, "Test Write", 8, 8, 75);
    btnSubHDCPTestTestWrite->SetEnabled(false);
    edtSubHDCPTestFilePath = new ui::Edit(tbsSubHDCPTest);
    edtSubHDCPTestFilePath->SetBounds(90, 10, 200, 21);
    edtSubHDCPTestFilePath->setAccessibleName("Test key file");
    BuildSubPage(*tbsSubHDCPTest, sgHDCPTest);
    ui::Label* testSum = ui::NewLabel(tbsSubHDCPTest, "Checksum: ", right, 48);
    lblHDCPTestChecksum = ui::NewLabel(tbsSubHDCPTest, "", testSum->geometry().right() + 4, 48);
    lblHDCPTestChecksum->resize(60, 16);
    ui::SetLongestTexts(*lblHDCPTestChecksum, {"FFFF"});
    lblsubHDCPTestResult = NewResultLabel(tbsSubHDCPTest, right, 80);
    // The pages hold the grid and the column beside it.
    constexpr int kPageFrame = 8;
    // Widens the page control so the result label, an 8-pixel gap and the frame fit. It never
    // narrows it below the designed 640.
    const int pagesWidth = std::max(pgcSubHDCP->width(), lblsubHDCPWriteResult->geometry().right() + 8 + kPageFrame);
    pgcSubHDCP->resize(pagesWidth, pgcSubHDCP->height());

    // Common to the pages.
    const int common = pgcSubHDCP->x() + pgcSubHDCP->width() + 12;
    rgHDCPDeviceSelect = new ui::RadioGroup(&sheet);
    rgHDCPDeviceSelect->SetCaption("Device Select");
    rgHDCPDeviceSelect->SetItems({"Through MCU", "Direct Connect"});
    rgHDCPDeviceSelect->SetItemIndex(kThroughMcu);
    rgHDCPDeviceSelect->SetBounds(common, 30, 160, 76);
    // Without the style's spacing between the items each gets the height it
    // needs inside the designed box.
    QLayout& items = *rgHDCPDeviceSelect->layout();
    const QMargins margins = items.contentsMargins();
    items.setContentsMargins(margins.left(), 0, margins.right(), 0);
    items.setSpacing(0);
    // A read-only, frameless edit without focus serves as the caption, so its text lines up with
    // the hex edit placed 3 pixels to its right.
    edtHDCPKeyAddrLabel = new ui::Edit(&sheet);
    edtHDCPKeyAddrLabel->SetText("HDCPKey Add: 0x");
    edtHDCPKeyAddrLabel->SetReadOnly(true);
    edtHDCPKeyAddrLabel->setFrame(false);
    edtHDCPKeyAddrLabel->setFocusPolicy(Qt::NoFocus);
    edtHDCPKeyAddrLabel->SetBounds(common, 112, 100, 21);
    ui::SetLongestTexts(*edtHDCPKeyAddrLabel, {edtHDCPKeyAddrLabel->Text()});
    edtHDCPKeyAddrLabel->setAccessibleName("HDCPKey Add");
    edtHDCPKeyAddress = ui::NewHexEdit(&sheet, edtHDCPKeyAddrLabel->geometry().right() + 3, 112);
    // The address edit starts from HdcpKeyAddress; TsbHDCPOnShow resets it to that value on every
    // show.
    edtHDCPKeyAddress->SetText(HexByte(HdcpKeyAddress));
    edtHDCPKeyAddress->setAccessibleName("HDCPKey Address 0x");
    prbHDCPProgress = new ui::ProgressBar(&sheet);
    // The progress bar runs under the page control and matches its final width.
    prbHDCPProgress->SetBounds(8, 574, pgcSubHDCP->width(), 18);
}

void HdcpPage::ConnectHandlers(ui::TabSheet& sheet) {
    // Each lambda captures this, so it must not outlive the page; showWatcher_ is a member and
    // goes with it.
    showWatcher_ = std::make_unique<ShowWatcher>(&sheet, [this] { TsbHDCPOnShow(); });
    pgcSubHDCP->OnChange = [this] { pgcSubHDCPOnChange(); };
    btnSubHDCPWriteLoadFile->OnClick = [this] { btnSubHDCPWriteLoadFileClick(); };
    btnSubHDCPWriteWrite->OnClick = [this] { btnSubHDCPWriteWriteClick(); };
    btnSubHDCPWriteClear->OnClick = [this] { btnSubHDCPWriteClearClick(); };
    btnSubHDCPReadRead->OnClick = [this] { btnSubHDCPReadReadClick(); };
    btnSubHDCPTestTestWrite->OnClick = [this] { btnSubHDCPTestTestWriteClick(); };
}

void HdcpPage::LabelGrid(ui::StringGrid& grid) {
    // Row r, for r from 1 to 24, is labelled HexByte(r - 1), so row 22 gets HexByte(21); columns 1
    // to 16 get HexByte(0) to HexByte(15).
    for (int row = 1; row < kGridRows; ++row) grid.SetCells(0, row, HexByte(static_cast<uint8_t>(row - 1)));
    for (int col = 1; col < kGridColumns; ++col) grid.SetCells(col, 0, HexByte(static_cast<uint8_t>(col - 1)));
}

void HdcpPage::ShowKeys(ui::StringGrid& grid) {
    const HdcpKeyData& keys = *keys_;
    for (int i = 0; i < HdcpKeyData::kKeyBytes; ++i) {
        // Byte i goes to column i % 16 + 1 and row i / 16 + 1; for example, byte 335 lands in
        // column 16, row 21.
        grid.SetCells(i % 16 + 1, i / 16 + 1, HexByte(keys.HdcpKeyBytes[static_cast<size_t>(i)]));
    }
    for (int i = 0; i < HdcpKeyData::kValueBytes; ++i) {
        // Values fill the rows after the key rows in decimal; for example, value 17 lands in
        // column 2, row 23.
        grid.SetCells(i % 16 + 1, kKeyRows + 1 + i / 16, std::to_string(keys.HdcpKeyValues[static_cast<size_t>(i)]));
    }
}

void HdcpPage::EmptyKeys(ui::StringGrid& grid) {
    // Row 0 and column 0 hold the labels, so the loops start at 1 and keep them.
    for (int row = 1; row < kGridRows; ++row) {
        for (int col = 1; col < kGridColumns; ++col) grid.SetCells(col, row, "");
    }
}

void HdcpPage::ShowLoadedKeys() {
    const int page = pgcSubHDCP->ActivePageIndex();
    // The Read grid shows only data read from the board, never a loaded file.
    if (page == kSubRead) return;
    ShowKeys(page == kSubTest ? *sgHDCPTest : *sgHDCPWrite);
    (page == kSubTest ? lblHDCPTestChecksum : lblHDCPWriteChecksum)->SetCaption(HdcpChecksumText(keys_->HdcpKeySum));
}

HdcpLoad HdcpPage::LoadKeyFile(const std::string& name) {
    // Cleared first so that IllegalFileText cannot show the reason of an earlier load.
    loadError_.clear();
    // keyFile_ receives the path as found on disk, whose case may differ from name;
    // FinishGoodWrite deletes that path.
    const HdcpLoad result = HdcpLoadKeyFile(keyFolder, name, *keys_, &keyFile_, &loadError_);
    // The name of a file that opened is shown, also when its data is bad.
    if (result == HdcpLoad::Loaded || result == HdcpLoad::BadData) edtSubHDCPWriteFilePath->SetText(name);
    // On any other result the grid and checksum label keep what they showed before.
    if (result == HdcpLoad::Loaded) ShowLoadedKeys();
    return result;
}

void HdcpPage::HdcpFindKeyFile() {
    // Disabled first, so it stays disabled when no file is found.
    btnSubHDCPWriteWrite->SetEnabled(false);
    // Qualified with vex:: to call the free search rather than this member of the same name.
    const auto name = vex::HdcpFindKeyFile(keyFolder, *keys_);
    if (!name) return;
    // keyFile_ is built from the returned name, the path FinishGoodWrite later deletes.
    keyFile_ = keyFolder / *name;
    edtSubHDCPWriteFilePath->SetText(*name);
    ShowLoadedKeys();
    btnSubHDCPWriteWrite->SetEnabled(true);
}

void HdcpPage::TsbHDCPOnShow() {
    // Every show resets the tab: Write page, fresh labels, a new file search, Through MCU and the
    // default key address, dropping any edits the user made.
    pgcSubHDCP->SetActivePageIndex(kSubWrite);
    LabelGrid(*sgHDCPWrite);
    LabelGrid(*sgHDCPRead);
    LabelGrid(*sgHDCPTest);
    HdcpFindKeyFile();
    rgHDCPDeviceSelect->SetItemIndex(kThroughMcu);
    edtHDCPKeyAddress->SetText(HexByte(HdcpKeyAddress));
}

void HdcpPage::pgcSubHDCPOnChange() {
    const int page = pgcSubHDCP->ActivePageIndex();
    if (page == kSubTest) {
        // The Test page loads its name exactly as typed, while the Write page lower-cases it. The
        // Read page keeps the current name and reloads it without showing it.
        keys_->name = edtSubHDCPTestFilePath->Text();
        EmptyResult(*lblsubHDCPTestResult);
        btnSubHDCPTestTestWrite->SetEnabled(false);
    } else if (page == kSubWrite) {
        keys_->name = HdcpLowerName(edtSubHDCPWriteFilePath->Text());
        EmptyResult(*lblsubHDCPWriteResult);
        btnSubHDCPWriteWrite->SetEnabled(false);
    }
    // Parsing replaces the sum only on success, so after a failed load the sum stays 0 and no
    // earlier file's sum survives.
    keys_->HdcpKeySum = 0;
    // Each page's action button stays disabled unless its file loaded.
    if (LoadKeyFile(keys_->name) != HdcpLoad::Loaded) return;
    if (page == kSubTest) btnSubHDCPTestTestWrite->SetEnabled(true);
    if (page == kSubWrite) btnSubHDCPWriteWrite->SetEnabled(true);
}

void HdcpPage::EmptyResult(ui::Label& label) {
    // The label stays visible but empty, in the neutral colour, until the next ShowResult.
    label.SetCaption("");
    label.SetFontColor(kActiveBorderColor);
    label.SetVisible(true);
}

void HdcpPage::ShowResult(ui::Label& label, bool ok) {
    label.SetCaption(ok ? "Writing Success" : "Writing Failed !");
    label.SetFontColor(ok ? ui::color::Green : ui::color::Red);
    label.SetVisible(true);
}

}  // namespace vex
