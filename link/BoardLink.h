#pragma once
// The board link: the one way up the layers to the monitor board. It reaches
// the scaler and the devices behind the board MCU through the MCU's debug
// slave, and the PC's own I2C bus directly. Which transport carries a
// transfer (the printer-port I2C master, the MCU's RS-232 frames, the USB
// bridge's requests) is the link's business: every operation picks it anew
// from the stored link (or the LinkKind it is given), and the transports are
// private to link/.
//
// The bus is one resource: every entry point holds the bus lock for its
// whole run, and the link's state changes only under it.
//
// Results. A read returns whether every transfer went through (over the
// bridge: every reply carried the request's sequence byte back, where the
// request carries one); a read that failed still leaves in the destination
// what the bus gave (a silent printer-port slave reads as its own address
// byte, a bridge whose echo never matched leaves its last reply), for the
// callers that recognise a silent bus by it; those bytes are no register's,
// to be neither shown, kept nor written back. A write returns whether it was
// delivered: on the printer port the slave acknowledged its last byte (or,
// for the AllAcked forms, every byte); through the bridge, which reports no
// acknowledge, the whole request went out. A write made of several debug-slave
// commands (a register, a device byte through the MCU) is delivered when
// each of them was. A refused call (a count the
// destination or the request cannot hold) sends nothing and returns false.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "link/BusLock.h"
#include "link/LinkChoice.h"
#include "link/LinkHost.h"
#include "link/Pacer.h"
#include "platform/Clock.h"
#include "platform/PortIo.h"
#include "platform/UsbBridge.h"

namespace vex {

// Flags of a write on a bus the PC masters: START before the first byte,
// STOP after the last. A write without STOP leaves the bus to the read that
// follows it (a repeated START).
constexpr uint8_t kIicStart = 1;
constexpr uint8_t kIicStop = 2;

// The flag byte of a write request through the USB bridge. The bridge's
// firmware gives it its meaning; these are the bytes the bench sends.
constexpr uint8_t kBridgeCommandFlag = 0x80;  // the debug slave's commands, ISP steps without STOP
constexpr uint8_t kBridgeBusFlag = 0x81;      // plain writes to a device on the bus
constexpr uint8_t kBridgePageFlag = 0x01;     // an EEPROM page written as one request

// Maps a COM number (1 ..) to the device the serial link opens.
using DeviceForCom = std::function<std::string(int com)>;

// The payload of one MCU reply frame: reply bytes 1 to n as the reply buffer
// holds them. Bytes that did not arrive keep what an earlier reply left
// there, as the MCU's callers have always seen it; complete tells them apart.
struct McuReply {
    static constexpr int kMaxPayload = 50;
    std::array<uint8_t, kMaxPayload> payload{};
    // Exactly the reply that was asked for arrived: not short, not missing,
    // not longer.
    bool complete = false;
};

struct LinkState;
struct LinkTransports;
class LinkOps;

class BoardLink {
    // First member: the transports hold references to it.
    mutable BusLock lock_;

public:
    // A passed link check is trusted this long (unless McuRun ends it).
    static constexpr uint32_t kLinkCheckValidMs = 60000;
    // The scaler's address on the MCU's own bus, as MCU frames name it.
    static constexpr uint8_t kScalerFrameAddress = 0x74;

    BoardLink(LinkHost& host, platform::Clock& clock, Pacer& pacer, platform::PortIo& port,
              platform::UsbBridgeLibrary& usbLibrary, DeviceForCom deviceForCom);
    ~BoardLink();
    BoardLink(const BoardLink&) = delete;
    BoardLink& operator=(const BoardLink&) = delete;

    BusLock& BusMutex() { return lock_; }
    Pacer& pacer() { return pacer_; }

    // ---- Link state shared by the windows; each setter takes the bus lock.
    // The link the connection window set (LinkKinds sets it).
    LinkKind StoredLink() const;
    uint32_t SlaveAddress() const;
    void SetSlaveAddress(uint32_t address);
    uint8_t ScalerType() const;
    void SetScalerType(uint8_t scalerType);
    int32_t DeviceAddress() const;
    void SetDeviceAddress(int32_t address);
    int32_t DeviceEnd() const;
    void SetDeviceEnd(int32_t end);
    void ParseDeviceAddress(const std::string& edAdressText);
    void ParseDeviceEnd(const std::string& edLengthText);
    // The passed link check still holds (see kLinkCheckValidMs).
    bool LinkChecked() const;
    // Ends a passed link check, so the next register action checks anew.
    void ClearLinkCheck();

