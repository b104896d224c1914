// The IIC Device tab's "Read" and "Write": the device's bytes 0 .. end
// through the MCU's debug slave (device commands, serial frames or bridge
// requests) or, in a direct mode, straight from the device on the PC's bus.

#include <array>
#include <mutex>

#include "bench/IicDevicePage.h"
#include "bench/RegisterGrid.h"
#include "bench/StatusTexts.h"
#include "context/VexContext.h"
#include "link/HexText.h"
#include "ui/Dialogs.h"

namespace vex {

namespace {

constexpr const char* kEmptyEdits = "Address and length can not be empty.";
constexpr const char* kEmptyEditsCaption = "Error Operation";
constexpr const char* kWriting = "Writing";
constexpr const char* kReadFailed = "  Read failed";
constexpr const char* kWriteFailed = "  Write failed";
constexpr const char* kNotSent = "  Not sent: end over 7F";
constexpr int kHaltRepeats = 3;
constexpr int kHaltWait = 100;
constexpr int kDeviceRowReplyWait = 600;
constexpr uint8_t kUsbDirectWriteFlag = 0x81;
// The bridge writes at most this many bytes to a device in one direct write.
constexpr int kUsbDirectWriteLimit = 0x80;

}  // namespace

bool IicDevicePage::HaltAndCheckEdits() {
    app_.link.usb.ArmNotice();
    app_.link.McuStop(app_.LinkChoice());
    if (!edAdress->Text().empty() && !edLength->Text().empty()) return true;
    app_.services.dialogs.MessageBox(kEmptyEdits, kEmptyEditsCaption, ui::MB_OK);
    return false;
}

void IicDevicePage::bbIICReadClick() {
    if (app_.Yielding()) return;
    BoardLink& link = app_.link;
    if (!HaltAndCheckEdits()) return;
    if (link.CommType() != kCommUsb) {
        for (int i = 0; i < kHaltRepeats; ++i) {
            if (link.CommType() == kCommRs232) {
                link.com.ComMcuStop();
            } else {
                link.McuStopBus();
            }
            link.pacer().BusyWait(kHaltWait);
        }
    }
    link.ParseDeviceAddress(edAdress->Text());
    link.ParseDeviceEnd(edLength->Text());
    ShowStatus(kReadingText);
    app_.ProcessMessages();

    const int item = rgDevice->ItemIndex();
    bool ok = true;
    if (item != kThroughMcu) {
        ok = ReadDirect(item);
        ShowDeviceImage();
    } else if (link.CommType() == kCommRs232) {
        ok = ReadThroughMcuOverSerial();
    } else {
        ok = link.DevReadViaMcu(0, link.DeviceEnd(), true, app_.bench.PageImage);
        ShowDeviceImage();
    }
    ShowStatus(ok ? kDoneText : kReadFailed);
}

bool IicDevicePage::ReadDirect(int item) {
    BoardLink& link = app_.link;
    auto& image = app_.bench.PageImage;
    const auto device = static_cast<uint8_t>(link.DeviceAddress());
    const int end = link.DeviceEnd();
    const uint8_t protectedOffset = app_.DirectDeviceAddress;
    bool ok = true;
    std::lock_guard lock(link.BusMutex());
    if (link.CommType() == kCommUsb) {
        ok = link.usb.UsbDevRead(device, 0, end + 1, image.data()) == UsbStatus::Done;
    } else if (device == protectedOffset && end >= protectedOffset) {
        // Reading offset 0x94 of the control slave would disturb it: it is
        // skipped and shows 00.
        ok = link.DevReadDirect(device, protectedOffset, image);
        ok = link.DevReadDirectRange(device, protectedOffset + 1, end + 1, image) && ok;
        image[protectedOffset] = 0;
    } else {
        ok = link.DevReadDirect(device, end + 1, image);
    }
    if (item == kDirectModeOne) app_.DirectModeMirror[0] = image[0x90];
    if (item == kDirectModeTwo) app_.DirectModeMirror[1] = image[0x6F];
    return ok;
}

bool IicDevicePage::ReadThroughMcuOverSerial() {
    BoardLink& link = app_.link;
    std::lock_guard lock(link.BusMutex());
    link.com.ComOpen();
    // Whole rows are shown, also past the end; the image keeps them too, so
    // "Save" saves what the grid shows.
    const bool complete = link.com.ComReadRows(static_cast<uint8_t>(link.DeviceAddress()), link.DeviceEnd() / 16 + 1,
                                               kDeviceRowReplyWait, [this](int row, const ComReply& reply) {
                                                   TakeReplyRow(*sgIIC, app_.bench.PageImage, row, reply);
                                               });
    link.com.ComClose();
    return complete;
}

void IicDevicePage::bbIICWriteClick() {
    if (app_.Yielding()) return;
    BoardLink& link = app_.link;
    if (!HaltAndCheckEdits()) return;
    auto& image = app_.bench.PageImage;
    for (int r = 1; r <= 16; ++r) {
        for (int c = 1; c <= 16; ++c) {
            image[static_cast<size_t>(16 * (r - 1) + c - 1)] =
                static_cast<uint8_t>(ParseHex(sgIIC->Cells(c, r).c_str(), 2));
        }
    }
    ShowStatus(kWriting);
    app_.ProcessMessages();
    link.ParseDeviceAddress(edAdress->Text());
    link.ParseDeviceEnd(edLength->Text());

    if (rgDevice->ItemIndex() != kThroughMcu && link.CommType() == kCommUsb &&
        link.DeviceEnd() >= kUsbDirectWriteLimit) {
        ShowStatus(kNotSent);
        return;
    }
    const bool ok = rgDevice->ItemIndex() != kThroughMcu ? WriteDirect() : WriteThroughMcu();
    ShowStatus(ok ? kDoneText : kWriteFailed);
}

bool IicDevicePage::WriteDirect() {
    BoardLink& link = app_.link;
    const auto& image = app_.bench.PageImage;
    const auto device = static_cast<uint8_t>(link.DeviceAddress());
    const int end = link.DeviceEnd();
    if (link.CommType() == kCommUsb) {
        return link.usb.UsbI2cWrite(device, 0x00, end + 1, kUsbDirectWriteFlag, image.data()) == UsbStatus::Done;
    }
    // One transfer from sub-address `first`: [device, first, bytes first .. last].
    auto transfer = [&](int first, int last) {
        std::array<uint8_t, 258> bytes{};
        bytes[0] = device;
        bytes[1] = static_cast<uint8_t>(first);
        const int n = last - first + 1;
        std::copy_n(image.begin() + first, n, bytes.begin() + 2);
        return link.lpt.LptWriteBytesAcked(n + 2, kIicStart | kIicStop, bytes.data()) == 1;
    };
    std::lock_guard lock(link.BusMutex());
    const uint8_t protectedOffset = app_.DirectDeviceAddress;
    if (device == protectedOffset && end >= protectedOffset) {
        // Offset 0x94 of the control slave is skipped, as on read and Enter.
        bool ok = protectedOffset == 0 || transfer(0, protectedOffset - 1);
        if (end > protectedOffset) ok = transfer(protectedOffset + 1, end) && ok;
        return ok;
    }
    return transfer(0, end);
}

bool IicDevicePage::WriteThroughMcu() {
    BoardLink& link = app_.link;
    const auto& image = app_.bench.PageImage;
    const auto device = static_cast<uint8_t>(link.DeviceAddress());
    bool ok = true;
    std::lock_guard lock(link.BusMutex());
    if (link.CommType() == kCommUsb) {
        const auto slave = static_cast<uint8_t>(link.SlaveAddress());
        ok = link.usb.UsbI2cWrite(slave, 0x02, 1, kUsbWriteFlag, &device) == UsbStatus::Done;
        for (int i = 0; i <= link.DeviceEnd(); ++i) {
            const auto offset = static_cast<uint8_t>(i);
            ok = link.usb.UsbI2cWrite(slave, 0x03, 1, kUsbWriteFlag, &image[offset]) == UsbStatus::Done && ok;
            ok = link.usb.UsbI2cWrite(slave, 0x04, 1, kUsbWriteFlag, &offset) == UsbStatus::Done && ok;
        }
        return ok;
    }
    for (int i = 0; i <= link.DeviceEnd(); ++i) {
        ok = link.DevWriteViaMcu(static_cast<uint8_t>(i), image[static_cast<size_t>(i)]) == 0 && ok;
    }
    return ok;
}

}  // namespace vex
