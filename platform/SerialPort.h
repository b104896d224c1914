#pragma once
// A serial port in place of the Windows COM-port API: open by device path,
// set the line, count and read what waits in the receive queue, write, purge.

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class SerialPort {
public:
    virtual ~SerialPort() = default;
    // Sets the baud rate, 8 data bits, no parity, one stop bit; every other
    // setting stays as the driver had it. false with a message on failure.
    virtual bool SetLine(int baud, std::string* error) = 0;
    // Bytes waiting in the receive queue (also clears a pending line error).
    virtual int QueuedBytes() = 0;
    // Waits until at least count bytes are queued or timeoutMs (real time)
    // has passed, and returns the number queued then; at once when count
    // bytes are already there.
    virtual int WaitForInput(int count, int timeoutMs) = 0;
    // Reads up to n waiting bytes without blocking; returns how many.
    virtual int Read(uint8_t* buffer, int n) = 0;
    virtual bool Write(const uint8_t* bytes, int n) = 0;
    // Discards the receive queue.
    virtual void PurgeInput() = 0;
};

// Why a serial port did not open, as far as the remedy goes.
enum class SerialOpenFailure {
    kNone,
    kInUse,         // another program holds it
    kNoPermission,  // the user may not open the device
    kOther,         // missing, not a terminal, ...
};

struct SerialOpen {
    std::unique_ptr<SerialPort> port;
    std::string error;
    SerialOpenFailure failure = SerialOpenFailure::kNone;
};

// Opens a termios device for reading and writing, exclusively.
SerialOpen OpenSerialDevice(const std::string& path);

// What the user is told about a serial port that could not be opened: the
// error (it names the device and the system's reason), then what to do: wait
// for the program that holds it; the device of a COM number in hardware.ini;
// for a permission refused, the device's group (dialout).
std::string SerialPortProblem(const std::string& error, SerialOpenFailure failure);
std::string SerialPortProblem(const SerialOpen& failed);

}  // namespace platform
