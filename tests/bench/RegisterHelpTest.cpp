// The register help on the project's own help file (tests/fixtures/help):
// topics shown in the help window, the window's open state, the fixed topics
// of slots 10 and 11, links inside the file, and what cannot be shown.

#include <gtest/gtest.h>
#include <signal.h>

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AdvancedSettingsWindow.h"
#include "bench/RegisterHelp.h"
#include "platform/HelpViewer.h"
#include "tests/support/HelpFiles.h"
#include "tests/support/ProcessGone.h"
#include "tests/support/VexFixture.h"
#include "ui/Edit.h"

namespace {

using testing_support::VexFixture;
using vex::RegisterHelp;

const std::string kFixture = BENCHDESK_HELP_FIXTURE;

struct HelpBench : VexFixture {
    HelpBench() {
        Start();
        SetHelpPath(kFixture);
    }

    // The path the advanced window's help-file edit holds, taken by the help.
    void SetHelpPath(const std::string& path) {
        app.fAdvancedSettingForm->Edit1->SetText(path);
        help.TakeHelpFilePath();
    }

    QTextBrowser& Browser() { return *help.HelpWindow()->findChild<QTextBrowser*>(); }
    std::string PageText() { return Browser().toPlainText().toStdString(); }

    RegisterHelp help{app.settings, app, dialogs};
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(RegisterHelp, ATopicOpensTheWindowOnItsPageUntilTheUserClosesIt) {
    HelpBench f;
    EXPECT_EQ(f.help.HelpFilePath(), kFixture);
    EXPECT_FALSE(f.help.IsHelpWindowOpen());
    EXPECT_EQ(f.help.HelpWindow(), nullptr);

    const struct {
        std::optional<int32_t> topic;  // none: the start page
        const char* page;
        const char* heading;
    } shown[] = {
        {0x6001A, "/reg-6001a.htm", "Register 0x1A: output timing"},
        {0x60031, "/reg-60031.htm", "Register 0x31: input format"},
        {0xA21A0, "/slot10.htm", "Slot 10 register summary"},
        {std::nullopt, "/start.htm", "Register help"},
        {0x6001A, "/reg-6001a.htm", "Register 0x1A: output timing"},
    };
    for (const auto& s : shown) {
        SCOPED_TRACE(s.page);
        EXPECT_TRUE(s.topic ? f.help.ShowTopic(*s.topic) : f.help.ShowStartPage());
        EXPECT_TRUE(f.help.IsHelpWindowOpen());
        EXPECT_EQ(f.help.ShownPage(), s.page);
        EXPECT_TRUE(Contains(f.PageText(), s.heading)) << f.PageText();
        EXPECT_EQ(f.help.HelpWindow()->windowTitle().toStdString(), "Bench Register Help");
    }
    QWidget* window = f.help.HelpWindow();

    window->close();  // the user closes the help window
    EXPECT_FALSE(f.help.IsHelpWindowOpen());
    EXPECT_TRUE(f.help.ShowTopic(0xB14CA)) << "the next topic opens it again";
    EXPECT_TRUE(f.help.IsHelpWindowOpen());
    EXPECT_EQ(f.help.HelpWindow(), window) << "one help window";
    EXPECT_TRUE(Contains(f.PageText(), "Slot 11 register summary"));
}

TEST(RegisterHelp, WhatCannotBeShownOpensNothing) {
    HelpBench f;
    const auto garbage = f.systemFolder / "garbage.chm";
    std::filesystem::copy_file(std::filesystem::path(kFixture).parent_path() / "start.htm", garbage);
    const struct {
        std::string path;
        int32_t topic;
    } cases[] = {
        {kFixture, 0x6001B},  // a register without a topic
        {kFixture, 0},        // the start page has no context number
        {"", 0x6001A},        // no help file set
        {(f.systemFolder / "missing.chm").string(), 0x6001A},
        {f.systemFolder.path().string(), 0x6001A},  // a folder
        {garbage.string(), 0x6001A},                // not a compiled help file
        {"/dev/zero", 0x6001A},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.topic));
        f.SetHelpPath(c.path);
        EXPECT_FALSE(f.help.ShowTopic(c.topic));
        EXPECT_EQ(f.help.HelpWindow(), nullptr) << "no window opens";
        EXPECT_FALSE(f.help.IsHelpWindowOpen());
    }
    f.SetHelpPath((f.systemFolder / "missing.chm").string());
    EXPECT_FALSE(f.help.HelpFileExists());
    EXPECT_FALSE(f.help.ShowStartPage());
    EXPECT_EQ(f.help.HelpWindow(), nullptr);

