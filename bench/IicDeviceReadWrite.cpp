// The IIC Device tab's "Read" and "Write": the device's bytes 0 .. end
// through the MCU's debug slave (device commands, serial frames or bridge
// requests) or, in a direct mode, straight from the device on the PC's bus.

#include <optional>
#include <string>
#include <vector>

#include "bench/BenchState.h"
#include "bench/IicDevicePage.h"
#include "bench/RegisterGrid.h"
#include "context/BoardAccess.h"
#include "context/Notices.h"
#include "device/IicDevice.h"
#include "device/McuHalt.h"
#include "link/HexText.h"
#include "ui/Dialogs.h"
#include "ui/Label.h"
#include "ui/NoValueCells.h"

namespace vex {

namespace {

constexpr const char* kEmptyEdits = "Address and length can not be empty.";
constexpr const char* kEmptyEditsCaption = "Error Operation";

}  // namespace

bool IicDevicePage::HaltAndCheckEdits(const char* working, const char* refused, const char* action) {
    // Text that is no hex byte ("1O", spaces) is refused before anything
    // is sent; empty edits are told once the MCU is halted.
    const bool empty = edAdress->Text().empty() || edLength->Text().empty();
    if (!empty && !DeviceFieldsHeld(action, true)) return false;
    const std::string before = lbEE->Caption();
    ShowStatus(working);
    HaltMcu(board_.bus, board_.LinkChoice());
    if (board_.bus.PortRefusedInAction()) {
        ShowStatus(refused);
        return false;
    }
    if (!empty) return true;
    lbEE->SetCaption(before);
    notices_.dialogs.MessageBox(kEmptyEdits, kEmptyEditsCaption, ui::MB_OK);
    return false;
}

bool IicDevicePage::DeviceFieldsHeld(const char* action, bool withEnd) {
    const std::optional<uint32_t> address = ui::HexValueOf(edAdress->Text());
    const std::optional<uint32_t> end = ui::HexValueOf(edLength->Text());
    std::optional<std::string> refused = ui::FieldRefusal(action, "Device Address", edAdress->Text());
    if (!refused && withEnd) refused = ui::FieldRefusal(action, "R/W End Address", edLength->Text());
    if (refused) {
        notices_.dialogs.ShowMessage(*refused);
        return false;
    }
    board_.bus.SetDeviceAddress(static_cast<uint8_t>(*address));
    if (withEnd) board_.bus.SetDeviceEnd(static_cast<uint8_t>(*end));
    return true;
}

void IicDevicePage::bbIICReadClick() {
    if (!board_.StartBusAction()) return;
    ReadDevice();
}

void IicDevicePage::ReadDevice() {
    if (!HaltAndCheckEdits(kStatusReading, kStatusReadFailed, "Read")) return;
    HaltBeforeDeviceRead(board_.bus);
    ShowStatus(kStatusReading);
    board_.ProcessMessages();

    // The device is read aside: only a whole read becomes the image, which
    // a failed one leaves as it was.
    const int item = rgDevice->ItemIndex();
    DeviceImage read = bench_.PageImage;
    const int end = board_.bus.DeviceEnd();
    const bool ok = item != kThroughMcu ? ReadDeviceDirect(board_.bus, static_cast<uint8_t>(board_.bus.DeviceAddress()),
                                                          end, DirectDeviceAddress, read)
                                        : ReadDeviceThroughMcu(board_.bus, read, {});
    // Over frames whole rows are read, also past the end.
    const int last = item == kThroughMcu && board_.bus.SpeaksFrames() ? end / 16 * 16 + 15 : end;
    if (ok) {
        bench_.PageImage = read;
        bench_.PageImageHolds = ShownDevice();
        if (item == kDirectModeOne) DirectModeMirror[0] = read[control_slave::kModeOneRegister];
        if (item == kDirectModeTwo) DirectModeMirror[1] = read[control_slave::kModeTwoRegister];
        ShowImage(*sgIIC, read, 0, last);
        noValue_.Filled(0, last);
    } else {
        // What was not read shows no value, and a Write sends none of it.
        ShowNoValues(*sgIIC, 0, last);
        noValue_.Emptied(0, last);
    }
    ShowStatus(ok ? kStatusDone : kStatusReadFailed);
}

uint8_t IicDevicePage::ShownAfterWrite(uint8_t held, uint8_t written, bool partAnswered) {
    return held == 0xFF && !partAnswered ? written : held;
}

void IicDevicePage::bbIICWriteClick() {
    if (!board_.StartBusAction()) return;
    if (!HaltAndCheckEdits(kStatusWriting, kStatusWriteFailed, "Write")) return;
    const int end = board_.bus.DeviceEnd();
    const auto cellText = [this](int offset) { return sgIIC->Cells(offset % 16 + 1, offset / 16 + 1); };
    // A blank cell (a failed Read emptied it, or nothing filled it) holds
    // no value: the device keeps its bytes rather than take 00 for them.
    if (const std::vector<int> blank = noValue_.Without(0, end, cellText); !blank.empty()) {
        ShowStatus(kStatusNoValue);
        notices_.dialogs.ShowMessage(noValue_.RefusalText("Write", ui::NamedHexRanges("offset", blank), blank, "Read"));
        return;
    }
    // Nor does text that is no hex byte ("5G"): no byte goes that the cell
    // does not show.
    if (const std::vector<int> notHex = ui::NotHexCells(0, end, cellText); !notHex.empty()) {
        ShowStatus(kStatusNoValue);
        notices_.dialogs.ShowMessage(
            ui::NotANumberText("Write", ui::NamedHexRanges("offset", notHex), notHex, cellText));
        return;
    }
    // The bytes past the length are not sent (the control slave's image
    // keeps them as before).
    DeviceImage bytes{};
    for (int offset = 0; offset < 256; ++offset) {
        const std::string text = cellText(offset);
        const std::optional<uint32_t> shown = offset <= end ? ui::HexValueOf(text) : std::nullopt;
        bytes[static_cast<size_t>(offset)] = static_cast<uint8_t>(shown ? *shown : ParseHex(text.c_str(), 2));
    }
    ShowStatus(kStatusWriting);
    board_.ProcessMessages();

    const bool direct = rgDevice->ItemIndex() != kThroughMcu;
    // The device is read back after the write: the grid and the image show
    // what it holds, also when it did not keep what was written.
    DeviceImage held = bench_.PageImage;
    const DeviceWrite written =
        direct ? WriteDeviceDirect(board_.bus, board_.clock, static_cast<uint8_t>(board_.bus.DeviceAddress()), end,
                                   DirectDeviceAddress, bytes, held)
               : WriteDeviceThroughMcu(board_.bus, board_.clock, bytes, held);
    if (written.readBack) {
        // Over frames the read-back, as a Read, comes in whole rows.
        const int last = !direct && board_.bus.SpeaksFrames() ? end / 16 * 16 + 15 : end;
        bench_.PageImage = held;
        bench_.PageImageHolds = ShownDevice();
        ShowImage(*sgIIC, held, 0, last);
        noValue_.Filled(0, last);
        for (int offset = 0; offset <= end; ++offset) {
            const uint8_t shown = ShownAfterWrite(held[offset], bytes[offset], written.partAnswered);
            if (shown != held[offset]) sgIIC->SetCells(offset % 16 + 1, offset / 16 + 1, HexByte(shown));
        }
    } else if (!written.failure) {
        // Written and not read back (the control slave): the image takes the
        // grid's bytes.
        bench_.PageImage = bytes;
        bench_.PageImageHolds = ShownDevice();
    }
    ShowStatus(written.failure ? kStatusWriteFailed : kStatusDone);
    // A write the printer port was refused for sent nothing: the port's box
    // said so, and what the device did is not known.
    if (written.failure && !written.failure->empty() && !board_.bus.PortRefusedInAction()) {
        notices_.dialogs.ShowMessage(*written.failure);
    }
}

}  // namespace vex
