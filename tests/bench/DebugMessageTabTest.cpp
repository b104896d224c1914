// The Debug Message tab: its controls at first, the settings, the grid's
// rows, "Clear", "Save", "Find" and the monitor's stop on leaving the page.

#include "tests/bench/DebugMessageBench.h"
#include "tests/support/FileContents.h"
#include "tools/SearchItemWindow.h"

namespace {

using testing_support::Contents;
using testing_support::DebugMessageBench;
using testing_support::Row;
using vex::DebugMessagePage;

// These are the defaults when nothing is stored. The grid starts at 5 by 5 with one fixed row and
// no headers, and the grid-line box switches the line width between 0 and 1.
TEST(DebugMessageTab, ControlsAndOptionsWithNothingStored) {
    DebugMessageBench f;
    DebugMessagePage& page = f.Page();
    EXPECT_TRUE(page.MonitorStart->Enabled());
    EXPECT_FALSE(page.pause->Enabled());
    EXPECT_TRUE(page.RunFW->Enabled());
    EXPECT_FALSE(page.MonitorStop->Enabled());
    EXPECT_TRUE(page.Clear->Enabled() && page.Find->Enabled() && page.Save->Enabled());
    EXPECT_TRUE(page.CheckBox1->Checked());
    EXPECT_EQ(page.ComboBox2->Text(), "200");
    EXPECT_TRUE(page.CheckBox2->Checked());
    EXPECT_EQ(page.ComboBox3->Text(), "0.5");
    EXPECT_FALSE(page.unsignedcheck->Checked());
    EXPECT_FALSE(page.CheckGridLine->Checked());
    EXPECT_EQ(page.CheckBox2->Caption(), "Auto stop  minutes");
    ui::StringGrid& grid = *page.DebugGrid;
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.ColCount(), 5);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.FixedCols(), 0);
    EXPECT_EQ(grid.GridLineWidth(), 0);
    EXPECT_EQ(grid.Cells(0, 0), "") << "no headers before the first start";
    // The width of each column is checked in turn, in pixels.
    const int widths[] = {47, 155, 199, 78, 96};
    for (int col = 0; col < 5; ++col) EXPECT_EQ(grid.ColWidth(col), widths[col]);
    page.CheckGridLine->SetChecked(true);
    EXPECT_EQ(grid.GridLineWidth(), 1);
}

// Changing either control of a pair rewrites both stored values. The combo change stores Enable 1
// next to Selection 4, and unchecking the box stores Enable 0 while keeping Selection 4.
TEST(DebugMessageTab, EachOptionStoresBothValuesOfItsPair) {
    DebugMessageBench f;
    DebugMessagePage& page = f.Page();
    page.ComboBox2->SetItemIndex(4);
    page.ComboBox2Change();
    EXPECT_EQ(f.Stored("Auto clear items Enable"), 1u);
    EXPECT_EQ(f.Stored("Auto clear items Selection"), 4u);
    page.CheckBox1->SetChecked(false);
    EXPECT_EQ(f.Stored("Auto clear items Enable"), 0u);
    EXPECT_EQ(f.Stored("Auto clear items Selection"), 4u);
    // No change handler runs here. Selection 3 is still stored, because unchecking the box reads
    // the combo as it stands.
    page.ComboBox3->SetItemIndex(3);
    page.CheckBox2->SetChecked(false);
    EXPECT_EQ(f.Stored("Auto stop minutes Enable"), 0u);
    EXPECT_EQ(f.Stored("Auto stop minutes Selection"), 3u);
    page.chkbAutoStart->SetChecked(false);
    EXPECT_EQ(f.Stored("Auto Start After ISP"), 0u);

    // Back on the page the stored pairs come back whole.
    f.PickTab(vex::TfMainForm::kTabControlRegister);
    page.ComboBox2->SetItemIndex(0);
    page.ComboBox3->SetItemIndex(0);
    f.PickTab(vex::TfMainForm::kTabDebugMessage);
    EXPECT_FALSE(page.CheckBox1->Checked());
    EXPECT_EQ(page.ComboBox2->ItemIndex(), 4);
    EXPECT_FALSE(page.CheckBox2->Checked());
    EXPECT_EQ(page.ComboBox3->ItemIndex(), 3);
}

