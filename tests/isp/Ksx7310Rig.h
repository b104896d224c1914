#pragma once
// The simulated board with the KSX7310 as ISP target, the started program and
// one of its KSX 7310 ISP windows: bank files, picks, the chip's flash and
// the run log as the tests of those windows read them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/AdvancedSettingsWindow.h"
#include "board/McuIspEngine.h"
#include "isp/IspRunLog.h"
#include "isp/Ksx7310IspV6Window.h"
#include "isp/Ksx7310IspWindow.h"
#include "tests/support/FileContents.h"
#include "tests/support/IntelHexText.h"
#include "tests/support/VexFixture.h"
#include "ui/CheckBox.h"

namespace ksx7310_rig {

using testing_support::VexFixture;
using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;
using Target = board::SimBoard::IspTarget;

inline Bytes Pattern(size_t n, unsigned seed) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + seed + i / 253) & 0xFF);
    return bytes;
}

// The started program's "KSX 7310 ISP" window, or its v6.0 edition.
inline vex::TSflash& Started(VexFixture& f, bool v6) {
    f.Start();
    if (v6) return *f.app.SflashVEK;
    return *f.app.Sflash;
}

struct Rig {
    explicit Rig(bool v6 = false) : w(Started(f, v6)) {
        f.board.SetIspTarget(Target::Ksx7310);
        Advanced().CheckBoxAutoSearch->SetChecked(false);
    }
    vex::TAdvancedSetting& Advanced() { return *f.app.fAdvancedSettingForm; }
    board::McuIspEngine& chip() { return *f.board.McuIsp(); }
    std::string File(const std::string& name, const Bytes& bytes, bool hex) {
        const auto path = f.systemFolder.path() / name;
        const std::string text = hex ? testing_support::IntelHexOf(bytes) : std::string(bytes.begin(), bytes.end());
        testing_support::WriteBytes(path, text);
        return path.string();
    }
    void Pick0(const std::string& path) {
        f.dialogs.AnswerOpenFile(path);
        w.Button1Click();
    }
    void Pick1(const std::string& path) {
        f.dialogs.AnswerOpenFile(path);
        w.Button2Click();
    }
    void ExpectHint(const std::string& text) {
        f.dialogs.AnswerModal(ui::mrOk, [this, text](ui::Form&) { EXPECT_EQ(f.app.HintMessage, text); });
    }
    // Bank 0 (40 KB) and the extend bank (5,000 bytes) loaded from HEX files.
    void LoadBoth() {
        bank0 = Pattern(40000, 3);
        bank1 = Pattern(5000, 11);
        Pick0(File("Mon_Series_V2.hex", bank0, true));
        Pick1(File("Mon_Extend_V2.hex", bank1, true));
    }
    // The chip sums the extend bank over its true size ("30" KB here).
    void ExtendSumOverTrueSize() { chip().SetExtendSumLength(30 * 1024); }
    Bytes Flash(int bank, uint32_t n) { return chip().Flash().Read(chip().BankBase(bank), n); }
    Lines Log() { return w.RunLog().Lines(); }
    std::vector<std::string> NewMessages() {
        auto all = f.dialogs.Messages();
        std::vector<std::string> fresh(all.begin() + static_cast<long>(seen), all.end());
        seen = all.size();
        return fresh;
    }

    VexFixture f;
    vex::TSflash& w;
    Bytes bank0, bank1;
    size_t seen = 0;
};

inline Bytes Expected(const Bytes& data, uint32_t n) {
    Bytes bytes(n, 0xFF);
    std::copy(data.begin(), data.begin() + static_cast<long>(std::min<size_t>(data.size(), n)), bytes.begin());
    return bytes;
}

}  // namespace ksx7310_rig
