#pragma once
// The "Gamma" tab: the gamma table type and the red, green and blue tables.
// This is its frame: its work comes with its later work.

#include "ui/Button.h"
#include "ui/ComboBox.h"
#include "ui/Dialogs.h"
#include "ui/PageControl.h"
#include "ui/StringGrid.h"

namespace vex {

class VexContext;

class GammaPage {
public:
    static constexpr int kLevels = 256;

    GammaPage(VexContext& app, ui::TabSheet& sheet);

    ui::ComboBox* GTTypeCombox;
    ui::StringGrid* GT_Grid;
    // "Save"; the read-all dump's copy disables it while it uses the save
    // dialog the two share.
    ui::Button* Btn_GTSave;
    // The tab's save dialog, shared with the read-all dump and the compare
    // windows: each user sets the filter before running it, and the name
    // chosen last is proposed next time.
    ui::FileDialogOptions GT_SaveDlg;
    // The tab's open dialog, shared the same way with the compare windows.
    ui::FileDialogOptions GT_OpenDlg;

private:
    // "Gamma Type" as the list's item; a value that cannot be read leaves
    // no type chosen.
    void LoadGammaType();

    VexContext& app_;
};

}  // namespace vex
