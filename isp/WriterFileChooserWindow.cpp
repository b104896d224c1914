// "Form_LD"
#include "isp/WriterFileChooserWindow.h"

#include "isp/protocol/FirmwareFile.h"
#include "ui/Button.h"
#include "ui/ComboBox.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"
#include "ui/Label.h"
#include "ui/LongestTexts.h"

namespace vex {

namespace {
constexpr const char* kRowCaptions[TForm_LD::kRows] = {"LD_0", "LD_1", "LD_M2_0", "LD_M2_1"};
// Rows 2 and 3 sit below the second label at top 80; SetLayout moves them to kHiddenRowTop and
// hides them in the one-writer layout.
constexpr int kRowTops[TForm_LD::kRows] = {24, 48, 96, 120};
constexpr int kHiddenRowTop = 10;
constexpr int kPathWidth = 481;
// The buttons start right of the path boxes with an 8-pixel margin on each side: 8 + 481 + 8 =
// 497.
constexpr int kButtonLeft = 8 + kPathWidth + 8;
// Bank-0 rows take ".h00" files, bank-1 rows ".h01".
constexpr const char* kBank0Filter = "H00|*.h00;*.H00";
constexpr const char* kBank1Filter = "H01|*.h01;*.H01";
}  // namespace

TForm_LD::TForm_LD(ui::Dialogs& dialogs) : ui::Form(dialogs) {
    SetCaption("Form_LD");
    SetClientSize(584, 213);
    Label1 = ui::NewLabel(this, "KSX7320_M1", 8, 8);
    Label2 = ui::NewLabel(this, "KSX7320_M2", 8, 80);
    // The captions of both layouts.
    ui::SetLongestTexts(*Label1, {"KSX7320_1To4_M1", "KSX7310_1To4"});
    ui::SetLongestTexts(*Label2, {"KSX7320_1To4_M2"});
    for (int row = 0; row < kRows; ++row) {
        PathBox[row] = ui::NewComboBox(this, {}, 8, kRowTops[row], kPathWidth);
        PathBox[row]->SetEditable(true);
        PathBox[row]->setAccessibleName(QString(kRowCaptions[row]) + " file");
        RowButton[row] = ui::NewButton(this, kRowCaptions[row], kButtonLeft, kRowTops[row], 75, 22);
        // The row is captured by value, so each button opens the dialog for its own row.
        RowButton[row]->OnClick = [this, row] { PickFile(row); };
    }
    Button3 = ui::NewButton(this, "EXIT", (584 - 75) / 2, 151, 75, 25);
    Button3->OnClick = [this] { Button3Click(); };
}

void TForm_LD::SetLayout(int mode) {
    if (mode != kOneWriterLayout && mode != kTwoWriterLayout) return;
    const bool two = mode == kTwoWriterLayout;
    Label1->SetCaption(two ? "KSX7320_1To4_M1" : "KSX7310_1To4");
    Label2->SetCaption(two ? "KSX7320_1To4_M2" : "");
    Label2->setVisible(two);
    // Only the second chip's rows, 2 and 3, change; rows 0 and 1 keep their place and stay shown
    // in both layouts.
    for (int row = 2; row < kRows; ++row) {
        const int top = two ? kRowTops[row] : kHiddenRowTop;
        PathBox[row]->move(PathBox[row]->x(), top);
        RowButton[row]->move(RowButton[row]->x(), top);
        PathBox[row]->setVisible(two);
        RowButton[row]->setVisible(two);
    }
    // In the one-writer layout, EXIT moves up 70 pixels (151 to 81) and the client height drops 60
    // (186 to 126).
    Button3->move(Button3->x(), two ? 151 : 81);
    SetClientSize(ClientWidth(), two ? 186 : 126);
}

void TForm_LD::Button3Click() { Close(); }

void TForm_LD::PickFile(int row) {
    ui::FileDialogOptions options;
    // Even rows (LD_0, LD_M2_0) take bank-0 files and odd rows take bank-1 files; for example, row
    // 3 gives 3 % 2 = 1, the .h01 filter.
    options.filter = row % 2 == 0 ? kBank0Filter : kBank1Filter;
    const auto file = FormDialogs().OpenFile(options);
    if (!file) return;
    // The name is stored before the open check, so a file that fails to open still becomes the
    // row's last chosen name. The loaded flag and the opened path keep their earlier values.
    WriterFilePath[row] = *file;
    std::string error;
    if (!ReadFirmwareFile(*file, &error)) {
        FormDialogs().ShowMessage("Can not open file\n" + error);
        return;
    }
    // Only whether it opens counts here; the writer run reads it.
    WriterFileLoaded[row] = 1;
    // The combo box and the opened path change only after the file has read successfully.
    PathBox[row]->SetText(*file);
    WriterFileOpenedPath[row] = *file;
}

}  // namespace vex