// The arguments are content, value and hex. Leading "00 " groups are dropped but one is always
// kept, so "00 00 00 00 " becomes "00 ". Zeros after the first nonzero group stay, as in "12 00 00
// ". Starting from 5 rows, three adds give 8, with indexes counted from 1 in column 0.
TEST(DebugMessageTab, RowsLandBelowTheLastWithTheHexTextsLeadingZerosDropped) {
    DebugMessageBench f;
    DebugMessagePage& page = f.Page();
    page.DebugAddRow("a", "1", "00 00 00 01 ");
    page.DebugAddRow("b", "0", "00 00 00 00 ");
    page.DebugAddRow("c", "", "00 12 00 00 ");
    EXPECT_EQ(f.Rows(), (std::vector<Row>{{"a", "1", "01 "}, {"b", "0", "00 "}, {"c", "", "12 00 00 "}}));
    EXPECT_EQ(page.DebugGrid->RowCount(), 8);
    EXPECT_EQ(page.DebugGrid->Cells(0, 3), "3");
    EXPECT_EQ(page.DebugGrid->Row(), 3) << "the new row is selected";
    EXPECT_FALSE(page.DebugGrid->Cells(1, 3).empty());
}

// The grid empties back to 5 rows once adding a row would take it past the limit. With 5 starting
// rows, 95 messages give 100 rows under a limit of 100, and the 96th would give 101, so the grid
// empties. Limit 200 trips at 196 the same way. "many" is not a number, so 300 messages give 305
// rows.
TEST(DebugMessageTab, AutoClearEmptiesTheGridPastItsLimitAndATextThatIsNoNumberLeavesItOff) {
    const struct {
        const char* limit;
        int messages;
        int rowCount;
    } cases[] = {{"100", 95, 100}, {"100", 96, 5}, {"200", 196, 5}, {"many", 300, 305}};
    for (const auto& c : cases) {
        DebugMessageBench f;
        f.Page().ComboBox2->SetText(c.limit);
        for (int k = 0; k < c.messages; ++k) f.Page().DebugAddRow("m", "1", "01 ");
        EXPECT_EQ(f.Page().DebugGrid->RowCount(), c.rowCount) << c.limit << " " << c.messages;
        if (c.rowCount == 5) { EXPECT_EQ(f.Page().DebugGrid->Cells(2, 1), ""); }
    }
    // ParseMinutes rejects empty or non-numeric text but accepts a leading space. ParseRowLimit
    // rejects exponent notation such as "1e3".
    EXPECT_FALSE(vex::ParseMinutes("x").has_value());
    EXPECT_FALSE(vex::ParseMinutes("").has_value());
    EXPECT_EQ(vex::ParseMinutes(" 0.5").value_or(-1), 0.5);
    EXPECT_FALSE(vex::ParseRowLimit("1e3").has_value());
}

// Clear must reset DebugSearchRow and keep the header while the worker still runs. After the stop,
// the indexes start again from 1.
TEST(DebugMessageTab, ClearWhileTheMonitorRunsPutsTheNextRowAtIndexOne) {
    DebugMessageBench f;
    f.Page().CheckBox2->SetChecked(false);
    f.Firmware().QueueMessage(board::DebugFirmware::TextFrame("one", 1));
    f.Page().MonitorStartClick();
    ASSERT_TRUE(DebugMessageBench::WaitFor([&] { return f.Firmware().Count(0x2A) >= 1; }));
    f.Page().DebugSearchRow = 3;
    f.Page().ClearClick();
    EXPECT_EQ(f.Page().DebugGrid->RowCount(), 5);
    EXPECT_EQ(f.Page().DebugSearchRow, 0);
    EXPECT_EQ(f.Page().DebugGrid->Cells(0, 0), "Index") << "the header stays";
    f.Page().MonitorStopClick();
    // Whatever the worker handed over after the clear starts again at row 1.
    EXPECT_EQ(f.Page().DebugGrid->Cells(0, 1), "1");
    EXPECT_EQ(f.Rows().back().content, vex::DebugMonitor::kStopRow);
}

