// The IIC Device tab's "Read" and "Write": the device's bytes 0 .. end
// through the MCU's debug slave (device commands, serial frames or bridge
// requests) or, in a direct mode, straight from the device on the PC's bus.

#include <optional>
#include <string>

#include "bench/BenchState.h"
#include "bench/IicDevicePage.h"
#include "bench/RegisterGrid.h"
#include "context/BoardAccess.h"
#include "context/Notices.h"
#include "device/IicDevice.h"
#include "device/McuHalt.h"
#include "link/HexText.h"
#include "ui/Dialogs.h"

namespace vex {

namespace {

constexpr const char* kEmptyEdits = "Address and length can not be empty.";
constexpr const char* kEmptyEditsCaption = "Error Operation";

}  // namespace

bool IicDevicePage::HaltAndCheckEdits() {
    HaltMcu(board_.bus, board_.LinkChoice());
    if (!edAdress->Text().empty() && !edLength->Text().empty()) return true;
    notices_.dialogs.MessageBox(kEmptyEdits, kEmptyEditsCaption, ui::MB_OK);
    return false;
}

void IicDevicePage::bbIICReadClick() {
    if (!board_.StartBusAction()) return;
    if (!HaltAndCheckEdits()) return;
    HaltBeforeDeviceRead(board_.bus);
    board_.bus.ParseDeviceAddress(edAdress->Text());
    board_.bus.ParseDeviceEnd(edLength->Text());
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
        if (item == kDirectModeOne) DirectModeMirror[0] = read[control_slave::kModeOneRegister];
        if (item == kDirectModeTwo) DirectModeMirror[1] = read[control_slave::kModeTwoRegister];
        ShowImage(*sgIIC, read, 0, last);
    } else {
        // What was not read shows no value.
        ShowNoValues(*sgIIC, 0, last);
    }
    ShowStatus(ok ? kStatusDone : kStatusReadFailed);
}

void IicDevicePage::bbIICWriteClick() {
    if (!board_.StartBusAction()) return;
    if (!HaltAndCheckEdits()) return;
    // The grid's bytes become the image once the device has them: a write
    // that failed leaves the image as it was.
    DeviceImage bytes{};
    for (int r = 1; r <= 16; ++r) {
        for (int c = 1; c <= 16; ++c) {
            bytes[static_cast<size_t>(16 * (r - 1) + c - 1)] =
                static_cast<uint8_t>(ParseHex(sgIIC->Cells(c, r).c_str(), 2));
        }
    }
    ShowStatus(kStatusWriting);
    board_.ProcessMessages();
    board_.bus.ParseDeviceAddress(edAdress->Text());
    board_.bus.ParseDeviceEnd(edLength->Text());

    const bool direct = rgDevice->ItemIndex() != kThroughMcu;
    const std::optional<int> limit = board_.bus.DirectWriteLimit();
    if (direct && limit && board_.bus.DeviceEnd() >= *limit) {
        ShowStatus(kStatusNotSent);
        return;
    }
    std::optional<std::string> failure;
    if (!direct) {
        if (!WriteDeviceThroughMcu(board_.bus, bytes)) failure = std::string();
    } else {
        failure = WriteDeviceDirect(board_.bus, board_.clock, static_cast<uint8_t>(board_.bus.DeviceAddress()),
                                    board_.bus.DeviceEnd(), DirectDeviceAddress, bytes);
    }
    if (!failure) bench_.PageImage = bytes;
    ShowStatus(failure ? kStatusWriteFailed : kStatusDone);
    if (failure && !failure->empty()) notices_.dialogs.ShowMessage(*failure);
}

}  // namespace vex
