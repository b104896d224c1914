#pragma once
// The "IIC Device" tab: up to 256 bytes of an I2C device other than the
// scaler (an EEPROM behind the board MCU, or the MCU's own control slave) in
// a hex grid, read and written through the MCU's debug slave or, in one of
// the MCU's two direct modes, by the PC on the bus itself; and raw messages
// from the "DDCCI" row of byte edits. The device bytes live in the bench's
// page image, so the page files open and save them while the tab is active.

#include <array>
#include <optional>
#include <string>

#include "bench/BenchState.h"
#include "bench/RegisterGrid.h"
#include "bench/StatusTexts.h"
#include "device/IicDevice.h"
#include "ui/Button.h"
#include "ui/Edit.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/NoValueCells.h"
#include "ui/PageControl.h"
#include "ui/RadioGroup.h"
#include "ui/StringGrid.h"

class QPainter;
class QRect;

namespace vex {

class BoardAccess;
class Notices;
struct CellRecord;
struct BenchState;
class TForm3;

class IicDevicePage {
public:
    static constexpr int kThroughMcu = 0;
    static constexpr int kDirectModeOne = 1;  // "7310/7320 Direct Connect"
    static constexpr int kDirectModeTwo = 2;  // "Embedded MCU Direct Connect"

    // What the tab's "Status:" shows.
    static constexpr const char* kStatusReading = kReadingText;
    static constexpr const char* kStatusWriting = "Writing";
    static constexpr const char* kStatusDone = kDoneText;
    static constexpr const char* kStatusReadFailed = kReadFailedText;
    static constexpr const char* kStatusWriteFailed = kWriteFailedText;
    static constexpr const char* kStatusNoValue = kNoValueText;

    IicDevicePage(BoardAccess& board, Notices& notices, CellRecord& cells, BenchState& bench, ui::TabSheet& sheet);

    ui::StringGrid* sgIIC;
    ui::RadioGroup* rgDevice;
    ui::Edit* edAdress;
    ui::Edit* edLength;
    ui::Button* bbIICStop;
    ui::Button* bbIICRun;
    ui::Button* bbIICRead;
    ui::Button* bbIICWrite;
    ui::Label* lbEE;
    ui::GroupBox* DDCCI;
    std::array<ui::Edit*, 16> Edits{};  // Edit1 .. Edit16
    ui::Button* SendData;

    // The "MCU Reset" window shown after a direct mode is left; set by the
    // program when it creates its windows.
    TForm3* mcuResetWindow = nullptr;

    // The remembered addresses and end offsets of the three "Device Select"
    // items.
    struct IicDeviceDefaults {
        std::array<uint8_t, 3> address{0xA0, 0x94, 0x94};
        std::array<uint8_t, 3> end{0xFF, 0xFF, 0xFF};
    };
    IicDeviceDefaults iicDeviceDefaults;
    // The control slave's address, and the direct-mode commands last written
    // to its two mode registers.
    uint8_t DirectDeviceAddress = control_slave::kAddress;
    std::array<uint8_t, 2> DirectModeMirror{0x40, 0x80};
    // The direct mode the bench put the control slave in (0: none); set while
    // the main window enters this tab, so that re-applying the selection does
    // not leave it; set while the program ends, so that leaving it shows no
    // "MCU Reset" window.
    uint8_t DirectMode = 0;
    uint8_t EnteringDeviceTab = 0;
    uint8_t NoResetPrompt = 0;

    void bbIICStopClick();
    void bbIICRunClick();
    void bbIICReadClick();
    void bbIICWriteClick();
    void rgDeviceClick();
    void edAdressChange();
    void edLengthChange();
    void sgIICSetEditText(int col, int row, const std::string& text);
    void sgIICKeyPress(char& key);
    void sgIICDrawCell(int col, int row, const QRect& rect, QPainter& painter);
    void SendDataClick();

    // "Device Select" on a direct item with "94" in the address edit.
    bool InDirectModeAt94() const;
    // The device the grid shows: the "Device Select" item and the address.
    ImageOrigin ShownDevice() const;
    // Why the page image is not that device's bytes as read (Save File then
    // saves nothing), or nothing when it is.
    std::optional<std::string> ImageNotShown() const;
    // Applies the selected "Device Select" item: a direct item whose address
    // is "94" puts the control slave into its direct mode. False, with
    // "  Write failed", when a mode could not be left or entered: "Device
    // Select" then shows the mode the MCU is in (the one that could not be
    // left, or "Through MCU" when none was entered), with its device.
    bool ApplyDeviceSelect();
    // Switches the control slave back from the bench's direct mode and, unless
    // the program is ending, lets the MCU reset for a second. False, with
    // "  Write failed" and no reset window, when the link reports the switch
    // as failed.
    bool LeaveDirectMode();
    // LeaveDirectMode for a move away from the tab (another tab shown, the
    // main or the connection window closed), where the tab's status is not
    // in sight: a switch back the link reports as failed is told in a
    // message, naming the mode the board stays in.
    bool LeaveDirectModeOnLeaving();

private:
    void BuildControls(ui::TabSheet& sheet);
    void ConnectHandlers();
    // Shows the tab at work (working, "Reading" or "Writing") and halts the
    // MCU; false, with the message and the status as it was, when the
    // address or the end edit is empty. A box the halt raises (a printer
    // port another program holds) so never opens under an earlier "  O.K.".
    // An edit that shows no hex byte ("1O", spaces) is named (ACTION not
    // sent) before anything is sent: false, nothing halted. A halt the
    // port's claim refused ends the action too (false, the status
    // `refused`): answered once the other program let go, the box would
    // otherwise be followed by the transfer and its "  O.K.".
    bool HaltAndCheckEdits(const char* working, const char* refused, const char* action);
    // Whether the address edit (and the end edit, withEnd) shows a hex byte:
    // the link takes them; else the first that does not is named and false.
    bool DeviceFieldsHeld(const char* action, bool withEnd);
    // Read's work, also after a device select within that user action.
    void ReadDevice();
    void ShowStatus(const char* status);
    void HaltTwice();
    // The item's remembered address and end into the edits.
    void ShowRememberedDevice(int item);
    void EnableReading(bool enabled);
    // After a mode change that failed: the mode in force (DirectMode) stays
    // shown when it could not be left; once left, or when none was in
    // force, the MCU is reached through itself again. Gives back false.
    bool ShowModeInForce(bool modeLeft);
    // The byte a cell shows after writing `written` read back as `held`: FF
    // may be a byte nobody answered for (the bridge and the MCU give FF for
    // a read that was not acknowledged), so the cell keeps the byte the
    // user wrote, and a Write or Enter sends it again; unless the part
    // answered the read itself (partAnswered: the printer port's direct
    // route), where FF is what it holds.
    static uint8_t ShownAfterWrite(uint8_t held, uint8_t written, bool partAnswered);

    // sgIIC's cell as its editor opened: a byte that was not written puts
    // it back.
    TextBeforeEdit cellBeforeEdit_;
    // The offsets whose cells are blank (a failed Read emptied them, or
    // nothing filled them): a Write sends none of them.
    ui::NoValueCells noValue_;

    BoardAccess& board_;
    Notices& notices_;
    CellRecord& cells_;
    BenchState& bench_;
};

}  // namespace vex