    // With the window open, a topic that cannot be shown leaves it as it is.
    f.SetHelpPath(kFixture);
    EXPECT_TRUE(f.help.HelpFileExists());
    ASSERT_TRUE(f.help.ShowTopic(0x60031));
    EXPECT_FALSE(f.help.ShowTopic(0x6001B));
    EXPECT_TRUE(f.help.IsHelpWindowOpen());
    EXPECT_EQ(f.help.ShownPage(), "/reg-60031.htm");
}

TEST(RegisterHelp, SlotsTenAndElevenShowTheirFixedTopicUntilTheFullDocumentIsUnlocked) {
    HelpBench f;
    const struct {
        int32_t slot;
        int32_t fullSpec;
        int32_t topic;
        int32_t shown;
    } cases[] = {
        // 0xA21A0 and 0xB14CA: slots 10 and 11's fixed topics.
        {7, 0, 0x6001A, 0x6001A},
        {9, 0, 0x90031, 0x90031},
        {10, 0, 0xA0031, 0xA21A0},
        {11, 0, 0xB0031, 0xB14CA},
        {10, 1, 0xA0031, 0xA0031},
        {11, 1, 0xB0031, 0xB0031},
        {10, 2, 0xA0031, 0xA21A0},  // only exactly 1 unlocks
    };
    for (const auto& c : cases) {
        f.app.settings.FullSpecHelp = c.fullSpec;
        EXPECT_EQ(f.help.TopicFor(c.topic, c.slot), c.shown) << c.slot << " " << c.fullSpec;
    }

    // Shown on the help file: slot 10's register 0x31 locked and unlocked.
    f.app.settings.FullSpecHelp = 0;
    ASSERT_TRUE(f.help.ShowTopic(f.help.TopicFor(0xA0031, 10)));
    EXPECT_EQ(f.help.ShownPage(), "/slot10.htm");
    f.app.settings.FullSpecHelp = 1;
    ASSERT_TRUE(f.help.ShowTopic(f.help.TopicFor(0xA0031, 10)));
    EXPECT_EQ(f.help.ShownPage(), "/reg-a0031.htm");
}

TEST(RegisterHelp, LinksOpenPagesOfTheHelpFileAndNothingElse) {
    HelpBench f;
    ASSERT_TRUE(f.help.ShowTopic(0x6001A));
    QTextBrowser& browser = f.Browser();

    const struct {
        const char* link;
        const char* page;  // the page shown afterwards
    } clicks[] = {
        {"reg-60031.htm", "/reg-60031.htm"},  // a link of the page, relative
        {"start.htm#top", "/start.htm#top"},
        {"../../start.htm", "/start.htm"},  // resolves at the top of the file
        {"http://example.com/reg-60031.htm", "/start.htm"},
        {"file:///etc/passwd", "/start.htm"},
        {"/etc/passwd", "/start.htm"},
        {"missing.htm", "/start.htm"},
        {"mailto:someone@example.com", "/start.htm"},
        {"slot10.htm", "/slot10.htm"},
    };
    for (const auto& click : clicks) {
        emit browser.anchorClicked(QUrl(QString::fromUtf8(click.link)));
        EXPECT_EQ(f.help.ShownPage(), click.page) << click.link;
    }
    EXPECT_TRUE(Contains(f.PageText(), "Slot 10 register summary"));

    // Resources come out of the help file only, never off the disk.
    EXPECT_FALSE(
        browser.loadResource(QTextDocument::HtmlResource, QUrl::fromLocalFile(QString::fromStdString(kFixture)))
            .isValid());
    EXPECT_FALSE(browser.loadResource(QTextDocument::HtmlResource, QUrl("/etc/hostname")).isValid());
    EXPECT_TRUE(browser.loadResource(QTextDocument::HtmlResource, QUrl("reg-6001a.htm")).isValid());
}

