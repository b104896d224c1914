// One full 64 KB bank programmed on the simulated serial-flash programmer,
// measured: over the printer port, the port accesses per programmed byte
// against those of the same per-page transfers (status read, record, 0x6F
// write, status read) sent bare through the same I2C master; over the USB
// bridge, the OUT bytes per programmed byte against those same transfers
// sent bare as bridge requests.
//
// Then one full 64 KB KSX7310 bank 0 programmed by the MCU unit, on the port
// and on the bridge: I2C bus bytes per programmed byte against those of the
// protocol's own per-page transfers (page address write, record, one status
// read on the port; one page request on the bridge), the port accesses per
// programmed byte, and the bridge's OUT bytes.
//
// Last the KSX7310 1-to-4 writer download, both 64 KB writer images on the
// port: bus bytes per programmed byte against the protocol's own 261 per
// 256 (the page address write and the 258-byte page write).
//
// Then whole window runs on the printer port, driven as a user drives them:
// the "KSX 7310 ISP" window's "Both" run and its 1-to-4 writer run, the
// "KSX 7320 ISP" window's "All" run and its two-chip writer run. Each prints
// the port accesses per programmed byte against bare `LptWriteBytes` calls
// sending the same wire bytes (every START-to-STOP or repeated-START stretch
// of the bus log, read bytes included, as one call on a port that goes
// nowhere), and the host CPU time per port access against a bare loop of
// accesses on the simulated board's port. Figures of one run; nothing is
// asserted on time.
//
// Run by hand: build/<dir>/benchmarks/isp_run_bench

#include <QApplication>
#include <algorithm>
#include <ctime>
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
#include "context/SettingNames.h"
#include "benchmarks/CountingPortIo.h"
#include "board/SimBoard.h"
#include "isp/IspLog.h"
#include "isp/IspTransfer.h"
#include "isp/Ksx7310IspWindow.h"
#include "isp/Ksx7310Unit.h"
#include "isp/Ksx7320IspWindow.h"
#include "isp/SerialFlashIsp.h"
#include "isp/WriterFileChooserWindow.h"
#include "isp/image/BankImage.h"
#include "link/BoardLink.h"
#include "link/BusLock.h"
#include "link/LptI2cMaster.h"
#include "link/Pacer.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/PortIo.h"
#include "tests/support/IntelHexText.h"
#include "ui/CheckBox.h"
#include "ui/Label.h"
#include "ui/RadioGroup.h"
#include "ui/ScriptedDialogs.h"

namespace {

using bench_support::CountingPortIo;

class QuietHost : public vex::LinkHost {
public:
    int ComPortIndex() override { return 0; }
    int BaudIndex() override { return 2; }
    void MessageBox(const std::string& text, const std::string&) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void Log(const std::string& line) override { std::fprintf(stderr, "%s\n", line.c_str()); }
};

long OutBytes(const board::UsbBridgeSim& bridge) {
    long bytes = 0;
    for (const auto& exchange : bridge.OutBlocks()) bytes += static_cast<long>(exchange.bytes.size());
    return bytes;
}

// Address, written and read bytes in the bus log.
long BusBytes(const board::I2cBus& bus) {
    long bytes = 0;
    for (const auto& event : bus.Log()) bytes += event != "S" && event != "Sr" && event != "P" && event[0] != '!';
    return bytes;
}


// ---- Whole window runs ----

// A printer port wired to nothing: SDA always reads low, so every transfer
// of the bare replay runs its full length, STOP included.
class NowherePort : public platform::PortIo {
public:
    void WritePort(uint16_t, uint8_t) override {}
    std::optional<uint8_t> ReadPort(uint16_t) override { return 0x80; }
};

// The bytes on the wire, one stretch per START or repeated START up to the
// next repeated START or STOP: address, written and read bytes.
std::vector<std::vector<uint8_t>> WireStretches(const board::I2cBus& bus) {
    std::vector<std::vector<uint8_t>> stretches;
    bool open = false;
    for (const auto& token : bus.Log()) {
        if (token == "S" || token == "Sr") {
            stretches.emplace_back();
            open = true;
        } else if (token == "P") {
            open = false;
        } else if (open && !token.empty() && token[0] != '!') {
            const size_t at = token[0] == '@' || token[0] == 'r' ? 1 : 0;
            if (token.size() >= at + 2)
                stretches.back().push_back(static_cast<uint8_t>(std::stoul(token.substr(at, 2), nullptr, 16)));
        }
    }
    return stretches;
}

// Port accesses of bare LptWriteBytes calls sending those stretches.
long BareWriteAccesses(const std::vector<std::vector<uint8_t>>& stretches) {
    NowherePort nowhere;
    CountingPortIo port(nowhere);
    vex::Pacer pacer(0);
    vex::BusLock lock;
    vex::LptI2cMaster master(port, pacer, lock);
    for (const auto& bytes : stretches)
        master.LptWriteBytes(static_cast<int32_t>(bytes.size()), vex::kIicStart | vex::kIicStop, bytes.data());
    return port.accesses;
}

double CpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// CPU seconds per access of a bare loop on the board's printer port: the
// idle bus's SCL high written again and the status read, no edge on the
// wire.
double BareAccessSeconds(platform::PortIo& port, long accesses) {
    const double start = CpuSeconds();
    for (long i = 0; i < accesses; i += 2) {
        port.WritePort(vex::LptI2cMaster::kControlPort, 0x08);
        port.ReadPort(vex::LptI2cMaster::kStatusPort);
    }
    return (CpuSeconds() - start) / static_cast<double>(accesses);
}

std::vector<uint8_t> Seeded(int seed, size_t size) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 7 + seed * 29 + (i >> 8) * 3 + 1);
    return data;
}

