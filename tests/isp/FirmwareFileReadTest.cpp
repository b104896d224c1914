// The ISP windows' readers of user-chosen firmware files against a real FIFO
// and a sparse 1 GB file: each refuses them unread, at once, with the
// wording it has for a file it cannot open and, below it, the file and why.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "isp/BankFileDiscovery.h"
#include "isp/WriterFileChooserWindow.h"
#include "isp/protocol/IspLog.h"
#include "isp/protocol/Ksx7310Unit.h"
#include "isp/protocol/Ksx7320Unit.h"
#include "isp/protocol/SerialFlashBanks.h"
#include "tests/isp/McuIspFixture.h"
#include "tests/support/UnreadFiles.h"

namespace {

using testing_support::McuIspFixture;

class FirmwareFileReadTest : public ::testing::Test, public McuIspFixture {};

TEST_F(FirmwareFileReadTest, AFifoOrAHugeFileIsRefusedUnreadWithTheReadersOwnWording) {
    const std::string fifo = testing_support::MakeFifo(folder.path() / "pipe.hex").string();
    const std::string huge = testing_support::MakeSparseFile(folder.path() / "huge.hex", std::uintmax_t{1} << 30, "\n").string();

    vex::Ksx7320Unit unit7320(app.Services());
    vex::Ksx7310Unit unitV6(app.Services(), vex::kKsx7310V60);
    vex::IspLog log(20);
    vex::SerialFlashBanks banks(log);
    for (vex::IspLog* shown : {&unit7320.RunLog(), &unitV6.RunLog(), &log}) app.Shown(*shown);
    vex::TForm_LD chooser(dialogs);

    struct Reader {
        const char* name;
        // Reads path; whether it took the file.
        std::function<bool(const std::string& path)> read;
        // The reader's own text, before the line that says why.
        std::string message;
    };
    const Reader readers[] = {
        {"KSX 7320 run",
         [&](const std::string& path) {
             unit7320.SetBankPath(0, path);
             return unit7320.ReadRunBank(0);
         },
         "Can not open file"},
        {"KSX 7310 v6.0 file button",
         [&](const std::string& path) {
             unitV6.SetBankPath(0, path);
             return unitV6.AcceptLoadVek(0);
         },
         "Can not open file"},
        {"Serial Flash bank",
         [&](const std::string& path) {
             banks.SetFile(0, path, vex::SerialFlashBanks::kHexFile);
             return banks.IspLoadFile6690(0).has_value();
         },
         "Can not open file Bank0"},
        {"writer file chooser",
         [&](const std::string& path) {
             dialogs.AnswerOpenFile(path);
             chooser.Button1Click();
             return chooser.WriterFileLoaded[0] != 0;
         },
         "Can not open file"},
    };
    for (const std::string& path : {fifo, huge}) {
        SCOPED_TRACE(path);
        for (const Reader& reader : readers) {
            SCOPED_TRACE(reader.name);
            dialogs.ClearCalls();
            EXPECT_FALSE(reader.read(path));
            const std::string why = path == fifo ? ": not a regular file" : ": larger than 4194304 bytes";
            EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{reader.message + "\nCannot read " + path + why});
        }
        // The extend-file discovery counts such a file as unreadable.
        EXPECT_FALSE(vex::DiscoveryFiles::Real().textLength(path, 2048));
    }
}

}  // namespace
