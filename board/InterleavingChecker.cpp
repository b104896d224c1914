#include "board/InterleavingChecker.h"

#include <sstream>

namespace board {

namespace {

std::string Describe(const std::string& where, size_t index, const std::string& what) {
    std::ostringstream text;
    text << where << " entry " << index << ": " << what;
    return text.str();
}

// Opcodes of the bridge whose block is answered by a reply.
bool ExpectsReply(const std::vector<uint8_t>& block) {
    if (block.size() < 6) return false;
    switch (block[5]) {
        case 0x04:
        case 0x07:
        case 0x09:
        case 0x16:
        case 0x17: return true;
        default: return false;
    }
}

}  // namespace

std::string CheckBusInterleaving(const std::vector<I2cBus::Event>& log) {
    bool open = false;          // inside an exchange
    bool openWrite = false;     // its last part is a write (no read address since)
    std::thread::id owner;
    for (size_t i = 0; i < log.size(); ++i) {
        const auto& [token, thread] = log[i];
        if (token == "S" || (token == "Sr" && !open)) {
            open = true;
            openWrite = false;
            owner = thread;
            continue;
        }
        if (!open) continue;  // outside any exchange (a protocol note)
        if (thread != owner && openWrite) {
            // The open write ended at its last byte: another thread's
            // transfer begins here, whether or not its START showed.
            owner = thread;
            openWrite = false;
            if (token == "Sr") continue;
        }
        if (token == "Sr") {
            if (thread == owner) continue;
            return Describe("bus", i, "a repeated START of another thread inside an exchange");
        }
        if (thread != owner) return Describe("bus", i, "'" + token + "' of another thread inside an exchange");
        if (token == "P") {
            open = false;
        } else if (token.size() >= 3 && token[0] == '@') {
            const int address = std::stoi(token.substr(1, 2), nullptr, 16);
            openWrite = (address & 1) == 0;
        }
    }
    return {};
}

std::string CheckBridgeInterleaving(const std::vector<UsbBridgeSim::Exchange>& log) {
    bool awaitingReply = false;  // the last block asked for a reply
    std::thread::id owner;
    for (size_t i = 0; i < log.size(); ++i) {
        const auto& exchange = log[i];
        if (exchange.in) {
            if (awaitingReply && exchange.thread != owner)
                return Describe("bridge", i, "a reply read by another thread than its request's");
            awaitingReply = false;
            continue;
        }
        if (awaitingReply && exchange.thread != owner)
            return Describe("bridge", i, "a block of another thread before the reply of a request");
        awaitingReply = ExpectsReply(exchange.bytes);
        owner = exchange.thread;
    }
    return {};
}

}  // namespace board
