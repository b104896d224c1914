// The HDCP tab's actions: Load File, Write with its record and next file,
// Clear, Read and Test Write.

#include <QDate>
#include <QLocale>
#include <QTime>
#include <system_error>

#include "context/VexContext.h"
#include "link/HexText.h"
#include "device/HdcpKeyArea.h"
#include "tools/HdcpPage.h"
#include "ui/Dialogs.h"

namespace vex {

namespace {

constexpr const char* kIllegalFile = "Illegal File !";
constexpr const char* kBadData = "File data not correct";
constexpr const char* kNoNextFile = "No HDCP KEY File Available!";

}  // namespace

HdcpKeyArea HdcpPage::KeyArea() {
    HdcpKeyArea::Setup setup;
    setup.keyAddress = static_cast<uint8_t>(ParseHex(edtHDCPKeyAddress->Text().c_str(), 2));
    setup.speedPosition = app_.IicSpeedPosition();
    return HdcpKeyArea(app_.link, app_.services.clock, setup,
                       [this](int position) { prbHDCPProgress->SetPosition(position); });
}

bool HdcpPage::DirectConnect() const { return rgHDCPDeviceSelect->ItemIndex() == kDirectConnect; }

bool HdcpPage::WriteAndVerify() {
    HdcpKeyArea area = KeyArea();
    if (DirectConnect()) {
        area.HdcpWriteEeprom(*keys_);
        return area.HdcpVerifyEeprom(*keys_);
    }
    area.HdcpWriteViaMcu(*keys_);
    return area.HdcpVerifyViaMcu(*keys_);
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
    app_.services.dialogs.ShowMessage("Cannot append to the key record " + (keyFolder / kHdcpRecordFile).string() +
                                      ": " + append.reason + "; " + record + ". The key file " + keys_->name +
                                      " is kept.");
    return false;
}

void HdcpPage::btnSubHDCPWriteLoadFileClick() {
    OpenDialogHDCP.initialDir = keyFolder.string();
    if (const auto chosen = app_.services.dialogs.OpenFile(OpenDialogHDCP)) {
        const std::filesystem::path path(*chosen);
        keyFolder = path.parent_path();
        keys_->HdcpKeySum = 0;
        switch (LoadKeyFile(HdcpLowerName(path.filename().string()))) {
            case HdcpLoad::Loaded: btnSubHDCPWriteWrite->SetEnabled(true); break;
            case HdcpLoad::BadData:
                btnSubHDCPWriteWrite->SetEnabled(false);
                app_.services.dialogs.ShowMessage(kBadData);
                break;
            case HdcpLoad::Missing:
            case HdcpLoad::Illegal:
                btnSubHDCPWriteWrite->SetEnabled(false);
                app_.services.dialogs.ShowMessage(kIllegalFile);
                break;
        }
    }
    EmptyResult(*lblsubHDCPWriteResult);
}

void HdcpPage::btnSubHDCPWriteWriteClick() {
    if (app_.Yielding()) return;
    btnSubHDCPWriteWrite->SetEnabled(false);
    lblsubHDCPWriteResult->SetVisible(false);
    if (!WriteAndVerify()) {
        AppendRecord(false);
        ShowResult(*lblsubHDCPWriteResult, false);
        btnSubHDCPWriteWrite->SetEnabled(true);
        return;
    }
    ShowResult(*lblsubHDCPWriteResult, true);
    FinishGoodWrite();
}

void HdcpPage::FinishGoodWrite() {
    KeyArea().WriteChecksumPlace(DirectConnect(), keys_->HdcpKeySum);
    // A consumed key always has its record: without it the file stays.
    if (!AppendRecord(true)) return;
    std::error_code ec;
    std::filesystem::remove(keyFile_, ec);
    if (ec) {
        // "Write" stays disabled, so the key cannot go into a second board.
        app_.services.dialogs.ShowMessage("Cannot delete the written key file " + keyFile_.string() + ": " +
                                          ec.message());
        return;
    }
    const auto next = HdcpNextKeyName(keys_->name);
    keys_->HdcpKeySum = 0;
    if (!next) {
        app_.services.dialogs.ShowMessage(kNoNextFile);
        return;
    }
    switch (LoadKeyFile(*next)) {
        case HdcpLoad::Loaded: btnSubHDCPWriteWrite->SetEnabled(true); break;
        case HdcpLoad::Missing: app_.services.dialogs.ShowMessage(kNoNextFile); break;
        case HdcpLoad::Illegal: app_.services.dialogs.ShowMessage(kIllegalFile); break;
        case HdcpLoad::BadData: app_.services.dialogs.ShowMessage(kBadData); break;
    }
}

void HdcpPage::btnSubHDCPTestTestWriteClick() {
    if (app_.Yielding()) return;
    btnSubHDCPTestTestWrite->SetEnabled(false);
    lblsubHDCPTestResult->SetVisible(false);
    ShowResult(*lblsubHDCPTestResult, WriteAndVerify());
    btnSubHDCPTestTestWrite->SetEnabled(true);
}

void HdcpPage::btnSubHDCPReadReadClick() {
    if (app_.Yielding()) return;
    HdcpKeyArea area = KeyArea();
    if (DirectConnect()) {
        area.HdcpReadEeprom(*keys_);
    } else {
        area.HdcpReadViaMcu(*keys_);
    }
    ShowKeys(*sgHDCPRead);
}

void HdcpPage::btnSubHDCPWriteClearClick() {
    if (app_.Yielding()) return;
    EmptyResult(*lblsubHDCPWriteResult);
    btnSubHDCPWriteClear->SetEnabled(false);
    keys_->Wipe();
    HdcpKeyArea area = KeyArea();
    if (DirectConnect()) {
        area.HdcpClearEeprom();
    } else {
        area.HdcpClearViaMcu();
    }
    if (LoadKeyFile(HdcpLowerName(keys_->name)) == HdcpLoad::Loaded) btnSubHDCPWriteWrite->SetEnabled(true);
    prbHDCPProgress->SetPosition(0);
    btnSubHDCPWriteClear->SetEnabled(true);
}

}  // namespace vex