// The grid: the Start marker and one message, with a fixed time.
void FillForSave(DebugMessageBench& f) {
    DebugMessagePage& page = f.Page();
    page.DebugAddRow(vex::DebugMonitor::kStartRow, "", "");
    page.DebugAddRow("T\xE2\x82\xAC", "42", "2A ");
    page.DebugGrid->SetCells(1, 1, "12/14/26 17:30:00");
    page.DebugGrid->SetCells(1, 2, "12/14/26 17:30:01");
}

// Filter 1 writes space-padded columns and filter 2 writes tab-separated columns. Both end lines
// with CRLF and write the UTF-8 character as the single byte 0x80. The dialog is opened once, with
// "Log" as the default name and a txt/xls filter.
TEST(DebugMessageTab, SaveWritesTheTextAndTheTabLayoutsInWindows1252) {
    const std::string marker = vex::DebugMonitor::kStartRow;
    const struct {
        int filter;
        const char* name;
        const char* file;
        std::string bytes;
    } cases[] = {
        {1, "log", "log.txt",
         "1    12/14/26 17:30:00    " + marker + "      " + "       " + "\r\n" +
             "2    12/14/26 17:30:01    T\x80" "    42    2A     \r\n"},
        {2, "log.xls", "log.xls", "1\t12/14/26 17:30:00\t" + marker + "\t\t\r\n2\t12/14/26 17:30:01\tT\x80\t42\t2A \r\n"},
    };
    for (const auto& c : cases) {
        DebugMessageBench f;
        FillForSave(f);
        const auto path = f.systemFolder / c.name;
        f.dialogs.AnswerSaveFile(path.string(), c.filter);
        f.Page().SaveClick();
        EXPECT_EQ(Contents(f.systemFolder / c.file), c.bytes) << c.filter;
        ASSERT_EQ(f.dialogs.Calls().size(), 1u);
        EXPECT_EQ(f.dialogs.Calls()[0].file.fileName, "Log");
        EXPECT_EQ(f.dialogs.Calls()[0].file.filter, "Text files (*.txt)|*.txt|Excel files (*.xls)|*.xls");
    }
}

// LogFileName adds the filter's extension unless the name already ends in it with the same case.
// So "a.TXT" becomes "a.TXT.txt", and "a.xls" with filter 1 becomes "a.xls.txt". Saving with no
// rows opens no dialog, and a failed write reports a message that names the path.
TEST(DebugMessageTab, SaveNamesAndFailures) {
    const struct {
        const char* chosen;
        int filter;
        const char* used;
    } names[] = {
        {"a", 1, "a.txt"},          {"a.txt", 1, "a.txt"},  {"a.txt.bak", 1, "a.txt.bak.txt"},
        {"a.TXT", 1, "a.TXT.txt"},  {"a.xls", 1, "a.xls.txt"}, {"a.xls", 2, "a.xls"},
        {"a.txt.txt", 1, "a.txt.txt.txt"},
    };
    for (const auto& n : names) EXPECT_EQ(DebugMessagePage::LogFileName(n.chosen, n.filter), n.used) << n.chosen;

    DebugMessageBench f;
    f.Page().SaveClick();
    EXPECT_TRUE(f.dialogs.Calls().empty()) << "no message rows: no dialog";
    FillForSave(f);
    const auto blocked = f.systemFolder / "no-such-folder" / "log.txt";
    f.dialogs.AnswerSaveFile(blocked.string(), 1);
    f.Page().SaveClick();
    ASSERT_EQ(f.dialogs.Messages().size(), 1u);
    EXPECT_NE(f.dialogs.Messages()[0].find(blocked.string()), std::string::npos);
}

