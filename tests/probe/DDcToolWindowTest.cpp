#include "probe/DDcToolWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>


#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "board/EdidMcuMemory.h"
#include "board/SampleEdid.h"
#include "board/SupplySwitch.h"
#include "edid/codec/DdcEditFile.h"
#include "platform/PseudoTerminal.h"
#include "platform/SerialPort.h"
#include "platform/PpdevCalls.h"
#include "platform/SharedPort.h"
#include "probe/HDMIDDCReadWindow.h"
#include "probe/KeyUpEdit.h"
#include "probe/ProbeProgram.h"
#include "probe/SpeedFile.h"
#include "probe/SupplySwitchPort.h"
#include "tests/probe/PinBench.h"
#include "probe/Version.h"
#include "tests/support/ActionTime.h"
#include "tests/support/FileContents.h"
#include "tests/support/PortHolder.h"
#include "tests/support/RealFileDialogUser.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SignalLoop.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/UnpluggedParport.h"
#include "tests/support/Unprivileged.h"
#include "tests/support/UnreadFiles.h"
#include "ui/QtDialogs.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/RadioButton.h"
#include "ui/Edit.h"
#include "ui/Lamp.h"
#include "ui/MenuBar.h"
#include "ui/StatusBar.h"
#include "ui/Timer.h"

namespace probe {
namespace {

using testing_support::Contents;
using testing_support::TempFolder;
using testing_support::WriteBytes;

class TestSwitchPort : public SupplySwitchPort {
public:
    explicit TestSwitchPort(board::SupplySwitch& supply) : supply_(supply) {}
    bool Open(std::string* error) override {
        if (supply_.Open()) return true;
        if (error != nullptr) *error = "Cannot open serial port COM1: refused by the test";
        return false;
    }
    bool Close() override { return supply_.Close(); }
    bool IsOpen() const override { return supply_.IsOpen(); }

private:
    board::SupplySwitch& supply_;
};

std::string TwoHexForTest(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

const char* kQuickPar = "0\r\n0\r\n0\r\n1\r\n15\r\n10\r\n20\r\n30\r\n40\r\n1\r\n";

// Scripted dialogs whose open box can be the real Qt file dialog instead.
class ToolDialogs : public testing_support::TestDialogs {
public:
    std::unique_ptr<ui::QtDialogs> realFileBoxes;
    std::optional<std::string> OpenFile(const ui::FileDialogOptions& options) override {
        return realFileBoxes ? realFileBoxes->OpenFile(options) : TestDialogs::OpenFile(options);
    }
};

// The writer window on the simulated wiring with the MCU's EDID memory at
// 0xA0, the given Ddc.par and "new.dat" (the sample EDID when none is given);
// on other ports when given.
struct ToolFixture {
    explicit ToolFixture(const char* par = kQuickPar, const std::string* startImage = nullptr,
                         probe::PortAtAddress* ports = nullptr)
        : portsUsed(ports) {
        std::filesystem::create_directories(settings);
        std::filesystem::create_directories(folder / "sys");
        if (par != nullptr) WriteBytes(settings / "Ddc.par", par);
        WriteBytes(settings / "new.dat",
                   startImage != nullptr ? *startImage : edid::DdcEditFileText(board::SampleEdid()));
        bench.bus.Detach(0xA0);
        bench.bus.Attach(0xA0, &memory);
        program.Port.IspBoardTable[0] = probe_test::BenchAdapter();
        program.Port.IspBoardCount = 1;
        program.Port.InitPortImage();
        program.Timing.IicSpeed = 2;
        program.Timing.CalibrateDelay();
        SetSupplySwitchMaker([this] { return std::make_unique<TestSwitchPort>(supply); });
        tool = std::make_unique<DDcTool>(program);
        bench.bus.ClearLog();
    }
    ~ToolFixture() {
        tool.reset();
        SetSupplySwitchMaker(nullptr);
    }
    std::string Panel2() const { return tool->StatusBar1->PanelText(1); }
    // Moves the clock by the timer's interval and lets it fire.
    void Elapse(ui::Timer& timer) {
        bench.clock.Advance(static_cast<uint32_t>(timer.Interval()));
        timer.Fire();
    }
    void Key(QWidget* widget, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers);
        QApplication::sendEvent(widget, &release);
    }
    std::string WriteOpen(const std::string& name, const std::string& bytes) {
        const auto path = (folder / name).string();
        WriteBytes(path, bytes);
        dialogs.AnswerOpenFile(path);
        return path;
    }

    TempFolder folder;
    std::filesystem::path settings = folder / "Edid Init";
    probe_test::PinBench bench;
    board::EdidMcuMemory memory;
    board::SupplySwitch supply{bench.bus, 0xA0, bench.clock};
    ToolDialogs dialogs;
    std::ostringstream warnings;
    std::function<void()> onEnd;  // what the program's end does
    probe::PortAtAddress* portsUsed = nullptr;
    ProbeProgram program{ProbeServices{dialogs, portsUsed != nullptr ? *portsUsed : bench.ports, bench.clock, bench.loop, settings, folder / "sys",
                                       warnings, [this] { if (onEnd) onEnd(); }, {}, {}}};
    std::unique_ptr<DDcTool> tool;

    // What the user sees of the image: the grid, the data kind, the image.
    struct Shown {
        std::vector<std::string> cells;
        std::string kind;
        std::array<int32_t, 257> image;
        bool operator==(const Shown&) const = default;
    };
    Shown Showing() const {
        Shown shown{{}, tool->DDCTYPE->Text(), program.Ddc.DdcImage};
        for (auto* cell : tool->Text8) shown.cells.push_back(cell->Text());
        return shown;
    }
};

TEST(DDcToolWindowTest, StartUpShowsTheSettingsAndTheStartImage) {
    ToolFixture f("0\r\n1\r\n1\r\n2\r\n15\r\n10\r\n20\r\n30\r\n40\r\n0\r\n");
    DDcTool& t = *f.tool;
    EXPECT_EQ(t.Caption(), "Ddc Write Tool");
    EXPECT_TRUE(t.Text8[5]->Enabled());  // EditMode 1
    EXPECT_TRUE(t.Option2->Checked());
    EXPECT_EQ(f.program.Ddc.Params.MemoryType, 1);
    EXPECT_EQ(t.Text5->Text(), "10");
    EXPECT_EQ(t.Text9->Text(), "40");
    EXPECT_EQ(t.Timer3->Interval(), 20);
    EXPECT_EQ(t.Timer1->Interval(), 30);
    EXPECT_EQ(t.DDCTYPE->Text(), "128Byte EDID Data");
    const auto& sample = board::SampleEdid();
    EXPECT_EQ(t.Text8[8]->Text(), TwoHexForTest(sample[8]));
    EXPECT_EQ(t.StatusBar1->PanelText(0), "V" + std::to_string(sample[18]) + "." + std::to_string(sample[19]));
    EXPECT_EQ(t.Shape1->FillColor(), DdcReadWrite::kLampBlue);
    EXPECT_TRUE(f.dialogs.Messages().empty());
    EXPECT_FALSE(f.supply.IsOpen());
}

TEST(DDcToolWindowTest, WeekAndYearBarsKeepTheirRanges) {
    ToolFixture f;
    DDcTool& t = *f.tool;
    auto image = board::SampleEdid();
    image[16] = 0xFF;
    image[17] = 22;  // 2012 is kept
    std::array<uint8_t, 128> bytes = image;
    f.WriteOpen("w.bin", std::string(bytes.begin(), bytes.end()));
    t.smOLumoFile_Click();
    EXPECT_EQ(f.dialogs.Messages().at(0), "the Week Data is more than 53");
    EXPECT_EQ(f.program.Ddc.DdcImage[16], 1);
    EXPECT_EQ(t.Text2->Text(), "1");
    EXPECT_EQ(f.program.Ddc.DdcImage[17], 22);
    EXPECT_EQ(t.Text4->Text(), "2012");
    EXPECT_EQ(t.Text8[16]->Text(), "01");
    // The checksum was reported and repaired.
    int sum = 0;
    for (int i = 0; i < 128; ++i) sum += f.program.Ddc.DdcImage[static_cast<size_t>(i)];
    EXPECT_EQ(sum % 256, 0);
    EXPECT_EQ(f.dialogs.Messages().back().rfind("DDC Data CheckSum Error", 0), 0u);
}

TEST(DDcToolWindowTest, CellKeysTakeHexDigitsOnly) {
    ToolFixture f("0\r\n0\r\n1\r\n1\r\n15\r\n10\r\n20\r\n30\r\n40\r\n1\r\n");
    DDcTool& t = *f.tool;
    KeyUpEdit* cell = t.Text8[0x20];
    const int before = f.program.Ddc.DdcImage[0x20];
    // A keypad digit, Shift and an arrow are refused and restore the cell.
    const std::pair<int, Qt::KeyboardModifiers> refused[] = {
        {Qt::Key_7, Qt::KeypadModifier}, {Qt::Key_Shift, Qt::ShiftModifier}, {Qt::Key_Left, Qt::NoModifier}};
    for (const auto& [key, modifiers] : refused) {
        f.dialogs.ClearCalls();
        cell->SetText("7");
        f.Key(cell, key, modifiers);
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"please input number(0---9 or a-f or A-F)"});
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", before);
        EXPECT_EQ(cell->Text(), hex);
        EXPECT_EQ(f.program.Ddc.DdcImage[0x20], before);
    }
    f.dialogs.ClearCalls();
    cell->SetText("7");
    f.Key(cell, Qt::Key_7);
    EXPECT_EQ(f.program.Ddc.DdcImage[0x20], 7);
    EXPECT_EQ(cell->Text(), "07");
    ASSERT_EQ(f.dialogs.Messages().size(), 1u);
    EXPECT_EQ(f.dialogs.Messages()[0].rfind("DDC Data CheckSum Error", 0), 0u);
    cell->SetText("a");
    f.Key(cell, Qt::Key_A);
    EXPECT_EQ(f.program.Ddc.DdcImage[0x20], 0x0A);
}