TEST(RegisterHelp, TheHelpGoesAndClosesItsWindowWithIt) {
    HelpBench f;
    auto help = std::make_unique<RegisterHelp>(f.app.settings, f.app, f.dialogs);
    help->TakeHelpFilePath();
    ASSERT_TRUE(help->ShowTopic(0x6001A));
    QPointer<QWidget> window = help->HelpWindow();
    ASSERT_TRUE(window);
    help.reset();
    EXPECT_TRUE(window.isNull());
}

// The file stays open in one reader while it stays the same, and a file
// its reader broke on stays refused, with its reason, until it changes on
// disk: a damaged file costs one reader, not one per request.
TEST(RegisterHelp, OneReaderServesAFileUntilItChangesOnDisk) {
    HelpBench f;
    // A reader beside the program that counts its starts.
    const auto starts = f.systemFolder / "starts";
    testing_support::WrapHelpReaderIn(f.app.services.programFolder, testing_support::NoteReaderIn(starts));
    auto started = [&] {
        const std::string lines = testing_support::Contents(starts);
        return std::count(lines.begin(), lines.end(), '\n');
    };

    const auto file = f.systemFolder / "help.chm";
    testing_support::WriteBytes(file, testing_support::HelpFixtureWithWindowSizeZero());
    f.SetHelpPath(file.string());
    const std::string refusal = "Cannot open the help file " + file.string() + ": not a compiled help file";
    for (int ask = 0; ask < 3; ++ask) {
        EXPECT_EQ(f.help.ShowTopicAsked(0x6001A), refusal);
        EXPECT_EQ(f.help.HelpFileProblem(), refusal);
    }
    EXPECT_EQ(started(), 1) << "the damaged file is refused without another reader";

    std::filesystem::copy_file(kFixture, file, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(f.help.ShowTopicAsked(0x6001A), std::nullopt);
    for (const int32_t topic : {0x60031, 0xA21A0, 0x6001A}) EXPECT_TRUE(f.help.ShowTopic(topic));
    EXPECT_EQ(f.help.ShownPage(), "/reg-6001a.htm");
    EXPECT_EQ(started(), 2) << "the mended file opens once for every topic";
}

// A file whose page crashes its reader, after the file opened: the request
// is told like a file that cannot be opened, shows nothing, and the file
// stays refused until it changes.
TEST(RegisterHelp, APageThatCrashesTheReaderIsToldAndShowsNothing) {
    HelpBench f;
    // A reader beside the program that has none of the file's tables (three
    // requests of 34 bytes) and crashes at the next request.
    const auto reader = platform::HelpViewer::ReaderIn(f.app.services.programFolder);
    std::filesystem::remove(reader);
    testing_support::WriteBytes(reader, "#!/bin/sh\nprintf 'O---'\nhead -c 34 > /dev/null\nkill -SEGV $$\n");
    std::filesystem::permissions(reader, std::filesystem::perms::owner_all);
    const std::string refusal = "Cannot open the help file " + kFixture + ": not a compiled help file";
    EXPECT_EQ(f.help.HelpFileProblem(), std::nullopt) << "the file opens";
    EXPECT_EQ(f.help.ShowStartPageAsked(), refusal);
    EXPECT_EQ(f.help.HelpWindow(), nullptr);
    EXPECT_EQ(f.help.HelpFileProblem(), refusal);
}

// The help with the real reader wrapped: each reader notes its process id
// in pids, and the first one started after killOnce is made kills itself.
struct ReaderNotingBench : HelpBench {
    struct Files {
        std::filesystem::path pids;
        std::filesystem::path killOnce;
        std::filesystem::path reader;
    };
    Files files{systemFolder / "pids", systemFolder / "kill-once",
                testing_support::WrapHelpReaderIn(app.services.programFolder,
                                                  testing_support::NoteReaderIn(systemFolder / "pids") + "\n" +
                                                      testing_support::OnceMarked(systemFolder / "kill-once",
                                                                                  "kill -KILL $$"))};
};

// A reader killed from outside says nothing of the file: killed as it
// opens it, the request tells so, naming the reader, and the next request
// shows the page in a new reader; killed while the help lies open, it is
// reaped at once and the next request starts a new reader without a word.
TEST(RegisterHelp, AKilledReaderIsToldAndTheNextRequestReadsTheFileAgain) {
    ReaderNotingBench f;
    const auto& [pids, killOnce, reader] = f.files;
    auto lastReader = [&] { return testing_support::ReadersNotedIn(pids).back(); };

    testing_support::WriteBytes(killOnce, "");
    EXPECT_EQ(f.help.ShowTopicAsked(0x6001A), "Cannot open the help file " + kFixture + ": the help reader " +
                                                  reader.string() + " ended (killed by SIGKILL)");
    EXPECT_EQ(f.help.HelpWindow(), nullptr);
    EXPECT_EQ(f.help.ShowTopicAsked(0x6001A), std::nullopt);
    EXPECT_EQ(f.help.ShownPage(), "/reg-6001a.htm");

    const pid_t open = lastReader();
    ASSERT_EQ(::kill(open, SIGKILL), 0);
    EXPECT_TRUE(testing_support::ProcessGoneWithin(open, std::chrono::seconds(5))) << "left a zombie";
    EXPECT_EQ(f.help.ShowTopicAsked(0x60031), std::nullopt);
    EXPECT_EQ(f.help.ShownPage(), "/reg-60031.htm");
    EXPECT_NE(lastReader(), open);
    EXPECT_EQ(f.help.HelpFileProblem(), std::nullopt);
}


// The help window shows the page the help read for it, and does not ask the
// reader for it again: a reader that answers once and then hangs (a disk
// that stalls) still gives the page, with nothing to tell.
TEST(RegisterHelp, TheWindowShowsThePageAsReadWithoutAskingAgain) {
    HelpBench f;
    // Has none of the file's tables (three requests of 34 bytes), gives
    // "/start.htm" (a request of 14 bytes) once, then hangs.
    const auto reader = platform::HelpViewer::ReaderIn(f.app.services.programFolder);
    std::filesystem::remove(reader);
    testing_support::WriteBytes(reader,
                                "#!/bin/sh\nprintf 'O---'\nhead -c 34 > /dev/null\nhead -c 14 > /dev/null\n"
                                "printf 'B\\023\\000\\000\\000<h1>Read once</h1>\\n'\nexec sleep 60\n");
    std::filesystem::permissions(reader, std::filesystem::perms::owner_all);
    EXPECT_EQ(f.help.ShowStartPageAsked(), std::nullopt);
    EXPECT_EQ(f.help.ShownPage(), "/start.htm");
    EXPECT_TRUE(Contains(f.PageText(), "Read once")) << f.PageText();
}

// A link clicked in the help window is a request like F1: after the reader
// ended while the help lay open, the linked page comes from a new reader
// without a word; a reader that ends at the click is told in a box naming
// it, the window keeps its page, and the next click shows the link.
TEST(RegisterHelp, ALinkAfterTheReaderEndedReadsTheFileAgainOrSaysWhy) {
    ReaderNotingBench f;
    const auto& [pids, killOnce, reader] = f.files;
    auto killShownReader = [&] {
        const pid_t shown = testing_support::ReadersNotedIn(pids).back();
        ASSERT_EQ(::kill(shown, SIGKILL), 0);
        ASSERT_TRUE(testing_support::ProcessGoneWithin(shown, std::chrono::seconds(5))) << "left a zombie";
    };
    ASSERT_EQ(f.help.ShowTopicAsked(0x6001A), std::nullopt);
    killShownReader();
    emit f.Browser().anchorClicked(QUrl("reg-60031.htm"));
    EXPECT_EQ(f.help.ShownPage(), "/reg-60031.htm");
    EXPECT_TRUE(Contains(f.PageText(), "Register 0x31: input format")) << f.PageText();
    EXPECT_EQ(testing_support::ReadersNotedIn(pids).size(), 2u);
    EXPECT_TRUE(f.dialogs.Messages().empty());

    killShownReader();
    testing_support::WriteBytes(killOnce, "");
    emit f.Browser().anchorClicked(QUrl("slot10.htm"));
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Cannot open the help file " + kFixture +
                                                             ": the help reader " + reader.string() +
                                                             " ended (killed by SIGKILL)"});
    EXPECT_EQ(f.help.ShownPage(), "/reg-60031.htm");
    emit f.Browser().anchorClicked(QUrl("slot10.htm"));
    EXPECT_EQ(f.help.ShownPage(), "/slot10.htm");
    EXPECT_TRUE(Contains(f.PageText(), "Slot 10 register summary")) << f.PageText();
    EXPECT_EQ(f.dialogs.Messages().size(), 1u);
}

}  // namespace
