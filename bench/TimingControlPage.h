#pragma once
// The "Timing Control" tab: the scaler's timing controller. Seven window
// panels each read or write one of its 14 windows, the six control bytes
// are read and written together (Enter writes one), and six switches set one
// swap bit each, in a scaler register or a control byte.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "ui/Button.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/NoValueCells.h"
#include "ui/PageControl.h"
#include "ui/RadioGroup.h"

namespace vex {

class BoardAccess;
class Notices;
struct BenchState;
class TimingController;
class ControlRegisterPage;

class TimingControlPage {
public:
    static constexpr int kTconEditCount = 6;
    static constexpr int kPanelCount = 7;
    static constexpr int kSwapCount = 6;

    // registers tells whether the page image is the chip's page, into
    // which a swap's register read is put.
    TimingControlPage(BoardAccess& board, Notices& notices, BenchState& bench, const ControlRegisterPage& registers,
                      ui::TabSheet& sheet);
    ~TimingControlPage();

    // One window panel (cbTCON<p>, edTCVS<p> ... edTCCR<p>, its Read and Write).
    struct WindowPanel {
        ui::ComboBox* cbTCON = nullptr;
        ui::Edit* edTCVS = nullptr;
        ui::Edit* edTCVE = nullptr;
        ui::Edit* edTCHS = nullptr;
        ui::Edit* edTCHE = nullptr;
        ui::Edit* edTCCR = nullptr;
        ui::Button* bTCONRead = nullptr;
        ui::Button* bTCONWirte = nullptr;
    };
    std::array<WindowPanel, kPanelCount> panels;

    ui::Edit* edCR00;
    ui::Edit* edCR01;
    ui::Edit* edCR02;
    ui::Edit* edCR03;
    ui::Edit* edCR04;
    ui::Edit* edCR05;
    // edCR00 .. edCR05 by number; nullptr outside 0..5.
    ui::Edit* edCR(int k) const;
    ui::Button* bbTCON;  // "Read"
    ui::Button* BitBtn1; // "Write"

    // RadioGroup1 .. RadioGroup6: the swap switches.
    std::array<ui::RadioGroup*, kSwapCount> swaps{};

    // Handlers.
    void bTCONReadClick(int panel);
    void bTCONWirteClick(int panel);
    void bbTCONClick();
    void BitBtn1Click();
    void edCRKeyPress(int k, char& key);
    void RadioGroupClick(int swap);

    // Reads window w into panel p's edits.
    void ReadTconPanel(int w, int panel);
    // Writes the panel's window; a window number that is not 0-13 is
    // refused with a message and nothing is written.
    void WriteTconPanel(int panel);
    // Writes control byte k from its edit.
    void WriteTconCtrl(int k);

private:
    void BuildWindowPanel(ui::TabSheet& sheet, int p);
    void BuildControlBytes(ui::TabSheet& sheet);
    void BuildSwaps(ui::TabSheet& sheet);
    // Tells the user that action stopped at the access the link reported as
    // failed.
    void ShowFailure(const std::string& action);
    // With any edit of first .. last (numbered as in cells) blank, as a
    // failed read or nothing yet left it, or holding text that is no hex
    // number as wide as the edit, the write is refused, saying which by
    // their captions, and true comes back.
    bool RefuseNoValue(const ui::NoValueCells& cells, int first, int last, const std::function<ui::Edit*(int)>& editOf,
                       const std::function<std::string(int)>& captionOf);
    // The hex number an edit shows, one digit for each its width allows
    // (RefuseNoValue has refused any other text).
    static uint32_t EditValue(const ui::Edit& edit);

    BoardAccess& board_;
    Notices& notices_;
    BenchState& bench_;
    const ControlRegisterPage& registers_;
    std::unique_ptr<TimingController> tcon_;
    // The edits (blank ones hold no value) with those a failed read
    // emptied: each panel's five (VS, VE, HS, HE, CR) and the six control
    // bytes.
    std::array<ui::NoValueCells, kPanelCount> panelNoValue_;
    ui::NoValueCells controlNoValue_;
};

}  // namespace vex
