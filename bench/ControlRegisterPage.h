#pragma once
// The "Control Register" tab: one register page of the scaler in the 16 x 16
// hex grid sgCR, Read, Stop and Run, and the model selector above the tabs
// ("Scalar Type", the model list, "Get Type", the crystal list and "Page
// Select :"), with the model detection and the page read behind them.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "bench/BenchState.h"
#include "bench/RegisterGrid.h"
#include "bench/StatusTexts.h"
#include "device/RegisterBench.h"
#include "link/LinkChoice.h"
#include "link/ScalerModels.h"

#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/Label.h"
#include "ui/PageControl.h"
#include "ui/Panel.h"
#include "ui/ProgressBar.h"
#include "ui/StringGrid.h"

namespace vex {

class BoardAccess;
class Notices;
class SettingsStore;
struct CellRecord;
struct BenchState;
class TfMainForm;
class TAdjustWindow;
class GridCompare;
class TimingInformationPanel;
class TForm_AccressPort;
class TWaittingMessageBox;
class TCompareAllForm;
class TLoadCompareFiles;

class ControlRegisterPage {
public:
    // The tab's controls go on sheet, the model selector on the frame above
    // the tabs.
    ControlRegisterPage(BoardAccess& board, Notices& notices, SettingsStore& settings, CellRecord& cells,
                        BenchState& bench, TfMainForm& frame, ui::TabSheet& sheet);
    ~ControlRegisterPage();

    // What the page read shows in lbStatus; a register written or read back
    // from the grid or the bit editor shows there too.
    static constexpr const char* kStatusReading = kReadingText;
    static constexpr const char* kStatusDone = kDoneText;
    static constexpr const char* kStatusFailed = kReadFailedText;
    static constexpr const char* kStatusWriteFailed = kWriteFailedText;

    // Model selector.
    ui::CheckBox* ScalarTypeLock;
    ui::ComboBox* ComboBox1;
    ui::Button* gettype;
    ui::ComboBox* BoxScalerCrystal;
    ui::Label* Label102;
    ui::ComboBox* PageSelect;

    // The register grid, the bit editor's panel and the read-all group.
    ui::StringGrid* sgCR;
    ui::Panel* Panel16;
    ui::CheckBox* CheckBoxDisableReadAll;
    ui::Button* LoadCompareFile;
    ui::Button* ReadAll;
    ui::Button* CompareAll;
    // The read-all dump's progress: the bar and "N%".
    ui::ProgressBar* ProgressBarReadAll;
    ui::Label* LabelReadStaus;
    // "Enable Color Mark" and "Access Port Window".
    ui::CheckBox* ColorMark;
    ui::CheckBox* PortWindow;
    // Status of the page read, the timing panel's switch and input list.
    ui::Label* lbStatus;
    ui::CheckBox* Timinginfo;
    ui::ComboBox* ComboBox4;
    // "Stop (&F5)", "Run (&F8)", "Read (&F6)".
    ui::Button* bbStop;
    ui::Button* bbRun;
    ui::Button* bbRead;

    // The timing panel and the grid compare of the tab.
    std::unique_ptr<TimingInformationPanel> timingPanel;
    std::unique_ptr<GridCompare> compare;

    // The model slot of the model found last (SelectModelSlot takes it from
    // the link's ScalerType), the page mask of the Page Select choice, "Enable
    // Color Mark", the crystal list's choice per model, the Page Select index,
    // and the tool bar's lock of Stop, Run and Read.
    int32_t ModelSlot = 0;
    uint32_t PageMask = 1;
    uint8_t ColorMarkEnabled = 0;
    std::array<uint8_t, kScalerModelCount> CrystalIndexByType = ModelCrystals();
    uint8_t PageIndex = 0;
    int32_t ButtonsLocked = 0;
    void SelectModelSlot();

