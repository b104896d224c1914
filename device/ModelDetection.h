#pragma once
// Which scaler sits on the board: the identification read, and the model
// detection every window calls before it works on the scaler's registers,
// with its auto-lock once detections agree. The window that shows the model
// (the main window's model list, crystal list and "Scalar Type" box) answers
// through the hooks; without hooks the detection only sets the link's
// ScalerType.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "device/BoardBus.h"
#include "link/ScalerModels.h"

namespace vex {

// Halts the MCU over the current link and reads register 0x00 twice, 50
// delay units apart; the model the two readings name. Nothing when the link
// reports either reading as failed: the board did not answer, and a byte it
// did not give names no model.
std::optional<DetectedModel> IdentifyScaler(BoardBus bus);

// What a window tells when the detection found the board silent.
inline constexpr const char* kBoardSilent = "the board does not answer";

// The auto-lock's memory: the remembered type and the count of agreeing
// detections.
using ModelLockState = std::array<int32_t, 2>;

class ModelDetection {
public:
    struct Hooks {
        // The listed model while the lock is on; nothing while it is off.
        std::function<std::optional<uint8_t>()> lockedModel;
        // The detected model selected in the list.
        std::function<void(uint8_t scalerType)> selectModel;
        // The crystal of the model shown.
        std::function<void(uint8_t scalerType)> showCrystal;
        // The auto-lock turns the lock on.
        std::function<void()> lockModel;
    };

    explicit ModelDetection(BoardBus bus) : bus_(bus) {}

    void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    // The auto-lock's memory, cleared by the connection window, the "Scalar
    // Type" box and a dead-bus page read.
    ModelLockState TypeLock{};

    // The locked model, or the detected one (readings that disagree give the
    // fallback model without counting towards the lock); sets the link's
    // ScalerType and returns it. Nothing when the board did not answer: the
    // link's ScalerType, the lock and what the hooks show stay as they were.
    std::optional<uint8_t> Detect();

private:
    // Locks the model once detections agree: the first later detection equal
    // to the remembered one locks it, other types in between are ignored; a
    // count of three or more (left by a check of the box) locks at once.
    void AutoLock(uint8_t scalerType);

    BoardBus bus_;
    Hooks hooks_;
};

}  // namespace vex
