#include "link/ModelDetect.h"

#include <array>
#include <mutex>
#include <span>

#include "bench/Mainform.h"
#include "link/Delay.h"
#include "link/HexText.h"
#include "link/ScalerModels.h"
#include "link/VexBench.h"
#include "ui/Application.h"

namespace vex {

namespace {

constexpr uint8_t kIdRegister = 0x00;
constexpr uint8_t kReadControlRegister = 0x52;
constexpr uint8_t kReadControlBit = 0x40;
constexpr int kIdReadingGap = 50;
constexpr int kHaltSettle = 5;
constexpr int kRowReplyWait = 120;
constexpr uint8_t kScalerBusAddress = 0x74;
constexpr uint8_t kRowReadCommand = 0x5C;

// Reads the identification register into scratch[0] the way ReadScalerId
// does, but into the caller's scratch: a read that fails on the printer
// port leaves the scratch as it was.
void ReadIdInto(BoardLink& link, std::span<uint8_t, 16> scratch) {
    std::lock_guard lock(link.BusMutex());
    const uint8_t slave = static_cast<uint8_t>(link.SlaveAddress & 0xFF);
    if (link.CommType == kCommUsb) {
        link.usb.UsbRegRead(slave, kIdRegister, 16, true, scratch.data());
        return;
    }
    const uint8_t command[] = {slave, 0x41, kIdRegister};
    link.BusWrite(3, kIicStart, command);
    link.BusRead(slave, 0x00, 1, scratch);
}

void ShowCrystalOf(VexBench& app, uint8_t scalerType) {
    if (scalerType >= app.CrystalIndexByType.size()) return;
    ui::ComboBox& crystal = *app.fMainForm->BoxScalerCrystal;
    crystal.SetEnabled(true);
    crystal.SetItemIndex(app.CrystalIndexByType[scalerType]);
}

// Locks the model once detections agree: the first later detection equal to
// the remembered one locks it, other types in between are ignored; a count
// of three or more (left by a check of the box) locks at once.
void AutoLock(VexBench& app, uint8_t scalerType) {
    TfMainForm& main = *app.fMainForm;
    int32_t& remembered = app.bench.TypeLock[0];
    int32_t& count = app.bench.TypeLock[1];
    auto lock = [&] {
        // Runs the box's click handler, which detects again from the list.
        main.ScalarTypeLock->SetChecked(true);
        main.ComboBox1->SetEnabled(true);
        count = 0;
    };
    if (count == 0) {
        remembered = scalerType;
        count = 1;
    } else if (count == 1 || count == 2) {
        if (scalerType == remembered && ++count == 2) lock();
    } else if (count >= 3) {
        lock();
    }
}

void WritePageSelect(BoardLink& link, uint8_t page) {
    const uint8_t reg = PageSelectRegisterFor(link.ScalerType);
    if (reg != 0) link.RegWrite(reg, page);
}

// Registers 0-4 of a page read from a silent bus: all the same byte, or
// counting up by one (without a wrap from 0xFF to 0x00).
bool LooksLikeDeadBus(const std::array<uint8_t, 256>& image) {
    bool same = true;
    bool counting = true;
    for (int i = 1; i < 5; ++i) {
        same = same && image[i] == image[0];
        counting = counting && image[i] == image[i - 1] + 1;
    }
    return same || counting;
}

void ReadPageOverSerial(BoardLink& link) {
    link.com.ComOpen();
    for (uint8_t row = 0; row < 16; ++row) {
        const uint8_t frame[5] = {kRowReadCommand, kScalerBusAddress, static_cast<uint8_t>(row * 16), 0x10, 0x00};
        link.com.ComSend(5, frame);
        BusyWait(kRowReplyWait);
        link.com.ComReplyToCrRow(row, 0, 16);
    }
    link.com.ComClose();
}

}  // namespace

uint8_t DetectScalerType(VexBench& app) {
    BoardLink& link = app.link;
    if (!app.fMainForm) return link.ScalerType;
    TfMainForm& main = *app.fMainForm;

    if (main.ScalarTypeLock->Checked()) {
        link.ScalerType = static_cast<uint8_t>(main.ComboBox1->ItemIndex());
    } else {
        link.McuStop(link.CommType);
        std::array<uint8_t, 16> scratch{};
        ReadIdInto(link, scratch);
        const uint8_t first = scratch[0];
        BusyWait(kIdReadingGap);
        ReadIdInto(link, scratch);
        const uint8_t second = scratch[0];

        if (second == 0 || first != second) {
            link.ScalerType = kFallbackScalerType;
            main.ComboBox1->SetItemIndex(kFallbackScalerType);
            ShowCrystalOf(app, kFallbackScalerType);
            return kFallbackScalerType;
        }
        link.ScalerType = ScalerTypeForId(second);
        main.ComboBox1->SetItemIndex(link.ScalerType);
    }

    const uint8_t detected = link.ScalerType;
    AutoLock(app, detected);
    ShowCrystalOf(app, detected);
    return detected;
}

void SelectModelSlot(VexBench& app) { app.ModelSlot = ModelSlotFor(app.link.ScalerType); }

void RegReadPage(VexBench& app, uint8_t page) {
    if (!app.fMainForm) return;
    BoardLink& link = app.link;
    TfMainForm& main = *app.fMainForm;
    std::array<uint8_t, 256>& image = app.bench.PageImage;
    // One page read is one bus operation: no other thread's transfer (or
    // port close on RS-232) may fall between its halt, frames and restores.
    std::lock_guard lock(link.BusMutex());

    if (link.CommType != kCommUsb) {
        if (link.CommType == kCommRs232) {
            link.com.ComMcuStop();
        } else {
            link.McuStopBus();
        }
        BusyWait(kHaltSettle);
    }

    main.lbStatus->SetCaption("Reading");
    ui::ProcessMessages();

    // Bit 6 of register 0x52 is set while the page is read.
    std::array<uint8_t, 1> control{};
    link.RegRead(kReadControlRegister, 1, true, control);
    link.RegWrite(kReadControlRegister, static_cast<uint8_t>(control[0] | kReadControlBit));
    WritePageSelect(link, page);

    if (link.CommType == kCommRs232) {
        ReadPageOverSerial(link);
        main.lbStatus->SetCaption("  O.K.");
        return;
    }

    link.RegReadAt(0, 256, true, image);
    app.bench.PageShadow = image;

    if (main.Timinginfo->Checked()) {
        const int input = image[0x49] & 0x03;
        if (input != 3) main.ComboBox4->SetItemIndex(input);
    }

    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) main.sgCR->SetCells(c + 1, r + 1, HexByte(image[r * 16 + c]));
    }

    if (LooksLikeDeadBus(image)) {
        app.bench.TypeLock[1] = 0;
    } else if (main.Timinginfo->Checked()) {
        main.ShowTimingInfo();
    }

    link.RegWrite(kReadControlRegister, app.bench.PageShadow[kReadControlRegister]);
    WritePageSelect(link, page);
    main.lbStatus->SetCaption("  O.K.");
}

}  // namespace vex