    // 1 from construction until the first Read: no colour marks, and that
    // Read keeps no previous image.
    uint8_t FirstReadPending = 1;
    // The grid paints the registers of the compare's DiffList.
    uint8_t CompareMarking = 0;
    // A grid compare is shown; Read re-runs it.
    uint8_t CompareActive = 0;

    // The bit editor and the access-port window, which the program object
    // attaches once every window exists.
    TAdjustWindow* bitEditor = nullptr;
    TForm_AccressPort* accessPortWindow = nullptr;
    // The "Reading . . ." box of the read-all dump, attached the same way.
    TWaittingMessageBox* readingBox = nullptr;
    // The path of the last good read-all dump, which the compare windows
    // reopen; empty before one.
    std::string CurrentDumpPath;
    // The backup dump of the last compare, which the compare window reopens.
    std::string BackupDumpPath;
    // The compare windows, attached the same way.
    TCompareAllForm* compareWindow = nullptr;
    TLoadCompareFiles* loadCompareWindow = nullptr;

    // Handlers.
    void bbReadClick();
    void bbStopClick();
    void bbRunClick();
    // The MCU halted (Stop, F5) or run (Run, F8) over the link given. The
    // status says whether the link delivered the command; with shown false
    // (the keys on another tab) a command that was not delivered is told in
    // a message instead.
    void StopOrRunMcu(bool halt, LinkKind link, bool shown = true);
    void PageSelectChange();
    // True when the Page Select choice is one of the MCU pages, which this
    // tab cannot read: Page Select returns to PageIndex and a
    // message says so.
    bool RefuseMcuPage();
    void ComboBox1Change();
    void ScalarTypeLockClick();
    void gettypeClick();
    void BoxScalerCrystalChange();

    // The register grid: whichever grid raises the event (sgCR, and the
    // IIC Device and DCC grids that share these handlers), they work on
    // sgCR, PageImage and the scaler's registers of the page.
    void sgCRSetEditText(const ui::StringGrid& grid, int col, int row, const std::string& text);
    // Enter writes the edited register; while the page shown was not read
    // whole it writes nothing and says why.
    void sgCRKeyPress(const ui::StringGrid& grid, char& key);
    // Reads the register of the cell being left back from the chip (not
    // while the page shown was not read whole), then shows the new cell's
    // help (while open) and fills the bit editor.
    void sgCRSelectCell(const ui::StringGrid& grid, int col, int row, bool& canSelect);
    // F1: the current cell's register help.
    void sgCRKeyDown(int& key, Qt::KeyboardModifiers shift);
    void sgCRDrawCell(int col, int row, const QRect& rect, ui::DrawState state, QPainter& painter);
    // The tool bar's help button.
    void ShowHelpOfCurrentCell();
    void ColorMarkClick();
    void PortWindowClick();

    // Reads page `page` of the current model into PageImage, PageShadow and
    // sgCR; false (and a status that says so) when a transfer failed. A page
    // not read whole empties sgCR's cells and leaves PageImage and
    // PageShadow as they were. The timing panel shows the page's timing, or
    // is emptied when the page gives it none. shown, when given, tells
    // whether the page came whole and is shown, also when a later step (the
    // timing panel's reads, the restores) failed.
    bool RegReadPage(uint8_t page, bool* shown = nullptr);
    // After the halt a page read begins with: true when the printer port's
    // claim refused it (told in the port's box), and the grid and status
    // then show the page as not read. The read ends there: answered after
    // the other program let go, the box would otherwise be followed by a
    // page read no halt preceded, and by "  O.K.".
    bool HaltRefused();
    // The bit editor and the grid's marks after the grid changed.
    void FollowNewImage();
    // The page the grid shows: the model's, and Page Select's page.
    ImageOrigin ShownPage() const;
    // Why the page image is not that page as read whole (Save File and the
    // grid compare then act not, and no register read or written is put
    // into it), or nothing when it is.
    std::optional<std::string> ImageNotShown() const;
    // Why no register of the page shown can be reached: on a model with
    // pages, the last page read did not come whole, so the chip may be on
    // another page than the one shown. Enter, the read-back of a cell left
    // and the bit editor then send nothing. Nothing when it can.
    std::optional<std::string> PageShownUnread() const;
    // The page image is the page shown as read whole, and the chip is on
    // that page: a register read or written may be put into the image.
    bool ImageIsChipPage() const { return !ImageNotShown() && !PageShownUnread(); }
    // Fills "Page Select :" for a model: models with pages get their list
    // with item 0 selected, the others an empty, disabled list; the Timing
    // Control, OSD and hidden Compare pages are enabled in every case.
    void BuildPageSelectList(uint8_t scalerType);