TEST(DDcToolWindowTest, PowerCycleCheckPassesAndAdvancesTheSerial) {
    ToolFixture f("1\r\n0\r\n0\r\n1\r\n15\r\n10\r\n20\r\n30\r\n40\r\n1\r\n");
    DDcTool& t = *f.tool;
    t.Text7->SetText("999999999");
    t.Command1->Click();
    const auto transactions = f.bench.bus.Transactions();
    ASSERT_EQ(transactions.size(), 1u);
    EXPECT_EQ(f.bench.bus.Log().size(), 1u + 1u + 1u + 128u + 1u);
    EXPECT_EQ(t.Shape1->FillColor(), DdcReadWrite::kLampRed);
    EXPECT_EQ(f.Panel2(), "Write Data is Ok");
    EXPECT_TRUE(t.Timer2->Enabled());
    EXPECT_FALSE(t.Timer4->Enabled());

    const uint32_t start = f.bench.clock.TickCount();
    f.Elapse(*t.Timer2);
    EXPECT_TRUE(f.supply.IsOpen());
    f.Elapse(*t.Timer3);
    EXPECT_FALSE(f.supply.IsOpen());
    f.bench.bus.ClearLog();
    f.Elapse(*t.Timer1);
    ASSERT_EQ(f.supply.Log().size(), 2u);
    EXPECT_EQ(f.supply.Log()[0].tickMs - start, 10u);
    EXPECT_FALSE(f.supply.Log()[0].on);
    EXPECT_EQ(f.supply.Log()[1].tickMs - f.supply.Log()[0].tickMs, 20u);
    EXPECT_FALSE(f.bench.bus.Transactions().empty());
    EXPECT_EQ(t.Shape1->FillColor(), DdcReadWrite::kLampBlue);
    EXPECT_EQ(f.Panel2(), "Verify Data is Ok");
    for (auto* timer : {t.Timer1.get(), t.Timer2.get(), t.Timer3.get(), t.Timer4.get()}) EXPECT_FALSE(timer->Enabled());
    EXPECT_EQ(t.Text7->Text(), "1");
    const auto& image = f.program.Ddc.DdcImage;
    EXPECT_EQ(image[12], 1);
    EXPECT_EQ(image[13], 0);
    EXPECT_EQ(image[14], 0);
    EXPECT_EQ(image[15], 0);
}