// Down from 0 finds rows 3 and then 7. A miss leaves DebugSearchRow at 9, one past the 8 rows, and
// says "not found" again on a repeat. Up from 9 finds 7 and then 3, and the next miss leaves 0.
// Rows are added, cleared and added again, so the search runs on rows re-indexed after Clear.
TEST(DebugMessageTab, SearchWalksTheContentColumnFromMatchToMatch) {
    DebugMessageBench f;
    DebugMessagePage& page = f.Page();
    vex::TTFormSearch& search = *f.app.TFormSearch;
    page.FindClick();
    EXPECT_TRUE(search.Visible());
    EXPECT_EQ(search.Caption().rfind("Search Item", 0), 0u);
    EXPECT_EQ(search.Direction->ItemIndex(), 1) << "Down";
    for (int r = 1; r <= 8; ++r) page.DebugAddRow(r == 3 || r == 7 ? "xx needle" : "hay", "", "");
    page.ClearClick();
    for (int r = 1; r <= 8; ++r) page.DebugAddRow(r == 3 || r == 7 ? "xx needle" : "hay", "", "");
    page.DebugGrid->SetCells(3, 5, "needle");  // only Content is searched
    search.ItemString->SetText("needle");
    const struct {
        int direction;
        int selected;
        int searchRow;
        bool miss;
    } steps[] = {{1, 3, 3, false}, {1, 7, 7, false}, {1, -1, 9, true}, {1, -1, 9, true}, {0, 7, 7, false},
                 {0, 3, 3, false}, {0, -1, 0, true}};
    for (const auto& s : steps) {
        f.dialogs.ClearCalls();
        search.Direction->SetItemIndex(s.direction);
        search.SearchClick();
        EXPECT_EQ(page.DebugSearchRow, s.searchRow);
        if (!s.miss) { EXPECT_EQ(page.DebugGrid->Row(), s.selected); }
        EXPECT_EQ(f.dialogs.Messages(),
                  s.miss ? std::vector<std::string>{vex::TTFormSearch::kNotFound} : std::vector<std::string>{});
    }
    search.ItemString->SetText("");
    page.DebugSearchRow = 0;
    f.dialogs.ClearCalls();
    search.SearchClick();
    EXPECT_EQ(f.dialogs.Messages().size(), 1u) << "an empty text matches no row";
    search.ItemString->SetText("NEEDLE");
    page.DebugSearchRow = 0;
    f.dialogs.ClearCalls();
    search.SearchClick();
    EXPECT_EQ(f.dialogs.Messages().size(), 1u) << "the search is case-sensitive";
}

// Leaving the page and closing the window must both stop the worker, send exactly one 0x2F and
// leave DebugPageActive at 0. The "Hex Data" header appears only once the monitor is started.
TEST(DebugMessageTab, LeavingThePageAndClosingTheWindowStopTheMonitor) {
    for (bool close : {false, true}) {
        DebugMessageBench f;
        f.Page().CheckBox2->SetChecked(false);
        f.Page().MonitorStartClick();
        EXPECT_TRUE(f.Page().MonitorStop->Enabled());
        EXPECT_FALSE(f.Page().MonitorStart->Enabled());
        EXPECT_EQ(f.Page().DebugGrid->Cells(4, 0), "Hex Data");
        if (close) {
            f.Main().close();
        } else {
            f.PickTab(vex::TfMainForm::kTabControlRegister);
        }
        EXPECT_FALSE(f.Page().Monitor().WorkerAlive()) << close;
        EXPECT_FALSE(f.Page().MonitorStop->Enabled()) << close;
        EXPECT_EQ(f.Firmware().Count(0x2F), 1) << close;
        EXPECT_EQ(f.Main().DebugPageActive, 0);
    }
}

}  // namespace