    // "Enable ReadAll" is checked: its three buttons are enabled.
    bool ApplyReadAllSwitch();

    // The read-all dump (ControlRegisterReadAll.cpp). "Enable ReadAll":
    // enables or disables the group and sizes the window.
    void CheckBoxDisableReadAllClick();
    // "ReadAll": halts the MCU and runs the dump from the "Reading . . ."
    // box's timer; a good dump is offered for a copy.
    void ReadAllClick();
    // The box's first tick: the dump with "Reading . . ." on Read; keeps the
    // result in the box and closes it.
    bool RunReadAllDump(TWaittingMessageBox& box);
    // The link check (tried twice), the model, the dump and the file; false,
    // with a message, when the link does not answer, a read of the dump
    // fails or the file cannot be written (an earlier file stays as it was).
    bool WriteReadAllDump(const std::filesystem::path& path);
    // Offers a copy of the dump under a name the user chooses.
    void SaveReadAllCopy();
    // The dump compare (ControlRegisterCompare.cpp). "Compare": compares a
    // backup file the user picks with the last dump; "Load File": shows the
    // "load Compare Files" window.
    void CompareAllClick();
    void LoadCompareFileClick();
    // The tool bar's lock: disables Stop, Run and Read, or enables them.
    void ToggleButtonLock();

    // The timing-information panel and the grid compare at work.
    bool ShowTimingInfo();
    void ReComp();
    void ClearTimingPanel();

private:
    void BuildModelSelector(QWidget& frame);
    void BuildTab(ui::TabSheet& sheet);
    void BuildReadAllProgress(ui::TabSheet& sheet);
    void ConnectHandlers();
    void ConnectReadAllHandlers();
    void ConnectCompareHandlers();
    // Page Select's page for a read of the current model: 0 unless the
    // model has that page.
    uint8_t PageToRead() const;
    // "the page shown, page 1, was not read whole".
    std::string PageShownNotRead() const;
    // The model detection's hooks: the lock box and list, the crystal.
    void ConnectModelDetection();
    // Each model's crystal item, as the crystal list starts.
    static std::array<uint8_t, kScalerModelCount> ModelCrystals();
    void ShowCrystalOf(uint8_t scalerType);
    // The register of a grid cell (row and column from 1), in 8 bits.
    static uint8_t RegisterAt(int row, int col) { return static_cast<uint8_t>(16 * (row - 1) + col - 1); }
    // The timing controller's index and data ports of the current model.
    uint8_t TconIndexPort() const;
    uint8_t TconDataPort() const;
    // The index write a write or read of reg needs first: the last written
    // value to the index port when reg is the data port.
    std::optional<IndexSelect> IndexBefore(uint8_t reg) const;
    void ShowRegisterCell(uint8_t reg, uint8_t value);
    // The register help topic of sgCR's current cell, under the full-document lock.
    int32_t CurrentCellTopic() const;

    // sgCR's cell as its editor opened: a write of the edit that did not go
    // through puts it back.
    TextBeforeEdit cellBeforeEdit_;
    // The last page read did not come whole.
    bool pageReadFailed_ = false;

    BoardAccess& board_;
    Notices& notices_;
    SettingsStore& settings_;
    CellRecord& cells_;
    BenchState& bench_;
    TfMainForm& frame_;
};

}  // namespace vex
