#pragma once
// The register bench's shared record: the state that the main window's tabs,
// the connection window and the other windows of vexbench share. All fields
// are zero when the program starts.

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace vex {

struct GridCell {
    uint8_t row = 0;
    uint8_t column = 0;
};

struct BenchState {
    std::array<uint8_t, 256> PageImage{};
    std::array<uint8_t, 256> PrevImage{};
    std::array<uint8_t, 256> CompareImage{};
    std::array<uint8_t, 256> DiffList{};
    int32_t DiffCount = 0;
    // Debug-message monitor, shared with its worker and pause waiter: held
    // at a pause point, the pause point's kind, the poll phase may go on.
    std::atomic<uint8_t> PauseReached{0};
    std::atomic<uint8_t> FirmwareState{0};
    std::atomic<uint8_t> StatePolling{0};
    uint8_t AdjustValue = 0;
    std::array<int32_t, 2> TypeLock{};
    uint8_t BitEditorFill = 0;
    uint8_t DirectMode = 0;
    // The link check's flag lives with the link: BoardLink::LinkChecked.
    int32_t PrevTabIndex = 0;
    uint8_t TabIndex = 0;
    uint8_t EnteringDeviceTab = 0;
    uint8_t NoResetPrompt = 0;
    uint8_t PageIndex = 0;
    uint8_t DebugPageActive = 0;
    std::array<uint8_t, 256> PageShadow{};
    int32_t ButtonsLocked = 0;
    // Debug-message monitor: running, "Pause" asked, the firmware is to run.
    std::atomic<int32_t> MonitorRun{0};
    std::atomic<int32_t> PauseRequest{0};
    std::atomic<int32_t> ResumeRequest{0};
    std::vector<int32_t> MonitorMarkedRows;
    GridCell EditCell;
    uint8_t EditValue = 0;
    // The grid whose cell was edited: Enter writes only what was typed in
    // the grid that receives it.
    const void* EditGrid = nullptr;
    GridCell SelectedCell;
    uint8_t LastWrittenValue = 0;
};

}  // namespace vex
