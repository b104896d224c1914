// The IIC Device tab's "Read" and "Write": the device's bytes 0 .. end
// through the MCU's debug slave (device commands, serial frames or bridge
// requests) or, in a direct mode, straight from the device on the PC's bus.

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <string>

#include "bench/IicDevicePage.h"
#include "bench/RegisterGrid.h"
#include "context/VexContext.h"
#include "link/HexText.h"
#include "ui/Dialogs.h"

namespace vex {

namespace {

constexpr const char* kEmptyEdits = "Address and length can not be empty.";
constexpr const char* kEmptyEditsCaption = "Error Operation";
constexpr const char* kReading = IicDevicePage::kStatusReading;
constexpr const char* kWriting = IicDevicePage::kStatusWriting;
constexpr const char* kDone = IicDevicePage::kStatusDone;
constexpr const char* kReadFailed = IicDevicePage::kStatusReadFailed;
constexpr const char* kWriteFailed = IicDevicePage::kStatusWriteFailed;
constexpr const char* kNotSent = IicDevicePage::kStatusNotSent;
constexpr int kHaltRepeats = 3;
constexpr int kHaltWait = 100;
constexpr int kRowReplyWait = 600;
constexpr uint8_t kUsbDirectWriteFlag = 0x81;
constexpr uint8_t kUsbWriteFlag = 0x80;
// The bridge writes at most this many bytes to a device in one direct write.
constexpr int kUsbDirectWriteLimit = 0x80;
// A direct write over the printer port goes in pages of this many bytes, a
// size every page of a 24C0x EEPROM holds, so its address counter never
// wraps inside a page; after each page the part's write cycle is waited out.
constexpr int kWritePageBytes = 8;
// Acknowledge polling after a page: up to this many tries, a pause apart,
// more than the longest write cycle of such a part (10 ms).
constexpr int kAckPollTries = 50;
constexpr uint32_t kAckPollPauseMs = 1;

std::string OffsetText(int offset) { return "0x" + HexByte(static_cast<uint8_t>(offset)); }

// Offsets 0 .. end of a device written page by page over the printer port,
// each page's transfer from its own sub-address, then read back. Nothing
// when every byte arrived; otherwise what failed, naming the offset.
std::optional<std::string> WriteInPages(BoardLink& link, platform::Clock& clock, uint8_t device, int end,
                                        const std::array<uint8_t, 256>& image) {
    for (int first = 0; first <= end; first += kWritePageBytes) {
        const int last = std::min(first + kWritePageBytes - 1, end);
        std::array<uint8_t, 2 + kWritePageBytes> bytes{};
        bytes[0] = device;
        bytes[1] = static_cast<uint8_t>(first);
        std::copy(image.begin() + first, image.begin() + last + 1, bytes.begin() + 2);
        if (link.lpt.LptWriteBytesAcked(last - first + 3, kIicStart | kIicStop, bytes.data()) != 1) {
            return "Write failed at offset " + OffsetText(first) + ": the device did not take the bytes.";
        }
        if (!WaitOutWriteCycle(link, clock, device)) {
            return "Write failed at offset " + OffsetText(first) + ": the device did not finish writing them.";
        }
    }
    std::array<uint8_t, 256> readBack{};
    if (!link.DevReadDirect(device, end + 1, readBack)) {
        return "Write failed: the device could not be read back.";
    }
    for (int offset = 0; offset <= end; ++offset) {
        if (readBack[offset] == image[offset]) continue;
        return "Write failed at offset " + OffsetText(offset) + ": it reads back " + OffsetText(readBack[offset]) +
               ", not " + OffsetText(image[offset]) + ".";
    }
    return std::nullopt;
}

}  // namespace

bool WaitOutWriteCycle(BoardLink& link, platform::Clock& clock, uint8_t device) {
    const auto address = static_cast<uint8_t>(device & 0xFE);
    for (int attempt = 0; attempt < kAckPollTries; ++attempt) {
        if (link.lpt.LptWriteBytesAcked(1, kIicStart | kIicStop, &address) == 1) return true;
        clock.Sleep(kAckPollPauseMs);
    }
    return false;
}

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
    ShowStatus(kReading);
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
    ShowStatus(ok ? kDone : kReadFailed);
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
                                               kRowReplyWait, [this](int row, const ComReply& reply) {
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
    std::string failure;
    const bool ok = rgDevice->ItemIndex() != kThroughMcu ? WriteDirect(failure) : WriteThroughMcu();
    ShowStatus(ok ? kDone : kWriteFailed);
    if (!failure.empty()) app_.services.dialogs.ShowMessage(failure);
}

bool IicDevicePage::WriteDirect(std::string& failure) {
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
    // The control slave's registers take any length; any other device may
    // be a page-write EEPROM.
    if (device == protectedOffset) return transfer(0, end);
    const std::optional<std::string> failed = WriteInPages(link, app_.services.clock, device, end, image);
    if (failed) failure = *failed;
    return !failed;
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