// "Write Ddc" (the button, F1, a scanned code) and the read commands beside
// another program that holds the printer port (vexbench in an ISP run):
// each ends at its first refused transfer and is told within a second of the
// claim's bound, at the slowest bus speed, whose pause after each byte would
// otherwise run on for every byte of the image; nothing is sent. A write's
// action ends there: its power cycle would switch the monitor off under the
// other program's run, and its check would report an image that was never
// sent. The unit before passed ("Verify Data is Ok", blue): that verdict
// goes, as at a production station the lamp is the verdict; the panel says
// what was not done and that the port is why, and the lamp is red. The
// image and the grid stay (a scanned code is applied before the write, as
// always). With the supply switch and without it; the MCU's block, byte by
// byte (the EEPROM, each byte with its pause), 256 bytes.
TEST(DDcToolWindowTest, EveryTransferBesideAHolderEndsAtItsRefusalWithNothingSent) {
    const char* plainPar = "0\r\n0\r\n0\r\n1\r\n15\r\n10\r\n20\r\n30\r\n40\r\n0\r\n";
    const char* eepromPar = "0\r\n1\r\n0\r\n1\r\n15\r\n10\r\n20\r\n30\r\n40\r\n1\r\n";
    const auto write = [](ToolFixture&, DDcTool& t) { t.Command1->Click(); };
    const auto read = [](ToolFixture&, DDcTool& t) { t.smReadDdc_Click(); };
    struct Action {
        const char* name;
        const char* par;
        bool whole;  // a 256-byte image opened first
        std::function<void(ToolFixture&, DDcTool&)> press;
        const char* panel;  // what the panel says after the refusal
        bool imageKept = true;
    };
    const Action actions[] = {
        {"Write Ddc, the block, power cycle", kQuickPar, false, write, "Not written"},
        {"Write Ddc, the block, plain check", plainPar, false, write, "Not written"},
        {"Write Ddc, byte by byte", eepromPar, false, write, "Not written"},
        {"Write Ddc, 256 bytes", kQuickPar, true, write, "Not written"},
        {"F1", kQuickPar, false,
         [](ToolFixture&, DDcTool& t) {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
             QApplication::sendEvent(t.ZPRID, &press);
         },
         "Not written"},
        {"a scanned code", kQuickPar, false,
         [](ToolFixture& f, DDcTool& t) {
             t.ZPRID->SetText("XYA825BCDEFGHIJ");
             f.Key(t.ZPRID, Qt::Key_Return);
         },
         "Not written", false},
        {"Read Ddc", kQuickPar, false, read, "Not read"},
        {"Read Ddc, slowly", eepromPar, false, read, "Not read"},
        {"Read HDMI Ddc", kQuickPar, false, [](ToolFixture&, DDcTool& t) { t.smReadHDMIDdc_Click(); }, "Not read"},
    };
    for (const Action& action : actions) {
        SCOPED_TRACE(action.name);
        ToolFixture f(action.par);
        DDcTool& t = *f.tool;
        if (action.whole) {
            std::string bytes(256, '\0');
            std::copy(board::SampleEdid().begin(), board::SampleEdid().end(), bytes.begin());
            f.WriteOpen("h.bin", bytes);
            t.OHDBF_Click();
            ASSERT_EQ(t.DDCTYPE->Text(), "HDMI 256Byte EDID Data");
        }
        // The unit before: written and verified.
        t.Command1->Click();
        for (auto* timer : {t.Timer2.get(), t.Timer3.get(), t.Timer1.get(), t.Timer4.get()}) {
            if (timer->Enabled()) f.Elapse(*timer);
        }
        ASSERT_EQ(f.Panel2(), "Verify Data is Ok");
        ASSERT_EQ(t.Shape1->FillColor(), DdcReadWrite::kLampBlue);
        const size_t switched = f.supply.Log().size();
        f.program.Timing.IicSpeed = kMaxIicSpeed;
        f.program.Timing.CalibrateDelay();
        const std::filesystem::path lock = f.folder / "simulated-printer-port.lock";
        f.bench.wiring.ShareClaimsThrough(lock);
        testing_support::PortHolder other(lock);
        ASSERT_TRUE(other.Holding());
        const auto before = f.Showing();
        f.dialogs.ClearCalls();
        f.bench.bus.ClearLog();
        f.bench.trace.clear();
        testing_support::ActionTime time(f.bench.clock);
        action.press(f, t);
        EXPECT_LT(time.Elapsed(), testing_support::kRefusalToldWithin);
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{platform::PrinterPortBusy("of the simulated board")});
        EXPECT_EQ(f.bench.Count('W') + f.bench.Count('R'), 0) << "nothing sent";
        const std::string refused = std::string(action.panel) + ": the printer port is in use by another program";
        EXPECT_EQ(f.Panel2(), refused);
        EXPECT_EQ(t.Shape1->FillColor(), DdcReadWrite::kLampRed);
        if (action.imageKept) {
            EXPECT_TRUE(f.Showing() == before);
        }
        for (auto* timer : {t.Timer1.get(), t.Timer2.get(), t.Timer3.get(), t.Timer4.get()}) EXPECT_FALSE(timer->Enabled());

        // The other program lets go: nothing of the action comes after it.
        other.Release();
        for (auto* timer : {t.Timer2.get(), t.Timer3.get(), t.Timer1.get(), t.Timer4.get()}) f.Elapse(*timer);
        EXPECT_EQ(f.supply.Log().size(), switched) << "the supply was switched";
        EXPECT_TRUE(f.bench.bus.Log().empty()) << "something was sent";
        EXPECT_EQ(f.Panel2(), refused);
        EXPECT_EQ(t.Shape1->FillColor(), DdcReadWrite::kLampRed);
    }
}

