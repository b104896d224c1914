// The HDCP tab's actions: Load File, Write with its record and next file,
// Clear, Read and Test Write.

#include <QDate>
#include <QLocale>
#include <QTime>
#include <system_error>

#include "context/AdvancedSettings.h"
#include "context/BoardAccess.h"
#include "context/Notices.h"
#include "device/BusRun.h"
#include "device/HdcpKeyArea.h"
#include "device/RegisterRun.h"
#include "tools/HdcpPage.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/NoValueCells.h"

namespace vex {

namespace {

constexpr const char* kIllegalFile = "Illegal File !";
constexpr const char* kBadData = "File data not correct";
constexpr const char* kNoNextFile = "No HDCP KEY File Available!";

}  // namespace

HdcpKeyArea HdcpPage::KeyArea() {
    HdcpKeyArea::Setup setup;
    // The actions have refused an edit that shows no byte where it is used.
    setup.keyAddress = static_cast<uint8_t>(ui::HexValueOf(edtHDCPKeyAddress->Text()).value_or(HdcpKeyAddress));
    setup.speedPosition = advanced_.IicSpeedPosition();
    return HdcpKeyArea(board_.bus, board_.clock, setup,
                       [this](int position) { prbHDCPProgress->SetPosition(position); });
}

bool HdcpPage::DirectConnect() const { return rgHDCPDeviceSelect->ItemIndex() == kDirectConnect; }

bool HdcpPage::KeyAddressHeld(const char* action) {
    if (DirectConnect()) return true;
    const auto refused = ui::FieldRefusal(action, "HDCPKey Address", edtHDCPKeyAddress->Text());
    if (refused) notices_.dialogs.ShowMessage(*refused);
    return !refused;
}

bool HdcpPage::WriteAndVerify() {
    // The keys written and read back are one bus operation.
    const BusRun run(board_.bus);
    HdcpKeyArea area = KeyArea();
    if (DirectConnect()) return area.HdcpWriteEeprom(*keys_) && area.HdcpVerifyEeprom(*keys_);
    return area.HdcpWriteViaMcu(*keys_) && area.HdcpVerifyViaMcu(*keys_);
}

bool HdcpPage::AppendRecord(bool ok) {
    HdcpRecordLine line;
    line.fileName = keys_->name;
    line.checksum = HdcpChecksumText(keys_->HdcpKeySum);
    const QLocale locale = QLocale::system();
    line.date = locale.toString(QDate::currentDate(), QLocale::ShortFormat).toStdString();
    line.time = locale.toString(QTime::currentTime(), QLocale::LongFormat).toStdString();
    line.ok = ok;
    const HdcpRecordAppend append = HdcpAppendKeyRecord(keyFolder, line);
    if (append.result == HdcpRecordAppend::Appended) return true;
    const char* record = append.result == HdcpRecordAppend::Unchanged
                             ? "the record is as it was"
                             : "the record now ends in part of this line";
    notices_.dialogs.ShowMessage("Cannot append to the key record " + (keyFolder / kHdcpRecordFile).string() + ": " +
                                 append.reason + "; " + record + ". The key file " + keys_->name + " is kept.");
    return false;
}

std::string HdcpPage::IllegalFileText() const {
    return loadError_.empty() ? std::string(kIllegalFile) : std::string(kIllegalFile) + "\n" + loadError_;
}

void HdcpPage::btnSubHDCPWriteLoadFileClick() {
    OpenDialogHDCP.initialDir = keyFolder.string();
    if (const auto chosen = notices_.dialogs.OpenFile(OpenDialogHDCP)) {
        const std::filesystem::path path(*chosen);
        keyFolder = path.parent_path();
        keys_->HdcpKeySum = 0;
        switch (LoadKeyFile(HdcpLowerName(path.filename().string()))) {
            case HdcpLoad::Loaded: btnSubHDCPWriteWrite->SetEnabled(true); break;
            case HdcpLoad::BadData:
                btnSubHDCPWriteWrite->SetEnabled(false);
                notices_.dialogs.ShowMessage(kBadData);
                break;
            case HdcpLoad::Missing:
            case HdcpLoad::Illegal:
                btnSubHDCPWriteWrite->SetEnabled(false);
                notices_.dialogs.ShowMessage(IllegalFileText());
                break;
        }
    }
    EmptyResult(*lblsubHDCPWriteResult);
}

void HdcpPage::btnSubHDCPWriteWriteClick() {
    if (!board_.StartBusActionWithoutNotice() || !KeyAddressHeld("Write")) return;
    btnSubHDCPWriteWrite->SetEnabled(false);
    lblsubHDCPWriteResult->SetVisible(false);
    // The checksum place is part of the written key: without it the write
    // failed and the key file stays.
    if (!WriteAndVerify() || !KeyArea().WriteChecksumPlace(DirectConnect(), keys_->HdcpKeySum)) {
        AppendRecord(false);
        ShowResult(*lblsubHDCPWriteResult, false);
        btnSubHDCPWriteWrite->SetEnabled(true);
        return;
    }
    ShowResult(*lblsubHDCPWriteResult, true);
    FinishGoodWrite();
}

void HdcpPage::FinishGoodWrite() {
    // A consumed key always has its record: without it the file stays.
    if (!AppendRecord(true)) return;
    std::error_code ec;
    std::filesystem::remove(keyFile_, ec);
    if (ec) {
        // "Write" stays disabled, so the key cannot go into a second board.
        notices_.dialogs.ShowMessage("Cannot delete the written key file " + keyFile_.string() + ": " + ec.message());
        return;
    }
    const auto next = HdcpNextKeyName(keys_->name);
    keys_->HdcpKeySum = 0;
    if (!next) {
        notices_.dialogs.ShowMessage(kNoNextFile);
        return;
    }
    switch (LoadKeyFile(*next)) {
        case HdcpLoad::Loaded: btnSubHDCPWriteWrite->SetEnabled(true); break;
        case HdcpLoad::Missing: notices_.dialogs.ShowMessage(kNoNextFile); break;
        case HdcpLoad::Illegal: notices_.dialogs.ShowMessage(IllegalFileText()); break;
        case HdcpLoad::BadData: notices_.dialogs.ShowMessage(kBadData); break;
    }
}

void HdcpPage::btnSubHDCPTestTestWriteClick() {
    if (!board_.StartBusActionWithoutNotice() || !KeyAddressHeld("Test Write")) return;
    btnSubHDCPTestTestWrite->SetEnabled(false);
    lblsubHDCPTestResult->SetVisible(false);
    ShowResult(*lblsubHDCPTestResult, WriteAndVerify());
    btnSubHDCPTestTestWrite->SetEnabled(true);
}

void HdcpPage::btnSubHDCPReadReadClick() {
    if (!board_.StartBusActionWithoutNotice() || !KeyAddressHeld("Read")) return;
    HdcpKeyArea area = KeyArea();
    if (DirectConnect() ? area.HdcpReadEeprom(*keys_) : area.HdcpReadViaMcu(*keys_)) {
        ShowKeys(*sgHDCPRead);
        return;
    }
    // Nothing read is shown: the grid would otherwise hold an earlier read.
    EmptyKeys(*sgHDCPRead);
    // A printer port another program holds was told in its own box.
    if (!board_.bus.PortRefusedInAction()) notices_.dialogs.ShowMessage(StoppedText("Read", area.Failure()));
}

void HdcpPage::btnSubHDCPWriteClearClick() {
    // The keys stay loaded when the clear sends nothing.
    if (!board_.StartBusActionWithoutNotice() || !KeyAddressHeld("Clear")) return;
    EmptyResult(*lblsubHDCPWriteResult);
    btnSubHDCPWriteClear->SetEnabled(false);
    keys_->Wipe();
    HdcpKeyArea area = KeyArea();
    const bool cleared = DirectConnect() ? area.HdcpClearEeprom() : area.HdcpClearViaMcu();
    // The keys are zeros now: "Write" stays only with the key file loaded
    // again, never over them.
    btnSubHDCPWriteWrite->SetEnabled(LoadKeyFile(HdcpLowerName(keys_->name)) == HdcpLoad::Loaded);
    prbHDCPProgress->SetPosition(0);
    btnSubHDCPWriteClear->SetEnabled(true);
    if (!cleared && !board_.bus.PortRefusedInAction()) notices_.dialogs.ShowMessage(StoppedText("Clear", area.Failure()));
}

}  // namespace vex
