// The IIC Device tab's construction and its small handlers: Stop and Run,
// the address and end edits, the grid's edit, Enter and painting, and the
// raw messages of "SendData".

#include "bench/BenchState.h"
#include "bench/IicDevicePage.h"

#include <QLayout>
#include <QPainter>
#include <algorithm>

#include "bench/RegisterGrid.h"
#include "context/BoardAccess.h"
#include "context/CellRecord.h"
#include "context/Notices.h"
#include "device/IicDevice.h"
#include "device/McuHalt.h"
#include "link/HexText.h"
#include "ui/Canvas.h"
#include "ui/Colors.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"
#include "ui/LongestTexts.h"
#include "ui/NoValueCells.h"
#include "ui/Panel.h"

namespace vex {

namespace {

void SetTextColor(ui::Edit& edit, ui::BgrColor color) {
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Text, ui::ToQColor(color));
    edit.setPalette(palette);
}

}  // namespace

IicDevicePage::IicDevicePage(BoardAccess& board, Notices& notices, CellRecord& cells, BenchState& bench,
                             ui::TabSheet& sheet)
    : board_(board), notices_(notices), cells_(cells), bench_(bench) {
    BuildControls(sheet);
    ConnectHandlers();
}

void IicDevicePage::BuildControls(ui::TabSheet& sheet) {
    sgIIC = ui::NewRegisterGrid(&sheet, 8, 8);
    sgIIC->setAccessibleName("IIC device bytes");
    sgIIC->SetEditing(true);
    WriteRegisterGridHeaders(*sgIIC);

    const int right = sgIIC->x() + sgIIC->width() + 12;
    rgDevice = new ui::RadioGroup(&sheet);
    rgDevice->SetCaption("Device Select");
    rgDevice->SetItems({"Through MCU", "7310/7320 Direct Connect", "Embedded MCU Direct Connect"});
    rgDevice->SetItemIndex(kThroughMcu);
    rgDevice->SetBounds(right, 8, 250, 100);
    // The designed height leaves no room for the style's spacing between the
    // items: without it each item gets the height it needs.
    QLayout& items = *rgDevice->layout();
    const QMargins margins = items.contentsMargins();
    items.setContentsMargins(margins.left(), 0, margins.right(), 0);
    items.setSpacing(0);

    ui::Label* address = ui::NewLabel(&sheet, "Device Address:", right, 124);
    ui::Label* end = ui::NewLabel(&sheet, "R/W End Address:", right, 154);
    const int prefixLeft = std::max(address->x() + address->width(), end->x() + end->width()) + 6;
    ui::Label* addressPrefix = ui::NewLabel(&sheet, "0x", prefixLeft, 124);
    ui::NewLabel(&sheet, "0x", prefixLeft, 154);
    edAdress = ui::NewHexEdit(&sheet, addressPrefix->x() + addressPrefix->width() + 2, 120);
    edLength = ui::NewHexEdit(&sheet, edAdress->x(), 150);
    edAdress->setAccessibleName("Device Address");
    edLength->setAccessibleName("R/W End Address");

    bbIICStop = ui::NewButton(&sheet, "Stop", right, 188, 75);
    bbIICRun = ui::NewButton(&sheet, "Run", right + 84, 188, 75);
    bbIICRead = ui::NewButton(&sheet, "Read", right, 220, 75);
    bbIICWrite = ui::NewButton(&sheet, "Write", right + 84, 220, 75);

    ui::Panel* status = new ui::Panel(&sheet);
    ui::NewLabel(status, "Status:", 6, 4);
    lbEE = ui::NewLabel(status, kStatusDone, 60, 4);
    lbEE->resize(100, 16);
    ui::SetLongestTexts(*lbEE, {kStatusReading, kStatusWriting, kStatusDone, kStatusReadFailed, kStatusWriteFailed,
                                kStatusNoValue});
    status->SetBounds(right, 256, std::max(170, lbEE->geometry().right() + 6), 24);

    // Bytes to send in red on the first row, bytes read back in green below.
    DDCCI = ui::NewGroupBox(&sheet, "DDCCI", 8, sgIIC->y() + sgIIC->height() + 12, sgIIC->width(), 96);
    for (int k = 0; k < 16; ++k) {
        ui::Edit* edit = ui::NewHexEdit(DDCCI, 12 + (k % 8) * 44, k < 8 ? 22 : 56);
        SetTextColor(*edit, k < 8 ? ui::color::Red : ui::color::Green);
        edit->setAccessibleName(QString("DDCCI %1 byte %2").arg(k < 8 ? "send" : "read").arg(k % 8 + 1));
        Edits[static_cast<size_t>(k)] = edit;
    }
    SendData = ui::NewButton(DDCCI, "SendData", 12 + 8 * 44 + 8, 20, 90);
}

