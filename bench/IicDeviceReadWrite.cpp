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

    const int item = rgDevice->ItemIndex();
    bool ok = true;
    if (item != kThroughMcu) {
        ok = ReadDirect(item);
        ShowDeviceImage();
    } else {
        // Over frames the rows show as they arrive, whole rows also past
        // the end.
        ok = ReadDeviceThroughMcu(board_.bus, bench_.PageImage,
                                  [this](int row) { ShowImageRow(*sgIIC, bench_.PageImage, row); });
        if (!board_.bus.SpeaksFrames()) ShowDeviceImage();
    }
    ShowStatus(ok ? kStatusDone : kStatusReadFailed);
}

bool IicDevicePage::ReadDirect(int item) {
    auto& image = bench_.PageImage;
    const bool ok = ReadDeviceDirect(board_.bus, static_cast<uint8_t>(board_.bus.DeviceAddress()), board_.bus.DeviceEnd(),
                                     DirectDeviceAddress, image);
    if (item == kDirectModeOne) DirectModeMirror[0] = image[control_slave::kModeOneRegister];
    if (item == kDirectModeTwo) DirectModeMirror[1] = image[control_slave::kModeTwoRegister];
    return ok;
}

void IicDevicePage::bbIICWriteClick() {
    if (!board_.StartBusAction()) return;
    if (!HaltAndCheckEdits()) return;
    auto& image = bench_.PageImage;
    for (int r = 1; r <= 16; ++r) {
        for (int c = 1; c <= 16; ++c) {
            image[static_cast<size_t>(16 * (r - 1) + c - 1)] =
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
    if (!direct) {
        ShowStatus(WriteDeviceThroughMcu(board_.bus, image) ? kStatusDone : kStatusWriteFailed);
        return;
    }
    const std::optional<std::string> failure =
        WriteDeviceDirect(board_.bus, board_.clock, static_cast<uint8_t>(board_.bus.DeviceAddress()), board_.bus.DeviceEnd(),
                          DirectDeviceAddress, image);
    ShowStatus(failure ? kStatusWriteFailed : kStatusDone);
    if (failure && !failure->empty()) notices_.dialogs.ShowMessage(*failure);
}

}  // namespace vex