// A write that went out, and another program holds the port when its check
// reads the image back: the check read nothing, told by the port's box,
// which says the write went out; the panel says the unit is not verified
// and why, the lamp red as after every write.
TEST(DDcToolWindowTest, ACheckBesideAHolderSaysTheUnitIsNotVerified) {
    ToolFixture f(kQuickPar);
    DDcTool& t = *f.tool;
    t.Command1->Click();
    ASSERT_EQ(f.Panel2(), "Write Data is Ok");
    const std::filesystem::path lock = f.folder / "simulated-printer-port.lock";
    f.bench.wiring.ShareClaimsThrough(lock);
    testing_support::PortHolder other(lock);
    ASSERT_TRUE(other.Holding());
    f.dialogs.ClearCalls();
    f.bench.bus.ClearLog();
    for (auto* timer : {t.Timer2.get(), t.Timer3.get(), t.Timer1.get()}) f.Elapse(*timer);
    // The check belongs to the write's action: the write was sent.
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{platform::PrinterPortBusy(
                                        "of the simulated board", platform::SentBefore::EarlierSteps)});
    EXPECT_TRUE(f.bench.bus.Log().empty());
    EXPECT_EQ(f.Panel2(), "Not verified: the printer port is in use by another program");
    EXPECT_EQ(t.Shape1->FillColor(), DdcReadWrite::kLampRed);
    // A new press is an action of its own: nothing of it was sent.
    f.dialogs.ClearCalls();
    t.smReadDdc_Click();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{platform::PrinterPortBusy("of the simulated board")});
}

// A USB printer-port adapter pulled out (its claim fails with ENXIO): every
// press tries the port, sends nothing and is told, in the port's box with
// the device, the unplugged adapter and to plug it in, and in the panel,
// never only the first one of the run; no earlier verdict stays.
TEST(DDcToolWindowTest, APortWhoseClaimFailsIsToldAtEveryPress) {
    testing_support::UnpluggedParport unplugged;
    platform::PortIoOpen ppdev = platform::OpenPpdevPortIo("/dev/parport0", 0x378, unplugged);
    ASSERT_NE(ppdev.port, nullptr) << ppdev.error;
    probe::SamePortAtEveryAddress ports(*ppdev.port);
    ToolFixture f(kQuickPar, nullptr, &ports);
    DDcTool& t = *f.tool;
    const std::string box =
        "Cannot claim parallel port /dev/parport0: No such device or address\n\nThe printer port is gone: most likely "
        "its USB adapter was unplugged, or the device was removed. Plug the adapter in, then press again.";
    const std::pair<const char*, std::function<void()>> presses[] = {
        {"Not written", [&] { t.Command1->Click(); }},
        {"Not written", [&] { t.Command1->Click(); }},
        {"Not read", [&] { t.smReadDdc_Click(); }},
        {"Not read", [&] { t.smReadHDMIDdc_Click(); }},
    };
    for (const auto& [notDone, press] : presses) {
        SCOPED_TRACE(notDone);
        t.Shape1->SetFillColor(DdcReadWrite::kLampBlue);
        t.StatusBar1->SetPanelText(1, "Verify Data is Ok");
        f.dialogs.ClearCalls();
        const int claims = unplugged.Claims();
        press();
        EXPECT_GT(unplugged.Claims(), claims);
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{box});
        EXPECT_EQ(f.Panel2(), std::string(notDone) + ": the printer port could not be claimed");
        EXPECT_EQ(t.Shape1->FillColor(), DdcReadWrite::kLampRed);
        EXPECT_FALSE(t.Timer2->Enabled());
    }
    EXPECT_TRUE(f.bench.bus.Log().empty());
}

// What a screen reader finds in the window under "Operate Status": the
// names of its accessible objects that start so.
void OperateStatusNames(QAccessibleInterface* face, std::vector<std::string>& names) {
    if (face == nullptr) return;
    const std::string name = face->text(QAccessible::Name).toStdString();
    if (name.rfind("Operate Status:", 0) == 0) names.push_back(name);
    for (int i = 0; i < face->childCount(); ++i) OperateStatusNames(face->child(i), names);
}

