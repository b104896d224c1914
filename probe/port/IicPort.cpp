/*
 * Drives SDA and SCL by writing each line's mask over the stored register images, raised or
 * lowered by the line's polarity, and senses SDA from the status register, all at PortAddress
 * through PortAtAddress. Operation objects nest a counter, so only the outermost one claims and
 * releases the shared port and records whether its claim was refused. The rest reads and writes
 * the settings behind this: the port address in chipport.log as two bytes, high first, the board
 * profiles from InitPort.csv, and the index of the board in use.
 */
#include "probe/port/IicPort.h"

#include <ostream>
#include <utility>

#include "platform/AsciiText.h"
#include "platform/AtomicFile.h"
#include "platform/FieldStream.h"
#include "platform/PortIo.h"
#include "platform/SharedPort.h"
#include "probe/port/PortAtAddress.h"
#include "probe/port/SettingsFolder.h"

namespace probe {

namespace {

constexpr int kDataOffset = 0;
constexpr int kStatusOffset = 1;
constexpr int kControlOffset = 2;

// Raised sets the mask bits in the image; Lowered clears them, using 0xFF - mask as the byte
// complement (mask 0x02 keeps the image under 0xFD).
uint8_t Raised(uint16_t image, uint16_t mask) { return static_cast<uint8_t>(image | mask); }
uint8_t Lowered(uint16_t image, uint16_t mask) { return static_cast<uint8_t>(image & (0xFF - mask)); }

}  // namespace

std::string OneValueFileText(int value) { return platform::SignPlaceText(value) + "\r\n"; }

IicPort::IicPort(PortAtAddress& ports, std::filesystem::path systemFolder, std::ostream& warnings)
    : ports_(ports), systemFolder_(std::move(systemFolder)), warnings_(warnings) {}

IicPort::Operation::Operation(IicPort& port) : port_(port) { port_.BeginOperation(); }

IicPort::Operation::~Operation() { port_.EndOperation(); }

void IicPort::BeginOperation() {
    // Only the outermost of nested operations does the work; it clears the refusal flags of the
    // last operation, and they are taken again when it ends.
    if (operations_++ > 0) return;
    lastOperationRefused_ = false;
    lastRefusedAsBusy_ = false;
    const bool continued = std::exchange(continueAction_, false);
    operationPort_ = ports_.PortAt(PortAddress);
    if (operationPort_ == nullptr) return;
    // An action goes on only on the port it began on.
    const platform::SharedPort* before = std::exchange(lastPort_, operationPort_);
    if (!continued || operationPort_ != before) operationPort_->NewAction();
    operationPort_->BeginOperation();
}

void IicPort::EndOperation() {
    // An end without a begin is ignored, and an operation that found no port leaves the refusal
    // flags false, as BeginOperation set them.
    if (operations_ == 0 || --operations_ > 0 || operationPort_ == nullptr) return;
    platform::SharedPort* port = std::exchange(operationPort_, nullptr);
    lastOperationRefused_ = port->Refused();
    lastRefusedAsBusy_ = port->Refusal().outcome == platform::PortClaimResult::Outcome::Busy;
    port->EndOperation();
    const std::string notice = port->TakeNotice();
    if (!notice.empty() && TellPortNotice) TellPortNotice(notice);
}

// While an operation runs, the port is asked directly; afterwards the flags saved by the outermost
// end answer.
bool IicPort::OperationRefused() const {
    return operationPort_ != nullptr ? operationPort_->Refused() : lastOperationRefused_;
}

bool IicPort::OperationRefusedAsBusy() const {
    if (operationPort_ == nullptr) return lastRefusedAsBusy_;
    return operationPort_->Refusal().outcome == platform::PortClaimResult::Outcome::Busy;
}

std::string IicPort::OperationRefusalText() const {
    return OperationRefusedAsBusy() ? "the printer port is in use by another program"
                                    : "the printer port could not be claimed";
}

const IspBoard& IicPort::Board() const {
    static const IspBoard kNoBoard;
    // An index outside the table gives a board whose masks are all 0, so writes leave the images
    // as they are and SDA_IsLow reports no sense bit.
    if (CurrIspBoard < 0 || CurrIspBoard >= kIspBoardSlots) return kNoBoard;
    return IspBoardTable[static_cast<size_t>(CurrIspBoard)];
}

void IicPort::WriteRegister(int offset, uint16_t value) {
    platform::PortIo* port = ports_.PortAt(PortAddress);
    if (port == nullptr) return;
    port->WritePort(static_cast<uint16_t>(PortAddress + offset), static_cast<uint8_t>(value));
}

void IicPort::SDA_H() {
    const IspSignal& s = Board().sdaOut;
    // The image is not updated, so each call writes the image with only this line's bits changed;
    // with polarity true and mask 0x01, an image of 0x7F writes 0x7F for high and 0x7E for low.
    WriteRegister(kDataOffset, s.polarity ? Raised(DataRegImage, s.mask) : Lowered(DataRegImage, s.mask));
}

void IicPort::SDA_L() {
    const IspSignal& s = Board().sdaOut;
    WriteRegister(kDataOffset, s.polarity ? Lowered(DataRegImage, s.mask) : Raised(DataRegImage, s.mask));
}

void IicPort::SCL_H() {
    const IspSignal& s = Board().sclOut;
    WriteRegister(kControlOffset, s.polarity ? Raised(CtrlRegImage, s.mask) : Lowered(CtrlRegImage, s.mask));
}

void IicPort::SCL_L() {
    const IspSignal& s = Board().sclOut;
    WriteRegister(kControlOffset, s.polarity ? Lowered(CtrlRegImage, s.mask) : Raised(CtrlRegImage, s.mask));
}

bool IicPort::SDA_IsLow() {
    const IspSignal& s = Board().sdaIn;
    const uint8_t mask = static_cast<uint8_t>(s.mask);
    platform::PortIo* port = ports_.PortAt(PortAddress);
    // Without a sense bit or a port the line cannot be read; reading it as
    // high makes every acknowledge missing instead of every one present.
    if (port == nullptr || mask == 0) {
        // The warning is given once per pair of address and board, so polling a line that cannot
        // be read does not flood the warnings; a change of either one warns again.
        if (warnedSenseAddress_ != PortAddress || warnedSenseBoard_ != CurrIspBoard) {
            warnedSenseAddress_ = PortAddress;
            warnedSenseBoard_ = CurrIspBoard;
            warnings_ << (port == nullptr ? "No parallel port to sense SDA on"
                                          : "The ISP board in use has no SDA-in bit")
                      << ": SDA reads high\n";
        }
        return false;
    }
    const auto status = port->ReadPort(static_cast<uint16_t>(PortAddress + kStatusOffset));
    if (!status) {
        ++failedReads_;
        return false;
    }
    // With polarity true the line is low when the mask bit is set; with polarity false, when the
    // bit is clear.
    return s.polarity ? (*status & mask) != 0 : (*status & mask) == 0;
}

std::string IicPort::WhyNoPort() const { return ports_.WhyNoPortAt(PortAddress); }

void IicPort::InitPortImage() {
    DataRegImage = 0x7F;
    CtrlRegImage = 0;
}

std::string IicPort::CutAtNul(const std::string& text) { return text.substr(0, text.find('\0')); }

std::filesystem::path IicPort::PortAddressFile() const { return systemFolder_ / "chipport.log"; }

bool IicPort::StorePortAddressBytes(int high, int low, std::string& error) {
    std::string bytes;
    // The bytes after the address are kept, so a file that cannot be read
    // is not replaced.
    if (!platform::ReadFileIfPresent(PortAddressFile(), bytes, &error, platform::kMaxSettingsFileBytes)) return false;
    if (bytes.size() < 2) bytes.resize(2, '\0');
    bytes[0] = static_cast<char>(high);
    bytes[1] = static_cast<char>(low);
    return platform::WriteFileAtomically(PortAddressFile(), bytes, &error);
}

void IicPort::ReadPortAddress(SettingsSaves& saves) {
    std::string bytes;
    std::string error;
    const bool read = platform::ReadFileIfPresent(PortAddressFile(), bytes, &error, platform::kMaxSettingsFileBytes);
    const auto byteAt = [&](size_t i) { return i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0; };
    // The first two bytes are the address, high byte first: 0x02 0x78 gives 2 × 256 + 120 = 632;
    // bytes past the end of a short file read as 0.
    const int32_t address = read ? byteAt(0) * 256 + byteAt(1) : 0;
    if (address != 0) {
        PortAddress = address;
        return;
    }
    // An address of 0 falls back to 888 (0x378); it comes from an unread or empty file, or one
    // whose first two bytes are zero.
    PortAddress = 888;
    // A file that is there but cannot be read (a FIFO, a huge file) is named
    // and left as it is.
    if (!read) {
        saves.ReadRefused(PortAddressFile(), error + "; the port address 0x378 is used");
        return;
    }
    // The default goes in front of whatever else the file holds.
    if (bytes.size() < 2) bytes.resize(2, '\0');
    bytes[0] = 0x03;
    bytes[1] = 0x78;
    if (platform::WriteFileAtomically(PortAddressFile(), bytes, &error)) return;
    warnings_ << "Cannot store the port address 0x378: " << error << '\n';
}

bool IicPort::WritePortAddress(std::string* error) {
    // An address that two bytes cannot hold (negative, or 0x10000 and up) skips the file and
    // reports success; 888 is stored as high 3 and low 120.
    const int32_t high = PortAddress / 256;
    if (PortAddress < 0 || high > 255) return true;
    std::string why;
    if (StorePortAddressBytes(high, PortAddress % 256, why)) return true;
    warnings_ << why << " (BENCHDESK_SYSDIR names another folder for it)\n";
    if (error != nullptr) *error = why;
    return false;
}

void IicPort::ReadInitPortFile(const std::filesystem::path& file, SettingsSaves& saves) {
    std::string refused;
    auto stream = platform::FieldStream::Open(file, &refused);
    if (!stream) {
        if (!refused.empty()) saves.ReadRefused(file, refused + "; no ISP board profiles are read");
        return;
    }
    const auto readSignal = [&](IspSignal& signal, const char* name) -> bool {
        // Each signal is six fields, and only the second (a hex offset), the fourth (the polarity)
        // and the sixth (the mask) are used; a missing field or a bad offset fails the whole
        // signal.
        std::optional<std::string> fields[6];
        for (auto& field : fields) {
            field = stream->Next();
            if (!field) return false;
        }
        const auto offset = platform::StrictHex(*fields[1]);
        if (!offset) return false;
        signal.offset = static_cast<int32_t>(*offset);
        signal.polarity = *fields[3] != "-";
        uint32_t mask = platform::LeadingHex(*fields[5]);
        // A mask wider than a byte is warned about and cut to its low byte, so 0x1FF becomes 0xFF.
        if (mask > 0xFF) {
            warnings_ << file.filename().string() << ": the " << name << " mask " << *fields[5]
                      << " is wider than a port register; its low byte is used\n";
            mask &= 0xFF;
        }
        signal.mask = static_cast<uint16_t>(mask);
        return true;
    };
    // Each section is one ignored field and a declared board count, followed by the boards. Each
    // section restarts IspBoardCount at 0, so the last section read sets the count, while table
    // slots past it keep what an earlier section put there.
    while (!stream->AtEnd()) {
        if (YieldToWindows) YieldToWindows();
        if (!stream->Next()) return;
        const auto countField = stream->Next();
        if (!countField) return;
        const int64_t declared = platform::LeadingDecimal(*countField);
        IspBoardCount = 0;
        for (int64_t index = 0; index < declared; ++index) {
            if (index >= kIspBoardSlots) {
                warnings_ << file.filename().string() << " declares " << declared << " boards; the first "
                          << kIspBoardSlots << " are used\n";
                return;
            }
            IspBoard board;
            const auto name = stream->Next();
            if (!name) return;
            board.name = *name;
            // The field after the name is the first of the six fields that
            // readSignal takes for SDA out: ignored, offset, ignored,
            // polarity, ignored, mask.
            if (!readSignal(board.sdaOut, "SDA-out") || !readSignal(board.sdaIn, "SDA-in") ||
                !readSignal(board.sclOut, "SCL-out") || !readSignal(board.fourth, "fourth-signal")) {
                return;
            }
            if ((board.sclOut.mask & 0xF0) != 0) {
                warnings_ << file.filename().string() << ": board \"" << board.name
                          << "\" drives SCL on a control bit above 3, which the port may not drive\n";
            }
            IspBoardTable[static_cast<size_t>(index)] = board;
            // The count grows one board at a time, so a reading cut short leaves it at the number
            // of boards fully read.
            IspBoardCount = static_cast<int16_t>(index + 1);
        }
    }
}

void IicPort::ReadCurrIspBoard(const std::filesystem::path& file, SettingsSaves& saves) {
    std::string refused;
    auto stream = platform::FieldStream::Open(file, &refused);
    if (!stream) {
        if (!refused.empty()) saves.ReadRefused(file, refused + "; board " + std::to_string(CurrIspBoard) + " is used");
        return;
    }
    // Each field that parses to an index from 0 to 20 becomes the board in use, so the last valid
    // one wins and the others are ignored.
    while (auto field = stream->Next()) {
        const int64_t index = platform::LeadingDecimal(*field);
        if (index >= 0 && index < kIspBoardSlots) CurrIspBoard = static_cast<int16_t>(index);
    }
}

void IicPort::WriteCurrIspBoard(const std::filesystem::path& file, SettingsSaves& saves) const {
    saves.Save(file, OneValueFileText(CurrIspBoard));
}

}  // namespace probe