    // ---- Named questions: what differs per link where the windows' behaviour
    // follows it.
    // The MCU is reached by frames on the serial link (RS-232): the register
    // bench then sends frames where the other links send debug-slave
    // commands.
    bool SpeaksFrames() const;
    // The link carries plain I2C transfers to any device on the bus: the
    // printer port in IIC mode and the USB bridge (DDC/CI and RS-232 reach
    // the MCU only).
    bool CarriesPlainI2c() const;
    // The register commands travel as bridge requests, which wait for
    // themselves: a halt over the bridge needs no settling time after it
    // (and an ISP page request needs no poll).
    bool RequestsWaitThemselves() const;
    static bool RequestsWaitThemselves(LinkKind link) { return OverBridge(link); }
    // The bridge reports no acknowledge: a part's write cycle cannot be
    // waited out by polling it (a read of a part that does not answer comes
    // back as FF), and requests go out without waiting for one.
    bool ReportsAcknowledge() const { return !OverBridge(); }
    static bool ReportsAcknowledge(LinkKind link) { return !OverBridge(link); }
    // The link (the stored one, or the one given as the connection window's
    // choice is) goes through the USB bridge.
    bool OverBridge() const { return OverBridge(StoredLink()); }
    static bool OverBridge(LinkKind link);

    // ---- Scaler registers through the MCU's debug slave (the printer port,
    // or the bridge on USB; on RS-232 the printer port too). n registers
    // from start, or the same register n times without auto-increment.
    // RegRead puts register start + i at destination[i], RegReadAt at
    // destination[start + i] (a page image); RegReadLong is RegRead in one
    // bridge request. A call whose bytes would not fit the destination, or
    // over USB the transfer buffer, is refused whole.
    bool RegRead(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination);
    bool RegReadAt(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination);
    bool RegReadLong(uint8_t start, int n, bool autoIncrement, std::span<uint8_t> destination);
    // One register's byte as the bus gave it, for the sequences that use it
    // whatever the read's fate (0 when no bridge answered). The flag stays
    // the caller's: over the bridge it decides what the request asks for.
    uint8_t RegReadByte(uint8_t reg, bool autoIncrement);
    bool RegWrite(uint8_t reg, uint8_t value);
    // One register as the timing controller's reader takes it: the fetched
    // byte read at the debug slave's sub-address 0x00 (over the bridge an
    // ordinary single read). value is what the bus gave (0 for a read that
    // was not acknowledged).
    bool RegReadAtFetchPort(uint8_t reg, uint8_t& value);
    // n readings of one register in quick succession: fetches left open (no
    // STOP) and read at sub-address 0x01 on the printer port, 16-reading
    // requests on the bridge. False without traffic on DDC/CI and RS-232.
    bool RegReadRepeated(uint8_t reg, int n, std::span<uint8_t> destination);
    // The scaler's identification register (0x00) over the link given; a
    // read that fails on the printer port leaves the scratch as it was. The
    // Into form is false when the fetch or the read did not go through.
    uint8_t ReadScalerId(LinkKind link);
    bool ReadScalerIdInto(LinkKind link, std::span<uint8_t, 16> scratch);

    // ---- MCU halt and run. The Bus forms are the debug slave's command on
    // the stored link (the printer port on RS-232); McuStop and McuRun take
    // the link given (the halt and run frames on RS-232); McuStopOnLink is the
    // halt frame on RS-232 and McuStopBus on the others. McuRun ends a
    // passed link check. Each is false when the link reports the command as
    // not delivered (not acknowledged on the printer port, not sent through
    // the bridge, the serial port not opened or the frame not written).
    bool McuStopBus();
    bool McuRunBus();
    bool McuStop(LinkKind link);
    bool McuStop() { return McuStop(StoredLink()); }
    bool McuRun(LinkKind link);
    bool McuStopOnLink();
    // Halts the MCU and checks that the link answers; a passed check is
    // trusted until McuRun or kLinkCheckValidMs after it.
    bool McuStopAndCheck(LinkKind link);
    bool McuStopAndCheck() { return McuStopAndCheck(StoredLink()); }

    // ---- Devices behind the MCU (DeviceAddress). The read puts each byte at
    // its offset on the printer port, from destination[0] over the bridge.
    // The write's device select goes with every byte on the printer port;
    // over the bridge only when selectDevice is set.
    bool DevReadViaMcu(uint8_t start, int lastIndex, bool autoIncrement, std::span<uint8_t> destination);
    bool DevWriteViaMcu(uint8_t offset, uint8_t value, bool selectDevice = true);
    bool DevReadViaMcuOffsetFirst() const;  // the read's bytes land from destination[0]