void IicDevicePage::ConnectHandlers() {
    bbIICStop->OnClick = [this] { bbIICStopClick(); };
    bbIICRun->OnClick = [this] { bbIICRunClick(); };
    bbIICRead->OnClick = [this] { bbIICReadClick(); };
    bbIICWrite->OnClick = [this] { bbIICWriteClick(); };
    rgDevice->OnClick = [this] { rgDeviceClick(); };
    edAdress->OnChange = [this] { edAdressChange(); };
    edLength->OnChange = [this] { edLengthChange(); };
    sgIIC->OnSetEditText = [this](int col, int row, const std::string& text) { sgIICSetEditText(col, row, text); };
    sgIIC->OnGetEditText = [this](int col, int row) { cellBeforeEdit_.Take(*sgIIC, col, row); };
    sgIIC->OnKeyPress = [this](char& key) { sgIICKeyPress(key); };
    sgIIC->OnDrawCell = [this](int col, int row, const QRect& rect, ui::DrawState state, QPainter& painter) {
        if (!state.fixed) sgIICDrawCell(col, row, rect, painter);
    };
    SendData->OnClick = [this] { SendDataClick(); };
    // The grid's selection is the register grid's; the main window joins them.
}

bool IicDevicePage::InDirectModeAt94() const { return rgDevice->ItemIndex() != kThroughMcu && edAdress->Text() == "94"; }

ImageOrigin IicDevicePage::ShownDevice() const {
    return ImageOrigin::Device(static_cast<uint8_t>(rgDevice->ItemIndex()),
                               static_cast<uint8_t>(board_.bus.DeviceAddress()));
}

std::optional<std::string> IicDevicePage::ImageNotShown() const {
    if (bench_.PageImageHolds == ShownDevice()) return std::nullopt;
    return "the device shown, 0x" + HexByte(static_cast<uint8_t>(board_.bus.DeviceAddress())) + ", was not read whole";
}

void IicDevicePage::ShowStatus(const char* status) { lbEE->SetCaption(status); }

void IicDevicePage::bbIICStopClick() {
    if (!board_.StartBusAction()) return;
    // A box the command raises (another program's port) opens under this,
    // not under an earlier "  O.K.".
    ShowStatus(kStatusWriting);
    ShowStatus(HaltMcu(board_.bus, board_.LinkChoice()) ? kStatusDone : kStatusWriteFailed);
}

void IicDevicePage::bbIICRunClick() {
    if (!board_.StartBusAction()) return;
    ShowStatus(kStatusWriting);
    ShowStatus(RunMcu(board_.bus, board_.LinkChoice()) ? kStatusDone : kStatusWriteFailed);
}

// An edit that shows no hex byte (emptied to type anew, "1O") sets
// nothing: the device, its end and the item's remembered ones stay as the
// edit last showed them, and the actions that use them refuse it.
void IicDevicePage::edAdressChange() {
    const std::optional<uint32_t> address = ui::HexValueOf(edAdress->Text());
    if (!address) return;
    board_.bus.SetDeviceAddress(static_cast<uint8_t>(*address));
    const int item = rgDevice->ItemIndex();
    if (item >= 0) iicDeviceDefaults.address[static_cast<size_t>(item)] = static_cast<uint8_t>(*address);
}

void IicDevicePage::edLengthChange() {
    const std::optional<uint32_t> end = ui::HexValueOf(edLength->Text());
    if (!end) return;
    board_.bus.SetDeviceEnd(static_cast<uint8_t>(*end));
    const int item = rgDevice->ItemIndex();
    if (item >= 0) iicDeviceDefaults.end[static_cast<size_t>(item)] = static_cast<uint8_t>(*end);
}

void IicDevicePage::sgIICSetEditText(int col, int row, const std::string& /*text*/) {
    cells_.EditCell = {static_cast<uint8_t>(row), static_cast<uint8_t>(col)};
    cells_.EditGrid = sgIIC;
}