// The lamp's verdict is told by its name as well as its colour, and the
// name follows it: idle at start, a write not checked yet, a pass, a check
// that failed.
TEST(DDcToolWindowTest, TheLampIsNamedByItsState) {
    ToolFixture f("0\r\n0\r\n0\r\n1\r\n15\r\n10\r\n20\r\n30\r\n40\r\n0\r\n");
    DDcTool& t = *f.tool;
    const auto lamp = [&t] {
        std::vector<std::string> names;
        OperateStatusNames(QAccessible::queryAccessibleInterface(&t), names);
        return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(lamp(), Names{"Operate Status: idle"});
    t.Command1->Click();
    EXPECT_EQ(lamp(), Names{"Operate Status: written, not checked yet"});
    f.Elapse(*t.Timer4);
    ASSERT_EQ(f.Panel2(), "Verify Data is Ok");
    EXPECT_EQ(lamp(), Names{"Operate Status: pass"});
    t.Command1->Click();
    f.bench.wiring.SetReadsFailAfter(0);
    f.Elapse(*t.Timer4);
    EXPECT_EQ(lamp(), Names{"Operate Status: fail"});
    EXPECT_EQ(t.Shape1->FillColor(), DdcReadWrite::kLampRed);
}

TEST(DDcToolWindowTest, LostMemoryOrFailedSwitchFailsTheCheckAndChangesNothing) {
    {
        ToolFixture f("1\r\n0\r\n0\r\n1\r\n15\r\n10\r\n20\r\n30\r\n40\r\n1\r\n");
        DDcTool& t = *f.tool;
        f.supply.SetLosesMemory(&f.memory.Data());
        t.Text7->SetText("5");
        const auto before = f.program.Ddc.DdcImage;
        t.Command1->Click();
        f.Elapse(*t.Timer2);
        f.Elapse(*t.Timer3);
        f.Elapse(*t.Timer1);
        EXPECT_EQ(f.Panel2(), "Verify Data is Error");
        EXPECT_EQ(t.Shape1->FillColor(), DdcReadWrite::kLampRed);
        EXPECT_EQ(t.Text7->Text(), "5");
        EXPECT_EQ(f.program.Ddc.DdcImage, before);
    }
    {
        ToolFixture f;
        DDcTool& t = *f.tool;
        f.supply.SetFailOpen(true);
        t.Command1->Click();
        f.Elapse(*t.Timer2);
        EXPECT_EQ(f.Panel2(), "Power Switch Port Error");
        EXPECT_EQ(t.Shape1->FillColor(), DdcReadWrite::kLampRed);
        EXPECT_FALSE(t.Timer3->Enabled());
    }
}

// The supply switch's serial port (COM1 of hardware.ini) that does not
// open, missing or held by another program: each power cycle stops with the
// status and the red lamp, and the first one of the window also says in a
// box which device, why and what to do (a port in use: no group to join).
TEST(DDcToolWindowTest, ASupplyPortThatDoesNotOpenIsNamedWithWhyOnce) {
    platform::PseudoTerminal held;
    platform::SerialOpen holder = platform::OpenSerialDevice(held.SlavePath());
    ASSERT_NE(holder.port, nullptr) << holder.error;
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing" : "held by another program");
        ToolFixture f;
        const std::string device = missing ? (f.folder / "ttyMissing").string() : held.SlavePath();
        WriteBytes(f.folder / "sys" / "hardware.ini", "[Serial]\r\nCOM1=" + device + "\r\n");
        const testing_support::ScopedEnv sysdir("BENCHDESK_SYSDIR", (f.folder / "sys").string());
        SetSupplySwitchMaker(nullptr);  // the machine's COM1
        f.tool = std::make_unique<DDcTool>(f.program);
        DDcTool& t = *f.tool;
        const std::string why =
            missing ? platform::SerialPortProblem("Cannot open serial port " + device + ": No such file or directory",
                                                  platform::SerialOpenFailure::kOther)
                    : platform::SerialPortProblem("Serial port " + device + " is in use by another program",
                                                  platform::SerialOpenFailure::kInUse);
        EXPECT_EQ(why.find("dialout"), std::string::npos);
        for (int cycle = 1; cycle <= 2; ++cycle) {
            SCOPED_TRACE("power cycle " + std::to_string(cycle));
            f.dialogs.ClearCalls();
            t.Command1->Click();
            f.Elapse(*t.Timer2);
            EXPECT_EQ(f.Panel2(), "Power Switch Port Error");
            EXPECT_EQ(t.Shape1->FillColor(), DdcReadWrite::kLampRed);
            EXPECT_FALSE(t.Timer3->Enabled());
            const std::vector<std::string> boxes =
                cycle == 1 ? std::vector<std::string>{"Power Switch Port Error\n\n" + why} : std::vector<std::string>{};
            EXPECT_EQ(f.dialogs.Messages(), boxes);
        }
    }
}

TEST(DDcToolWindowTest, PlainCheckOf256ByteDataWithABadSecondBlock) {
    ToolFixture f("0\r\n0\r\n0\r\n1\r\n15\r\n10\r\n20\r\n30\r\n40\r\n0\r\n");
    DDcTool& t = *f.tool;
    std::string bytes(256, '\0');
    const auto& sample = board::SampleEdid();
    std::copy(sample.begin(), sample.end(), bytes.begin());
    bytes[0x81] = 0x22;
    f.WriteOpen("h.bin", bytes);
    t.OHDBF_Click();
    ASSERT_NE(t.HdmiWindow, nullptr);
    EXPECT_EQ(t.HdmiWindow->Text8[0x81]->Text(), "22");
    EXPECT_EQ(t.DDCTYPE->Text(), "HDMI 256Byte EDID Data");
    f.dialogs.ClearCalls();
    f.bench.bus.ClearLog();
    t.Command1->Click();
    EXPECT_EQ(f.bench.bus.Transactions().size(), 2u * 256u) << "each byte and its poll";
    EXPECT_TRUE(t.Timer4->Enabled());
    EXPECT_EQ(f.memory.Data()[0x81], 0x22);
    f.Elapse(*t.Timer4);
    EXPECT_EQ(f.Panel2(), "Verify Data is Ok");

    // The second block differs in the memory: the check sees it.
    t.Command1->Click();
    f.memory.Data()[0x90] ^= 0xFF;
    f.Elapse(*t.Timer4);
    EXPECT_EQ(f.Panel2(), "Verify Data is Error");
}

TEST(DDcToolWindowTest, ScanCodeEntry) {
    ToolFixture f;
    DDcTool& t = *f.tool;
    // Too short: the message, the box cleared, nothing written.
    t.ZPRID->SetText("XYA825BCDEFGHI");
    f.Key(t.ZPRID, Qt::Key_Return);
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"ZPR ID Input Error"});
    EXPECT_EQ(t.ZPRID->Text(), "");
    EXPECT_TRUE(f.bench.bus.Transactions().empty());
    EXPECT_FALSE(t.Timer2->Enabled());

    t.ZPRID->SetText("XYA825BCDEFGHIJ");
    f.Key(t.ZPRID, Qt::Key_Return);
    EXPECT_EQ(t.Text1->Text(), "XYA825BCDEFGHIJ");
    EXPECT_EQ(t.Text4->Text(), "2008");
    EXPECT_EQ(t.Text2->Text(), "25");
    EXPECT_EQ(f.bench.bus.Transactions().size(), 1u);
    EXPECT_EQ(f.memory.Data()[72 + 5], 'A');
    EXPECT_TRUE(t.Timer2->Enabled());

    f.bench.bus.ClearLog();
    f.Key(t.ZPRID, Qt::Key_F5);
    EXPECT_EQ(f.bench.bus.Transactions().size(), 1u);
}

