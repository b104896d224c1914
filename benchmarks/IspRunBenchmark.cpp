// ISP runs on the simulated board, measured against the least their
// protocols need (benchmarks/ProtocolMinimum.h has the formulas):
// - over the printer port, the port writes and status reads against the
//   wire's minimum for the run's bus traffic (2 writes per clock pulse, 1
//   per change of SDA; 1 status read per bit read or acknowledge);
// - over the USB bridge, the requests against what the protocol's own step
//   list for one bank needs, priced by the request table (1 OUT block per
//   write, a page address with its record 1 OUT block (opcode 0x08), 1 OUT
//   block and 1 IN reply per read, every wait read once).
//
// The serial-flash programmer's bank (brand "P-flash"): set ISP mode (a
// read and a write), the unprotect (4 writes and its wait), the page opcode,
// the page length and the start address (3 writes); then per page its ready
// wait, the page, the program command and its busy wait. The KSX7310's bank
// over the bridge: the bank select and the page address cleared (2
// writes), then per page the page alone (no poll over the bridge).
//
// The runs: one full 64 KB bank on the simulated serial-flash programmer and
// one full 64 KB KSX7310 bank 0 through the MCU unit, on the port and the
// bridge; the KSX7310 1-to-4 writer download of both 64 KB writer images on
// the port (its bus bytes also against the protocol's own 261 per 256: the
// page address write and the 258-byte page write); and whole window runs on
// the port, driven as a user drives them: the "KSX 7310 ISP" window's "Both"
// run and its 1-to-4 writer run, the "KSX 7320 ISP" window's "All" run and
// its two-chip writer run. Counts are the same in every run; host times (the
// delay loops off) are the least and the median of several runs.
//
// Run by hand: build/<dir>/benchmarks/isp_run_bench

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AdvancedSettingsWindow.h"
#include "app/ConnectionWindow.h"
#include "app/VexBench.h"
#include "benchmarks/CountingPortIo.h"
#include "benchmarks/ProtocolMinimum.h"
#include "benchmarks/QuietHost.h"
#include "benchmarks/RunFigures.h"
#include "board/SerialFlashProgrammer.h"
#include "board/SimBoard.h"
#include "context/SettingNames.h"
#include "isp/Ksx7310IspWindow.h"
#include "isp/Ksx7320IspWindow.h"
#include "isp/WriterFileChooserWindow.h"
#include "isp/image/BankImage.h"
#include "isp/protocol/IspLog.h"
#include "isp/protocol/IspTransfer.h"
#include "isp/protocol/Ksx7310Unit.h"
#include "isp/protocol/SerialFlashIsp.h"
#include "link/BoardLink.h"
#include "link/LinkKind.h"
#include "link/Pacer.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "tests/support/IntelHexText.h"
#include "ui/CheckBox.h"
#include "ui/Label.h"
#include "ui/RadioGroup.h"
#include "ui/ScriptedDialogs.h"

