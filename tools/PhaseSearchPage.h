#pragma once
// The "Phase Search" tab: the search of the SDRAM interface's phase settings
// by latched error counts and by CRC, their results and the writes of a
// result back to the scaler, the "Save all" summary, and the memory
// interface's test tools (CRC test and freeze, Vivaflow, OD start address,
// memory clock, the manual phase window).

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ui/PageControl.h"
#include "ui/ScrollBar.h"

namespace ui {
class Button;
class CheckBox;
class ComboBox;
class Edit;
class RadioButton;
}  // namespace ui

namespace vex {

class BoardAccess;
class Notices;
class SettingsStore;
class TTestForm;
class PhaseSearchEngine;
class RegisterRun;
struct PhaseInputs;
struct PhaseSweepResult;
enum class FreezeCommand : uint8_t;
struct PhaseWindow;

class PhaseSearchPage {
public:
    PhaseSearchPage(BoardAccess& board, Notices& notices, SettingsStore& settings, ui::TabSheet& sheet);
    ~PhaseSearchPage();

    // A scroll bar that stays hidden and disabled; its scroll does nothing.
    ui::ScrollBar* slPhase;
    void slPhaseScroll();

    // The manual phase window "Manual Phase" shows; made with the other windows.
    TTestForm* manualWindow = nullptr;

    // Search settings.
    ui::Edit* R_SDR_CAS_LATN_S;
    ui::Edit* R_SDR_CAS_LATN_E;
    ui::Edit* R_MCLK;
    ui::CheckBox* Check_Fastmode;
    ui::Edit* fast_mode_times;
    ui::Edit* R_Logname;
    ui::Button* Button14;  // "Set"
    ui::Button* Button15;  // "Cancel"
    // Error-count search.
    ui::Button* Phase_search_1st;  // "Preliminary search"
    ui::Edit* T_SDR_CAS_LATN;
    std::array<ui::Edit*, 4> T_SDR_DLY;    // T_SDR_D0_DLY .. T_SDR_D3_DLY
    std::array<ui::Edit*, 4> T_Phase_Width;  // T_D0_Phase_Width ..
    ui::Button* Button36;  // "Apply" (T_)
    ui::Button* Search;    // "Fine tune"
    ui::ComboBox* Select_Method;
    ui::Edit* B_SDR_CAS_LATN;
    ui::Edit* B_SDR_CLK_DLY;
    ui::Edit* B_SDR_CLK_INV;
    std::array<ui::Edit*, 4> B_SDR_DLY;
    std::array<ui::Edit*, 4> B_Phase_Width;
    ui::Button* Button33;  // "Apply" (B_)
    ui::Button* Button17;  // "Save all"
    // CRC search.
    ui::Button* Button12;  // "Preliminary search"
    ui::Edit* C_SDR_CAS_LATN;
    ui::Edit* C_SDR_D_DLY;
    ui::Edit* C_CRC_Phase_Width;
    ui::Button* Button37;  // "Apply" (C_)
    ui::Button* Button13;  // "Fine tune"
    ui::Edit* CB_SDR_CAS_LATN;
    ui::Edit* CB_SDR_D_DLY;
    ui::Edit* CB_SDR_CLK_DLY;
    ui::Edit* CB_SDR_CLK_INV;
    ui::Edit* CB_CRC_Phase_Width;
    ui::Button* Button35;  // "Apply" (CB_)
    // "SDRAM Type".
    ui::RadioButton* Type1pcs1Mx16;
    ui::RadioButton* Type2pcs1Mx16;
    ui::RadioButton* Type1pcs2Mx32;
    ui::RadioButton* Type2pcs2Mx32;
    ui::RadioButton* Type1M32MCM;
    // "CRC Test".
    ui::Button* Button32;  // "CRC test"
    ui::RadioButton* RandomPattern;
    ui::RadioButton* InputPattern;
    ui::Button* Button21;  // "freeze on"
    ui::Button* Button22;  // "test on"
    ui::Button* Button23;  // "freeze off"
    // "Vivaflow".
    ui::Button* Button19;  // "Vivaflow para"
    ui::Edit* Image_W;
    ui::Edit* Image_H;
    ui::RadioButton* Bits4;
    ui::RadioButton* Bits5;
    ui::RadioButton* Bits6;
    ui::Edit* Length;
    ui::Edit* Number;
    ui::Edit* Remain;
    // The page's other tools.
    ui::Button* Button34;  // "Phase verify"
    ui::Edit* V_Phase_L;
    ui::Edit* V_Phase_R;
    ui::Edit* V_Phase_Width;
    ui::Edit* MCLK_Set;
    ui::Button* Button31;  // "MCLK Set"
    ui::Button* Button28;  // "Manual Phase"
    ui::Edit* OD_bank_s;
    ui::Edit* OD_row_s;
    ui::Edit* OD_col_s;
    ui::Button* Button26;  // "OD start addr"

