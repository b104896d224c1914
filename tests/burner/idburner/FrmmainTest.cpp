// The burner's window on the simulated board, driven as the operator does:
// toolbar buttons, the burn button, Enter, the spin controls; checked by
// status texts, message boxes, grid cells, files and the board's EEPROM.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "board/EdidMcuMemory.h"
#include "board/SampleEdid.h"
#include "board/SimBoard.h"
#include "burner/idburner/BurnerFile.h"
#include "burner/idburner/Frmmain.h"
#include "burner/idburner/SimulatedBurnerBoard.h"
#include "platform/Clock.h"
#include "platform/HardwareSettings.h"
#include "platform/NullDevices.h"
#include "platform/PortIo.h"
#include "platform/PpdevCalls.h"
#include "platform/SharedPort.h"
#include "tests/support/ActionTime.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ModelParport.h"
#include "tests/support/PortHolder.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/UnreadFiles.h"
#include "tests/support/UnopenableDevices.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/FocusHooks.h"
#include "ui/Label.h"
#include "ui/PageControl.h"
#include "ui/RadioButton.h"
#include "ui/StringGrid.h"
#include "ui/ToolBar.h"
#include "ui/VerticalScrollBar.h"
#include "tests/support/WindowCheck.h"

namespace idburner {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Sets bytes[last] so that bytes first to last sum to 0 modulo 256.
void SumTo0(Bytes& bytes, size_t first, size_t last) {
    const unsigned sum = std::accumulate(bytes.begin() + static_cast<long>(first),
                                         bytes.begin() + static_cast<long>(last), 0u);
    bytes[last] = static_cast<uint8_t>((256 - sum % 256) % 256);
}

// The sample EDID with a numeric serial 41 (its serial text descriptor
// turned into a dummy one): name "BENCH 24D" in descriptor 3.
Bytes Edid128() {
    Bytes bytes(board::SampleEdid().begin(), board::SampleEdid().end());
    bytes[12] = 41;
    bytes[111] = 0x10;
    SumTo0(bytes, 0, 127);
    return bytes;
}

Bytes Edid256() {
    Bytes bytes = Edid128();
    bytes[126] = 1;
    SumTo0(bytes, 0, 127);
    bytes.resize(256);
    // The second block holds its own offsets, so its grid shows every byte
    // value from 0x81 to 0xFE in its own cell (0xDD at row D0, column 0D).
    for (size_t i = 128; i < 255; ++i) bytes[i] = static_cast<uint8_t>(i);
    bytes[128] = 0x02;
    SumTo0(bytes, 128, 255);
    return bytes;
}

class BurnerWindow : public ::testing::Test {
protected:
    BurnerWindow() {
        clock.SetCounterStep(1);
        WireForBurner(board, clock);
        window = std::make_unique<Frmmain>(dialogs, board.printerPort, clock);
    }