namespace {

using namespace bench_support;

// What one run took.
struct RunFigures {
    bool ok = false;
    long programmed = 0;  // bytes
    long portWrites = 0, portReads = 0;
    WireMinimum wire;
    BridgeSteps steps;  // the protocol's own, for the bridge's minimum
    long outBlocks = 0, inReplies = 0;
    long busBytes = 0;
    double seconds = 0;
};

// Counts and time of what run does on a board's port, bus and bridge.
template <class Run>
RunFigures Measure(board::SimBoard& board, CountingPortIo& port, Run run) {
    port.Reset();
    board.pcBus.ClearLog();
    board.usbBridge.ClearLog();
    RunFigures f;
    const auto start = std::chrono::steady_clock::now();
    f.ok = run();
    f.seconds = SecondsSince(start);
    f.portWrites = port.writes;
    f.portReads = port.reads;
    const auto log = board.pcBus.Log();
    f.wire = BitBangMinimum(log);
    for (const auto& event : log) f.busBytes += event != "S" && event != "Sr" && event != "P" && event[0] != '!';
    for (const auto& exchange : board.usbBridge.Log()) (exchange.in ? f.inReplies : f.outBlocks) += 1;
    return f;
}

void PrintPort(const char* title, const std::vector<RunFigures>& runs) {
    const RunFigures& f = runs.front();
    const double bytes = static_cast<double>(f.programmed);
    const long accesses = f.portWrites + f.portReads;
    std::printf("\n%s, printer port (%ld bytes programmed)\n", title, f.programmed);
    std::printf("  port accesses        %9ld (%ld writes, %ld status reads): %.2f per programmed byte\n", accesses,
                f.portWrites, f.portReads, accesses / bytes);
    std::printf("  the wire's minimum   %9ld (%ld writes, %ld status reads): %.2f per programmed byte\n",
                f.wire.Accesses(), f.wire.writes, f.wire.reads, f.wire.Accesses() / bytes);
    std::printf("  ratio %.3f (writes %.3f, status reads %.3f)\n",
                RatioTo(accesses, f.wire.Accesses()), RatioTo(f.portWrites, f.wire.writes),
                RatioTo(f.portReads, f.wire.reads));
}

void PrintUsb(const char* title, const std::vector<RunFigures>& runs) {
    const RunFigures& f = runs.front();
    const BridgeMinimum needed = BridgeStepMinimum(f.steps);
    const double bytes = static_cast<double>(f.programmed);
    const long requests = f.outBlocks + f.inReplies;
    std::printf("\n%s, USB bridge (%ld bytes programmed)\n", title, f.programmed);
    std::printf("  requests             %9ld (%ld OUT blocks, %ld IN replies): %.4f per programmed byte\n", requests,
                f.outBlocks, f.inReplies, requests / bytes);
    std::printf("  the steps' minimum   %9ld (%ld OUT blocks, %ld IN replies): %.4f per programmed byte\n",
                needed.Requests(), needed.outBlocks, needed.inReplies, needed.Requests() / bytes);
    std::printf("  ratio %.3f\n", RatioTo(requests, needed.Requests()));
}

void PrintTimes(const std::vector<RunFigures>& runs) {
    std::vector<double> seconds;
    for (const RunFigures& f : runs) seconds.push_back(f.seconds);
    const MinMedian t = MinAndMedian(seconds);
    std::printf("  host time %.3f / %.3f s (min / median of %zu)\n", t.minimum, t.median, runs.size());
}

// The same counts in every run, and every run ended well.
bool Consistent(const std::vector<RunFigures>& runs) {
    for (const RunFigures& f : runs) {
        if (!f.ok || f.programmed == 0 || f.portWrites != runs.front().portWrites ||
            f.portReads != runs.front().portReads || f.outBlocks != runs.front().outBlocks)
            return false;
    }
    return true;
}

std::vector<RunFigures> Repeat(const std::function<RunFigures()>& run) {
    std::vector<RunFigures> runs;
    for (int i = 0; i < kRuns; ++i) runs.push_back(run());
    return runs;
}

std::vector<uint8_t> Seeded(int seed, size_t size) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 7 + seed * 29 + (i >> 8) * 3 + 1);
    return data;
}

// ---- The protocols alone ----

// One 64 KB bank on the serial-flash programmer over one link.
RunFigures SerialFlashBank(int commType) {
    board::SimBoard board;
    board.SetIspTarget(board::SimBoard::IspTarget::Ksx6690, 0);
    CountingPortIo port(board.printerPort);
    QuietHost host;
    platform::ManualClock clock;
    vex::Pacer pacer(0);
    vex::BoardLink link(host, clock, pacer, port, board.usbBridge, [](int) { return std::string("/nonexistent"); });
    vex::SetCommType(link, commType);

    // A full bank of data: its records carry every byte of it.
    firmware::BankImage image;
    for (uint32_t i = 0; i < firmware::kBankSize; ++i) image.Data[i] = static_cast<uint8_t>(i * 13 + 5);
    firmware::PageRecordTable pages;
    firmware::BuildPages(image, firmware::kBankSize, firmware::SerialFlashChip().slaves.control,
                         firmware::SerialFlashChip().dataPort, pages);
    vex::IspLog log(265);
    vex::IspTransfer transfer(link);
    bool failed = false;
    log.ListenForNotices([&failed](const vex::IspNotice& notice) {
        failed = true;
        std::fprintf(stderr, "%s\n", notice.text.c_str());
    });
    vex::SerialFlashIsp isp(transfer, clock, log);
    isp.pages = &pages;
    isp.length = firmware::kBankSize;
    isp.IspEnter6690();
    const int before = board.SerialFlashIsp()->PagesProgrammed();
    RunFigures f = Measure(board, port, [&] { return isp.IspProgramBank6690(1) && !failed; });
    f.programmed = 256L * (board.SerialFlashIsp()->PagesProgrammed() - before);
    const long n = firmware::CoveredPages(isp.length);
    f.steps = {8 + n, 2 + 2 * n, n};
    isp.IspLeave6690();
    // The bank holds the data, not a blank image.
    const auto flash = board.SerialFlashIsp()->Flash().Read(firmware::kBankSize, firmware::kBankSize);
    f.ok = f.ok && std::equal(flash.begin(), flash.end(), image.Data.begin());
    return f;
}

