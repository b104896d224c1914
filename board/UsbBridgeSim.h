#pragma once
// The simulated USB-to-I2C bridge board. Its device objects take request
// blocks on the bulk OUT endpoint and run them on the PC-side I2C bus at
// transaction level, as the bridge firmware does; the reply waits for the
// next bulk IN transfer. Every OUT block and every IN request is logged, and
// faults (no bridge, wrong echoes, a first open that fails) come on demand.
// Each logged transfer carries the thread that made it.
//
// Opcodes (byte 5 of the block):
//   07 [1]=41: per register: write [slave,41,reg], random read 1 byte at 08
//   07 [1]=44: the same with 44 and device offsets
//   16  as 07/41 with the count in [3] high, [4] low, auto-increment in [6]
//   09  random read of [2] bytes of device [0] at offset [1]
//   04  random read of [4] bytes of slave [0] at sub-address [1]
//   11  write [slave, sub, data...] with the count in [2] high, [3] low
//   15  records the rate byte [6]
//   17  random read of ([2] low, [3] high) + 1 bytes of [0] at [1]
//   18  raw write of the bytes from [6] (the first is the address byte)
//   08  write [slave, sub, word high, word low], then the bytes from [6]
//       as a write of their own (the first is the address byte)
// The reads echo byte 16 of the block in reply byte 16 (opcode 16: in reply
// byte n) when the block carried it.
// Every transfer, plug event and query holds the board lock; the
// device-change handler is called without it.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board/BoardLock.h"
#include "board/I2cBus.h"
#include "board/NoiseSource.h"
#include "platform/UsbBridge.h"

namespace platform {
class Clock;
}

namespace board {

class UsbBridgeSim : public platform::UsbBridgeLibrary {
public:
    // One bulk transfer as the bridge saw it.
    struct Exchange {
        bool in = false;
        uint8_t endpoint = 0;
        long asked = 0;              // length the PC gave
        std::vector<uint8_t> bytes;  // OUT: the block sent; IN: the reply given
        std::thread::id thread = std::this_thread::get_id();  // the PC thread that moved it
    };

    // Without a boardLock the bridge uses a lock of its own.
    explicit UsbBridgeSim(I2cBus& bus, std::recursive_mutex* boardLock = nullptr);

    std::unique_ptr<platform::UsbBridgeDevice> CreateDevice() override;
    void SetDeviceChangeHandler(std::function<void()> handler) override;

    // The endpoint list of the interface, index 0 included. By default: the
    // control endpoint, bulk IN 0x81, bulk OUT 0x02, interrupt IN 0x83.
    void SetEndpoints(std::vector<platform::UsbEndpointInfo> endpoints);

    // Faults.
    void SetNoBridge(bool none);                 // device count 0, opens fail
    void SetWrongEchoTries(int k);               // the next k echoes are wrong
    void SetLostReplies(int k);                  // the next k IN transfers move nothing
    // The next k IN transfers move noise from seed in place of the reply's
    // bytes, as many as the reply had: a bridge answering garbage.
    void SetGarbageReplies(int k, uint32_t seed = 1);
    void SetFailFirstOpen(bool fail);            // opens fail until a reset
    // Acknowledge polling of device reads (09) and writes (11), on at
    // first: a slave that does not answer its address (an EEPROM in its
    // write cycle) is addressed again, up to kPollAttempts times in all.
    // Off, such a transfer is lost: a write is not stored, and a read comes
    // back as FF, its reply carrying no acknowledge status (as the other
    // reads' always do).
    static constexpr int kPollAttempts = 100;
    void SetAckPolling(bool on);
    // The clock the polling's tries take their time on (BusMaster.h): with
    // it, the tries span some 10 ms, as a real bridge's do, and so outlast
    // a write cycle timed on that clock. nullptr (at first): no time.
    void SetPollClock(platform::Clock* clock);

    // Hot-plug: change presence and report the change to the handler.
    // Unplugging also ends every open device object's connection.
    void Unplug();
    void Plug();

    std::vector<Exchange> Log() const;
    std::vector<Exchange> OutBlocks() const;
    void ClearLog();
    int Resets() const;
    std::vector<uint8_t> RateBytes() const;

private:
    class Device;
    friend class Device;

    bool Present() const;
    bool OpenForDevice(uint64_t& generation);
    bool StillOpen(uint64_t generation) const;
    void ResetForDevice();
    std::vector<platform::UsbEndpointInfo> Endpoints() const;
    bool HasEndpoint(uint8_t address, bool in) const;
    long TakeOut(uint8_t endpoint, const uint8_t* block, long length);
    long GiveIn(uint8_t endpoint, uint8_t* buffer, long length);

    // Block execution on the bus (called with the board lock held).
    std::vector<uint8_t> Execute(const std::vector<uint8_t>& block);
    void PutEcho(const std::vector<uint8_t>& block, std::vector<uint8_t>& reply, size_t at);
    uint8_t FetchThroughMcu(uint8_t slave, uint8_t command, uint8_t value);
    // How often the bridge's writes and reads try an address that is not
    // acknowledged: acknowledge polling when it is on.
    int PollAttempts() const { return ackPolling_ ? kPollAttempts : 1; }

    I2cBus& bus_;
    BoardLock boardLock_;
    std::function<void()> handler_;
    std::vector<platform::UsbEndpointInfo> endpoints_;
    bool present_ = true;
    bool failOpensUntilReset_ = false;
    bool ackPolling_ = true;
    platform::Clock* pollClock_ = nullptr;
    int wrongEchoes_ = 0;
    int lostReplies_ = 0;
    int garbageReplies_ = 0;
    NoiseSource garbage_{1};
    uint64_t generation_ = 1;
    int resets_ = 0;
    std::vector<uint8_t> pendingReply_;
    std::vector<uint8_t> rate_;
    std::vector<Exchange> log_;
};

}  // namespace board
