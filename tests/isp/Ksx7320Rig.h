#pragma once
// The simulated board with the KSX7320 as ISP target, the started program and
// its "KSX 7320 ISP" window: bank sets in a folder, picks, the writer file
// chooser's rows, the chip's flash and the run log as the window's tests
// read them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/AdvancedSettingsWindow.h"
#include "board/McuIspEngine.h"
#include "isp/IspRunLog.h"
#include "isp/Ksx7320IspWindow.h"
#include "platform/IniFile.h"
#include "tests/isp/FirmwareFolder.h"
#include "tests/support/VexFixture.h"
#include "ui/CheckBox.h"
#include "ui/ScriptedDialogs.h"

namespace ksx7320_rig {

using testing_support::FirmwareFolder;
using testing_support::SeededBytes;
using testing_support::VexFixture;
using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;
using Window = vex::TfISP2_Form;

constexpr uint32_t kBank = 65536;

struct Rig {
    Rig() {
        f.board.SetIspTarget(board::SimBoard::IspTarget::Ksx7320);
        f.Start();
        w = f.app.fISP2_Form.get();
        w->AttachWriterFiles({[this](int row) { return writerPath[row]; }, [this](int row) { return writerLoaded[row]; },
                              [this] { ++choices; }});
        f.app.fAdvancedSettingForm->CheckBoxAutoSearch->SetChecked(true);
    }
    Window& W() { return *w; }
    board::McuIspEngine& Chip() { return *f.board.McuIsp(); }
    Bytes Flash(int bank, uint32_t n) { return Chip().Flash().Read(Chip().BankBase(bank), n); }

    // A set "Fw.H00", "Fw.H01", "Fw_e.hex" in the folder.
    void WriteSet(const std::string& base = "Fw", int minutes = 0, uint32_t extend = 0x2000) {
        files.Hex(base + ".H00", SeededBytes(0, kBank), minutes);
        files.Hex(base + ".H01", SeededBytes(1, kBank), minutes);
        files.Hex(base + "_e.hex", SeededBytes(2, extend), minutes);
    }
    void Pick(int bank, const std::string& path) {
        f.dialogs.AnswerOpenFile(path, 1);
        if (bank == 0) W().Button1Click();
        if (bank == 1) W().Button2Click();
        if (bank == 2) W().Button3Click();
    }
    // Shows the window, then loads the set through "64K" under "All".
    void LoadAll() {
        W().Show();
        W().RadioGroup2->SetItemIndex(Window::kAll);
        WriteSet();
        Pick(0, files.Path("Fw.H00"));
    }
    Lines Log() {
        Lines lines = W().RunLog().Lines();
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        return lines;
    }
    void ExpectHint(const std::string& text) {
        f.dialogs.AnswerModal(ui::mrOk, [this, text](ui::Form&) { EXPECT_EQ(f.app.HintMessage, text); });
    }
    platform::IniFile Ini() { return platform::IniFile(f.app.settings.IniFilePath); }

    VexFixture f;
    FirmwareFolder files;
    Window* w = nullptr;
    // The writer file chooser's rows, and how often it was shown.
    std::array<std::string, Window::kWriterRows> writerPath{};
    std::array<bool, Window::kWriterRows> writerLoaded{};
    int choices = 0;
};

inline bool Contains(const Lines& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

}  // namespace ksx7320_rig
