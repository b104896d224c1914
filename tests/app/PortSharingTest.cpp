// Programs on one printer port as the Linux kernel shares it, each a process
// of its own on a model of the kernel's ppdev port (tests/support/
// ModelParport): every request of every process under ppdev's one lock, a
// claim that finds the port held asleep inside it. A program of the tool set
// waiting for the port freezes nobody: it waits outside the kernel (no
// request of the holder ever waits behind a claim asleep in it), gets the
// port when the holder lets go, and a debug monitor that lets go every few
// milliseconds does not keep it from the others. A program outside the tool
// set that holds the port (it claims without the node's claim) is tried in
// short claims until the bound, its work going on between them, and the
// refusal is told.

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <linux/ppdev.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "board/SimBoard.h"
#include "burner/idburner/Frmmain.h"
#include "burner/idburner/SimulatedBurnerBoard.h"
#include "platform/Clock.h"
#include "platform/SharedPort.h"
#include "probe/port/Iic2.h"
#include "probe/port/IicDelay.h"
#include "probe/port/IicPort.h"
#include "probe/port/PortAtAddress.h"
#include "tests/bench/DebugMessageBench.h"
#include "tests/support/FileContents.h"
#include "tests/support/ModelParport.h"
#include "tests/support/SpawnedProgram.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDialogs.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ToolBar.h"

namespace port_sharing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testing_support::ModelParport;
using testing_support::PpdevOnModel;

milliseconds Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
}

// What the other program does with the port.
enum class Holder {
    Operation,  // a program of the tool set, one operation until 0.3 s after the press began
    Monitor,    // vexbench's debug monitor, running
    Foreign,    // a program outside the tool set, holding the port until the press ended
};
constexpr milliseconds kOperationAfterPress{300};

const char* RoleName(Holder holder) {
    switch (holder) {
        case Holder::Operation: return "operation";
        case Holder::Monitor: return "monitor";
        case Holder::Foreign: return "foreign";
    }
    return "";
}

void Mark(const fs::path& file, const std::string& text = {}) { testing_support::WriteBytes(file, text); }

// The other program, started as a process of its own: it holds the port as
// its role says, marks "holding" in the report folder once it does (the
// operation "letting go" too, before it lets go), and at its end writes how
// many of its requests waited behind a claim asleep ("behind") and its
// longest pause between two requests done (ms, "longest").
TEST(PortSharingHelper, HoldsThePortAsItsRoleSays) {
    const char* role = std::getenv("BENCHDESK_TEST_ROLE");
    if (role == nullptr) GTEST_SKIP() << "started only by PortSharing.*";
    const fs::path kernelFolder = std::getenv("BENCHDESK_TEST_KERNEL");
    const fs::path report = std::getenv("BENCHDESK_TEST_REPORT");
    const std::string name = role;
    milliseconds longest{};
    int behind = 0;
    if (name == RoleName(Holder::Operation)) {
        PpdevOnModel model(nullptr, kernelFolder);
        platform::SharedPort shared(model.port.get());
        {
            const platform::SharedPort::Operation operation(shared);
            ASSERT_TRUE(shared.ReadPort(0x379).has_value()) << "claimed";
            model.kernel.MeasurePauses();
            Mark(report / "holding");
            while (!fs::exists(report / "pressing")) shared.WritePort(0x378, 0x0F);
            const auto start = std::chrono::steady_clock::now();
            while (Since(start) < kOperationAfterPress) shared.WritePort(0x378, 0x0F);
            EXPECT_EQ(model.kernel.RefusedRequests(), 0) << "the operation kept the port to its end";
            Mark(report / "letting go");
        }
        longest = model.kernel.LongestPause();
        behind = model.kernel.RequestsBehindASleepingClaim();
    } else if (name == RoleName(Holder::Foreign)) {
        ModelParport kernel(nullptr, 0x378, kernelFolder);
        const int fd = kernel.OtherClaims();
        ASSERT_GE(fd, 0);
        kernel.MeasurePauses();
        Mark(report / "holding");
        unsigned char status = 0;
        while (!fs::exists(report / "done")) kernel.Request(fd, PPRSTATUS, &status);
        kernel.OtherReleases(fd);
        longest = kernel.LongestPause();
        behind = kernel.RequestsBehindASleepingClaim();
    } else {
        std::shared_ptr<PpdevOnModel> model;
        testing_support::DebugMessageBench f([&](platform::PortIo& wiring) {
            model = std::make_shared<PpdevOnModel>(&wiring, kernelFolder);
            return std::shared_ptr<platform::PortIo>(model, model->port.get());
        });
        f.Page().CheckBox2->SetChecked(false);  // no auto stop
        f.Page().MonitorStartClick();
        ASSERT_TRUE(f.WaitFor([&] { return f.Firmware().Count(0x55) > 0; }));
        model->kernel.MeasurePauses();
        Mark(report / "holding");
        testing_support::WaitFor(
            [&] {
                QCoreApplication::processEvents();
                return fs::exists(report / "done");
            },
            60s);
        longest = model->kernel.LongestPause();
        behind = model->kernel.RequestsBehindASleepingClaim();
        f.Page().MonitorStopClick();
    }
    Mark(report / "longest", std::to_string(longest.count()));
    Mark(report / "behind", std::to_string(behind));
}

