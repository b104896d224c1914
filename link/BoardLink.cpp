/*
 * Forwards every board operation to the transport chosen by the link kind, under one bus lock.
 * OpsFor maps a link to the bridge, serial or printer-port transport held in LinkTransports, and
 * Ops applies it to the comm type stored in LinkState. Public calls validate counts, take lock_
 * and delegate. Several of them call other locking methods while already holding it.
 * McuStopAndCheck probes the link and keeps a timed pass flag that ExpireLinkCheck clears.
 * FrameSession holds the lock and the serial port open across frame calls, which take no lock
 * themselves, and BeginPortRun/EndPortRun and PortStepsAside bracket the printer port's claim.
 */
#include "link/BoardLink.h"

#include <array>
#include <mutex>

#include "link/DebugSlave.h"
#include "link/HexText.h"
#include "link/LinkKind.h"
#include "link/LinkState.h"
#include "link/LinkTransports.h"

namespace vex {

// Members are built in declaration order (lock_, host_, clock_, pacer_, state_, transports_), so
// *state_ and lock_ already exist when the transports are given references to them.
BoardLink::BoardLink(LinkHost& host, platform::Clock& clock, Pacer& pacer, platform::PortIo& port,
                     platform::UsbBridgeLibrary& usbLibrary, DeviceForCom deviceForCom)
    : host_(host),
      clock_(clock),
      pacer_(pacer),
      state_(std::make_unique<LinkState>()),
      transports_(std::make_unique<LinkTransports>(lock_, host, clock, pacer, port, usbLibrary,
                                                   std::move(deviceForCom), *state_)) {}

// Defined here, where LinkState and LinkTransports are complete, because unique_ptr needs the
// complete type to delete them.
BoardLink::~BoardLink() = default;

LinkOps& BoardLink::OpsFor(LinkKind link) {
    // RS-232 goes to the serial transport and USB to the bridge; any other comm type falls to the
    // printer-port transport.
    switch (CommTypeOf(link)) {
        case kCommUsb: return transports_->bridge;
        case kCommRs232: return transports_->serial;
        default: return transports_->port;
    }
}

// Reads state_ without locking, so callers must already hold lock_.
LinkOps& BoardLink::Ops() { return OpsFor(LinkOf(state_->commType)); }

// ---- State

LinkKind BoardLink::StoredLink() const { return LinkOf(CommType()); }

bool BoardLink::OverBridge(LinkKind link) { return CommTypeOf(link) == kCommUsb; }

int BoardLink::CommType() const {
    std::lock_guard lock(lock_);
    return state_->commType;
}

void BoardLink::SetCommType(int commType) {
    std::lock_guard lock(lock_);
    // The comparison runs before the store, so setting the same link again leaves an open
    // printer-port write alone.
    if (commType != state_->commType) transports_->lpt.EndOpenTransaction();
    state_->commType = commType;
}

uint32_t BoardLink::SlaveAddress() const {
    std::lock_guard lock(lock_);
    return state_->slaveAddress;
}

void BoardLink::SetSlaveAddress(uint32_t address) {
    std::lock_guard lock(lock_);
    state_->slaveAddress = address;
}

uint8_t BoardLink::ScalerType() const {
    std::lock_guard lock(lock_);
    return state_->scalerType;
}

void BoardLink::SetScalerType(uint8_t scalerType) {
    std::lock_guard lock(lock_);
    state_->scalerType = scalerType;
}

int32_t BoardLink::DeviceAddress() const {
    std::lock_guard lock(lock_);
    return state_->deviceAddress;
}

void BoardLink::SetDeviceAddress(int32_t address) {
    std::lock_guard lock(lock_);
    state_->deviceAddress = address;
}

int32_t BoardLink::DeviceEnd() const {
    std::lock_guard lock(lock_);
    return state_->deviceEnd;
}

void BoardLink::SetDeviceEnd(int32_t end) {
    std::lock_guard lock(lock_);
    state_->deviceEnd = end;
}

void BoardLink::ParseDeviceAddress(const std::string& edAdressText) {
    SetDeviceAddress(ParseHex(edAdressText.c_str(), 2));
}

void BoardLink::ParseDeviceEnd(const std::string& edLengthText) { SetDeviceEnd(ParseHex(edLengthText.c_str(), 2)); }

void BoardLink::ExpireLinkCheck() const {
    // Example: a window opened at tick 1000 expires at the first check at tick 61000 or later.
    // Both flags are cleared, so the next pass opens a fresh window.
    if (checkWindowOpen_ && clock_.TickCount() - checkWindowStart_ >= kLinkCheckValidMs) {
        checkWindowOpen_ = false;
        linkChecked_ = false;
    }
}

bool BoardLink::LinkChecked() const {
    std::lock_guard lock(lock_);
    // Const, yet it may clear the mutable flags, which is why it runs under the lock.
    ExpireLinkCheck();
    return linkChecked_;
}

void BoardLink::ClearLinkCheck() {
    std::lock_guard lock(lock_);
    linkChecked_ = false;
}

// ---- Named questions

bool BoardLink::SpeaksFrames() const { return CommType() == kCommRs232; }

bool BoardLink::CarriesPlainI2c() const {
    const int link = CommType();
    return link == kCommIic || link == kCommUsb;
}

bool BoardLink::RequestsWaitThemselves() const { return CommType() == kCommUsb; }

bool BoardLink::DevReadViaMcuOffsetFirst() const { return CommType() == kCommUsb; }

// ---- Scaler registers

bool BoardLink::RegRead(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) {
    std::lock_guard lock(lock_);
    // n of 0 or below, or more bytes than the destination holds, is refused before any transfer.
    if (n <= 0 || static_cast<size_t>(n) > destination.size()) return false;
    return Ops().RegRead(start, n, autoIncrement, destination);
}

bool BoardLink::RegReadAt(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) {
    std::lock_guard lock(lock_);
    if (n <= 0) return false;
    return Ops().RegReadAt(start, n, autoIncrement, destination);
}

bool BoardLink::RegReadLong(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination) {
    std::lock_guard lock(lock_);
    if (n <= 0 || static_cast<size_t>(n) > destination.size()) return false;
    return Ops().RegReadLong(start, n, autoIncrement, destination);
}

uint8_t BoardLink::RegReadByte(uint8_t reg, bool autoIncrement) {
    std::array<uint8_t, 1> value{};
    // Zero-initialised, so a read that puts nothing in the buffer returns 0; the read's result is
    // dropped on purpose.
    RegRead(reg, 1, autoIncrement, value);
    return value[0];
}

bool BoardLink::RegWrite(uint8_t reg, uint8_t value) {
    std::lock_guard lock(lock_);
    return Ops().RegWrite(reg, value);
}

bool BoardLink::RegReadAtFetchPort(uint8_t reg, uint8_t& value) {
    std::lock_guard lock(lock_);
    return Ops().RegReadAtFetchPort(reg, value);
}

bool BoardLink::RegReadRepeated(uint8_t reg, int n, std::span<uint8_t> destination) {
    std::lock_guard lock(lock_);
    // On DDC/CI and RS-232 this returns false before the transport is touched.
    if (!CarriesPlainI2c() || n <= 0 || static_cast<size_t>(n) > destination.size()) return false;
    return Ops().RegReadRepeated(reg, n, destination);
}

bool BoardLink::ReadScalerIdInto(LinkKind link, std::span<uint8_t, 16> scratch) {
    std::lock_guard lock(lock_);
    if (OverBridge(link)) return transports_->bridge.ReadFirstRegisters(scratch);
    // The fetch and the read at sub-address 0x00 go by the stored link.
    const uint8_t command[] = {state_->Slave(), debug_slave::kFetchRegister, 0x00};
    const bool fetched = Ops().BusWrite(command, kIicStart, kBridgeBusFlag);
    // BusRead runs before fetched is tested, so the read is attempted even after a failed fetch,
    // and the result needs both.
    return Ops().BusRead(state_->Slave(), debug_slave::kFetchedByteAtZero, 1, scratch) && fetched;
}

uint8_t BoardLink::ReadScalerId(LinkKind link) {
    std::array<uint8_t, 16> scratch{};
    ReadScalerIdInto(link, scratch);
    // Zeroed first: on the printer port a failed read leaves scratch untouched, so this returns 0.
    return scratch[0];
}

// ---- MCU halt and run

bool BoardLink::McuStopBus() {
    std::lock_guard lock(lock_);
    return Ops().McuHaltCommand(true);
}

bool BoardLink::McuRunBus() {
    std::lock_guard lock(lock_);
    return Ops().McuHaltCommand(false);
}

bool BoardLink::McuStop(LinkKind link) {
    std::lock_guard lock(lock_);
    // Only RS-232 and USB use the given link's own halt; every other link sends the debug-slave
    // command on the stored link, not on link.
    if (const int kind = CommTypeOf(link); kind == kCommRs232 || kind == kCommUsb) return OpsFor(link).McuHalt(true);
    return McuStopBus();
}

bool BoardLink::McuRun(LinkKind link) {
    std::lock_guard lock(lock_);
    // Only linkChecked_ is cleared; checkWindowOpen_ stays set, so a pass before that window
    // expires keeps its old start and gets only the time left.
    linkChecked_ = false;
    if (const int kind = CommTypeOf(link); kind == kCommRs232 || kind == kCommUsb) return OpsFor(link).McuHalt(false);
    return McuRunBus();
}

bool BoardLink::McuStopOnLink() {
    std::lock_guard lock(lock_);
    // Tests the stored comm type, unlike McuStop, which takes a link argument.
    if (state_->commType == kCommRs232) return transports_->serial.McuHalt(true);
    return McuStopBus();
}

bool BoardLink::McuStopAndCheck(LinkKind link) {
    std::lock_guard lock(lock_);
    // The halt is sent whether or not a previous pass is still valid; the probe below runs only
    // when it is not.
    McuStop(link);
    ExpireLinkCheck();
    if (!linkChecked_) {
        bool passed = false;
        // Up to three probes, each after 100 ms and a fresh halt, reading the first five
        // registers; passed ends the loop early.
        for (int attempt = 0; attempt < 3 && !passed; ++attempt) {
            clock_.Sleep(100);
            McuStop(link);
            std::array<uint8_t, 256> r{};
            if (OverBridge(link)) {
                transports_->bridge.ReadFirstRegisters(std::span<uint8_t, 16>(r.data(), 16));
            } else {
                RegReadAt(0, 5, true, r);
            }
            // A dead bus reads the same byte (or a counting pattern) everywhere.
            const int step = r[1] - r[0];
            // Values are promoted to int: 05 05 05 05 05 (step 0) and 10 11 12 13 14 (step 1) are
            // rejected as a dead bus. A pass needs a second ID read equal to r[0].
            if (r[2] - r[1] == step && r[3] - r[2] == step && r[4] - r[3] == step) continue;
            passed = ReadScalerId(link) == r[0];
        }
        // After three failed probes linkChecked_ stays false and no window is opened.
        if (!passed) return false;
    }
    linkChecked_ = true;
    // Like a 60 s timer switched on: a pass while it runs does not restart it.
    if (!checkWindowOpen_) {
        checkWindowOpen_ = true;
        checkWindowStart_ = clock_.TickCount();
    }
    return true;
}

// ---- Devices behind the MCU

bool BoardLink::DevReadViaMcu(uint8_t start, int lastIndex, bool autoIncrement, std::span<uint8_t> destination) {
    std::lock_guard lock(lock_);
    // lastIndex outside 0-255 is refused; the destination size is left to the transport.
    if (lastIndex < 0 || lastIndex > 255) return false;
    return Ops().DevReadViaMcu(start, lastIndex, autoIncrement, destination);
}

bool BoardLink::DevWriteViaMcu(uint8_t offset, uint8_t value, bool selectDevice) {
    std::lock_guard lock(lock_);
    return Ops().DevWriteViaMcu(offset, value, selectDevice);
}

// ---- Devices on the PC's own bus

bool BoardLink::DevReadDirect(uint8_t device, int n, std::span<uint8_t> destination) {
    // Reads offsets 0 up to n through the range form.
    return DevReadDirectRange(device, 0, n, destination);
}

bool BoardLink::DevReadDirectRange(uint8_t device, int first, int end, std::span<uint8_t> destination) {
    std::lock_guard lock(lock_);
    // Always the printer-port transport, whatever the stored link.
    return transports_->port.DevReadDirectRange(device, first, end, destination);
}

bool BoardLink::DevWriteDirect(uint8_t subAddress, uint8_t value) {
    std::lock_guard lock(lock_);
    return transports_->port.DevWriteDirect(subAddress, value);
}

bool BoardLink::DirectWrite(std::span<const uint8_t> message, uint8_t flags) {
    std::lock_guard lock(lock_);
    return transports_->port.BusWrite(message, flags, kBridgeBusFlag);
}

bool BoardLink::DirectWriteAllAcked(std::span<const uint8_t> message) {
    std::lock_guard lock(lock_);
    return transports_->port.WriteAllAcked(message);
}

bool BoardLink::DirectRead(uint8_t slave, uint8_t subAddress, std::span<uint8_t> destination) {
    std::lock_guard lock(lock_);
    return transports_->port.BusRead(slave, subAddress, static_cast<int>(destination.size()), destination);
}

bool BoardLink::DirectLineFree() {
    std::lock_guard lock(lock_);
    return transports_->port.LineFree();
}

// ---- Plain transfers

bool BoardLink::BusWrite(std::span<const uint8_t> message, uint8_t flags, uint8_t bridgeFlag) {
    std::lock_guard lock(lock_);
    // Re-locks lock_ inside the overload it calls, so BusLock must let the holding thread lock it
    // again.
    return BusWrite(LinkOf(state_->commType), message, flags, bridgeFlag);
}

bool BoardLink::BusWrite(LinkKind link, std::span<const uint8_t> message, uint8_t flags, uint8_t bridgeFlag) {
    std::lock_guard lock(lock_);
    return OpsFor(link).BusWrite(message, flags, bridgeFlag);
}

bool BoardLink::BusRead(uint8_t slave, uint8_t subAddress, int n, std::span<uint8_t> buffer) {
    std::lock_guard lock(lock_);
    return BusRead(LinkOf(state_->commType), slave, subAddress, n, buffer);
}

bool BoardLink::BusRead(LinkKind link, uint8_t slave, uint8_t subAddress, int n, std::span<uint8_t> buffer) {
    std::lock_guard lock(lock_);
    return OpsFor(link).BusRead(slave, subAddress, n, buffer);
}

bool BoardLink::DeviceRead(uint8_t device, uint8_t offset, int n, std::span<uint8_t> destination) {
    std::lock_guard lock(lock_);
    // Unlike RegRead, n of 0 passes the check here.
    if (n < 0 || static_cast<size_t>(n) > destination.size()) return false;
    return Ops().DeviceRead(device, offset, n, destination);
}

bool BoardLink::WriteThenRead(std::span<const uint8_t> message, uint32_t waitMs, int readLength,
                              std::span<uint8_t> reply) {
    std::lock_guard lock(lock_);
    // The bridge's raw read returns one byte more than it reads.
    if (message.size() < 2 || readLength < 0 || reply.size() < static_cast<size_t>(readLength) + 1) return false;
    return Ops().WriteThenRead(message, waitMs, readLength, reply);
}

bool BoardLink::PageWrite(LinkKind link, uint8_t bridgeSlave, uint8_t bridgeSubAddress, uint16_t address,
                          std::span<const uint8_t> record) {
    std::lock_guard lock(lock_);
    return OpsFor(link).PageWrite(bridgeSlave, bridgeSubAddress, address, record);
}

bool BoardLink::StreamToRegister(uint8_t reg, std::span<const uint8_t> bytes, int blockSize, uint32_t pointerWaitMs,
                                 const std::function<void(int blocksSent)>& blockSent) {
    std::lock_guard lock(lock_);
    // A zero or negative block size is refused before anything is sent.
    if (blockSize <= 0) return false;
    return transports_->bridge.StreamToRegister(reg, bytes, blockSize, pointerWaitMs, blockSent);
}

// ---- MCU frames

BoardLink::FrameSession::FrameSession(BoardLink& link) : link_(link) {
    // The lock is taken by hand and held for the whole session, because the frame methods below
    // take none. Opened comes from IsOpen, not from ComOpen's result.
    link_.lock_.lock();
    link_.transports_->com.ComOpen();
    opened_ = link_.transports_->com.IsOpen();
}

BoardLink::FrameSession::~FrameSession() {
    // The port is closed while the bus is still held, and only then released.
    link_.transports_->com.ComClose();
    link_.lock_.unlock();
}

bool BoardLink::SendWriteFrame(uint8_t device, uint8_t reg, uint8_t value, uint8_t flag) {
    // No lock here: this must run inside a FrameSession, which holds it.
    return transports_->com.ComSendWrite(device, reg, value, flag);
}

bool BoardLink::SendReadFrame(uint8_t device, uint8_t reg, uint8_t count, uint8_t flag) {
    return transports_->com.ComSendRead(device, reg, count, flag);
}

std::optional<McuReply> BoardLink::ReadFrameReply(int n) { return transports_->com.ComReadReply(n); }

bool BoardLink::FrameRegWrite(uint8_t reg, uint8_t value) { return transports_->com.ComRegWrite(reg, value); }

bool BoardLink::ReadFrameRows(uint8_t device, int rows, int waitUnits,
                              const std::function<void(int row, const McuReply& reply)>& takeRow) {
    return transports_->com.ComReadRows(device, rows, waitUnits, takeRow);
}

void BoardLink::SetFrameReplyTimeout(int milliseconds) {
    std::lock_guard lock(lock_);
    transports_->com.replyTimeoutMs = milliseconds;
}

// ---- The connection

uint32_t BoardLink::EdgeDelay() const { return transports_->lpt.IicDelayFactor(); }

void BoardLink::SetEdgeDelay(uint32_t factor) { transports_->lpt.SetIicDelayFactor(factor); }

bool BoardLink::OpenBridge() { return transports_->usb.UsbOpen(); }

void BoardLink::CloseBridge() { transports_->usb.UsbClose(); }

bool BoardLink::BridgeOpen() const {
    std::lock_guard lock(lock_);
    return transports_->usb.Connected();
}

// The rate goes as a one-byte buffer; only UsbStatus::Done counts as success.
bool BoardLink::SendBridgeRate(uint8_t rate) { return transports_->usb.UsbSetRate(1, &rate) == UsbStatus::Done; }

void BoardLink::SetPortUnopened(const std::string& error) {
    transports_->lpt.SetUnopenedNotice(host_, platform::PrinterPortProblem(error));
}

void BoardLink::ArmNotice() {
    // Starts a new action for the bridge and the printer port, but not for the serial transport,
    // which BeginUserAction also covers.
    transports_->usb.ArmNotice();
    transports_->usb.NewAction();
    transports_->lpt.NewAction();
}

bool BoardLink::PortRefusedInAction() const { return transports_->lpt.RefusalToldInAction(); }

void BoardLink::EndOpenTransaction() { transports_->lpt.EndOpenTransaction(); }

void BoardLink::BeginPortRun() {
    std::lock_guard lock(lock_);
    // The printer port's run begins first, and EndPortRun ends it last, so the two runs nest.
    transports_->lpt.BeginRun();
    transports_->usb.BeginRun();
}

void BoardLink::EndPortRun() {
    std::lock_guard lock(lock_);
    transports_->usb.EndRun();
    transports_->lpt.EndRun();
}

BoardLink::PortStepsAside::PortStepsAside(BoardLink& link)
    : lock_(link.lock_), link_(link), aside_(link.SpeaksFrames()) {
    if (aside_) link_.transports_->lpt.BeginOptional();
}

BoardLink::PortStepsAside::~PortStepsAside() {
    if (aside_) link_.transports_->lpt.EndOptional();
}

void BoardLink::DisarmNotice() { transports_->usb.DisarmNotice(); }

bool BoardLink::NoticeArmed() const { return transports_->usb.NoticeArmed(); }

void BoardLink::BeginUserAction() {
    transports_->com.NewAction();
    transports_->lpt.NewAction();
    transports_->usb.NewAction();
}

uint8_t BoardLink::BridgeSequence() const { return transports_->usb.Sequence(); }

}  // namespace vex
