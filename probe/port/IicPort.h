#pragma once
// The two I2C lines on the printer port through the pin profile of the ISP
// board in use: SDA out on the data register, SCL out on the control
// register, SDA in on the status register, each with its mask and polarity
// from InitPort.csv. Also keeps the port's base address in chipport.log in
// the system folder, and the board in use in CurrIspBoard.csv.
//
// Other programs share the port: it is claimed for one bus operation at a
// time (Operation), the masters making each transfer one and the windows
// each command that must not be split (a read-all, a write-verify, an ISP
// run).

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

namespace platform {
class SharedPort;
}

namespace probe {

class PortAtAddress;
class SettingsSaves;

struct IspSignal {
    int32_t offset = 0;     // read and kept; the register of each signal is fixed
    bool polarity = false;  // false when the file says "-"
    uint16_t mask = 0;
};

struct IspBoard {
    std::string name;
    IspSignal sdaOut;
    IspSignal sclOut;
    IspSignal sdaIn;
    IspSignal fourth;  // read and kept, used by nothing
};

inline constexpr int kIspBoardSlots = 21;

class IicPort {
public:
    // Warnings (a port that cannot be sensed, a doubtful profile, a file
    // that cannot be written) go to `warnings`, one line each.
    IicPort(PortAtAddress& ports, std::filesystem::path systemFolder, std::ostream& warnings);

    int32_t PortAddress = 888;
    uint16_t DataRegImage = 0;
    uint16_t CtrlRegImage = 0;
    int16_t CurrIspBoard = 0;
    int16_t IspBoardCount = 0;
    std::array<IspBoard, kIspBoardSlots> IspBoardTable{};
    // Called at the start of each section of InitPort.csv, where the
    // program lets its windows handle pending events.
    std::function<void()> YieldToWindows;
    // Tells the user (a box) why a bus operation sent nothing: another
    // program held the port past the claim's bound, or it refused the claim.
    std::function<void(const std::string&)> TellPortNotice;

    // A bus operation: the port at PortAddress is claimed at its first line
    // access and released when the outermost one ends
    // (platform::SharedPort). A claim that is not granted makes the
    // operation's line accesses do nothing and its reads fail, so its
    // transfers fail with nothing sent; the outermost end tells it once
    // through TellPortNotice. Each outermost operation is a new user action,
    // unless ContinueAction came before it.
    class Operation {
    public:
        explicit Operation(IicPort& port);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        IicPort& port_;
    };

    // The next outermost operation goes on with the user action of the one
    // before it (a step a timer runs after it, as a write's check): a
    // refusal there tells that the action's earlier steps were sent.
    void ContinueAction() { continueAction_ = true; }

    // The claim of the operation running, or else of the last one, was
    // refused: it sent nothing, and what the command meant to do after it
    // (a power cycle, a check) has nothing to follow.
    bool OperationRefused() const;
    // Why, for a window's status: another program kept the port past the
    // claim's bound (true), or the port itself refused the claim (an
    // adapter unplugged, a device that is no printer port).
    bool OperationRefusedAsBusy() const;
    // The same for a window's status line: "the printer port is in use by
    // another program" or "the printer port could not be claimed".
    std::string OperationRefusalText() const;

    void SDA_H();
    void SDA_L();
    void SCL_H();
    void SCL_L();
    // True when SDA reads low. A port read that failed reads as high (no
    // acknowledge) and is counted, so that a transfer can tell it from a
    // high line: the masters fail a transfer in which the count moved.
    bool SDA_IsLow();
    uint32_t FailedReads() const { return failedReads_; }
    // Why no port answers at PortAddress, for the user (the device, the
    // reason and what to do); "" when one does. Opens it when not yet open.
    std::string WhyNoPort() const;

    void InitPortImage();
    // A chipport.log that is there but cannot be read gives 0x378 for the
    // run, is told through `saves` and left as it is.
    void ReadPortAddress(SettingsSaves& saves);
    // Stores PortAddress in chipport.log. When the file cannot be written
    // (or read, for the bytes it keeps after the address) the address still
    // holds for the run: false, `error` (when given) "Cannot write PATH: WHY"
    // or "Cannot read PATH: WHY", and the same on warnings. An address that two
    // bytes cannot hold writes nothing and is no failure of the file.
    bool WritePortAddress(std::string* error = nullptr);
    static std::string CutAtNul(const std::string& text);
    std::filesystem::path PortAddressFile() const;

    // A file that is there but cannot be read leaves the table or the board
    // as they were, and is told through `saves`.
    void ReadInitPortFile(const std::filesystem::path& file, SettingsSaves& saves);
    void ReadCurrIspBoard(const std::filesystem::path& file, SettingsSaves& saves);
    void WriteCurrIspBoard(const std::filesystem::path& file, SettingsSaves& saves) const;

private:
    const IspBoard& Board() const;
    void WriteRegister(int offset, uint16_t value);
    bool StorePortAddressBytes(int high, int low, std::string& error);

    void BeginOperation();
    void EndOperation();

    PortAtAddress& ports_;
    int operations_ = 0;
    platform::SharedPort* operationPort_ = nullptr;  // the port the outermost operation began on
    bool lastOperationRefused_ = false;
    bool lastRefusedAsBusy_ = false;
    bool continueAction_ = false;  // the next outermost operation starts no new action
    const platform::SharedPort* lastPort_ = nullptr;  // the port the last outermost operation began on
    std::filesystem::path systemFolder_;
    std::ostream& warnings_;
    int32_t warnedSenseAddress_ = -1;
    int warnedSenseBoard_ = -1;
    uint32_t failedReads_ = 0;
};

// A number as the probe's one-value files hold it: a blank before a
// non-negative number (" 2"), then CR LF.
std::string OneValueFileText(int value);


}  // namespace probe