// A program of the tool set on the shared port, made before the other
// program starts and pressed while it holds the port.
class Program {
public:
    virtual ~Program() = default;
    // Whether the press read the board, and the boxes it showed.
    struct Pressed {
        bool read = false;
        std::vector<std::string> boxes;
    };
    virtual Pressed Press() = 0;
};

// idburner's Read.
class IdburnerRead final : public Program {
public:
    explicit IdburnerRead(const fs::path& kernel) : model_(&board_.printerPort, kernel) {
        clock_.SetCounterStep(1);
        idburner::WireForBurner(board_, clock_);
        window_ = std::make_unique<idburner::Frmmain>(dialogs_, *model_.port, clock_);
    }
    Pressed Press() override {
        window_->Toolbar1->ClickButton("read");
        return {window_->Status() == "读取成功！", dialogs_.Messages()};
    }

private:
    board::SimBoard board_;
    platform::ManualClock clock_;
    testing_support::TestDialogs dialogs_;
    PpdevOnModel model_;
    std::unique_ptr<idburner::Frmmain> window_;
};

// vexbench's Control Register page Read.
class VexbenchPageRead final : public Program {
public:
    explicit VexbenchPageRead(const fs::path& kernel)
        : bench_(1, nullptr, [&](platform::PortIo& wiring) {
              model_ = std::make_shared<PpdevOnModel>(&wiring, kernel);
              return std::shared_ptr<platform::PortIo>(model_, model_->port.get());
          }) {}
    Pressed Press() override {
        bench_.ClearLogs();
        vex::ControlRegisterPage& page = *bench_.Main().controlRegister;
        page.bbRead->Click();
        return {page.lbStatus->Caption() == "  O.K.", bench_.dialogs.Messages()};
    }

private:
    std::shared_ptr<PpdevOnModel> model_;
    testing_support::MainWindowBench bench_;
};

// The pin module's register-level read that ddcprobe's EDID transfers and
// flashpen's KSX7310 writer run on (its buffer of 257 or 21 entries): 16
// bytes of the EDID EEPROM.
class PinModuleRead final : public Program {
public:
    PinModuleRead(const fs::path& kernel, size_t bufferEntries)
        : model_(&board_.printerPort, kernel), master_(port_, timing_, bufferEntries) {
        // The board's port wired as the probe's bench adapter: SDA out data
        // bit 7, SDA in status bit 7, SCL out control bit 3, each set high.
        board_.printerPort.SetPinProfile(board::PinProfile{});
        port_.IspBoardTable[0] = {"bench", {0, true, 0x80}, {2, true, 0x08}, {1, true, 0x80}, {}};
        port_.IspBoardCount = 1;
        port_.InitPortImage();
    }
    Pressed Press() override {
        const bool read = master_.IicRead(0xA0, 0x00, 16) == 0;
        const auto& eeprom = board_.edidEeprom.Data();
        bool same = read;
        for (size_t i = 0; i < 16 && same; ++i) same = master_.IicReadBuf[i] == eeprom[i];
        return {same, {}};
    }

private:
    board::SimBoard board_;
    PpdevOnModel model_;
    probe::SamePortAtEveryAddress ports_{*model_.port};
    std::ostringstream warnings_;
    probe::IicPort port_{ports_, "/nonexistent", warnings_};
    platform::ManualClock clock_;
    probe::VirtualDelayLoop loop_{clock_, nullptr};
    probe::Iic timing_{clock_, loop_};
    probe::Iic2 master_;
};