    std::string Write(const std::string& name, const Bytes& bytes) {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    static Bytes Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void Open(const std::string& path) {
        dialogs.AnswerOpenFile(path);
        window->Toolbar1->ClickButton("open");
    }
    Bytes Eeprom(size_t count) const {
        auto& data = const_cast<board::SimBoard&>(board).edidEeprom.Data();
        return Bytes(data.begin(), data.begin() + static_cast<long>(count));
    }
    void ShowAndFocus() {
        window->show();
        window->activateWindow();
        QApplication::processEvents();
    }
    void PressEnter(QWidget& target, bool autoRepeat = false) {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", autoRepeat);
        QApplication::sendEvent(&target, &event);
    }
    std::vector<std::string> BoxesAndClear() {
        std::vector<std::string> texts;
        for (const auto& call : dialogs.Calls()) {
            if (call.kind == ui::DialogKind::MessageBox) texts.push_back(call.caption + ": " + call.text);
        }
        dialogs.ClearCalls();
        return texts;
    }

    platform::ManualClock clock;
    board::SimBoard board;
    testing_support::TestDialogs dialogs;
    // A folder of this run's own: runs of the same test side by side (in
    // other build trees too) never share or remove each other's files.
    testing_support::TempFolder temp;
    fs::path folder = temp.path();
    std::unique_ptr<Frmmain> window;
};

TEST_F(BurnerWindow, StartsEmptyWithItsControls) {
    EXPECT_EQ(window->Caption(), "NVD显示器EDID烧录工具 - V2.2");
    ui::ToolBar& bar = *window->Toolbar1;
    EXPECT_EQ(bar.Layout(), (std::vector<std::string>{"open", "save", "|", "write", "read", "|", "help", "exit"}));
    const std::pair<const char*, const char*> captions[] = {{"open", " 打开 "}, {"save", "保存"}, {"write", "烧录"},
                                                            {"read", "读取"},   {"help", "帮助"}, {"exit", "退出"}};
    for (const auto& [tag, caption] : captions) {
        EXPECT_EQ(bar.ButtonCaption(tag), caption);
        EXPECT_TRUE(bar.ButtonHasImage(tag)) << tag;
        EXPECT_EQ(bar.ButtonEnabled(tag), std::string(tag) != "save" && std::string(tag) != "write") << tag;
    }
    EXPECT_EQ(window->SSTab1->Page(0)->Caption(), "选 项");
    EXPECT_EQ(window->SSTab1->Page(1)->Caption(), "EDID列表 Blank 1");
    EXPECT_EQ(window->SSTab1->Page(2)->Caption(), "EDID列表 Blank 2");
    EXPECT_FALSE(window->TabBlock2->TabEnabled());
    EXPECT_EQ(window->Status(), "请打开BIN文件或读数据!");
    EXPECT_EQ(window->BtnWrite->Caption(), "烧 录(&W)");
    EXPECT_FALSE(window->BtnWrite->Enabled());
    for (QWidget* control : std::initializer_list<QWidget*>{window->Mcode, window->Pcode, window->Psn, window->Pname,
                                                            window->Mweek, window->Myear, window->AutoSn,
                                                            window->SnType1, window->SnType2, window->VSweek,
                                                            window->VSyear}) {
        EXPECT_FALSE(control->isEnabled()) << control->accessibleName().toStdString();
    }
    EXPECT_TRUE(window->AutoSn->Checked());
    EXPECT_TRUE(window->EEPROM->Checked());
    EXPECT_FALSE(window->KeyPreview());
    EXPECT_EQ(window->DG1->Cells(16, 0), "0F");
    EXPECT_EQ(window->DG1->Cells(0, 8), "70");
    EXPECT_EQ(window->DG2->Cells(0, 1), "80");
    EXPECT_EQ(window->DG2->Cells(0, 8), "F0");
    EXPECT_EQ(window->DG1->Cells(1, 1), "");
}

TEST_F(BurnerWindow, HelpAndTheStartAddressBox) {
    window->Toolbar1->ClickButton("help");
    window->Offset128->SetChecked(true);
    EXPECT_FALSE(window->Offset128->Checked());
    EXPECT_EQ(BoxesAndClear(),
              (std::vector<std::string>{
                  "帮助: NVD显示器EDID烧录工具\r\n\r\n1.打开一个.bin格式的EDID信息文件；\r\n2.修改相关信息；\r\n"
                  "3.点击烧录，即可烧录EDID信息到显示器；\r\n4.也可点击读取，读出当前机器的EDID信息；\r\n"
                  "5.点击保存可将当前读出的EDID信息存档；",
                  "提示: 暂不能使用些功能！"}));
}

TEST_F(BurnerWindow, OpensFilesWithTheirFindingsLabelsAndCells) {
    Open(Write("good.bin", Edid128()));
    EXPECT_TRUE(BoxesAndClear().empty());
    EXPECT_EQ(window->Label10->Caption(), "Description#3");
    EXPECT_EQ(window->Label8->Caption(), kNotApproved);
    EXPECT_EQ(window->Label8->FontColor(), ui::Bgr(255, 0, 0));
    EXPECT_EQ(window->Mcode->Text(), "QVX");
    EXPECT_EQ(window->Pcode->Text(), "1234");
    EXPECT_EQ(window->Psn->Text(), "41");
    EXPECT_EQ(window->Pname->Text(), "BENCH 24D");
    EXPECT_TRUE(window->SnType1->Checked());
    EXPECT_EQ(window->DG1->Cells(9, 1), "46");
    EXPECT_EQ(window->DG2->Cells(1, 1), "");
    EXPECT_EQ(window->Status(), "等待烧录 ...");
    EXPECT_TRUE(window->KeyPreview());
    EXPECT_TRUE(window->BtnWrite->Enabled());
    EXPECT_TRUE(window->Toolbar1->ButtonEnabled("save"));

    // An intact approval record shows its text in green.
    Bytes approved = Edid128();
    approved.resize(160, 0x20);
    const std::string text = "OK BY QA";
    std::copy(text.begin(), text.end(), approved.begin() + 128);
    approved[128 + text.size()] = 0x0A;
    approved[158] = approved[127];
    SumTo0(approved, 128, 159);
    Open(Write("approved.bin", approved));
    EXPECT_EQ(window->Label8->Caption(), "OK BY QA");
    EXPECT_EQ(window->Label8->FontColor(), ui::Bgr(0, 208, 64));

    // An odd size: the serious error, the raw bytes, the boxes disabled.
    Bytes odd(100, 0x5A);
    Open(Write("odd.bin", odd));
    EXPECT_EQ(BoxesAndClear(), std::vector<std::string>{"严重错误: ★  文件大小不对！\r\n"});
    EXPECT_EQ(window->BurnLength(), 100);
    EXPECT_EQ(window->DG1->Cells(4, 7), "5A");  // byte 99
    EXPECT_EQ(window->DG1->Cells(5, 7), "");
    EXPECT_FALSE(window->Mcode->Enabled());
    EXPECT_EQ(window->Mcode->Text(), "");
    EXPECT_EQ(window->Label10->Caption(), "");

}

// A file that cannot be an EDID file, or cannot be read at all, is refused
// with its reason, unread, and what was open stays.
TEST_F(BurnerWindow, FilesThatCannotBeReadAreRefusedUnreadAndKeepWhatWasOpen) {
    Open(Write("good.bin", Edid128()));
    const std::string missing = (folder / "missing.bin").string();
    const std::string empty = Write("empty.bin", {});
    const std::string big = testing_support::MakeSparseFile(folder / "big.bin").string();
    const std::string fifo = testing_support::MakeFifo(folder / "fifo.bin").string();
    const std::pair<std::string, std::string> cases[] = {
        {missing, "No such file or directory"},
        {empty, "the file is empty"},
        {big, "larger than 4096 bytes"},
        {fifo, "not a regular file"},
    };
    for (const auto& [path, reason] : cases) {
        const testing_support::ReadMeter meter;
        Open(path);
        EXPECT_TRUE(meter.RefusedUnread()) << path << ": " << meter.Report();
        EXPECT_EQ(BoxesAndClear(), std::vector<std::string>{"错误提示: 文件读取失败：Cannot read " + path + ": " + reason});
        EXPECT_EQ(window->BurnLength(), 128);
        EXPECT_EQ(window->Pname->Text(), "BENCH 24D");
    }
}

// A hardware.ini that is there but cannot be read (a folder, a FIFO, a 1 GB
// file whose head names a port device) is refused unread when the program
// opens the port, before its window exists: the window tells it in a box
// with the reason, and the file stays as it was.
TEST_F(BurnerWindow, AHardwareIniThatCannotBeReadIsToldInTheWindow) {
    window.reset();
    dialogs.ClearCalls();
    const testing_support::ScopedEnv port("BENCHDESK_PARPORT", std::nullopt);
    for (const auto kind : testing_support::kUnreadableKinds) {
        SCOPED_TRACE(testing_support::KindName(kind));
        testing_support::TempFolder system;
        const testing_support::ScopedEnv systemFolder("BENCHDESK_SYSDIR", system.path().string());
        const testing_support::UnreadableFile file =
            testing_support::MakeUnreadableFile(system / "hardware.ini", kind, "[Parallel]\r\nDevice=/dev/parport3\r\n");
        EXPECT_EQ(platform::NamedParallelPortDevice(), std::nullopt);
        Frmmain w(dialogs, board.printerPort, clock);
        EXPECT_EQ(BoxesAndClear(), std::vector<std::string>{"错误提示: Cannot read " + file.path.string() + ": " +
                                                            file.reason + "; the default devices are used"});
        EXPECT_TRUE(file.Unchanged());
    }
}

TEST_F(BurnerWindow, SavesTheImageInUseAtomically) {
    Bytes withRecord = Edid256();
    withRecord.resize(288, 0x0A);
    Open(Write("record.bin", withRecord));
    dialogs.ClearCalls();
    const std::string saved = (folder / "saved.bin").string();
    dialogs.AnswerSaveFile(saved);
    window->Toolbar1->ClickButton("save");
    EXPECT_EQ(dialogs.Calls().back().caption, "另存为...");
    EXPECT_TRUE(dialogs.Calls().back().file.overwritePrompt);
    EXPECT_EQ(Read(saved), Edid256());

    // Saves that fail say why and leave what was there: a folder that is
    // gone, a "folder" that is a file, a full disk under an existing file.
    const std::string nowhere = (folder / "gone" / "x.bin").string();
    const std::string underFile = Write("file", {1, 2}) + "/x.bin";
    const std::string old = Write("old.bin", Edid128());
    struct Case {
        std::string path;
        std::string reason;
        bool fullDisk;
    };
    const Case cases[] = {
        {nowhere, "cannot create a temporary file in its folder: No such file or directory", false},
        {underFile, "cannot create a temporary file in its folder: Not a directory", false},
        {old, "File too large", true},
    };
    for (const Case& c : cases) {
        dialogs.ClearCalls();
        dialogs.AnswerSaveFile(c.path);
        {
            std::optional<testing_support::FileSizeLimit> disk;
            if (c.fullDisk) disk.emplace(100);
            window->Toolbar1->ClickButton("save");
        }
        EXPECT_EQ(BoxesAndClear(), std::vector<std::string>{"错误提示: 文件保存失败：Cannot write " + c.path + ": " + c.reason});
    }
    EXPECT_FALSE(fs::exists(nowhere));
    EXPECT_EQ(Read((folder / "file").string()), (Bytes{1, 2}));
    EXPECT_EQ(Read(old), Edid128());
    EXPECT_EQ(std::count_if(fs::directory_iterator(folder), fs::directory_iterator(),
                            [](const fs::directory_entry& e) { return e.path().filename().string()[0] == '.'; }),
              0) << "no temporary file left";
}

TEST_F(BurnerWindow, AGoodBurnCountsAdvancesTheSerialAndRestoresTheWaitingText) {
    Open(Write("good.bin", Edid128()));
    window->BtnWrite->Click();
    EXPECT_TRUE(BoxesAndClear().empty());
    EXPECT_EQ(window->Status(), "烧录成功！Times：1");
    EXPECT_EQ(Eeprom(128), Edid128());
    EXPECT_EQ(window->Psn->Text(), "42");
    EXPECT_EQ(window->Image()[12], 42);
    EXPECT_EQ(window->Image()[127], CheckSum(window->Image()));
    EXPECT_EQ(window->DG1->Cells(13, 1), "2A");

    EXPECT_TRUE(window->Timer1.Running());
    EXPECT_TRUE(window->Timer1.Fire());
    EXPECT_EQ(window->Status(), "等待烧录 ...");
    EXPECT_FALSE(window->Timer1.Running());

    window->Toolbar1->ClickButton("write");
    EXPECT_EQ(window->Status(), "烧录成功！Times：2");
    EXPECT_EQ(Eeprom(128)[12], 42);
    const Bytes burned = Eeprom(128);
    EXPECT_EQ(std::accumulate(burned.begin(), burned.end(), 0u) % 256, 0u);
    EXPECT_EQ(window->Psn->Text(), "43");
}

// idburner beside a program that holds the printer port: a burn and a read
// end at their refused claim, told within a second of the claim's bound
// (the busy-waits counted at their length) that the port is another
// program's, and send nothing (the part keeps what it held); once the port
// is let go the burn goes through, its write and verify one claim.
TEST_F(BurnerWindow, ABurnOrReadWhileAnotherProgramHoldsThePortIsToldAndSendsNothing) {
    const fs::path lock = folder / "simulated-printer-port.lock";
    board.printerPort.ShareClaimsThrough(lock);
    std::vector<std::string> claims;
    board.printerPort.SetClaimObserver([&claims](const std::string& event, int) { claims.push_back(event); });
    Open(Write("good.bin", Edid128()));
    const Bytes before = Eeprom(128);
    testing_support::PortHolder other(lock);
    ASSERT_TRUE(other.Holding());
    const std::string busy = std::string("错误提示: 并口被其他程序占用！\n\n") + platform::PrinterPortBusy("of the simulated board");
    for (const char* action : {"write", "read"}) {
        const int writes = board.printerPort.PortWrites();
        board.pcBus.ClearLog();
        testing_support::ActionTime time(clock);
        window->Toolbar1->ClickButton(action);
        EXPECT_LT(time.Elapsed(), testing_support::kRefusalToldWithin) << action;
        EXPECT_EQ(BoxesAndClear(), std::vector<std::string>{busy}) << action;
        EXPECT_EQ(window->Status(), "并口被其他程序占用！") << action;
        EXPECT_EQ(board.printerPort.PortWrites(), writes) << action;
        EXPECT_TRUE(board.pcBus.Log().empty()) << action;
    }
    EXPECT_EQ(Eeprom(128), before);
    EXPECT_TRUE(claims.empty());

    other.Release();
    window->Toolbar1->ClickButton("write");
    EXPECT_EQ(window->Status(), "烧录成功！Times：1");
    EXPECT_EQ(Eeprom(128), Edid128());
    EXPECT_EQ(claims, (std::vector<std::string>{"claimed", "released"}));
    EXPECT_EQ(board.printerPort.UnclaimedAccesses(), 0);
}

// The same on the machine's port, as idburner's main opens it: the ppdev
// device, here on a model of the kernel's port in front of the board's
// wiring, held by another program's file. A burn and a read are told within
// a second of the claim's bound and send nothing, not even a request to the
// device without the port; once it is let go the burn goes through.
TEST_F(BurnerWindow, OnTheMachinesPortABurnOrReadBesideAHolderIsToldAtTheBoundAndSendsNothing) {
    testing_support::ModelParport kernel(&board.printerPort);
    platform::PortIoOpen ppdev = platform::OpenPpdevPortIo("/dev/parport0", IIC::kDataPort, kernel);
    ASSERT_NE(ppdev.port, nullptr) << ppdev.error;
    Frmmain machine(dialogs, *ppdev.port, clock);
    dialogs.AnswerOpenFile(Write("good.bin", Edid128()));
    machine.Toolbar1->ClickButton("open");
    const Bytes before = Eeprom(128);
    const int other = kernel.OtherClaims();
    ASSERT_GE(other, 0);
    const std::string busy = std::string("错误提示: 并口被其他程序占用！\n\n") + platform::PrinterPortBusy("/dev/parport0");
    for (const char* action : {"write", "read"}) {
        SCOPED_TRACE(action);
        board.pcBus.ClearLog();
        testing_support::ActionTime time(clock);
        machine.Toolbar1->ClickButton(action);
        EXPECT_LT(time.Elapsed(), testing_support::kRefusalToldWithin);
        EXPECT_EQ(BoxesAndClear(), std::vector<std::string>{busy});
        EXPECT_EQ(machine.Status(), "并口被其他程序占用！");
        EXPECT_TRUE(board.pcBus.Log().empty());
    }
    EXPECT_EQ(Eeprom(128), before);
    EXPECT_EQ(kernel.RefusedRequests(), 0);
    EXPECT_EQ(kernel.Queued(), 0u);

    kernel.OtherReleases(other);
    machine.Toolbar1->ClickButton("write");
    EXPECT_EQ(machine.Status(), "烧录成功！Times：1");
    EXPECT_EQ(Eeprom(128), Edid128());
    EXPECT_FALSE(kernel.Held());
}

TEST_F(BurnerWindow, BurnFailuresShowTheirTextAndStopTheTimer) {
    struct Case {
        const char* name;
        std::function<void(board::SimBoard&)> fault;
        std::string text;
    };
    const Case cases[] = {
        {"nothing connected", [](board::SimBoard& b) { b.pcBus.Detach(0xA0); }, "硬件未接或有问题！"},
        {"data refused at 0x1B", [](board::SimBoard& b) { b.edidEeprom.SetNackDataAt(0x1B); },
         "异常中断！At: 1BH Address"},
        {"write-protected part differing at 5",
         [](board::SimBoard& b) {
             b.edidEeprom.Data()[5] ^= 0x01;
             b.edidEeprom.SetWriteProtect(true);
         },
         "校验出错！At：5H Address"},
        {"clock held low", [](board::SimBoard& b) { b.printerPort.SetSclHeldLow(true); }, "硬件未接或有问题！"},
    };
    for (const Case& c : cases) {
        board::SimBoard faulty;
        WireForBurner(faulty, clock);
        const Bytes image = Edid128();
        std::copy(image.begin(), image.end(), faulty.edidEeprom.Data().begin());
        Frmmain w(dialogs, faulty.printerPort, clock);
        dialogs.AnswerOpenFile(Write("good.bin", Edid128()));
        w.Toolbar1->ClickButton("open");
        w.Timer1.SetEnabled(true);
        c.fault(faulty);
        dialogs.ClearCalls();
        w.BtnWrite->Click();
        EXPECT_EQ(w.Status(), c.text) << c.name;
        EXPECT_EQ(BoxesAndClear(), std::vector<std::string>{"错误提示: " + c.text}) << c.name;
        EXPECT_FALSE(w.Timer1.Running()) << c.name;
        EXPECT_EQ(w.BurnCount(), 0u) << c.name;
        EXPECT_EQ(w.Psn->Text(), "41") << c.name;
    }
}

// Started on a machine whose printer-port device is missing or not the
// user's, the burner still starts on a port where nothing answers; a read or
// a burn says it found no hardware, and why: the device, the reason and
// what to do.
TEST_F(BurnerWindow, APortThatCannotBeOpenedIsNamedWithItsReasonWhenATransferFindsNoHardware) {
    const testing_support::ScopedEnv sysdir("BENCHDESK_SYSDIR", folder.string());
    for (const testing_support::UnopenableDevice& c : testing_support::kUnopenableDevices) {
        SCOPED_TRACE(c.name);
        const fs::path device = folder / "parport0";
        const testing_support::ScopedEnv parport("BENCHDESK_PARPORT", device.string());
        const std::string error = testing_support::OpenAsTheUser(
            c, device, [] { return platform::OpenHardwarePortIo(IIC::kDataPort).error; });
        ASSERT_EQ(error, "Cannot open parallel port " + device.string() + ": " + c.reason);
        platform::NullPortIo noPort;
        Frmmain w(dialogs, noPort, clock, error);
        const std::string box = "错误提示: 硬件未接或有问题！\n\n" + platform::PrinterPortProblem(error);
        w.Toolbar1->ClickButton("read");
        EXPECT_EQ(BoxesAndClear(), std::vector<std::string>{box});
        dialogs.AnswerOpenFile(Write("good.bin", Edid128()));
        w.Toolbar1->ClickButton("open");
        dialogs.ClearCalls();
        w.BtnWrite->Click();
        EXPECT_EQ(w.Status(), "硬件未接或有问题！");
        EXPECT_EQ(BoxesAndClear(), std::vector<std::string>{box});
    }
}

// A device that opens but refuses the claim itself (hardware.ini naming a
// device that is no parallel port): a read or a burn finds no hardware and
// says why, each time; no other program is using the port.
TEST_F(BurnerWindow, ADeviceThatRefusesTheClaimIsNoHardwareWithItsReasonNotABusyPort) {
    const testing_support::ScopedEnv sysdir("BENCHDESK_SYSDIR", folder.string());
    platform::PortIoOpen opened = platform::OpenPpdevPortIo("/dev/null", IIC::kDataPort);
    ASSERT_NE(opened.port, nullptr) << opened.error;
    Frmmain w(dialogs, *opened.port, clock);
    const std::string box = "错误提示: 硬件未接或有问题！\n\n" +
                            platform::PrinterPortProblem("Cannot claim parallel port /dev/null: Inappropriate ioctl for device");
    dialogs.AnswerOpenFile(Write("good.bin", Edid128()));
    w.Toolbar1->ClickButton("open");
    for (const char* action : {"read", "write", "read"}) {
        dialogs.ClearCalls();
        w.Toolbar1->ClickButton(action);
        EXPECT_EQ(w.Status(), "硬件未接或有问题！") << action;
        EXPECT_EQ(BoxesAndClear(), std::vector<std::string>{box}) << action;
    }
}

TEST_F(BurnerWindow, AnOddSizeBurnsRawWithoutSumTestOrSerialAdvance) {
    Bytes odd(200);
    std::iota(odd.begin(), odd.end(), 1);
    Open(Write("odd.bin", odd));
    dialogs.ClearCalls();
    window->BtnWrite->Click();
    EXPECT_EQ(window->Status(), "烧录成功！Times：1");
    EXPECT_EQ(Eeprom(200), odd);
    EXPECT_EQ(window->DG2->Cells(8, 5), "C8");  // byte 199
    EXPECT_EQ(window->DG2->Cells(9, 5), "");
}

TEST_F(BurnerWindow, TheMcuOptionBurnsOneWholePage) {
    board::EdidMcuMemory mcu;
    board.pcBus.Detach(0xA0);
    board.pcBus.Attach(0xA0, &mcu);
    Open(Write("two.bin", Edid256()));
    window->MCU->SetChecked(true);
    board.pcBus.ClearLog();
    window->BtnWrite->Click();
    EXPECT_EQ(window->Status(), "烧录成功！Times：1");
    EXPECT_EQ(Bytes(mcu.Data().begin(), mcu.Data().end()), Edid256());
    const auto transactions = board.pcBus.Transactions();
    ASSERT_FALSE(transactions.empty());
    // One write: the device and word addresses and all 256 bytes.
    std::istringstream tokens(transactions[0]);
    size_t written = 0;
    for (std::string token; tokens >> token;) written += token.back() == '+' && token[0] != 'r' ? 1 : 0;
    EXPECT_EQ(written, 258u) << transactions[0].substr(0, 80);
}

TEST_F(BurnerWindow, ABadBoxStopsTheBurnBeforeTheBus) {
    Open(Write("good.bin", Edid128()));
    window->Mweek->SetText("54");
    board.pcBus.ClearLog();
    window->BtnWrite->Click();
    EXPECT_EQ(BoxesAndClear(), std::vector<std::string>{"错误提示: 星期必须为1-53的数字！"});
    EXPECT_TRUE(board.pcBus.Log().empty());
    EXPECT_EQ(window->BurnCount(), 0u);

    window->Mweek->SetText("54");
    window->Toolbar1->ClickButton("write");
    EXPECT_EQ(BoxesAndClear(), std::vector<std::string>{"错误提示: 星期必须为1-53的数字！"});
    EXPECT_TRUE(board.pcBus.Log().empty());
}

TEST_F(BurnerWindow, OneEnterBurnsOnceAndOnlyWithAFileOpen) {
    ShowAndFocus();
    Open(Write("good.bin", Edid128()));
    window->Pname->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), window->Pname);
    PressEnter(*window->Pname);
    EXPECT_EQ(window->BurnCount(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), window->BtnWrite);
    EXPECT_EQ(window->Pname->Text(), "BENCH 24D");  // the key did not reach a box
    PressEnter(*window->BtnWrite, true);
    EXPECT_EQ(window->BurnCount(), 1u);
    PressEnter(*window->BtnWrite);
    EXPECT_EQ(window->BurnCount(), 2u);

