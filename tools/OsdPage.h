#pragma once
// The "OSD  Function" tab: draws one of the scaler's eight OSD windows from
// its attribute fields through the OSD ports 0x90, 0x91 and 0x92, and writes
// the three ports raw from three hex fields.

#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/Label.h"
#include "ui/PageControl.h"
#include "ui/RadioGroup.h"

namespace vex {

class BoardAccess;
class Notices;
struct OsdWindowFields;

class OsdPage {
public:
    OsdPage(BoardAccess& board, Notices& notices, ui::TabSheet& sheet);

    ui::ComboBox* cbWindows;
    ui::Edit* edRowStart;
    ui::Edit* edRowEnd;
    ui::Edit* edColStart;
    ui::Edit* edColEnd;
    ui::ComboBox* cbWidth;
    ui::ComboBox* cbHeight;
    ui::ComboBox* cbShadowC;
    ui::ComboBox* cbBorderC;
    ui::ComboBox* cbWindowC;
    ui::RadioGroup* rgRG;
    ui::RadioGroup* rgGG;
    ui::RadioGroup* rgBG;
    ui::ComboBox* cbGradLevel;
    ui::RadioGroup* rgRGEnable;
    ui::RadioGroup* rgGGEnable;
    ui::RadioGroup* rgBGEnable;
    ui::ComboBox* cbGLevel;
    ui::RadioGroup* rgGFunc;
    ui::RadioGroup* rgGDir;
    ui::RadioGroup* rgShadow;
    ui::ComboBox* cbWinType;
    ui::RadioGroup* rgWinEnable;
    ui::Button* bbDraw;
    ui::Edit* edRow;
    ui::Edit* edCol;
    ui::Edit* edData;
    ui::Button* bbWrite;
    ui::Label* lbCR;

    // Draws the window: a position that is not a decimal number is reported
    // and nothing is sent.
    void bbDrawClick();
    // Writes edRow, edCol and edData to 0x90, 0x91 and 0x92; with a field
    // blank (it holds no value) nothing, and a message names it.
    void bbWriteClick();
    // Enter in any of the three raw fields does the raw write.
    void edRowKeyPress(char& key);
    void edColKeyPress(char& key);
    void edDataKeyPress(char& key);
    // Windows 1 to 4 have no gradient: its controls are disabled for them.
    void cbWindowsChange();

private:
    void Build(ui::TabSheet& sheet);
    void ConnectHandlers();
    // The fields as the controls give them; throws ui::ConversionError for a
    // position that is not a decimal number.
    OsdWindowFields ReadFields() const;
    // Writes the row, column and data edits as one OSD record.
    void RawWrite();
    void RawKey(char& key);
    // What stopped a write, unless the printer port was refused in the
    // action (told in its own box).
    void ShowStopped(const std::string& action, const std::string& failure);
    std::vector<QWidget*> GradientControls() const;

    BoardAccess& board_;
    Notices& notices_;
};

}  // namespace vex