void IicDevicePage::sgIICKeyPress(char& key) {
    if (key != ui::kEnterChar || !board_.StartBusActionWithoutNotice()) return;
    // Nothing typed in this grid yet: there is nothing to write.
    if (cells_.EditGrid != sgIIC || cells_.EditCell.row == 0 || cells_.EditCell.column == 0) return;
    board_.bus.ArmNotice();
    const int col = cells_.EditCell.column;
    const int row = cells_.EditCell.row;
    const auto offset = static_cast<uint8_t>(16 * (row - 1) + col - 1);
    // The byte goes to the device the address edit shows, or nowhere.
    if (!DeviceFieldsHeld("Write", false)) {
        cellBeforeEdit_.PutBack(*sgIIC, col, row);
        ShowStatus(kStatusNoValue);
        return;
    }
    const auto device = static_cast<uint8_t>(board_.bus.DeviceAddress());
    // Offset 0x94 of the control slave is never written from the grid: the
    // cell shows again what it showed before the edit.
    if (offset == DirectDeviceAddress && device == DirectDeviceAddress) {
        cellBeforeEdit_.PutBack(*sgIIC, col, row);
        return;
    }
    // The device gets the byte the cell shows now: the text typed, or what
    // a read back has shown there since. A blank holds no value: nothing is
    // written, and the cell shows again what it showed before the edit.
    const std::string text = sgIIC->Cells(col, row);
    const std::optional<uint32_t> shown = ui::HexValueOf(text);
    if (!shown) {
        cellBeforeEdit_.PutBack(*sgIIC, col, row);
        ShowStatus(kStatusNoValue);
        // Text that is no hex byte ("5G") is named: the cell no longer shows it.
        if (!ui::IsBlank(text)) {
            notices_.dialogs.ShowMessage(ui::NotANumberText("Write", ui::NamedHexRanges("offset", {offset}), text));
        }
        return;
    }
    const auto value = static_cast<uint8_t>(*shown);
    const bool direct = rgDevice->ItemIndex() != kThroughMcu;
    ShowStatus(kStatusWriting);
    const ByteWrite written = WriteDeviceByte(board_.bus, board_.clock, direct, DirectDeviceAddress, offset, value);
    const bool imageIsDevice = bench_.PageImageHolds == ShownDevice();
    if (written.held) {
        // The cell shows what the device holds, written or not (an FF that
        // may be nobody's keeps the byte typed); the image follows the
        // device while it holds this device's bytes.
        sgIIC->SetCells(col, row, HexByte(ShownAfterWrite(*written.held, value, written.partAnswered)));
        if (imageIsDevice) bench_.PageImage[offset] = *written.held;
    } else if (written.failure) {
        // A byte not written, or whose fate is not known, changes nothing the
        // tab keeps: the image, the mode mirrors and so the mode cell's mark
        // stay, and the cell shows again what it showed before the edit.
        cellBeforeEdit_.PutBack(*sgIIC, col, row);
    }
    if (written.failure) {
        ShowStatus(kStatusWriteFailed);
        // A write the printer port was refused for sent nothing: the port's
        // box said so, and what the device holds is not known.
        if (!written.failure->empty() && !board_.bus.PortRefusedInAction()) {
            notices_.dialogs.ShowMessage(*written.failure);
        }
        return;
    }
    ShowStatus(kStatusDone);
    if (direct && !board_.bus.SpeaksFrames()) {
        if (offset == control_slave::kModeOneRegister) DirectModeMirror[0] = value;
        if (offset == control_slave::kModeTwoRegister) DirectModeMirror[1] = value;
    }
    // A control-slave register is not read back: the image takes the byte
    // written.
    if (imageIsDevice) bench_.PageImage[offset] = value;
    cells_.LastWrittenValue = value;
}

void IicDevicePage::sgIICDrawCell(int col, int row, const QRect& rect, QPainter& painter) {
    if (!InDirectModeAt94()) return;
    const int item = rgDevice->ItemIndex();
    uint8_t value = 0;
    if (item == kDirectModeOne && col == 1 && row == 10 && (DirectModeMirror[0] & control_slave::kModeOneBit)) {
        value = DirectModeMirror[0];
    } else if (item == kDirectModeTwo && col == 16 && row == 7 && (DirectModeMirror[1] & control_slave::kModeTwoBit)) {
        value = DirectModeMirror[1];
    } else {
        return;
    }
    painter.fillRect(rect, ui::ToQColor(ui::color::Red));
    painter.setPen(Qt::black);
    ui::TextOut(painter, rect.left() + 3, rect.top(), HexByte(value));
}

void IicDevicePage::SendDataClick() {
    if (!board_.StartBusAction()) return;
    std::array<uint8_t, 8> message{};
    int n = 0;
    while (n < 8 && !Edits[static_cast<size_t>(n)]->Text().empty()) ++n;
    if (n < 3) {
        notices_.dialogs.MessageBox("must assert device and slave address.", "", ui::MB_OK);
        return;
    }
    // Every byte of the message is one its edit shows: a field of spaces or
    // "1O" would send another device, sub-address or byte.
    for (int k = 0; k < n; ++k) {
        const ui::Edit& edit = *Edits[static_cast<size_t>(k)];
        if (const auto refused = ui::FieldRefusal("SendData", edit.accessibleName().toStdString(), edit.Text())) {
            notices_.dialogs.ShowMessage(*refused);
            return;
        }
        message[static_cast<size_t>(k)] = static_cast<uint8_t>(*ui::HexValueOf(edit.Text()));
    }
    ShowStatus(kStatusWriting);
    const std::optional<std::array<uint8_t, kSendDataReply>> reply =
        SendAndReadBack(board_.bus, std::span<const uint8_t>(message.data(), static_cast<size_t>(n)));
    // A transfer the link reports as failed shows no reply, never an earlier
    // one or invented bytes.
    for (int k = 0; k < kSendDataReply; ++k) {
        Edits[static_cast<size_t>(8 + k)]->SetText(reply ? HexByte((*reply)[static_cast<size_t>(k)]) : "");
    }
    ShowStatus(reply ? kStatusDone : kStatusReadFailed);
}

}  // namespace vex