    board.edidEeprom.Data()[126] = 0;
    window->Toolbar1->ClickButton("read");
    PressEnter(*window->BtnWrite);
    EXPECT_EQ(window->BurnCount(), 2u);
}

TEST_F(BurnerWindow, ReadsOneOrTwoBlocksByTheExtensionByte) {
    struct Case {
        uint8_t extensions;
        int length;
    };
    for (const Case c : {Case{1, 256}, Case{0, 128}, Case{2, 128}, Case{0xFF, 128}}) {
        board.edidEeprom.Data()[126] = c.extensions;
        window->Toolbar1->ClickButton("read");
        EXPECT_EQ(window->Status(), "读取成功！");
        EXPECT_EQ(window->BurnLength(), c.length);
        EXPECT_EQ(window->TabBlock2->TabEnabled(), c.length == 256);
        EXPECT_EQ(window->Image()[126], c.extensions);
    }
    EXPECT_TRUE(window->Toolbar1->ButtonEnabled("save"));
    EXPECT_FALSE(window->Toolbar1->ButtonEnabled("write"));
    EXPECT_FALSE(window->BtnWrite->Enabled());
    EXPECT_FALSE(window->SnType1->Checked());
    EXPECT_FALSE(window->SnType2->Checked());
    EXPECT_TRUE(BoxesAndClear().empty());
}