// The program on a fresh simulated board with the ISP target, a folder of
// its own, no pacing. Unexpected dialogs fail the run.
struct ProgramRig {
    explicit ProgramRig(board::SimBoard::IspTarget target)
        : dialogs([this](const std::string& failure) {
              unexpected = true;
              std::fprintf(stderr, "unexpected dialog: %s\n", failure.c_str());
          }) {
        board.SetIspTarget(target);
        char name[] = "/tmp/isp_run_bench-XXXXXX";
        if (::mkdtemp(name)) folder = name;
        std::filesystem::create_directories(folder / "system");
        std::filesystem::create_directories(folder / "program");
        app = std::make_unique<vex::VexBench>(vex::VexServices{
            clock, pacer, dialogs, folder / "system", folder / "program", port, board.usbBridge,
            [](int) { return std::string("/nonexistent"); },
            [](const std::filesystem::path&, const std::vector<std::string>&, std::string*) { return false; }});
    }
    ~ProgramRig() {
        app.reset();
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }

    bool unexpected = false;
    board::SimBoard board;
    CountingPortIo port{board.printerPort};
    platform::ManualClock clock;
    vex::Pacer pacer{0};
    ui::ScriptedDialogs dialogs;
    std::filesystem::path folder;
    std::unique_ptr<vex::VexBench> app;
};

// The MCU unit on a program context of its own (no windows), on a board
// with a KSX7310, with the unit's default choices: a run on "Mass Erase".
struct McuUnitRig : ProgramRig {
    McuUnitRig() : ProgramRig(board::SimBoard::IspTarget::Ksx7310) {
        unit = std::make_unique<vex::Ksx7310Unit>(app->ForIsp().isp);
    }
    ~McuUnitRig() { unit.reset(); }

    std::unique_ptr<vex::Ksx7310Unit> unit;
};

// One 64 KB KSX7310 bank 0 through the MCU unit over one link.
RunFigures Ksx7310Bank(int commType) {
    McuUnitRig rig;
    vex::Ksx7310Unit& unit = *rig.unit;
    for (uint32_t i = 0; i < firmware::kBankSize; ++i) unit.BankImage().Data[i] = static_cast<uint8_t>(i * 13 + 5);
    unit.SetTrueSize(firmware::kBankSize);
    unit.IspBuildPages7310(unit.TrueSize());
    vex::SetCommType(rig.app->link, commType);  // the program has no connection window: its link choice is this
    const bool linked = unit.IspCheckLink7310();
    const int before = rig.board.McuIsp()->PagesProgrammed();
    RunFigures f = Measure(rig.board, rig.port, [&] { return linked && unit.IspProgramBank7310(0); });
    f.programmed = 256L * (rig.board.McuIsp()->PagesProgrammed() - before);
    const long n = unit.ProgramPageCount();
    f.steps = {2, 0, n};
    unit.IspLeave7310();
    return f;
}

// The KSX7310 1-to-4 writer download, both writer images, on the port.
RunFigures Ksx7310WriterDownload() {
    McuUnitRig rig;
    vex::Ksx7310Unit& unit = *rig.unit;
    vex::SetCommType(rig.app->link, vex::kCommIic);
    platform::IniFile(rig.app->settings.DefaultIniFilePath())
        .WriteString(vex::setting::kWriterSection, vex::setting::kWriterEntryKey, "3C5A");
    rig.board.McuIsp()->SetWriterKey(0x3C, 0x5A);
    for (uint32_t i = 0; i < firmware::kWriterImageSize; ++i) {
        unit.WriterImageA.Data[i] = static_cast<uint8_t>(i * 7 + 1);
        unit.WriterImageB.Data[i] = static_cast<uint8_t>(i * 11 + 3);
    }
    const bool entered = unit.IspSendEntryKey() && unit.IspEraseWriter7310();
    RunFigures f = Measure(rig.board, rig.port, [&] {
        return entered && unit.IspProgramWriterBank7310(vex::WriterBank::A, unit.WriterImageA, 0xFFFF) &&
               unit.IspProgramWriterBank7310(vex::WriterBank::B, unit.WriterImageB, 0xFFFF);
    });
    unit.IspFinishWriter7310();
    f.ok = f.ok && rig.board.McuIsp()->WriterBank(0) == unit.WriterImageA.Data &&
           rig.board.McuIsp()->WriterBank(1) == unit.WriterImageB.Data;
    f.programmed = 2L * firmware::kWriterImageSize;
    return f;
}