TEST(DDcToolWindowTest, FileCommands) {
    ToolFixture f;
    DDcTool& t = *f.tool;
    const auto image = f.program.Ddc.DdcImage;
    // Save before any dialog: nothing.
    t.smSave_Click();
    EXPECT_TRUE(f.dialogs.Calls().empty());
    // A cancelled open changes nothing, the data kind included.
    f.dialogs.AnswerOpenFile(std::nullopt);
    t.OHDBF_Click();
    EXPECT_EQ(t.DdcDataKind, "128Byte EDID Data");
    EXPECT_EQ(f.program.Ddc.DdcImage, image);
    EXPECT_EQ(f.dialogs.Calls().back().file.filter, "Data file (*.bin) |*.bin");

    const auto dat = (f.folder / "out.dat").string();
    f.dialogs.AnswerSaveFile(dat);
    // Through the menu: File > Save As > Save Dat File.
    ui::Menu* file = t.menuBar->Menus()[0].get();
    ASSERT_EQ(file->Submenus().size(), 2u);
    EXPECT_EQ(file->Submenus()[0]->Items().size(), 6u);
    ui::Menu* saveAs = file->Submenus()[1].get();
    EXPECT_EQ(saveAs->Caption(), "Save As");
    ASSERT_EQ(saveAs->Items()[1]->Caption(), "Save Dat File");
    saveAs->Items()[1]->Click();
    EXPECT_EQ(t.Caption(), "Tool - [" + dat + "]");
    const std::string text = Contents(dat);
    EXPECT_EQ(text.size(), 400u);

    // Save keeps the format of the last name: .bin stays binary.
    const auto bin = (f.folder / "out.bin").string();
    f.dialogs.AnswerSaveFile(bin);
    t.smSLumoFile_Click();
    std::string saved = Contents(bin);
    ASSERT_EQ(saved.size(), 256u);
    EXPECT_EQ(saved.substr(128), std::string(128, '\xFF'));
    f.program.Ddc.DdcImage[0x30] = 0x44;
    t.smSave_Click();
    saved = Contents(bin);
    ASSERT_EQ(saved.size(), 256u);
    EXPECT_EQ(saved[0x30], 0x44);
}

// The ".dat" format holds 128 bytes: saving a 256-byte image there (Save
// Dat File, and Save to that name) says that block 2 is not in the file; a
// 128-byte image, and a ".bin" that keeps both blocks, save without a word.
TEST(DDcToolWindowTest, SavingA256ByteImageAsDatSaysBlockTwoIsNotInTheFile) {
    ToolFixture f;
    DDcTool& t = *f.tool;
    const auto dat = (f.folder / "hdmi.dat").string();
    const std::string told = "Saved block 1 only (bytes 0-127) to " + dat +
                             ": a .dat file holds 128 bytes, so block 2 (bytes 128-255) is not in the file. Save Bin "
                             "File keeps both blocks.";
    f.dialogs.AnswerSaveFile(dat);
    t.smSVrnFile_Click();
    EXPECT_TRUE(f.dialogs.Messages().empty()) << "a 128-byte image is whole in the file";

    std::copy(board::SampleEdid().begin(), board::SampleEdid().end(), f.memory.Data().begin());
    f.memory.Data()[200] = 0x5A;
    t.smReadHDMIDdc_Click();
    ASSERT_EQ(t.DdcDataKind, "HDMI 256Byte EDID Data");
    f.dialogs.ClearCalls();
    f.dialogs.AnswerSaveFile(dat);
    t.smSVrnFile_Click();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{told});
    std::array<uint8_t, 128> block1{};
    for (size_t i = 0; i < block1.size(); ++i) block1[i] = static_cast<uint8_t>(f.program.Ddc.DdcImage[i]);
    EXPECT_EQ(Contents(dat), edid::DdcEditFileText(block1));
    t.smSave_Click();
    EXPECT_EQ(f.dialogs.Messages(), (std::vector<std::string>{told, told}));

    f.dialogs.ClearCalls();
    const auto bin = (f.folder / "hdmi.bin").string();
    f.dialogs.AnswerSaveFile(bin);
    t.smSLumoFile_Click();
    EXPECT_TRUE(f.dialogs.Messages().empty());
    ASSERT_EQ(Contents(bin).size(), 256u);
    EXPECT_EQ(Contents(bin)[200], '\x5A');
}

TEST(DDcToolWindowTest, ReadHdmiShowsRawBytesAndTheRepairedChecksum) {
    ToolFixture f;
    DDcTool& t = *f.tool;
    const auto& sample = board::SampleEdid();
    std::copy(sample.begin(), sample.end(), f.memory.Data().begin());
    f.memory.Data()[127] ^= 0x01;  // a wrong checksum in the monitor
    f.memory.Data()[200] = 0x5A;
    t.smReadHDMIDdc_Click();
    ASSERT_NE(t.HdmiWindow, nullptr);
    EXPECT_EQ(t.HdmiWindow->Text8[127]->Text(), TwoHexForTest(f.memory.Data()[127]));
    EXPECT_EQ(t.HdmiWindow->Text8[200]->Text(), "5A");
    EXPECT_EQ(t.Text8[127]->Text(), TwoHexForTest(sample[127]));
    EXPECT_EQ(f.dialogs.Messages().size(), 2u);  // the checksum reports of both blocks
    EXPECT_EQ(f.Panel2(), "Read Data is Ok");
    EXPECT_EQ(t.DDCTYPE->Text(), "HDMI 256Byte EDID Data");
}

TEST(DDcToolWindowTest, ClosingStopsTheSequenceWithTheSupplyOn) {
    ToolFixture f;
    DDcTool& t = *f.tool;
    t.Command1->Click();
    f.Elapse(*t.Timer2);
    ASSERT_TRUE(f.supply.IsOpen());
    t.Close();
    EXPECT_FALSE(f.supply.IsOpen());
    for (auto* timer : {t.Timer1.get(), t.Timer2.get(), t.Timer3.get(), t.Timer4.get()}) EXPECT_FALSE(timer->Enabled());
}