TEST(PortSharing, AWaitingProgramFreezesNoOtherAndGetsThePortWhenItIsLetGo) {
    struct Case {
        const char* what;
        Holder holder;
        std::function<std::unique_ptr<Program>(const fs::path&)> program;
    };
    const auto idburner = [](const fs::path& k) { return std::make_unique<IdburnerRead>(k); };
    const Case cases[] = {
        {"idburner's read during an operation", Holder::Operation, idburner},
        {"vexbench's page Read during an operation", Holder::Operation,
         [](const fs::path& k) { return std::make_unique<VexbenchPageRead>(k); }},
        {"ddcprobe beside the debug monitor", Holder::Monitor,
         [](const fs::path& k) { return std::make_unique<PinModuleRead>(k, 257); }},
        {"flashpen beside the debug monitor", Holder::Monitor,
         [](const fs::path& k) { return std::make_unique<PinModuleRead>(k, 21); }},
        {"idburner beside the debug monitor", Holder::Monitor, idburner},
        {"idburner beside a program outside the tool set", Holder::Foreign, idburner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempFolder folder;
        const fs::path kernel = folder / "kernel";
        const fs::path report = folder / "report";
        fs::create_directories(report);
        const std::unique_ptr<Program> program = c.program(kernel);
        const pid_t other = testing_support::Spawn("/proc/self/exe", {"--gtest_filter=PortSharingHelper.*"},
                                                   {{"BENCHDESK_TEST_ROLE", RoleName(c.holder)},
                                                    {"BENCHDESK_TEST_KERNEL", kernel.string()},
                                                    {"BENCHDESK_TEST_REPORT", report.string()},
                                                    {"QT_QPA_PLATFORM", "offscreen"}});
        ASSERT_GT(other, 0);
        ASSERT_TRUE(testing_support::WaitFor([&] { return fs::exists(report / "holding"); }, 60s))
            << "the other program does not hold the port";

        Mark(report / "pressing");
        const auto start = std::chrono::steady_clock::now();
        const Program::Pressed pressed = program->Press();
        const milliseconds waited = Since(start);
        // A program of the tool set lets go within the bound: the press
        // reads the board (a claim past the bound would have refused it).
        const bool foreign = c.holder == Holder::Foreign;
        EXPECT_EQ(pressed.read, !foreign);
        if (c.holder == Holder::Operation) {
            EXPECT_TRUE(fs::exists(report / "letting go")) << "read before the operation let go";
        }
        if (!foreign) {
            EXPECT_EQ(pressed.boxes, std::vector<std::string>{});
        } else {
            // The refusal comes at the bound, told within a second of it.
            EXPECT_GE(waited, platform::SharedPort::kClaimBound);
            EXPECT_LT(waited, platform::SharedPort::kClaimBound + 1s);
            ASSERT_EQ(pressed.boxes.size(), 1u);
            EXPECT_NE(pressed.boxes[0].find(platform::PrinterPortBusy("/dev/parport0")), std::string::npos)
                << pressed.boxes[0];
        }

        Mark(report / "done");
        int status = 0;
        ASSERT_EQ(::waitpid(other, &status, 0), other);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other program failed";
        const std::string behind = testing_support::Contents(report / "behind");
        const std::string longest = testing_support::Contents(report / "longest");
        ASSERT_FALSE(behind.empty());
        ASSERT_FALSE(longest.empty());
        if (!foreign) {
            EXPECT_EQ(std::stoi(behind), 0) << "the other program waited behind a claim asleep in the kernel";
        } else {
            // Tried in short claims: the holder was served between them,
            // never frozen for the whole bound (a margin of a second over
            // a try that a loaded machine keeps).
            EXPECT_GE(std::stoi(behind), 2) << "the holder was not served between the tries";
            EXPECT_LT(milliseconds(std::stoi(longest)), 1s) << "the other program's longest pause";
        }
    }
}

}  // namespace port_sharing
