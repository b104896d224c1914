#pragma once
// The board link on the whole simulated board, with the scaler of a bench
// model and, for the phase search's commands, the scaler's SDRAM interface;
// the link chosen, the logs clean. Sequences of the device layer run here
// without a window.

#include <memory>
#include <string>
#include <vector>

#include "board/SdramInterface.h"
#include "link/BoardLink.h"
#include "link/LinkKind.h"
#include "tests/support/LinkFixture.h"
#include "tests/support/SimModels.h"

namespace testing_support {

struct DeviceBench : LinkFixture {
    explicit DeviceBench(int link = vex::kCommIic, int scalerType = 1) : LinkFixture(SimScalerOf(scalerType)) {
        vex::SetCommType(this->link, link);
        this->link.SetScalerType(static_cast<uint8_t>(scalerType));
    }
    ~DeviceBench() {
        const auto lock = board.Lock();
        sdram.reset();
    }

    board::SdramInterface& AttachSdram() {
        const auto lock = board.Lock();
        sdram = std::make_unique<board::SdramInterface>(board.scaler);
        return *sdram;
    }

    void ClearLogs() {
        board.pcBus.ClearLog();
        board.usbBridge.ClearLog();
        board.serialPeer.ClearReceivedFrames();
        if (sdram) sdram->writes.clear();
    }

    // The bridge's request blocks since the last clear.
    std::vector<std::vector<uint8_t>> Requests() const {
        std::vector<std::vector<uint8_t>> blocks;
        for (const auto& block : board.usbBridge.OutBlocks()) blocks.push_back(block.bytes);
        return blocks;
    }

    std::unique_ptr<board::SdramInterface> sdram;
};

}  // namespace testing_support
