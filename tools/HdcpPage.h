#pragma once
// The "HDCP" tab: writes HDCP keys from key files into the key EEPROM of the
// board under test (one file per board), verifies them by their sum, logs
// every write in "KeyRecord.txt", deletes a written key file and loads the
// next one; it also reads the key area back and clears it. Its three
// sub-pages are "Write", "Read" and "Test".
//
// Key files live in the key folder: the working directory at start-up, and
// after "Load File" the chosen file's folder.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "tools/HdcpKeys.h"
#include "ui/Button.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/Label.h"
#include "ui/PageControl.h"
#include "ui/ProgressBar.h"
#include "ui/RadioGroup.h"
#include "ui/StringGrid.h"

class QObject;

namespace vex {

class BoardAccess;
class Notices;
class AdvancedSettings;
class HdcpKeyArea;

class HdcpPage {
public:
    static constexpr int kThroughMcu = 0;
    static constexpr int kDirectConnect = 1;
    static constexpr int kSubWrite = 0;
    static constexpr int kSubRead = 1;
    static constexpr int kSubTest = 2;

    // The colour of an empty result label: an active window's border.
    static constexpr ui::BgrColor kActiveBorderColor = ui::Bgr(180, 180, 180);

    HdcpPage(BoardAccess& board, Notices& notices, AdvancedSettings& advanced, ui::TabSheet& sheet);
    ~HdcpPage();

    // The HDCP key EEPROM's address behind the MCU.
    uint8_t HdcpKeyAddress = 0xAC;
    // The folder of the key files and of "KeyRecord.txt".
    std::filesystem::path keyFolder;

    ui::PageControl* pgcSubHDCP;
    ui::TabSheet* tbsSubHDCPWrite;
    ui::TabSheet* tbsSubHDCPRead;
    ui::TabSheet* tbsSubHDCPTest;

    // Write page.
    ui::Button* btnSubHDCPWriteLoadFile;
    ui::Button* btnSubHDCPWriteWrite;
    ui::Button* btnSubHDCPWriteClear;
    ui::Edit* edtSubHDCPWriteFilePath;
    ui::StringGrid* sgHDCPWrite;
    ui::Label* lblHDCPWriteChecksum;
    ui::Label* lblsubHDCPWriteResult;

    // Read page.
    ui::StringGrid* sgHDCPRead;
    ui::Button* btnSubHDCPReadRead;

    // Test page.
    ui::Button* btnSubHDCPTestTestWrite;
    ui::Edit* edtSubHDCPTestFilePath;
    ui::StringGrid* sgHDCPTest;
    ui::Label* lblHDCPTestChecksum;
    ui::Label* lblsubHDCPTestResult;

    // Common to the three pages.
    ui::RadioGroup* rgHDCPDeviceSelect;
    ui::ProgressBar* prbHDCPProgress;
    ui::Edit* edtHDCPKeyAddrLabel;
    ui::Edit* edtHDCPKeyAddress;
    ui::FileDialogOptions OpenDialogHDCP;

    // The key data of the loaded file (or of the last Read).
    const HdcpKeyData& Keys() const { return *keys_; }

    // Handlers.
    void TsbHDCPOnShow();
    void pgcSubHDCPOnChange();
    void btnSubHDCPWriteLoadFileClick();
    void btnSubHDCPWriteWriteClick();
    void btnSubHDCPWriteClearClick();
    void btnSubHDCPReadReadClick();
    void btnSubHDCPTestTestWriteClick();

    // Looks for the first loadable key file of the key folder; "Write" is
    // enabled when one was loaded.
    void HdcpFindKeyFile();

private:
    void BuildControls(ui::TabSheet& sheet);
    void BuildSubPage(ui::TabSheet& page, ui::StringGrid*& grid);
    void ConnectHandlers(ui::TabSheet& sheet);

    // The key area over the link chosen now, with the page's settings.
    HdcpKeyArea KeyArea();
    bool DirectConnect() const;
    // Through the MCU the key address edit names the key device: an edit
    // that shows no hex byte ("", "A O") would send the keys to another
    // device (00 is the general call), so ACTION sends nothing, the message
    // names it, and false. Direct Connect does not use it.
    bool KeyAddressHeld(const char* action);
    // The selected write and its verify; a write that failed is not verified.
    bool WriteAndVerify();
    // After a verified Write with its checksum place: the record, the
    // delete and the next file.
    void FinishGoodWrite();
    bool AppendRecord(bool ok);
    // Loads the named file; the grid and checksum label of the active
    // sub-page show it when it loads. Messages as their callers choose.
    HdcpLoad LoadKeyFile(const std::string& name);
    // "Illegal File !", and why when the last load found the file and could
    // not read it.
    std::string IllegalFileText() const;
    // The loaded data in the active sub-page's grid and checksum label.
    void ShowLoadedKeys();
    void ShowKeys(ui::StringGrid& grid);
    // The grid's key and value cells emptied.
    static void EmptyKeys(ui::StringGrid& grid);
    static void LabelGrid(ui::StringGrid& grid);
    void ShowResult(ui::Label& label, bool ok);
    void EmptyResult(ui::Label& label);

    BoardAccess& board_;
    Notices& notices_;
    AdvancedSettings& advanced_;
    std::unique_ptr<HdcpKeyData> keys_;
    // The loaded key file as found on disk.
    std::filesystem::path keyFile_;
    std::string loadError_;  // why the last load could not read its file
    // Runs TsbHDCPOnShow when the tab sheet is shown.
    std::unique_ptr<QObject> showWatcher_;
};

}  // namespace vex