// ---- Whole window runs ----

// The program with its windows created and the printer port chosen, the
// firmware files in its folder.
struct WindowRig : ProgramRig {
    explicit WindowRig(board::SimBoard::IspTarget target) : ProgramRig(target) {
        app->CreateWindows();
        app->fConfigForm->Show();
        app->fConfigForm->rgCom->SetItemIndex(vex::kCommIic);
    }
    std::string Hex(const std::string& name, const std::vector<uint8_t>& data) {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << testing_support::IntelHexOf(data);
        return path;
    }
    int Pages() {
        int pages = board.McuIsp() ? board.McuIsp()->PagesProgrammed() : 0;
        if (board.SecondMcuIsp()) pages += board.SecondMcuIsp()->PagesProgrammed();
        return pages;
    }
    // The run and what it took.
    RunFigures Run(const std::function<void()>& run, const std::function<bool()>& passed) {
        const int before = Pages();
        RunFigures f = Measure(board, port, [&] {
            run();
            return !unexpected && passed();
        });
        f.programmed = 256L * (Pages() - before);
        return f;
    }
};

// The "KSX 7310 ISP" window shown with a 64 KB bank 0 and a 30 KB extend
// file loaded.
vex::TSflash& ShowKsx7310WithBanks(WindowRig& rig) {
    rig.app->fAdvancedSettingForm->CheckBoxAutoSearch->SetChecked(false);
    vex::TSflash& w = *rig.app->Sflash;
    w.Show();
    rig.dialogs.AnswerOpenFile(rig.Hex("Mon_Series.hex", Seeded(0, firmware::kBankSize)));
    w.Button1Click();
    rig.dialogs.AnswerOpenFile(rig.Hex("Mon_Extend.hex", Seeded(1, 30 * 1024)));
    w.Button2Click();
    return w;
}

// "Both": both banks, CRC and mass erase.
RunFigures Ksx7310BothRun() {
    WindowRig rig(board::SimBoard::IspTarget::Ksx7310);
    vex::TSflash& w = ShowKsx7310WithBanks(rig);
    return rig.Run([&w] { w.bbTCONClick(); }, [&w] { return w.PassNg->Caption() == "PASS"; });
}

// "1 To 4 Writer": both writer files, then bank 0 and the extend bank.
RunFigures Ksx7310WriterRun() {
    WindowRig rig(board::SimBoard::IspTarget::Ksx7310);
    vex::TSflash& w = ShowKsx7310WithBanks(rig);
    const auto writer0 = Seeded(2, 4096), writer1 = Seeded(3, 4096);
    vex::TForm_LD& chooser = *rig.app->Form_LD;
    rig.dialogs.AnswerOpenFile(rig.Hex("Writer.h00", writer0));
    chooser.Button1Click();
    rig.dialogs.AnswerOpenFile(rig.Hex("Writer.h01", writer1));
    chooser.Button2Click();
    rig.dialogs.AnswerModal(ui::mrOk);  // the chooser, shown by picking the writer
    w.TargetBankSelect->SetItemIndex(3);
    // The writer takes the key the program's setting gives.
    platform::IniFile(rig.app->settings.DefaultIniFilePath())
        .WriteString(vex::setting::kWriterSection, vex::setting::kWriterEntryKey, "3C5A");
    board::McuIspEngine& chip = *rig.board.McuIsp();
    chip.SetWriterKey(0x3C, 0x5A);
    return rig.Run([&w] { w.bbTCONClick(); }, [&] {
        const auto bank0 = chip.WriterBank(0), bank1 = chip.WriterBank(1);
        return std::equal(writer0.begin(), writer0.end(), bank0.begin()) &&
               std::equal(writer1.begin(), writer1.end(), bank1.begin()) && !chip.InWriterMode();
    });
}

// "All": bank 0 picked, banks 1 and 2 found beside it.
void LoadAll(WindowRig& rig, vex::TfISP2_Form& w) {
    rig.app->fAdvancedSettingForm->CheckBoxAutoSearch->SetChecked(true);
    w.Show();
    w.RadioGroup2->SetItemIndex(vex::TfISP2_Form::kAll);
    const std::string bank0 = rig.Hex("Fw.H00", Seeded(4, firmware::kBankSize));
    rig.Hex("Fw.H01", Seeded(5, firmware::kBankSize));
    rig.Hex("Fw_e.hex", Seeded(6, 0x7800));
    rig.dialogs.AnswerOpenFile(bank0, 1);
    w.Button1Click();
}