// SIGTERM or SIGINT in the middle of "Write Ddc" (the EEPROM type: a byte
// at a time) is the user closing the window: the write goes to its end, the
// write-verify sequence stops with the window, the supply left on, and the
// program ends as main ends it. The memory holds the whole image.
TEST(DDcToolWindowTest, ASignalInTheMiddleOfAWriteEndsTheProgramWithTheWholeImageWritten) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        ToolFixture f;
        f.tool.reset();
        f.program.ShowWorkingWindow(WorkingWindowKind::DDcTool);
        auto& t = static_cast<DDcTool&>(*f.program.WorkingWindow());
        t.Option2->SetChecked(true);
        f.memory.Data().fill(0x5A);
        testing_support::SignalLoop loop;
        f.onEnd = [] { QApplication::quit(); };
        f.bench.bus.AtTransaction(40, [signal] { std::raise(signal); });
        const int ended = loop.Run([&] { return loop.signalClose.Exec([&f] { f.program.CloseMainWindow(); }); },
                                   [&t] { t.Command1->Click(); });
        EXPECT_EQ(ended, 0);
        EXPECT_TRUE(f.program.Ended());
        EXPECT_GE(f.bench.bus.Transactions().size(), 128u);
        for (int i = 0; i < 128; ++i) EXPECT_EQ(f.memory.Data()[size_t(i)], f.program.Ddc.DdcImage[size_t(i)]) << i;
        EXPECT_EQ(t.StatusBar1->PanelText(1), "Write Data is Ok");
        for (auto* timer : {t.Timer1.get(), t.Timer2.get(), t.Timer3.get(), t.Timer4.get()}) EXPECT_FALSE(timer->Enabled());
        EXPECT_FALSE(f.supply.IsOpen());
    }
}

TEST(DDcToolWindowTest, ReadDdcWithTheEepromTypeReadsSlowly) {
    for (const int16_t memoryType : {0, 1}) {
        ToolFixture f;
        f.tool->Option1->SetChecked(memoryType == 0);
        f.tool->Option2->SetChecked(memoryType == 1);
        ASSERT_EQ(f.program.Ddc.Params.MemoryType, memoryType);
        f.bench.trace.clear();
        f.tool->smReadDdc_Click();
        int longDelays = 0;
        for (const auto& entry : f.bench.trace) longDelays += entry == "w60";
        EXPECT_EQ(longDelays, memoryType == 0 ? 0 : 101 * 128) << memoryType;
        EXPECT_EQ(f.Panel2(), "Read Data is Ok");
    }
}

// A port whose reads stop working part-way (the device unplugged): a read
// that failed is no data bit, so the read says it failed, and the bytes it
// got are not taken: a following Write would put them into the next monitor.
TEST(DDcToolWindowTest, ReadOnAPortWhoseReadsFailSaysItFailedAndKeepsTheImage) {
    for (const int accesses : {0, 8000}) {
        for (const bool whole : {false, true}) {
            ToolFixture f;
            f.memory.Data()[8] ^= 0xFF;
            const auto before = f.Showing();
            f.bench.wiring.SetReadsFailAfter(accesses);
            if (whole) f.tool->smReadHDMIDdc_Click();
            else f.tool->smReadDdc_Click();
            EXPECT_EQ(f.Panel2(), "Read Data is Fail") << accesses;
            EXPECT_EQ(f.tool->Shape1->FillColor(), DdcReadWrite::kLampRed);
            EXPECT_TRUE(f.Showing() == before) << accesses << whole;
            EXPECT_EQ(f.tool->HdmiWindow, nullptr);
        }
    }
}

// The check after a write reads the monitor again; when that read fails,
// the read-back still holds the last good check's bytes, which match the
// image: the verdict is the failed read, never "Verify Data is Ok".
TEST(DDcToolWindowTest, ACheckWhoseReadFailsIsNoPass) {
    ToolFixture f("0\r\n0\r\n0\r\n1\r\n15\r\n10\r\n20\r\n30\r\n40\r\n0\r\n");
    DDcTool& t = *f.tool;
    t.Command1->Click();
    f.Elapse(*t.Timer4);
    ASSERT_EQ(f.Panel2(), "Verify Data is Ok");
    t.Command1->Click();
    f.bench.wiring.SetReadsFailAfter(0);
    f.Elapse(*t.Timer4);
    EXPECT_EQ(f.Panel2(), "Read Data is Fail");
    EXPECT_EQ(t.Shape1->FillColor(), DdcReadWrite::kLampRed);
}

// Files that leave the ".dat" layout, through "Open Dat File" and as the
// start image: refused with the file, line and item; the image, its grid
// and kind stay, no checksum is "repaired", and a following Write puts the
// image shown into the monitor, not the file's bytes.
TEST(DDcToolWindowTest, AMalformedDatFileIsRefusedAndWritesNothingOfIt) {
    const std::string good = edid::DdcEditFileText(board::SampleEdid());
    std::string binary(256, '\0');
    for (int i = 0; i < 256; ++i) binary[static_cast<size_t>(i)] = static_cast<char>(i);
    const struct {
        const char* name;
        std::string text;
        std::string fault;
    } cases[] = {
        {"a non-hex item", good.substr(0, 156) + "G7" + good.substr(158), "line 4: item 3 \"G7\" is not two hex digits"},
        {"4 lines only", good.substr(0, 200), "line 5: missing; 8 lines expected"},
        {"256 binary bytes", binary, "line 1: item 1 \"\\x00\\x01\" is not two hex digits"},
    };
    for (const auto& c : cases) {
        ToolFixture f;
        DDcTool& t = *f.tool;
        f.program.Ddc.DdcImage[20] = 0x33;  // an image of the user's, shown
        t.EDID_Read_Data_Show();
        f.dialogs.ClearCalls();
        const auto before = f.Showing();
        const std::string path = f.WriteOpen("bad.dat", c.text);
        t.smOVrnFile_Click();
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Cannot read " + path + ": " + c.fault}) << c.name;
        EXPECT_TRUE(f.Showing() == before) << c.name;
        EXPECT_EQ(t.LastFileName, "") << "Save would write over the refused file";

        f.memory.Data().fill(0xEE);
        f.bench.bus.ClearLog();
        t.Command1->Click();
        ASSERT_EQ(f.bench.bus.Transactions().size(), 1u);
        for (size_t i = 0; i < 128; ++i) ASSERT_EQ(f.memory.Data()[i], before.image[i]) << c.name << " byte " << i;

        // The same file as the start image: told at start, the image empty.
        ToolFixture start(kQuickPar, &c.text);
        EXPECT_EQ(start.dialogs.Messages(),
                  std::vector<std::string>{"Cannot read " + (start.settings / "new.dat").string() + ": " + c.fault});
        for (size_t i = 0; i < 128; ++i) ASSERT_EQ(start.program.Ddc.DdcImage[i], 0) << c.name;
    }
}