TEST_F(BurnerWindow, AFailedReadKeepsTheOpenedFile) {
    Open(Write("good.bin", Edid128()));
    window->Mweek->SetText("12");
    board.pcBus.Detach(0xA0);
    window->Toolbar1->ClickButton("read");
    EXPECT_EQ(BoxesAndClear(), std::vector<std::string>{"错误提示: 硬件未接或有问题！"});
    EXPECT_EQ(window->BurnLength(), 128);
    EXPECT_TRUE(window->BtnWrite->Enabled());
    EXPECT_TRUE(window->KeyPreview());
    EXPECT_EQ(window->Mweek->Text(), "12");

    board.pcBus.Attach(0xA0, &board.edidEeprom);
    board.edidEeprom.SetNackWordAddress(126);
    window->Toolbar1->ClickButton("read");
    EXPECT_EQ(window->Status(), "判断EDID块时地址无响应!");
    EXPECT_EQ(BoxesAndClear(), std::vector<std::string>{"错误提示: 判断EDID块时地址无响应！"});
    EXPECT_EQ(window->BurnLength(), 128);
}

// A port whose reads fail part-way (the device unplugged): no read and no
// burn may pass, and a read that failed leaves nothing to save.
TEST_F(BurnerWindow, APortWhoseReadsFailEndsEveryTransferInItsFailureText) {
    struct Case {
        const char* name;
        bool burn;
        int accesses;  // before the reads fail
        std::string text;
    };
    const Case cases[] = {
        {"read, from the first access", false, 0, "硬件未接或有问题！"},
        {"read, in the block", false, 3000, "硬件未接或有问题！"},
        {"burn, from the first access", true, 0, "硬件未接或有问题！"},
        {"burn, in the pages", true, 4000, "硬件未接或有问题！"},
        {"burn, in the verify", true, 11000, "校验时硬件出错！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board::SimBoard failing;
        WireForBurner(failing, clock);
        testing_support::TestDialogs caseDialogs;
        Frmmain w(caseDialogs, failing.printerPort, clock);
        if (c.burn) {
            caseDialogs.AnswerOpenFile(Write("good.bin", Edid128()));
            w.Toolbar1->ClickButton("open");
        }
        caseDialogs.ClearCalls();
        failing.printerPort.SetReadsFailAfter(c.accesses);
        if (c.burn) w.BtnWrite->Click();
        else w.Toolbar1->ClickButton("read");
        EXPECT_EQ(w.Status(), c.text);
        ASSERT_EQ(caseDialogs.Calls().size(), 1u);
        EXPECT_EQ(caseDialogs.Calls()[0].text, c.text);
        EXPECT_EQ(w.BurnCount(), 0u);
        if (c.burn) continue;
        // Nothing to save: no save dialog (none is answered), no file.
        caseDialogs.ClearCalls();
        const auto files = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
        w.Toolbar1->ClickButton("save");
        EXPECT_TRUE(caseDialogs.Calls().empty());
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), files);
    }
}