RunFigures Ksx7320AllRun() {
    WindowRig rig(board::SimBoard::IspTarget::Ksx7320);
    vex::TfISP2_Form& w = *rig.app->fISP2_Form;
    LoadAll(rig, w);
    return rig.Run([&w] { w.bbTCONClick(); }, [&w] { return w.PassNg->Caption() == "PASS"; });
}

// "1 To 4 Writer": the four writer rows, M1 then M2.
RunFigures Ksx7320WriterRun() {
    WindowRig rig(board::SimBoard::IspTarget::Ksx7320);
    vex::TfISP2_Form& w = *rig.app->fISP2_Form;
    std::vector<std::string> rows;
    for (int row = 0; row < vex::TfISP2_Form::kWriterRows; ++row) {
        std::string name = "W";  // appended: GCC 12 warns falsely (-Wrestrict) on "W" + a temporary
        name += std::to_string(row) + ".hex";
        rows.push_back(rig.Hex(name, Seeded(10 + row, 4096)));
    }
    w.AttachWriterFiles({[rows](int row) { return rows[static_cast<size_t>(row)]; }, [](int) { return true; }, [] {}});
    LoadAll(rig, w);
    w.RadioGroup2->SetItemIndex(vex::TfISP2_Form::kWriter);
    const int m2Before = rig.board.SecondMcuIsp() ? rig.board.SecondMcuIsp()->PagesProgrammed() : 0;
    return rig.Run([&w] { w.bbTCONClick(); }, [&] {
        return rig.board.SecondMcuIsp() && rig.board.SecondMcuIsp()->PagesProgrammed() > m2Before;
    });
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    long errors = 0;
    auto check = [&errors](const char* title, const std::vector<RunFigures>& runs) {
        if (Consistent(runs)) return;
        ++errors;
        std::fprintf(stderr, "%s: a run failed or counted differently\n", title);
    };

    std::printf("ISP runs on the simulated board, %d runs each\n", kRuns);
    const auto flashPort = Repeat([] { return SerialFlashBank(vex::kCommIic); });
    const auto flashUsb = Repeat([] { return SerialFlashBank(vex::kCommUsb); });
    check("serial-flash bank, port", flashPort);
    check("serial-flash bank, bridge", flashUsb);
    PrintPort("One 64 KB bank on the serial-flash programmer", flashPort);
    PrintTimes(flashPort);
    PrintUsb("One 64 KB bank on the serial-flash programmer", flashUsb);
    PrintTimes(flashUsb);

    const auto mcuPort = Repeat([] { return Ksx7310Bank(vex::kCommIic); });
    const auto mcuUsb = Repeat([] { return Ksx7310Bank(vex::kCommUsb); });
    check("KSX7310 bank, port", mcuPort);
    check("KSX7310 bank, bridge", mcuUsb);
    PrintPort("One 64 KB KSX7310 bank 0 through the MCU unit", mcuPort);
    PrintTimes(mcuPort);
    PrintUsb("One 64 KB KSX7310 bank 0 through the MCU unit", mcuUsb);
    PrintTimes(mcuUsb);

    const auto writer = Repeat(Ksx7310WriterDownload);
    check("KSX7310 writer download", writer);
    PrintPort("KSX7310 1-to-4 writer download, both 64 KB images", writer);
    constexpr long kProtocolBus = 2L * firmware::kPageCount * 261;
    const double writerBytes = static_cast<double>(writer.front().programmed);
    std::printf("  bus bytes            %9ld: %.4f per programmed byte\n", writer.front().busBytes,
                writer.front().busBytes / writerBytes);
    std::printf("  the protocol's own   %9ld: %.4f per programmed byte (261 per 256-byte page), ratio %.3f\n",
                kProtocolBus, kProtocolBus / writerBytes,
                RatioTo(writer.front().busBytes, kProtocolBus));
    PrintTimes(writer);

    const std::pair<const char*, RunFigures (*)()> windowRuns[] = {
        {"KSX 7310 ISP window, \"Both\" run", Ksx7310BothRun},
        {"KSX 7310 ISP window, 1-to-4 writer run", Ksx7310WriterRun},
        {"KSX 7320 ISP window, \"All\" run", Ksx7320AllRun},
        {"KSX 7320 ISP window, two-chip writer run", Ksx7320WriterRun},
    };
    for (const auto& [title, run] : windowRuns) {
        const auto runs = Repeat(run);
        check(title, runs);
        PrintPort(title, runs);
        PrintTimes(runs);
    }
    return errors == 0 && ratiosBelowMinimum == 0 ? 0 : 1;
}