// The program on a fresh simulated board, its windows created, the printer
// port chosen, the firmware files in a folder of its own. Unexpected dialogs
// count as errors.
struct WindowRig {
    WindowRig(board::SimBoard::IspTarget target, long& errors)
        : dialogs([&errors](const std::string& failure) {
              ++errors;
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
        app->CreateWindows();
        app->fConfigForm->Show();
        app->fConfigForm->rgCom->SetItemIndex(vex::kCommIic);
    }
    ~WindowRig() {
        app.reset();
        if (!folder.empty()) std::filesystem::remove_all(folder);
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

    board::SimBoard board;
    CountingPortIo port{board.printerPort};
    platform::ManualClock clock;
    vex::Pacer pacer{0};
    ui::ScriptedDialogs dialogs;
    std::filesystem::path folder;
    std::unique_ptr<vex::VexBench> app;
};

// Runs one window run and prints its two ratios; false when nothing was
// programmed.
bool MeasureRun(WindowRig& rig, const char* title, const std::function<void()>& run) {
    rig.port.accesses = 0;
    rig.board.pcBus.ClearLog();
    const int pagesBefore = rig.Pages();
    const double start = CpuSeconds();
    run();
    const double cpu = CpuSeconds() - start;
    const long accesses = rig.port.accesses;
    const long programmed = 256L * (rig.Pages() - pagesBefore);
    const auto stretches = WireStretches(rig.board.pcBus);
    long wireBytes = 0;
    for (const auto& bytes : stretches) wireBytes += static_cast<long>(bytes.size());
    const long bare = BareWriteAccesses(stretches);
    const double perAccess = accesses > 0 ? cpu / static_cast<double>(accesses) : 0.0;
    const double barePerAccess = BareAccessSeconds(rig.board.printerPort, accesses > 0 ? accesses : 2);
    std::printf("\n%s (%ld bytes programmed, %ld wire bytes in %zu stretches)\n", title, programmed, wireBytes,
                stretches.size());
    if (programmed == 0) return false;
    const double bytes = static_cast<double>(programmed);
    std::printf("  port accesses            %ld: %.2f per programmed byte\n", accesses, accesses / bytes);
    std::printf("  bare LptWriteBytes       %ld: %.2f per programmed byte (ratio %.3f)\n", bare, bare / bytes,
                bare > 0 ? static_cast<double>(accesses) / static_cast<double>(bare) : 0.0);
    std::printf("  CPU per port access      %.1f ns; bare port loop %.1f ns (ratio %.2f)\n", perAccess * 1e9,
                barePerAccess * 1e9, barePerAccess > 0 ? perAccess / barePerAccess : 0.0);
    return true;
}

void RunKsx7310Windows(long& errors) {
    // "Both": a 64 KB bank 0 and a 30 KB extend file, CRC and mass erase.
    {
        WindowRig rig(board::SimBoard::IspTarget::Ksx7310, errors);
        rig.app->fAdvancedSettingForm->CheckBoxAutoSearch->SetChecked(false);
        vex::TSflash& w = *rig.app->Sflash;
        w.Show();
        rig.dialogs.AnswerOpenFile(rig.Hex("Mon_Series.hex", Seeded(0, firmware::kBankSize)));
        w.Button1Click();
        rig.dialogs.AnswerOpenFile(rig.Hex("Mon_Extend.hex", Seeded(1, 30 * 1024)));
        w.Button2Click();
        if (!MeasureRun(rig, "KSX 7310 ISP window, \"Both\" run, printer port", [&w] { w.bbTCONClick(); }) ||
            w.PassNg->Caption() != "PASS") {
            ++errors;
            std::fprintf(stderr, "7310 \"Both\" run: \"%s\"\n", w.PassNg->Caption().c_str());
        }
    }
    // "1 To 4 Writer": both writer files, then bank 0 and the extend bank.
    {
        WindowRig rig(board::SimBoard::IspTarget::Ksx7310, errors);
        rig.app->fAdvancedSettingForm->CheckBoxAutoSearch->SetChecked(false);
        vex::TSflash& w = *rig.app->Sflash;
        w.Show();
        rig.dialogs.AnswerOpenFile(rig.Hex("Mon_Series.hex", Seeded(0, firmware::kBankSize)));
        w.Button1Click();
        rig.dialogs.AnswerOpenFile(rig.Hex("Mon_Extend.hex", Seeded(1, 30 * 1024)));
        w.Button2Click();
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
        const bool ran = MeasureRun(rig, "KSX 7310 ISP window, 1-to-4 writer run, printer port", [&w] { w.bbTCONClick(); });
        const auto bank0 = chip.WriterBank(0), bank1 = chip.WriterBank(1);
        if (!ran || !std::equal(writer0.begin(), writer0.end(), bank0.begin()) ||
            !std::equal(writer1.begin(), writer1.end(), bank1.begin()) || chip.InWriterMode()) {
            ++errors;
            std::fprintf(stderr, "7310 writer run: writer banks differ from the writer files (\"%s\")\n",
                         rig.app->HintMessage.c_str());
        }
    }
}

void RunKsx7320Windows(long& errors) {
    // "All": bank 0 picked, banks 1 and 2 found beside it.
    auto loadAll = [](WindowRig& rig, vex::TfISP2_Form& w) {
        rig.app->fAdvancedSettingForm->CheckBoxAutoSearch->SetChecked(true);
        w.Show();
        w.RadioGroup2->SetItemIndex(vex::TfISP2_Form::kAll);
        const std::string bank0 = rig.Hex("Fw.H00", Seeded(4, firmware::kBankSize));
        rig.Hex("Fw.H01", Seeded(5, firmware::kBankSize));
        rig.Hex("Fw_e.hex", Seeded(6, 0x7800));
        rig.dialogs.AnswerOpenFile(bank0, 1);
        w.Button1Click();
    };
    {
        WindowRig rig(board::SimBoard::IspTarget::Ksx7320, errors);
        vex::TfISP2_Form& w = *rig.app->fISP2_Form;
        loadAll(rig, w);
        if (!MeasureRun(rig, "KSX 7320 ISP window, \"All\" run, printer port", [&w] { w.bbTCONClick(); }) ||
            w.PassNg->Caption() != "PASS") {
            ++errors;
            std::fprintf(stderr, "7320 \"All\" run: \"%s\"\n", w.PassNg->Caption().c_str());
        }
    }
    // "1 To 4 Writer": the four writer rows, M1 then M2.
    {
        WindowRig rig(board::SimBoard::IspTarget::Ksx7320, errors);
        vex::TfISP2_Form& w = *rig.app->fISP2_Form;
        std::vector<std::string> rows;
        for (int row = 0; row < vex::TfISP2_Form::kWriterRows; ++row)
            rows.push_back(rig.Hex("W" + std::to_string(row) + ".hex", Seeded(10 + row, 4096)));
        w.AttachWriterFiles({[rows](int row) { return rows[static_cast<size_t>(row)]; }, [](int) { return true; }, [] {}});
        loadAll(rig, w);
        w.RadioGroup2->SetItemIndex(vex::TfISP2_Form::kWriter);
        const int m2Before = rig.board.SecondMcuIsp() ? rig.board.SecondMcuIsp()->PagesProgrammed() : 0;
        const bool ran = MeasureRun(rig, "KSX 7320 ISP window, two-chip writer run, printer port", [&w] { w.bbTCONClick(); });
        const int m2Pages = rig.board.SecondMcuIsp() ? rig.board.SecondMcuIsp()->PagesProgrammed() - m2Before : 0;
        if (!ran || m2Pages == 0) {
            ++errors;
            std::fprintf(stderr, "7320 writer run: M2 got %d pages\n", m2Pages);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    board::SimBoard board;
    board.SetIspTarget(board::SimBoard::IspTarget::Ksx6690, 0);
    CountingPortIo port(board.printerPort);
    QuietHost host;
    platform::ManualClock clock;
    vex::Pacer pacer(0);
    vex::BoardLink link(host, clock, pacer, port, board.usbBridge, [](int) { return std::string("/nonexistent"); });

    firmware::BankImage image;
    for (uint32_t i = 0; i < firmware::kBankSize; ++i) image.Data[i] = static_cast<uint8_t>(i * 13 + 5);
    firmware::PageRecordTable pages;
    firmware::BuildPages(image, 0, firmware::SerialFlashChip().slaves.control, firmware::SerialFlashChip().dataPort, pages);
    constexpr double kBytes = firmware::kBankSize;

    vex::IspLog log(265);
    vex::IspTransfer transfer(link);
    long errors = 0;
    vex::SerialFlashIsp isp(transfer, clock, log, [&errors](const std::string& message) {
        ++errors;
        std::fprintf(stderr, "%s\n", message.c_str());
    });
    isp.pages = &pages;
    isp.length = 0;

    // The bare per-page transfers through the link's own transports.
    auto barePages = [&] {
        for (int p = 0; p < firmware::kPageCount; ++p) {
            transfer.ReadRegister(0x94, 0x6F);
            transfer.WritePage(0x96, 0x92, static_cast<uint16_t>(p * 256), pages.Records[p]);
            transfer.WriteRegister(0x94, 0x6F, 0xA0);
            transfer.ReadRegister(0x94, 0x6F);
        }
    };

    std::printf("One 64 KB bank on the simulated serial-flash programmer\n\n");
    for (const int commType : {vex::kCommIic, vex::kCommUsb}) {
        link.SetCommType(commType);
        isp.IspEnter6690();
        port.accesses = 0;
        board.usbBridge.ClearLog();
        const int pagesBefore = board.SerialFlashIsp()->PagesProgrammed();
        isp.IspProgramBank6690(1);
        const int programmed = board.SerialFlashIsp()->PagesProgrammed() - pagesBefore;
        const long runAccesses = port.accesses;
        const long runOut = OutBytes(board.usbBridge);
        port.accesses = 0;
        board.usbBridge.ClearLog();
        barePages();
        const long bareAccesses = port.accesses;
        const long bareOut = OutBytes(board.usbBridge);
        isp.IspLeave6690();
        if (commType == vex::kCommIic) {
            std::printf("Printer port (%d pages programmed)\n", programmed);
            std::printf("  port accesses            %ld: %.2f per programmed byte\n", runAccesses, runAccesses / kBytes);
            std::printf("  bare per-page transfers  %ld: %.2f per programmed byte (ratio %.3f)\n", bareAccesses,
                        bareAccesses / kBytes, static_cast<double>(runAccesses) / static_cast<double>(bareAccesses));
        } else {
            std::printf("\nUSB bridge (%d pages programmed)\n", programmed);
            std::printf("  OUT bytes                %ld: %.3f per programmed byte\n", runOut, runOut / kBytes);
            std::printf("  bare per-page transfers  %ld: %.3f per programmed byte (ratio %.3f)\n", bareOut,
                        bareOut / kBytes, static_cast<double>(runOut) / static_cast<double>(bareOut));
        }
    }

    // The MCU unit works on a program of its own, on the same board.
    link.CloseBridge();
    board.SetIspTarget(board::SimBoard::IspTarget::Ksx7310);
    char folderName[] = "/tmp/isp_run_bench-XXXXXX";
    if (!::mkdtemp(folderName)) return 1;
    const std::filesystem::path folder = folderName;
    ui::ScriptedDialogs dialogs;
    vex::VexBench program(vex::VexServices{
        clock, pacer, dialogs, folder, folder, port, board.usbBridge, [](int) { return std::string("/nonexistent"); },
        [](const std::filesystem::path&, const std::vector<std::string>&, std::string*) { return false; }});
    // A run on "Mass Erase": the unit's default choices.
    vex::Ksx7310Unit unit(program.ForIsp());
    unit.BankImage().Data = image.Data;
    unit.SetTrueSize(firmware::kBankSize);
    unit.IspBuildPages7310(unit.TrueSize());
    vex::IspTransfer mcuTransfer(program.link);
    auto bareMcuPages = [&](bool usb) {
        for (int p = 0; p < firmware::kPageCount; ++p) {
            if (!usb) mcuTransfer.WriteBytes(0x96, 0x92, std::vector<uint8_t>{static_cast<uint8_t>(p), 0x00});
            mcuTransfer.WritePage(0x96, 0x92, static_cast<uint16_t>(p * 256), unit.PageRecordTable().Records[p]);
            if (!usb) mcuTransfer.ReadRegister(0x94, 0x90);
        }
    };
    std::printf("\nOne 64 KB KSX7310 bank 0 through the MCU unit\n");
    for (const int commType : {vex::kCommIic, vex::kCommUsb}) {
        const bool usb = commType == vex::kCommUsb;
        program.link.SetCommType(commType);  // the program has no connection window: its link choice is this
        if (!unit.IspCheckLink7310()) ++errors;
        port.accesses = 0;
        board.pcBus.ClearLog();
        board.usbBridge.ClearLog();
        const int pagesBefore = board.McuIsp()->PagesProgrammed();
        if (!unit.IspProgramBank7310(0)) ++errors;
        const int programmed = board.McuIsp()->PagesProgrammed() - pagesBefore;
        const long runBus = BusBytes(board.pcBus), runAccesses = port.accesses, runOut = OutBytes(board.usbBridge);
        port.accesses = 0;
        board.pcBus.ClearLog();
        board.usbBridge.ClearLog();
        bareMcuPages(usb);
        const long bareBus = BusBytes(board.pcBus), bareAccesses = port.accesses, bareOut = OutBytes(board.usbBridge);
        unit.IspLeave7310();
        std::printf("\n%s (%d pages programmed)\n", usb ? "USB bridge" : "Printer port", programmed);
        std::printf("  bus bytes                %ld: %.3f per programmed byte\n", runBus, runBus / kBytes);
        std::printf("  bare per-page transfers  %ld: %.3f per programmed byte (ratio %.3f)\n", bareBus, bareBus / kBytes,
                    static_cast<double>(runBus) / static_cast<double>(bareBus));
        if (usb) {
            std::printf("  OUT bytes                %ld: %.3f per programmed byte (bare %ld, ratio %.3f)\n", runOut,
                        runOut / kBytes, bareOut, static_cast<double>(runOut) / static_cast<double>(bareOut));
        } else {
            std::printf("  port accesses            %ld: %.2f per programmed byte (bare %ld, ratio %.3f)\n", runAccesses,
                        runAccesses / kBytes, bareAccesses,
                        static_cast<double>(runAccesses) / static_cast<double>(bareAccesses));
        }
    }

    // The writer download: the writer takes the key the program's setting gives.
    program.link.SetCommType(vex::kCommIic);
    platform::IniFile(program.settings.DefaultIniFilePath())
        .WriteString(vex::setting::kWriterSection, vex::setting::kWriterEntryKey, "3C5A");
    board.McuIsp()->SetWriterKey(0x3C, 0x5A);
    for (uint32_t i = 0; i < firmware::kWriterImageSize; ++i) {
        unit.WriterImageA.Data[i] = static_cast<uint8_t>(i * 7 + 1);
        unit.WriterImageB.Data[i] = static_cast<uint8_t>(i * 11 + 3);
    }
    if (!unit.IspSendEntryKey() || !unit.IspEraseWriter7310()) ++errors;
    board.pcBus.ClearLog();
    port.accesses = 0;
    if (!unit.IspProgramWriterBank7310(vex::WriterBank::A, unit.WriterImageA, 0xFFFF)) ++errors;
    if (!unit.IspProgramWriterBank7310(vex::WriterBank::B, unit.WriterImageB, 0xFFFF)) ++errors;
    const long writerBus = BusBytes(board.pcBus), writerAccesses = port.accesses;
    unit.IspFinishWriter7310();
    if (board.McuIsp()->WriterBank(0) != unit.WriterImageA.Data ||
        board.McuIsp()->WriterBank(1) != unit.WriterImageB.Data)
        ++errors;
    constexpr double kWriterBytes = 2.0 * firmware::kWriterImageSize;
    constexpr long kProtocolBus = 2L * firmware::kPageCount * 261;
    std::printf("\nKSX7310 1-to-4 writer download, both 64 KB images, printer port\n");
    std::printf("  bus bytes                %ld: %.4f per programmed byte\n", writerBus, writerBus / kWriterBytes);
    std::printf("  protocol's own           %ld: %.4f per programmed byte (ratio %.3f)\n", kProtocolBus,
                kProtocolBus / kWriterBytes, static_cast<double>(writerBus) / static_cast<double>(kProtocolBus));
    std::printf("  port accesses            %ld: %.2f per programmed byte\n", writerAccesses,
                writerAccesses / kWriterBytes);

    std::filesystem::remove_all(folder);

    RunKsx7310Windows(errors);
    RunKsx7320Windows(errors);
    return errors == 0 ? 0 : 1;
}