TEST_F(BurnerWindow, SpinControlsStepAndClampTheBoxes) {
    Open(Write("good.bin", Edid128()));
    struct Case {
        ui::VerticalScrollBar* bar;
        ui::FocusEdit* box;
        const char* before;
        int position;
        const char* after;
    };
    const Case cases[] = {{window->VSweek, window->Mweek, "7", 0, "8"},       {window->VSweek, window->Mweek, "7", 2, "6"},
                          {window->VSweek, window->Mweek, "53", 0, "53"},     {window->VSweek, window->Mweek, "60", 2, "53"},
                          {window->VSweek, window->Mweek, "x", 0, "x"},       {window->VSyear, window->Myear, "1990", 2, "1990"},
                          {window->VSyear, window->Myear, "1995", 2, "1994"}};
    for (const Case& c : cases) {
        c.box->SetText(c.before);
        c.bar->SetPosition(c.position);
        EXPECT_EQ(c.box->Text(), c.after) << c.before << " " << c.position;
        EXPECT_EQ(c.bar->Position(), 1);
    }
    EXPECT_TRUE(BoxesAndClear().empty());
}

TEST_F(BurnerWindow, LeavingABadBoxWarnsEachTimeTheFocusMovesInsideTheWindow) {
    ShowAndFocus();
    Open(Write("good.bin", Edid128()));
    window->Mweek->setFocus();
    window->Mweek->SetText("0");
    for (int leave = 0; leave < 2; ++leave) {
        window->Myear->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(BoxesAndClear(), std::vector<std::string>{"错误提示: 星期必须为1-53的数字！"}) << leave;
        EXPECT_EQ(QApplication::focusWidget(), window->Mweek) << leave;
    }
    window->Mweek->SetText("9");
    window->Myear->setFocus();
    EXPECT_TRUE(BoxesAndClear().empty());
    EXPECT_EQ(window->Image()[16], 9);

    // Another window taking the focus validates nothing.
    window->Mweek->setFocus();
    window->Mweek->SetText("0");
    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    EXPECT_FALSE(window->Mweek->hasFocus());
    EXPECT_TRUE(BoxesAndClear().empty());
}

// The window and its tabs in the font a user sees, with an EDID open.
TEST_F(BurnerWindow, EveryWindowFitsAndNamesItsControls) {
    Open(Write("good.bin", Edid256()));
    testing_support::WindowCheck check("idburner");
    check.CheckOpenWindows();
}

}  // namespace

}  // namespace idburner