    // ---- Devices on the PC's own bus over the printer port, whatever the
    // link: byte by byte (DevRead*), the device's register write (to
    // DeviceAddress), and raw transfers.
    bool DevReadDirect(uint8_t device, int n, std::span<uint8_t> destination);
    bool DevReadDirectRange(uint8_t device, int first, int end, std::span<uint8_t> destination);
    bool DevWriteDirect(uint8_t subAddress, uint8_t value);
    bool DirectWrite(std::span<const uint8_t> message, uint8_t flags = kIicStart | kIicStop);
    bool DirectWriteAllAcked(std::span<const uint8_t> message);
    bool DirectRead(uint8_t slave, uint8_t subAddress, std::span<uint8_t> destination);
    // SDA reads high after being pulled low and released: the line is free.
    bool DirectLineFree();

    // ---- Plain transfers on the stored link (or the link given): the
    // message is [slave, sub-address, data...]. On the printer port one
    // transfer with the flags; over the bridge one I2C write request with
    // bridgeFlag (the flags are not used). BusRead moves n bytes on the port
    // and always 16 over the bridge, so its buffer must hold 16 there.
    bool BusWrite(std::span<const uint8_t> message, uint8_t flags = kIicStart | kIicStop,
                  uint8_t bridgeFlag = kBridgeBusFlag);
    bool BusWrite(LinkKind link, std::span<const uint8_t> message, uint8_t flags = kIicStart | kIicStop,
                  uint8_t bridgeFlag = kBridgeBusFlag);
    bool BusRead(uint8_t slave, uint8_t subAddress, int n, std::span<uint8_t> buffer);
    bool BusRead(LinkKind link, uint8_t slave, uint8_t subAddress, int n, std::span<uint8_t> buffer);
    // n bytes of a device from offset: one random read on the printer port,
    // 16-byte chunk requests over the bridge (up to 256 bytes).
    bool DeviceRead(uint8_t device, uint8_t offset, int n, std::span<uint8_t> destination);
    // A write left open (no STOP on the printer port, the raw write request
    // on the bridge), then after waitMs a read of readLength bytes at the
    // message's slave and sub-address. The bridge's reply carries one byte
    // more, so reply must hold readLength + 1. False when the link reports
    // the write or the read as failed (the reply is then no device's).
    bool WriteThenRead(std::span<const uint8_t> message, uint32_t waitMs, int readLength, std::span<uint8_t> reply);
    // One ISP program page: on the printer port the record [slave, data
    // port, data...] as one write; over the bridge its flash-page request
    // (bridgeSlave, bridgeSubAddress, the page's address, the record).
    bool PageWrite(LinkKind link, uint8_t bridgeSlave, uint8_t bridgeSubAddress, uint16_t address,
                   std::span<const uint8_t> record);
    // Bytes into one scaler register (its data port), through the bridge
    // whatever the link: the register set once, then the bytes in blocks;
    // blockSent after each block. False when a block did not go out (the
    // rest is not sent).
    bool StreamToRegister(uint8_t reg, std::span<const uint8_t> bytes, int blockSize, uint32_t pointerWaitMs,
                          const std::function<void(int blocksSent)>& blockSent);

    // ---- MCU frames (the serial link's protocol). A FrameSession holds the
    // serial port open for its frames (every frame op outside one finds the
    // port closed and sends nothing). The write frame carries a flag byte
    // that the MCU firmware reads (0x00, or 0x01 for the timing controller's
    // control bytes); ReadFrameReply takes the reply to a read of n
    // registers, nothing when the port is not open. A frame send is false
    // when the port is not open or the frame could not be written (a frame
    // that went out is not known to have been carried out: the MCU does not
    // answer a write).
    class FrameSession {
    public:
        // What a sequence tells when its session did not open.
        static constexpr const char* kNotOpened = "the serial port could not be opened";

        explicit FrameSession(BoardLink& link);
        ~FrameSession();
        FrameSession(const FrameSession&) = delete;
        FrameSession& operator=(const FrameSession&) = delete;

        // False when the serial port did not open (the link has shown its
        // own box): no frame of the session goes out, and the sequence
        // ends as failed.
        bool Opened() const { return opened_; }

    private:
        BoardLink& link_;
        bool opened_ = false;
    };
    bool SendWriteFrame(uint8_t device, uint8_t reg, uint8_t value, uint8_t flag = 0x00);
    bool SendReadFrame(uint8_t device, uint8_t reg, uint8_t count, uint8_t flag = 0x00);
    std::optional<McuReply> ReadFrameReply(int n);
    // A scaler register write frame and the MCU's time to carry it out.
    bool FrameRegWrite(uint8_t reg, uint8_t value);
    // Rows of 16 registers of device from offset 0: per row the read frame,
    // waitUnits of busy-waiting, each complete reply handed to takeRow (an
    // incomplete one is no row and is not handed on). False when a reply
    // was incomplete or the port is not open.
    bool ReadFrameRows(uint8_t device, int rows, int waitUnits,
                       const std::function<void(int row, const McuReply& reply)>& takeRow);
    // How long the reply reader waits for missing reply bytes (ms).
    void SetFrameReplyTimeout(int milliseconds);

