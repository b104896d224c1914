/*
 * Puts ddcprobe's simulated devices on a SimBoard and takes them off again. The constructor loads
 * the sample EDID into the board's EEPROM and into edidMemory, attaches the PLQ debug port and
 * installs the supply-switch maker. AttachFor maps the PLQ items and chooses the device at 0xA0.
 * The destructor undoes each step, leaving the board's EEPROM at 0xA0 with no timed write cycle.
 * Each bus change holds the board's lock.
 */
#include "probe/SimulatedProbeBoard.h"

#include <algorithm>

#include "board/SampleEdid.h"
#include "board/SimBoard.h"
#include "probe/DebugItemsFile.h"
#include "probe/SupplySwitchPort.h"

namespace probe {

namespace {

class BoardSupplyPort : public SupplySwitchPort {
public:
    BoardSupplyPort(board::SimBoard& board, board::SupplySwitch& supply) : board_(board), supply_(supply) {}
    // Open and Close hold the board's lock while the switch changes; IsOpen reads the switch
    // without it.
    bool Open(std::string* /*error*/) override {
        const auto lock = board_.Lock();
        return supply_.Open();
    }
    bool Close() override {
        const auto lock = board_.Lock();
        return supply_.Close();
    }
    bool IsOpen() const override { return supply_.IsOpen(); }

private:
    board::SimBoard& board_;
    board::SupplySwitch& supply_;
};

}  // namespace

SimulatedProbeBoard::SimulatedProbeBoard(board::SimBoard& board, platform::Clock& clock)
    : supply(board.pcBus, 0xA0, clock), board_(board) {
    SetSupplySwitchMaker([this] { return std::make_unique<BoardSupplyPort>(board_, supply); });
    const auto lock = board_.Lock();
    board::PutSampleEdid(board_.edidEeprom);
    board_.edidEeprom.SetTimedWriteCycle(&clock, board::Eeprom24c::kTypicalWriteCycleUs);
    const auto& sample = board::SampleEdid();
    std::copy(sample.begin(), sample.end(), edidMemory.Data().begin());
    board_.pcBus.Attach(board::PlqDebugPort::kAddress, &plqMcu);
}

SimulatedProbeBoard::~SimulatedProbeBoard() {
    // Cleared first because the maker captures this: windows opened afterwards get COM1 instead of
    // a destroyed board.
    SetSupplySwitchMaker(nullptr);
    const auto lock = board_.Lock();
    board_.pcBus.Detach(board::PlqDebugPort::kAddress);
    board_.pcBus.Detach(0xA0);
    board_.edidEeprom.SetTimedWriteCycle(nullptr, 0);
    board_.pcBus.Attach(0xA0, &board_.edidEeprom);
}

void SimulatedProbeBoard::AttachFor(WorkingWindowKind kind, const DebugItemTables& items) {
    const auto lock = board_.Lock();
    for (int i = 0; i <= items.PlqDebugItemLast; ++i) {
        const auto& item = items.PlqDebugItems[static_cast<size_t>(i)];
        plqMcu.MapReadTarget(static_cast<uint8_t>(item.readTarget), static_cast<uint8_t>(item.writeTarget));
    }
    // Debug830 leaves 0xA0 as it stands; KSX7310Debug gets ksxMcu and any other kind gets
    // edidMemory.
    if (kind == WorkingWindowKind::Debug830) return;
    board_.pcBus.Detach(0xA0);
    board_.pcBus.Attach(0xA0, kind == WorkingWindowKind::KSX7310Debug ? static_cast<board::I2cDevice*>(&ksxMcu)
                                                                     : static_cast<board::I2cDevice*>(&edidMemory));
}

}  // namespace probe