// An HDMI text whose item holds control bytes and a NUL: the message quotes
// the item whole, each such byte made visible, and the image stays.
TEST(DDcToolWindowTest, AnHdmiTextItemWithControlBytesIsQuotedVisibly) {
    ToolFixture f;
    DDcTool& t = *f.tool;
    const auto before = f.Showing();
    const std::string item("A\x1B[2J\x00Z\x07", 8);
    const std::string path = f.WriteOpen("bad.txt", "0x00," + item + ",0x02\r\n");
    t.OHDTF_Click();
    EXPECT_EQ(f.dialogs.Messages(),
              std::vector<std::string>{"Cannot read " + path + ": line 1: item 2 \"A\\x1B[2J\\x00Z\\x07\" does not end in a hex byte"});
    EXPECT_TRUE(f.Showing() == before);
}

// The saves into a folder the user may not write (root gives up its rights
// first): a box naming the file and the reason each, the caption as it was,
// the old files as they were and nothing left beside them.
TEST(DDcToolWindowTest, SavesThatCannotBeWrittenSaySoAndKeepTheOldFiles) {
    ToolFixture f;
    DDcTool& t = *f.tool;
    const auto locked = f.folder / "locked";
    std::filesystem::create_directory(locked);
    const std::string oldDat = (locked / "old.dat").string();
    const std::string oldBin = (locked / "old.bin").string();
    WriteBytes(oldDat, edid::DdcEditFileText(board::SampleEdid()));
    WriteBytes(oldBin, "old bin");
    using std::filesystem::perms;
    std::filesystem::permissions(locked, perms::owner_read | perms::owner_exec | perms::group_read |
                                             perms::group_exec | perms::others_read | perms::others_exec);
    f.program.Ddc.DdcImage[20] = 0x33;
    const std::string shown = testing_support::RunUnprivileged([&] {
        f.dialogs.AnswerOpenFile(oldDat);
        t.smOVrnFile_Click();  // reading it is allowed
        t.smSave_Click();
        f.dialogs.AnswerSaveFile((locked / "new.dat").string());
        t.smSVrnFile_Click();
        f.dialogs.AnswerSaveFile(oldBin);
        t.smSLumoFile_Click();
        std::string told;
        for (const auto& call : f.dialogs.Calls()) {
            if (call.kind == ui::DialogKind::MessageBox) told += call.text + "|";
        }
        return told + t.Caption();
    });
    std::vector<std::string> parts;
    for (size_t start = 0, bar; (bar = shown.find('|', start)) != std::string::npos; start = bar + 1) {
        parts.push_back(shown.substr(start, bar - start));
    }
    ASSERT_EQ(parts.size(), 3u) << shown;
    const std::string targets[] = {oldDat, (locked / "new.dat").string(), oldBin};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(parts[k].rfind("Cannot write " + targets[k] + ": ", 0), 0u) << parts[k];
        EXPECT_NE(parts[k].find("Permission denied"), std::string::npos) << parts[k];
    }
    EXPECT_EQ(shown.substr(shown.rfind('|') + 1), "Ddc Write Tool");
    EXPECT_EQ(Contents(oldDat), edid::DdcEditFileText(board::SampleEdid()));
    EXPECT_EQ(Contents(oldBin), "old bin");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(locked)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"old.bin", "old.dat"}));
}

// Every open box, given a sparse file of 1 GB or a FIFO that no one writes:
// refused at once with its own message, memory not grown, image kept.
TEST(DDcToolWindowTest, EveryOpenBoxRefusesAHugeFileAndAFifoAtOnce) {
    ToolFixture f;
    DDcTool& t = *f.tool;
    const auto huge = testing_support::MakeSparseFile(f.folder / "huge.bin");
    const auto fifo = testing_support::MakeFifo(f.folder / "pipe.dat");
    void (DDcTool::*const commands[])() = {&DDcTool::smOLumoFile_Click, &DDcTool::smOVrnFile_Click,
                                           &DDcTool::smOQMDF_Click,     &DDcTool::smOQDDC_Click,
                                           &DDcTool::OHDBF_Click,       &DDcTool::OHDTF_Click};
    const auto before = f.Showing();
    for (auto command : commands) {
        for (const auto& path : {huge, fifo}) {
            f.dialogs.ClearCalls();
            f.dialogs.AnswerOpenFile(path.string());
            const testing_support::ReadMeter meter;
            (t.*command)();
            EXPECT_TRUE(meter.RefusedUnread()) << meter.Report();
            const auto told = f.dialogs.Messages();
            ASSERT_EQ(told.size(), 1u);
            const std::string why = path == huge ? "larger than " : "not a regular file";
            EXPECT_EQ(told[0].rfind("Cannot read " + path.string() + ": " + why, 0), 0u) << told[0];
        }
    }
    EXPECT_TRUE(f.Showing() == before);
}

// The same through the real file dialog (non-native, offscreen), the name
// given as a user gives it: the dialog lists the folder with the FIFO in it
// and hands it over, and nothing waits on it. (The time the refusal takes is
// the reader's, timed above; the dialog's own start is slow under the
// sanitizers.)
TEST(DDcToolWindowTest, TheRealOpenBoxRefusesAHugeFileAndAFifo) {
    ToolFixture f;
    f.dialogs.realFileBoxes = std::make_unique<ui::QtDialogs>(kProgramTitle);
    testing_support::RealFileDialogUser user;
    const auto huge = testing_support::MakeSparseFile(f.folder / "huge.dat");
    const auto fifo = testing_support::MakeFifo(f.folder / "pipe.dat");
    const auto before = f.Showing();
    for (const auto& path : {huge, fifo}) {
        f.dialogs.ClearCalls();
        user.Answer(1, path.string());
        f.tool->smOVrnFile_Click();
        const std::string why = path == huge ? "larger than 8192 bytes" : "not a regular file";
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Cannot read " + path.string() + ": " + why});
    }
    EXPECT_TRUE(f.Showing() == before);
}

}  // namespace
}  // namespace probe
