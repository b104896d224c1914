#pragma once
// "Form_AccressPort": the access-port window. It reads up to 255 successive
// sub-registers through one of the scaler's access ports (an index register
// that selects a sub-register and a data register that moves one byte per
// access), shows the first 80 in a 16 x 5 grid, marks the values that
// changed since the previous read of the same port, writes the grid back
// through the port, sweeps one sub-register with the quick-adjust bar and
// shows the sub-register's help topic. A read or write the link reports as
// failed is told in the status after the buttons: a failed read shows no
// value, a failed write changes nothing shown, and a failed quick-adjust
// step leaves the bar where it was.
//
// Modeless; the main window's "Access Port Window" box shows and closes it,
// and closing it clears that box. Nothing else in the main window changes it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "device/AccessPortTransfers.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/Label.h"
#include "ui/NoValueCells.h"
#include "ui/ScrollBar.h"
#include "ui/StringGrid.h"

namespace vex {

class BoardAccess;
class Notices;
class TfMainForm;

class TForm_AccressPort : public ui::Form {
public:
    static constexpr int kShownValues = 80;

    explicit TForm_AccressPort(BoardAccess& board, Notices& notices);

    // Gives the window the main window: its "Access Port Window" box and the
    // register help. Called once every window exists.
    void Attach(TfMainForm& mainWindow);

    // "Reg 0x" (index register), "Val 0x" (index value), "Port 0x" (data
    // register), "Length" (values to read, decimal, low 8 bits).
    ui::Edit* AccressPortReg;
    ui::Edit* AccressPortVal;
    ui::Edit* AccressPortPort;
    ui::Edit* AccressPortLength;
    ui::Button* Button1;  // "READ"
    ui::Button* Button2;  // "WRITE"
    // How the last READ, WRITE or sweep went: empty before the first.
    ui::Label* lbStatus;
    ui::StringGrid* AccressPortGrid;
    // Quick adjust: the box enables the bar; "Address:" 0x.., "Value:"
    // (decimal), "Hex Value:" 0x...
    ui::CheckBox* CheckBox1;
    ui::ScrollBar* ScrollBar1;
    ui::Edit* AdjustAdd;
    ui::Edit* AdjustValue;
    ui::Label* AWhexdata;

    // The last read and the one before it (of the same port, else zeros),
    // the last read's index register, index value, data register and count,
    // and whether the last two reads were of the same port.
    std::array<uint8_t, 256> PortValues{};
    std::array<uint8_t, 256> PortPrevValues{};
    std::array<uint8_t, 4> PortReadParams{};
    bool PortReadDone = false;
    bool PortMarkValid = false;
    // The sub-register offset of the data cell selected last.
    int32_t PortCellOffset = 0;

    // Handlers.
    void Button1Click();
    void Button2Click();
    void AccressPortGridSelectCell(int col, int row, bool& canSelect);
    void AccressPortGridDrawCell(int col, int row, const QRect& rect, ui::DrawState state, QPainter& painter);
    void AccressPortGridKeyDown(int& key, Qt::KeyboardModifiers shift);
    void ScrollBar1Scroll(int position);
    void CheckBox1Click();
    void FormClose(ui::CloseAction& action);

    // -1 when "Address:" is empty, else its first two hex digits.
    int GetAdjustAddress() const;

private:
    struct PortFields {
        uint8_t indexRegister;
        uint8_t indexValue;
        uint8_t dataRegister;
        uint8_t count;
        AccessPortSelect Port() const { return {indexRegister, indexValue, dataRegister}; }
    };
    void BuildControls();
    void ConnectHandlers();
    // "Length" is exactly "0": READ, WRITE and the sweep send nothing.
    bool LengthIsZero() const;
    // The port "Reg", "Val" and "Port" show; nothing, with a message naming
    // the first that shows no hex byte (ACTION not sent), else the index
    // value would go to another register.
    std::optional<AccessPortSelect> PortShown(const char* action);
    // The four fields; nothing, with a message, when a port field shows no
    // hex byte or "Length" is no number.
    std::optional<PortFields> ReadFields(const char* action);
    // The byte a port field shows, if it shows one.
    static std::optional<uint8_t> HexField(const ui::Edit& edit);
    void ShowRead(const PortFields& fields, const std::array<uint8_t, 256>& values);
    // The data cells blank, as after a read of no values; a WRITE sends
    // none of them.
    void ShowNoValues();

    BoardAccess& board_;
    Notices& notices_;
    TfMainForm* mainWindow_ = nullptr;
    // The values whose cells a failed READ emptied, and which are blank:
    // WRITE sends none of them.
    ui::NoValueCells noValue_;
};

}  // namespace vex
