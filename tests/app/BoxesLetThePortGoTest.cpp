// No box waits for the user while its program holds the printer port: while
// each box a port program shows in the middle of a command is up, another
// program of the tool set gets the port (a claim of the simulated port's
// lock file, as every program on the simulated board makes it), where before
// it waited out its bound and was told the port was in use.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/ConnectionWindow.h"
#include "app/VexBench.h"
#include "flashwriter/KSX7310Write.h"
#include "isp/SerialFlashWindow.h"
#include "link/LinkKind.h"
#include "platform/LockFileClaim.h"
#include "tests/flashwriter/FlashPenProgramFixture.h"
#include "tests/support/FileContents.h"
#include "tests/support/PortHolder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VexFixture.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/RadioButton.h"
#include "ui/RadioGroup.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Well within the programs' own bound (3 s), so a claim the box kept waiting
// is refused, while a free port is granted at once even on a loaded machine.
constexpr auto kOtherProgramsBound = 1s;

// One command whose box is looked at: it shares its port through lock,
// queues what its boxes need and runs the command.
struct BoxCase {
    const char* name;
    const char* box;  // the start of the box's text, or the modal window's caption
    std::function<void(const fs::path& lock, ui::ScriptedDialogs*& dialogs, std::function<void()>& run)> setUp;
};

// flashpen's KSX7310 writer on the simulated wiring, with nothing attached
// to the bus: a run ends at its link check.
struct KsxWriter {
    flashwriter_test::FlashPenProgramFixture f;
    flashpen::KSX7310Write* window = nullptr;
    explicit KsxWriter(const fs::path& lock) {
        f.wiring.ShareClaimsThrough(lock);
        f.Start();
        window = &f.OpenKsx();
    }
};

// vexbench's Serial Flash window on the printer port, bank 6 ticked and
// loaded (no other bank), on the simulated KSX6690.
struct SerialFlash {
    testing_support::VexFixture f;
    testing_support::TempFolder files;
    vex::TfISP_Form* window = nullptr;
    fs::path bank6 = files / "bank6.bin";
    explicit SerialFlash(const fs::path& lock) {
        f.board.printerPort.ShareClaimsThrough(lock);
        f.Start();
        f.app.fConfigForm->rgCom->SetItemIndex(vex::kCommIic);
        f.board.SetIspTarget(board::SimBoard::IspTarget::Ksx6690, 0);
        f.app.fAdvancedSettingForm->CheckBoxAutoSearch->SetChecked(false);
        window = &*f.app.fISP_Form;
        for (int bank = 0; bank < 8; ++bank) window->chkBk[bank]->SetChecked(bank == 6);
        testing_support::WriteBytes(bank6, std::string(0x250, '\x5A'));
        f.dialogs.AnswerOpenFile(bank6.string(), vex::TfISP_Form::kRawFile);
        window->BankButtonClick(6);
    }
};

TEST(BoxesLetThePortGo, AnotherProgramGetsThePortWhileEachBoxIsUp) {
    std::optional<KsxWriter> ksx;
    std::optional<SerialFlash> flash;
    std::optional<testing_support::PortHolder> holder;
    const BoxCase cases[] = {
        {"flashpen KSX7310 Run, bank 1 not loaded", "Please load code in Buffer 1",
         [&](const fs::path& lock, ui::ScriptedDialogs*& dialogs, std::function<void()>& run) {
             ksx.emplace(lock);
             dialogs = &ksx->f.dialogs;
             run = [&] { ksx->window->Run->Click(); };
         }},
        // The port's own box: the program that was refused holds nothing and
        // waits for nothing once the holder lets go.
        {"flashpen KSX7310 Run refused by another program", "The printer port",
         [&](const fs::path& lock, ui::ScriptedDialogs*& dialogs, std::function<void()>& run) {
             ksx.emplace(lock);
             dialogs = &ksx->f.dialogs;
             ksx->window->EraseOp->SetChecked(true);
             holder.emplace(lock);
             ASSERT_TRUE(holder->Holding());
             run = [&] { ksx->window->Run->Click(); };
         }},
        // The "Err message" window of a run whose entry got no answer.
        {"vexbench Serial Flash erase, link check failed", "Err message",
         [&](const fs::path& lock, ui::ScriptedDialogs*& dialogs, std::function<void()>& run) {
             flash.emplace(lock);
             dialogs = &flash->f.dialogs;
             flash->window->RadioGroup1->SetItemIndex(1);
             flash->f.board.SetIspAbsent(true);
             flash->f.dialogs.AnswerModal(ui::mrOk);
             run = [&] { flash->window->bbTCONClick(); };
         }},
        // A bank file gone between its load and the run, told in the middle
        // of the run.
        {"vexbench Serial Flash run, bank file gone", "Can not open file Bank6",
         [&](const fs::path& lock, ui::ScriptedDialogs*& dialogs, std::function<void()>& run) {
             flash.emplace(lock);
             dialogs = &flash->f.dialogs;
             fs::remove(flash->bank6);
             run = [&] { flash->window->bbTCONClick(); };
         }},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder folder;
        const fs::path lock = folder / "simulated-printer-port.lock";
        ui::ScriptedDialogs* dialogs = nullptr;
        std::function<void()> run;
        c.setUp(lock, dialogs, run);
        ASSERT_NE(dialogs, nullptr);
        dialogs->ClearCalls();
        int shown = 0;
        std::optional<platform::PortClaimResult> other;
        dialogs->WhileShown = [&](const ui::DialogCall& call) {
            const std::string& text = call.kind == ui::DialogKind::ShowModal ? call.caption : call.text;
            if (text.rfind(c.box, 0) != 0) return;
            ++shown;
            if (holder) holder->Release();
            platform::LockFileClaim otherProgram(lock);
            other = otherProgram.Claim(kOtherProgramsBound);
            otherProgram.Release();
        };
        run();
        dialogs->WhileShown = {};
        EXPECT_EQ(shown, 1) << "the box was shown once";
        ASSERT_TRUE(other.has_value());
        EXPECT_TRUE(other->Granted()) << "another program was kept from the port while the box was up: "
                                      << other->error;
        holder.reset();
        ksx.reset();
        flash.reset();
    }
}

}  // namespace