    // ---- The printer port's claim. Other programs share the port: it is
    // claimed at the first transfer of a bus operation and released at its
    // end. An operation is the outermost hold of the bus lock, or a run kept
    // whole: from BeginPortRun to EndPortRun (an ISP run, the read-all dump,
    // a long loop whose window repaints between its steps) the claim its
    // first step makes lasts, so no other program's byte comes between its
    // steps. A port another program keeps past the claim's bound fails the
    // operation's transfers with nothing sent and is told once in the user
    // action (ArmNotice starts one), in a "Printer Port" box. So does a USB
    // bridge another program holds: no request of the operation after the
    // refused one is tried, and it is told once in the action.
    void BeginPortRun();
    void EndPortRun();
    // The last printer-port step of the user action running, on the calling
    // thread, was refused, and a box of this action told it: what just failed
    // sent nothing, and failed for that, not for the device or the link.
    bool PortRefusedInAction() const;
    // A write left open on the printer port (a debug command with no answer
    // read after it) ends with its STOP, and the port is let go: what an
    // action calls when nothing follows that write at once.
    void EndOpenTransaction();
    // Printer-port steps the stored link does not need. On a link that
    // speaks frames (RS-232) the board is reached by its serial port, and
    // the steps inside (which go the printer-port way, as they always have
    // on that link) reach it only where the port does too: a port that did
    // not open is not told for them, and one another program holds is tried
    // only quickly and not told. On the other links the steps are the
    // action's own. Holds the bus for its life.
    class PortStepsAside {
    public:
        explicit PortStepsAside(BoardLink& link);
        ~PortStepsAside();
        PortStepsAside(const PortStepsAside&) = delete;
        PortStepsAside& operator=(const PortStepsAside&) = delete;

    private:
        std::lock_guard<BusLock> lock_;
        BoardLink& link_;
        bool aside_;
    };

    // ---- The connection: the printer port's edge delay ("IIC Speed"), the
    // bridge's kept connection and its I2C rate, and the one-time notice
    // when no bridge is installed. Handlers of user actions arm the notice
    // (and start a new action for the printer port's claim and the bridge's
    // in-use notice); the first failed open after that shows it and
    // disarms it.
    uint32_t EdgeDelay() const;
    void SetEdgeDelay(uint32_t factor);
    // The printer port could not be opened (error: "Cannot open parallel
    // port DEVICE: REASON"): the first transfer on it in this run tells the
    // user in a box the device, the reason and what to do
    // (platform::PrinterPortProblem). Its transfers fail as with nothing on
    // the port, and every window says so in its own words.
    void SetPortUnopened(const std::string& error);
    bool OpenBridge();
    void CloseBridge();
    bool BridgeOpen() const;
    bool SendBridgeRate(uint8_t rate);
    void ArmNotice();
    void DisarmNotice();
    bool NoticeArmed() const;
    // A user action begins (a click, a key, a choice). However often its
    // steps open the serial port (the halt, the model detection, the
    // frames), a port that does not open is told once in the action; a
    // printer port another program holds is waited for the whole bound again
    // and told again, once; and so is a USB bridge another program holds
    // (told, with no wait), whether the handler armed the notice or not.
    void BeginUserAction();
    // The sequence byte the bridge's last echo-tested read carried.
    uint8_t BridgeSequence() const;

private:
    friend class FrameSession;
    friend struct LinkKinds;

    int CommType() const;
    // A switch to another link ends a command left open on the printer port
    // (EndOpenTransaction): the new link's traffic does not end it.
    void SetCommType(int commType);
    // The transport of a link.
    LinkOps& OpsFor(LinkKind link);
    LinkOps& Ops();
    // Ends a passed check once its time is up.
    void ExpireLinkCheck() const;

    LinkHost& host_;
    platform::Clock& clock_;
    Pacer& pacer_;
    std::unique_ptr<LinkState> state_;
    std::unique_ptr<LinkTransports> transports_;
    // The check's validity: passed, and since when the current 60 s run.
    mutable bool linkChecked_ = false;
    mutable bool checkWindowOpen_ = false;
    uint32_t checkWindowStart_ = 0;
};

}  // namespace vex
