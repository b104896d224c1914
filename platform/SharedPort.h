#pragma once
// One program's use of a printer port that other programs share: the port
// is claimed at the first register access of a bus operation and released
// when the outermost operation ends, so each operation (a transfer, a page
// read, a command sequence, a whole ISP run or burn) has the port to itself
// and no other program's byte comes between its steps, while between
// operations the other programs may have it.
//
// A claim another program keeps for longer than kClaimBound refuses the
// operation: its accesses do nothing (a write goes nowhere, a read gives no
// value), so the masters fail their transfers and nothing is sent; the
// program tells the user once in the action (TakeNotice). Later claims in
// the same user action are a quick try only, so an action of several
// operations is told within the bound, not after one bound for each. A port
// that refuses the claim itself (a device that is no parallel port, an
// adapter unplugged) is told the same way, once in each action. Every call is
// made by one thread at a time (the bus lock's holder, or the window thread).
//
// A transaction the program leaves open on the wire (a write sent with a
// START and no STOP) keeps the claim past the operation's end, until a later
// transfer of the program ends it (or the master sends its STOP when the
// action ends): another program that got the port there would come in the
// middle of it.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "platform/PortIo.h"

namespace platform {

// What went out in the user action before a claim was refused: nothing, or
// earlier steps (its operations before the refused one wrote to the port).
enum class SentBefore { Nothing, EarlierSteps };

// What the user is told when another program holds the port: the device,
// that another program is using it, what of the action was sent, and to try
// again when it is done.
std::string PrinterPortBusy(const std::string& name, SentBefore sent = SentBefore::Nothing);

class SharedPort final : public PortIo {
public:
    static constexpr std::chrono::milliseconds kClaimBound{3000};
    // The wait of a claim after one was refused in the same action, and of
    // a step the action does not need (BeginOptional).
    static constexpr std::chrono::milliseconds kQuickTry{50};

    explicit SharedPort(PortIo* port = nullptr) : port_(port) {}
    ~SharedPort() override;
    SharedPort(const SharedPort&) = delete;
    SharedPort& operator=(const SharedPort&) = delete;

    // Another port from now on (nullptr: none); a claim of the one before
    // is released first, so it may be closed after.
    void SetPort(PortIo* port);
    PortIo* Port() const { return port_; }

    // Outside any operation an access is an operation of its own.
    void WritePort(uint16_t port, uint8_t value) override;
    std::optional<uint8_t> ReadPort(uint16_t port) override;
    std::string Name() const override { return port_ != nullptr ? port_->Name() : std::string(); }

    // Operations nest; the outermost one's end releases the claim.
    void BeginOperation();
    void EndOperation();
    bool InOperation() const { return depth_ > 0; }
    // Steps the action does not need (an RS-232 page read's printer-port
    // steps): their claim is a quick try, and a refusal is neither told nor
    // kept from the action's other steps.
    void BeginOptional() { ++optional_; }
    void EndOptional() { --optional_; }
    bool InOptional() const { return optional_ > 0; }
    // A new user action: the next claim waits the whole bound again, and its
    // refusal is told again.
    void NewAction();
    // Whether an operation of this user action wrote to the port (on the
    // thread that began it: a worker's traffic is no step of the window's
    // action).
    SentBefore SentInAction() const { return sentInAction_ ? SentBefore::EarlierSteps : SentBefore::Nothing; }
    // The calling thread's last access to the port in this action (in a step
    // the action needs) was refused, and a refusal was told in this action
    // (TakeNotice gave its text): what just failed failed for that and sent
    // nothing, and the user knows why.
    bool RefusalToldInAction() const;

    // The master left a transaction open on the wire (true) or ended it
    // (false). While it is open the claim outlasts the operation's end; once
    // it is ended outside an operation the claim is released. Only a claimed
    // port has a transaction of this program's on it.
    void SetTransactionOpen(bool open);
    bool TransactionOpen() const { return transactionOpen_; }

    // The current operation's claim was refused: its accesses do nothing.
    bool Refused() const { return refused_; }
    // How it was refused: Busy (another program kept the port past the
    // bound), or Refused by the port itself, with its reason.
    const PortClaimResult& Refusal() const { return refusal_; }
    // What to tell of a refusal in this action, once; "" when there is none
    // or it was told.
    std::string TakeNotice();

    // Operations outside which the port is claimed: several accesses with
    // Begin and End around them.
    class Operation {
    public:
        explicit Operation(SharedPort& port) : port_(port) { port_.BeginOperation(); }
        ~Operation() { port_.EndOperation(); }
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        SharedPort& port_;
    };

private:
    // True when the port is claimed for the current operation (claimed now
    // when it was not).
    bool Ready();
    // Notes what became of an access of the calling thread.
    void NoteAccess(bool ready);

    PortIo* port_;
    int depth_ = 0;
    int optional_ = 0;
    bool claimed_ = false;
    bool refused_ = false;          // this operation: a claim of a needed step was refused
    PortClaimResult refusal_;       // how
    bool optionalRefused_ = false;  // this operation: a quick try of an optional step was
    bool refusedInAction_ = false;
    bool toldInAction_ = false;
    bool sentInAction_ = false;     // a write of the action's thread reached the port
    // Per thread (the window's, a worker's): its last needed access in this
    // action was refused.
    std::map<std::thread::id, bool> lastRefused_;
    std::thread::id actionThread_;  // the thread that began the action
    bool transactionOpen_ = false;  // the claim is kept past the operation's end
    std::string notice_;
};

}  // namespace platform
