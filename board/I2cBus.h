#pragma once
// The simulated board's I2C bus at the level of bus events: START, address,
// bytes with acknowledge, repeated START, STOP. Devices attach by their 8-bit
// address. Every event lands in a transaction log that tests assert on:
//   "S @A0+ 10+ Sr @A1+ r55+ r66- P"
// S/Sr start and repeated start, @xx address byte, xx written byte, rxx read
// byte, + acknowledged, - not acknowledged, P stop, !text protocol error.
// The bus itself is guarded by the board lock: the device paths that drive
// it hold it, and so must a test that attaches devices or sets faults while
// one may run. The log may be read from any thread; each event also carries
// the thread that caused it (TaggedLog).

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/I2cDevice.h"

namespace board {

class I2cBus {
public:
    // One logged event and the thread that caused it.
    struct Event {
        std::string token;
        std::thread::id thread;
    };

    // One device per address: attaching another device at a taken address
    // throws std::logic_error (detach the first one before).
    void Attach(uint8_t address, I2cDevice* device);
    void Detach(uint8_t address);
    // Fault: the device at address stops answering (never acknowledges).
    void SetAbsent(uint8_t address, bool absent);
    // Fault: the device ignores the next count times it is addressed.
    void SetAbsentFor(uint8_t address, int count);
    // Fault: once `transactions` more transactions have started, no device
    // answers any more (a board that stops acknowledging mid-run); negative
    // takes the fault away.
    void FallSilentAfter(int transactions);
    // Runs action once, as the transaction `transactions` from now starts
    // (0: the next one): something that happens to the program in the
    // middle of a run, such as a signal.
    void AtTransaction(int transactions, std::function<void()> action);
    // Joins another bus behind this one (nullptr parts them): an address no
    // device of this bus answers reaches the other bus's device there, and
    // an address both buses carry is the other bus's: the master there has
    // let go of its bus, which now belongs to this bus's master.
    void SetBridge(I2cBus* far) { bridge_ = far; }
    bool Bridged() const { return bridge_ != nullptr; }

    // Bus events, from the pin decoder or from a transaction-level master.
    void Start();
    bool Address(uint8_t byte);
    bool WriteByte(uint8_t byte);
    uint8_t ReadByte();
    void MasterAck(bool ack);
    void Stop();
    void ProtocolError(const std::string& what);

    bool InTransaction() const;

    std::vector<std::string> Log() const;
    std::vector<Event> TaggedLog() const;
    std::string LogText() const;
    // The log cut after each STOP, one string per transaction.
    std::vector<std::string> Transactions() const;
    void ClearLog();
    int ProtocolErrors() const;

private:
    void Append(std::string token);
    // The device that answers address here, without the bridge.
    I2cDevice* Answering(uint8_t address);

    std::map<uint8_t, I2cDevice*> devices_;
    std::map<uint8_t, bool> absent_;
    std::map<uint8_t, int> absentCount_;
    int transactionsBeforeSilence_ = -1;
    int transactionsBeforeAction_ = 0;
    std::function<void()> action_;
    bool silent_ = false;
    I2cBus* bridge_ = nullptr;
    I2cDevice* selected_ = nullptr;
    bool inTransaction_ = false;
    uint8_t lastRead_ = 0xFF;

    mutable std::mutex logMutex_;  // guards log_ and errors_
    std::vector<std::string> log_;
    std::vector<std::thread::id> threads_;  // one per entry of log_
    int errors_ = 0;
};

}  // namespace board
