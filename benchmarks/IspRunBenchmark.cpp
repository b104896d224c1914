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
// Run by hand: build/<dir>/benchmarks/isp_run_bench

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/VexBench.h"
#include "context/SettingNames.h"
#include "benchmarks/CountingPortIo.h"
#include "board/SimBoard.h"
#include "isp/IspRunLog.h"
#include "isp/IspTransfer.h"
#include "isp/Ksx7310Unit.h"
#include "isp/McuIspControls.h"
#include "isp/SerialFlashIsp.h"
#include "isp/image/BankImage.h"
#include "link/BoardLink.h"
#include "link/Pacer.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/PortIo.h"
#include "ui/Memo.h"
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

// The KSX 7310 window's controls as a run on "Mass Erase" sees them; the log
// goes nowhere.
struct BenchMcuControls : vex::McuIspControls {
    int EraseTypeIndex() override { return 0; }
    int ExtendSizeIndex() override { return 31; }
    std::string ExtendSizeText() override { return "32"; }
    void SetExtendSizeIndex(int) override {}
    bool ExtendTrueSizeChecked() override { return false; }
    int DownloadTypeIndex() override { return 1; }
    int OpenFilterIndex() override { return 2; }
    void SetOpenFilterIndex(int) override {}
    std::string BankPath(int) override { return {}; }
    std::string WriterPath(int) override { return {}; }
    void ShowFileLength(int, const std::string&) override {}
    void ShowPromLength(int, const std::string&) override {}
    void ShowBankSum(int, const std::string&) override {}
    void ShowLogLine(int, const std::string&) override {}
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void SetParam(const std::string&, uint32_t) override {}
};

// Address, written and read bytes in the bus log.
long BusBytes(const board::I2cBus& bus) {
    long bytes = 0;
    for (const auto& event : bus.Log()) bytes += event != "S" && event != "Sr" && event != "P" && event[0] != '!';
    return bytes;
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
    firmware::BuildPages(image, 0, vex::SerialFlashIsp::kControlSlave, 0x70, pages);
    constexpr double kBytes = firmware::kBankSize;

    ui::Memo memo;
    vex::IspRunLog log(memo, 265);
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

    // The MCU unit works on a program context of its own, on the same board.
    link.usb.UsbClose();
    board.SetIspTarget(board::SimBoard::IspTarget::Ksx7310);
    char folderName[] = "/tmp/isp_run_bench-XXXXXX";
    if (!::mkdtemp(folderName)) return 1;
    const std::filesystem::path folder = folderName;
    ui::ScriptedDialogs dialogs;
    vex::VexBench program(vex::VexServices{
        clock, pacer, dialogs, folder, folder, port, board.usbBridge, [](int) { return std::string("/nonexistent"); },
        [](const std::filesystem::path&, const std::vector<std::string>&, std::string*) { return false; }});
    BenchMcuControls controls;
    vex::Ksx7310Unit unit(program, controls);
    unit.BankImage().Data = image.Data;
    unit.TrueSize = firmware::kBankSize;
    unit.IspBuildPages7310(unit.TrueSize);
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
    if (!unit.IspProgramWriterBank7310(0, unit.WriterImageA, 0xFFFF)) ++errors;
    if (!unit.IspProgramWriterBank7310(1, unit.WriterImageB, 0xFFFF)) ++errors;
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
    return errors == 0 ? 0 : 1;
}