    void Button14Click();
    void Button15Click();
    void Phase_search_1stClick();
    void SearchClick();
    void Button12Click();
    void Button13Click();
    void Select_MethodChange();
    void Button36Click();
    void Button33Click();
    void Button37Click();
    void Button35Click();
    void Button17Click();
    void Button34Click();
    void Button32Click();
    void Button21Click();
    void Button22Click();
    void Button23Click();
    void Button19Click();
    void Button26Click();
    void Button31Click();
    void Button28Click();

    // One record of a search's result: a lane and method of the error-count
    // search, or a method of the CRC search.
    struct Result {
        uint8_t cas = 0;
        uint8_t clockInvert = 0;
        uint8_t clockDelay = 0;
        uint8_t dataDelay = 0;
        int32_t width = 0;
        int32_t index = 0;
    };
    using LaneResults = std::array<Result, 4>;
    // Empty for a method no search has measured: its fields show nothing,
    // its "Apply" writes nothing and "Save all" leaves its cells empty.
    std::array<std::optional<LaneResults>, 8> errorResults{};  // [method], the four lanes inside
    std::array<std::optional<Result>, 8> crcResults{};
    std::optional<int32_t> bestErrorMethod;
    std::optional<int32_t> bestCrcMethod;
    uint8_t casStart = 0;
    uint8_t casEnd = 0;

    // The folder of the logs and "Save all" (setting PhaseLogFolder).
    std::filesystem::path LogFolder() const;
    PhaseSearchEngine& Engine() { return *engine_; }

private:
    void BuildSearchGroups(ui::TabSheet& sheet);
    void BuildToolGroups(ui::TabSheet& sheet);
    void SetSettingsLocked(bool locked);
    // The engine's inputs from the controls; nullopt after a shown message.
    std::optional<PhaseInputs> ReadInputs();
    // The inputs the radio buttons give (type, CRC pattern, buffer depth).
    PhaseInputs RadioInputs() const;
    // Sets the USB notice, halts the MCU, and waits a second unless told not to.
    bool Preamble(bool wait = true);
    void ShowMessage(const std::string& text);
    // action stopped at an access the link reported as failed.
    void ShowStopped(const std::string& action, const std::string& failure);
    // What a search's sweep ended with, told: false when it stopped (the
    // link, the scaler or a refusal; its message shown), true when it
    // measured, after naming any log it could not write.
    bool SweepEnded(int kind, const PhaseSweepResult& result);
    // A timing that was not applied: the scaler stayed busy, or the run
    // failed on the link.
    void ShowNotApplied(const std::string& action, const RegisterRun& run);
    // A log name that keeps every file in the log folder; else a message.
    bool LogNameAccepted(const std::string& name);
    void RunErrorSearch(int kind);
    void RunCrcSearch(int kind);
    void StoreErrorResults(int method);
    // Empties every result field group whose method has no result, and drops
    // a selected or best method that has none.
    void EmptyFieldsWithoutResult();
    void ShowErrorResult(int method);
    void WarnCas(int method);
    void ApplyError(int method, bool fromBestFields);
    void ApplyCrc(std::optional<int32_t> method);
    void WriteTiming(uint8_t cas, uint8_t invert, uint8_t clockDelay, const std::array<uint8_t, 4>& delays);
    void Freeze(FreezeCommand command, const char* caption);

    BoardAccess& board_;
    Notices& notices_;
    SettingsStore& settings_;
    std::unique_ptr<PhaseSearchEngine> engine_;
};

}  // namespace vex
