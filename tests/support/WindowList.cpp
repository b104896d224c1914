/*
 * Lists, for each program name, the windows its program must create: each entry's caption must
 * equal the form's Caption() exactly, inner double spaces included. Each entry also holds the
 * views CheckOpenWindows must see, in order. A caption listed twice means two windows of that
 * caption, paired with forms in the sorted order ProgramForms gives.
 */
#include "tests/support/WindowList.h"

#include <map>

namespace testing_support {

namespace {

// One view with an empty name stands for a window without tabs; PictureName then names its picture
// after the caption alone.
const std::vector<std::string> kNoTabs = {""};

}  // namespace

const std::vector<ListedWindow>& ListedWindows(const std::string& program) {
    // A function-local static is built once on the first call, so the returned references stay
    // valid for the rest of the run.
    static const std::map<std::string, std::vector<ListedWindow>> windows = {
        {"vexbench",
         {
             {"Configuration v6.4", kNoTabs},
             {"Serial Flash v6.4", kNoTabs},
             {"KSX 7320 ISP v6.4", kNoTabs},
             {"Quorvex Bench Desk v6.4",
              {"Control Register", "IIC Device", "Timing Control", "OSD  Function", "DCC", "Dither Tool", "Gamma",
               "Debug Message", "Phase Search", "OD", "HDCP / Write", "HDCP / Read", "HDCP / Test"}},
             {"About v6.4", {"V5.0", "V5.1", "V5.2", "V6.0", "V6.1", "V6.2", "V6.3", "V6.4"}},
             {"Err message v6.4", kNoTabs},
             {"Form_LD v6.4", kNoTabs},
             {"Form_AccressPort v6.4", kNoTabs},
             {"EDID v6.4",
              {"BIN/Programing Config", "Get CheckSum", "Vendor ID/Version", "Display Parameter/Color",
               "Standard Timing", "Descriptor/Checksum", "(EXT)Tag/SVD/SAD", "(EXT)SADB/VSDB",
               "(EXT)Descriptor/Checksum"}},
             // The EDID window's result box and its file-error box.
             {"Error v6.4", kNoTabs},
             {"Error v6.4", kNoTabs},
             {"KSX 7310 ISP v6.4", kNoTabs},
             {"Search Item v6.4", kNoTabs},
             {"KSX 7310 ISP v6.0", kNoTabs},
             {"TestForm v6.4", kNoTabs},
             {"Compare Difference v6.4", kNoTabs},
             {"Advanced Setting  v6.4", kNoTabs},
             {"Measure Result v6.4", kNoTabs},
             // The bit editor lives inside the main window's Control Register
             // page and is checked there.
             {"Compare v6.4", kNoTabs},
             {"load Compare Files v6.4", kNoTabs},
             {"MCU Reset", kNoTabs},
             {"WaittingMessage", kNoTabs},
         }},
        {"drvprep", {{"Update Progress", kNoTabs}}},
        {"ddcprobe",
         {
             {"Main", kNoTabs},
             {"Help", kNoTabs},
             {"Ddc Write Tool", kNoTabs},
             {"HDMI DDC Data Show", kNoTabs},
             {"Debug PLQ830 PLQ840", kNoTabs},
             {"Debug KSX7310", kNoTabs},
         }},
        {"flashpen",
         {
             {"Main", kNoTabs},
             {"Setting", kNoTabs},
             {"Form3", kNoTabs},
             {"flashpen PLQ830M And PLQ840M", kNoTabs},
             {"KSX7310Write", kNoTabs},
         }},
        {"idburner", {{"NVD显示器EDID烧录工具 - V2.2", {"选 项", "EDID列表 Blank 1", "EDID列表 Blank 2"}}}},
        {"blockmule", {{"blockmule", kNoTabs}}},
    };
    // at throws std::out_of_range for a program name not in the map, so a misspelt name stops the
    // test instead of checking against an empty list.
    return windows.at(program);
}

}  // namespace testing_support
