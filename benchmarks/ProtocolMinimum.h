#pragma once
// The least traffic a protocol needs, computed from what went over the wire,
// never from the project's own masters: the benchmarks divide what a run
// took by these.
//
// A bit-banged I2C transfer on the printer port (SDA and SCL are separate
// pins; every change of a pin is one port write, and SDA is read through a
// status read):
//   port writes  = 2 per clock pulse (SCL down and up; 9 pulses per byte)
//                + 1 per change of SDA that the bits, the acknowledges and
//                  the START, repeated START and STOP conditions need
//   status reads = 1 per bit the master reads (8 per byte read)
//                + 1 per acknowledge it reads (1 per byte it writes)
//
// The USB bridge (its request table): a register is written through the
// MCU's debug slave as [0x01, register] and [0x00, value]: 2 OUT blocks
// (opcode 0x11); a run of up to 1023 register reads (consecutive registers,
// or one register again) is 1 OUT block (opcode 0x16) and 1 IN reply; a
// 4-byte write [slave, sub-address, word] with the write that follows it
// (a page record of up to 258 bytes) is 1 OUT block (opcode 0x08); any other
// I2C write is 1 OUT block, any other read 1 OUT block and 1 IN reply.
// A protocol's own step list (its writes, reads and pages) is priced the
// same way (BridgeStepMinimum).

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bench_support {

// Ratios below 1 met so far: a run that took less than a minimum says the
// minimum is wrong, and the benchmark ends with an error.
inline int ratiosBelowMinimum = 0;

// actual / minimum, counting a ratio below 1.
inline double RatioTo(double actual, double minimum) {
    const double ratio = minimum > 0 ? actual / minimum : 0;
    if (ratio < 1.0) {
        ++ratiosBelowMinimum;
        std::fprintf(stderr, "below the minimum: %.0f against %.0f\n", actual, minimum);
    }
    return ratio;
}

struct WireMinimum {
    long writes = 0;
    long reads = 0;
    long clockPulses = 0;
    long conditions = 0;  // START, repeated START and STOP
    long Accesses() const { return writes + reads; }
};

// From a bus log (board::I2cBus::Log): "S", "Sr", "P", "@6A+" (an address
// byte and its acknowledge), "41+" (a written byte), "rE1-" (a read byte and
// the master's acknowledge), "!..." (a protocol error, no wire traffic).
inline WireMinimum BitBangMinimum(const std::vector<std::string>& log) {
    WireMinimum m;
    bool scl = true, sda = true;  // the master's outputs; the bus starts idle
    auto setScl = [&](bool level) {
        if (scl != level) ++m.writes;
        scl = level;
    };
    auto setSda = [&](bool level) {
        if (sda != level) ++m.writes;
        sda = level;
    };
    // One clock pulse with SDA at level (the master releases SDA to let the
    // slave drive it); the master reads SDA while SCL is high when asked.
    auto pulse = [&](bool level, bool read) {
        setScl(false);
        setSda(level);
        setScl(true);
        ++m.clockPulses;
        if (read) ++m.reads;
    };
    for (const std::string& token : log) {
        if (token.empty() || token[0] == '!') continue;
        if (token == "S" || token == "Sr") {
            ++m.conditions;
            if (!scl || !sda) {  // a repeated START: SDA up, SCL up, then SDA down
                setScl(false);
                setSda(true);
                setScl(true);
            }
            setSda(false);
        } else if (token == "P") {
            ++m.conditions;
            setScl(false);
            setSda(false);
            setScl(true);
            setSda(true);
        } else if (token[0] == 'r' && token.size() >= 4) {
            const bool masterAcks = token[3] == '+';
            for (int bit = 0; bit < 8; ++bit) pulse(true, true);
            pulse(!masterAcks, false);
        } else {
            const size_t at = token[0] == '@' ? 1 : 0;
            if (token.size() < at + 2) continue;
            const unsigned byte = static_cast<unsigned>(std::stoul(token.substr(at, 2), nullptr, 16));
            for (int bit = 7; bit >= 0; --bit) pulse(((byte >> bit) & 1) != 0, false);
            pulse(true, true);  // the slave's acknowledge
        }
    }
    return m;
}

// One I2C transaction of a transactions list (board::I2cBus::Transactions),
// split into its tokens.
inline std::vector<std::string> Tokens(const std::string& transaction) {
    std::vector<std::string> tokens;
    size_t start = 0;
    while (start < transaction.size()) {
        size_t end = transaction.find(' ', start);
        if (end == std::string::npos) end = transaction.size();
        if (end > start) tokens.push_back(transaction.substr(start, end - start));
        start = end + 1;
    }
    return tokens;
}

struct BridgeMinimum {
    long outBlocks = 0;
    long inReplies = 0;
    long registerReads = 0;
    long registerWrites = 0;
    long Requests() const { return outBlocks + inReplies; }
};

// The bridge requests that the I2C transactions of the same work need (as a
// printer-port run of it puts them on the bus) with the MCU's debug slave at
// debugSlave. mergeRepeats: a read of the register just read joins its run
// (reads of a known count, such as a port's data register, not polls).
inline BridgeMinimum BridgeRequestMinimum(const std::vector<std::string>& transactions, uint8_t debugSlave,
                                          bool mergeRepeats) {
    BridgeMinimum m;
    char address[8];
    std::snprintf(address, sizeof address, "@%02X+", debugSlave);
    const std::string slave = address;
    long runLength = 0;
    int lastRead = -1;
    int pendingIndex = -1;  // a [0x01, register] write waiting for its value
    for (size_t i = 0; i < transactions.size(); ++i) {
        const auto tokens = Tokens(transactions[i]);
        const bool toSlave = tokens.size() >= 2 && tokens[1] == slave;
        const bool hasRead = transactions[i].find(" r") != std::string::npos;
        // A register read: [slave, 0x41, register], then a read at 0x08.
        if (toSlave && tokens.size() == 5 && tokens[2] == "41+" && !hasRead && i + 1 < transactions.size() &&
            transactions[i + 1].find(slave + " 08+ Sr") != std::string::npos) {
            const int reg = static_cast<int>(std::stoul(tokens[3].substr(0, 2), nullptr, 16));
            const bool joins = runLength > 0 && runLength < 1023 &&
                               (reg == ((lastRead + 1) & 0xFF) || (mergeRepeats && reg == lastRead));
            if (!joins) {
                ++m.outBlocks;
                ++m.inReplies;
                runLength = 0;
            }
            ++runLength;
            lastRead = reg;
            ++m.registerReads;
            ++i;  // the read at 0x08 belongs to it
            continue;
        }
        runLength = 0;
        if (toSlave && tokens.size() == 5 && tokens[2] == "01+" && !hasRead) {
            pendingIndex = static_cast<int>(i);
            ++m.outBlocks;
            continue;
        }
        if (toSlave && tokens.size() == 5 && tokens[2] == "00+" && !hasRead && pendingIndex >= 0) {
            ++m.registerWrites;
            ++m.outBlocks;
            pendingIndex = -1;
            continue;
        }
        pendingIndex = -1;
        ++m.outBlocks;
        if (hasRead) {
            ++m.inReplies;
            continue;
        }
        // [slave, sub, word high, word low] and the record written after it.
        if (tokens.size() == 6 && i + 1 < transactions.size()) {
            const auto next = Tokens(transactions[i + 1]);
            const bool nextWrite = transactions[i + 1].find(" r") == std::string::npos &&
                                   transactions[i + 1].find("Sr") == std::string::npos;
            if (nextWrite && next.size() >= 3 && next.size() <= 2 + 259) ++i;
        }
    }
    return m;
}

// The steps of a protocol's run over the bridge, as its step list gives
// them: register writes, register reads (a wait counts its one read when
// what it waits for is there at once) and pages sent with their address.
struct BridgeSteps {
    long writes = 0;
    long reads = 0;
    long pages = 0;
};

// The requests those steps need: 1 OUT block per write and per page with
// its address (opcode 0x08), 1 OUT block and 1 IN reply per read.
inline BridgeMinimum BridgeStepMinimum(const BridgeSteps& steps) {
    BridgeMinimum m;
    m.outBlocks = steps.writes + steps.pages + steps.reads;
    m.inReplies = steps.reads;
    return m;
}

}  // namespace bench_support
