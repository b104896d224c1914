/*
 * Turns a snapshot of scaler register bytes into the text of each timing field, which the panel
 * then shows. DecodeTiming first reads the sync processor's registers that every model shares from
 * the page copy. TimingGroupOf then picks where the capture window, display timing and high
 * periods come from. Frequencies follow from the crystal and the two periods. The vertical total
 * is taken from texts written in this pass or already shown, and the display clock from clock
 * bytes laid out per the model's ClockLayout. The small helpers are exported so the panel's
 * Measure path formats its values the same way.
 */
#include "bench/TimingDecoding.h"

#include <charconv>

#include "device/TimingRegisters.h"
#include "ui/GeneralNumber.h"

namespace vex {

namespace {

using namespace timing_registers;

constexpr const char* kNormal = "Normal";
constexpr const char* kError = "Error";
constexpr const char* kNotApplicable = "N/A";
// Each table has as many entries as its index mask allows, so any masked value is in range: two
// bits here and for kFrameSync.
constexpr const char* kInputFormats[] = {"VGA", "TMDS", "Video8/16", "Reserved"};
constexpr const char* kFrameSync[] = {"Normal", "Underflow", "Overflow", "Abnormal"};
// Indexed by bits 4-6 of register 0x4C, hence eight entries; the fifth and sixth share a text.
constexpr const char* kSyncResults[] = {"No Signal", "Not Support", "YPbPr Type", "Serr.CS",
                                        "XOR/OR CS", "XOR/OR CS",   "SS Type",    "Hsync only"};

// (hi AND mask) x 256 + lo.
uint32_t Pair(uint8_t hi, uint8_t mask, uint8_t lo) { return uint32_t{static_cast<uint8_t>(hi & mask)} * 256 + lo; }
// Bits 4-7 moved down, 0 to 15.
uint32_t HighNibble(uint8_t value) { return value >> 4; }

std::string Decimal(int64_t value) { return std::to_string(value); }

// The clock fields DisplayClock combines, filled from whichever bytes the model's ClockLayout
// names.
struct ClockRegisters {
    uint8_t feedback = 0;
    uint8_t postDivider = 0;  // code in bits 4-5
    uint8_t divider = 0;      // M in the low nibble
    // Set: the offset fraction is subtracted rather than added.
    bool negative = false;
    // A 12-bit numerator (at most 4095) over 32768.
    uint32_t offset = 0;
};

// No model row gives nullopt, so the clock field is not written and keeps its text. In two layouts
// postDivider and divider are the same byte; DisplayClock takes bits 4-5 and the low nibble of it.
std::optional<ClockRegisters> ClockOf(const TimingInputs& in) {
    const auto& r = in.page;
    const auto& d = in.clockRegisters;
    const ScalerModelRow* model = ScalerModelRowOf(in.scalerType);
    if (model == nullptr) return std::nullopt;
    ClockRegisters c;
    switch (model->clock) {
        case ClockLayout::RegisterPage:
            // This layout reads the page copy itself; the sign is bit 2 of 0xB1.
            c = {r[0xAE], r[0xAF], r[0xAF], (r[0xB1] & 0x04) != 0, Pair(r[0xB5], 0x0F, r[0xB6])};
            break;
        case ClockLayout::PageOneFromAF:
            // From 0xAF: N at 0xB7, P at 0xAF, M at 0xB8, sign 0xBA, K 0xBC/0xBD.
            c = {d[0x08], d[0x00], d[0x09], (d[0x0B] & 0x04) != 0, Pair(d[0x0D], 0x0F, d[0x0E])};
            break;
        case ClockLayout::PageOneFromBF:
            // From 0xBF: N at 0xBF, M and P at 0xC0, sign and K high at 0xC4, K low 0xC5.
            c = {d[0x00], d[0x01], d[0x01], (d[0x05] & 0x10) != 0, Pair(d[0x05], 0x0F, d[0x06])};
            break;
    }
    return c;
}

// Clock = crystal x (N+2) / ((M+2) x P x 2) x (1 +/- K/32768), worked in long double and narrowed
// to float before formatting. Example: 24 MHz, feedback 22, divider low nibble 0, post-divider
// code 0, offset 4096 positive: 24 x 24 / 4 = 144, times 1.125 = 162.
std::string DisplayClock(const ClockRegisters& c, float crystal, char separator) {
    static constexpr int kPostDividers[] = {1, 2, 4, 8};
    const long double n = c.feedback + 2;
    const long double m = (c.divider & 0x0F) + 2;
    const long double p = kPostDividers[(c.postDivider >> 4) & 0x03];
    const long double k = static_cast<long double>(c.offset) / 32768.0L;
    const long double base = static_cast<long double>(crystal) * n / (m * p * 2);
    const float clock = static_cast<float>(base * (c.negative ? 1 - k : 1 + k));
    return ui::GeneralNumber(clock, separator);
}

}  // namespace

TimingGroup TimingGroupOf(int scalerType) {
    const ScalerModelRow* model = ScalerModelRowOf(scalerType);
    return model != nullptr ? model->timingGroup : TimingGroup::None;
}

float CrystalMHz(int crystalItem) {
    if (crystalItem == 1) return 24.576f;
    if (crystalItem == 2) return 27.0f;
    return 24.0f;
}

// A 12-bit count plus one, so 1 to 4096. Example: r52 = 0x03, r53 = 0x20 gives 0x320 = 800, plus 1
// = 801; bits above the mask are ignored.
uint32_t HsyncPeriod(uint8_t r52, uint8_t r53) { return Pair(r52, 0x0F, r53) + 1; }
uint32_t VsyncPeriod(uint8_t r54, uint8_t r55) { return Pair(r54, 0x0F, r55) + 1; }
// The nibble is scaled by 128, not 256. Example: b0 = 0x20, b1 = 0x90 gives 2 x 128 + 144 = 400.
uint32_t HighPeriod(uint8_t b0, uint8_t b1) { return HighNibble(b0) * 128 + b1; }

// Crystal MHz x 1000 over the period in crystal counts gives kHz. Example: 24 MHz over 801 is
// about 29.96. A zero period gives an empty text.
std::string HorizontalFrequency(float crystalMHz, uint32_t hPeriod, char decimalSeparator) {
    if (hPeriod == 0) return "";
    return ui::GeneralNumber(static_cast<long double>(crystalMHz) * 1000 / hPeriod, decimalSeparator);
}

std::string VerticalFrequency(float crystalMHz, uint32_t hPeriod, uint32_t vPeriod, char decimalSeparator) {
    // For periods from HsyncPeriod and VsyncPeriod (at most 4096 each), the product fits in 32
    // bits. Example: 24 MHz, h = 801, v = 525 gives 24,000,000 / 420,525, about 57.07 Hz.
    const uint32_t product = hPeriod * vPeriod;
    if (product == 0) return "";
    return ui::GeneralNumber(static_cast<long double>(crystalMHz) * 1000000 / product, decimalSeparator);
}

// These three all follow bit 0 of the same byte.
std::string HsyncCountText(uint8_t r47) { return (r47 & 0x01) != 0 ? "Input Clock" : "XTAL"; }
std::string VsyncCountText(uint8_t r47) { return (r47 & 0x01) != 0 ? "ENA" : "Hsync"; }
std::string SourceCaption(uint8_t r47) { return (r47 & 0x01) != 0 ? "Digital" : "Analog"; }
std::string PolarityText(bool bitSet) { return bitSet ? "Positive" : "Negative"; }

// Takes an optional leading '+' or '-'. Any trailing character, a space or decimal point included,
// and any overflow give 0; "12.5" reads as 0.
int32_t FieldNumber(const std::string& text) {
    int32_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    const auto result = std::from_chars(first, last, value);
    if (result.ec != std::errc() || result.ptr != last) return 0;
    return value;
}

// Each set fills an optional; a field not set keeps what the panel shows. Later sets replace
// earlier ones, which the failed-measurement branch at the end relies on.
TimingTexts DecodeTiming(const TimingInputs& in) {
    TimingTexts out;
    auto& f = out.fields;
    const auto& r = in.page;
    // A red left unset keeps the field's current colour.
    const auto set = [&f](TimingField field, std::string text, std::optional<bool> red = std::nullopt) {
        f[field] = FieldText{std::move(text), red};
    };
    const auto number = [&set](TimingField field, int64_t value) { set(field, Decimal(value)); };

    // Common to every model.
    set(kFieldAdcPll, (r[0x02] & 0x80) != 0 ? "Non-lock" : kNormal, (r[0x02] & 0x80) != 0);
    // Compared by content with kNormal, so any status other than "Normal" turns red.
    const std::string frameSync = kFrameSync[r[0x02] & 0x03];
    set(kFieldFrameSync, frameSync, frameSync != kNormal);
    set(kFieldSyncSource, (r[kSource] & 0x10) != 0 ? "From SOG" : "From HS");
    // Worked out now but applied at the end, after the measurement fields have been filled.
    const bool failed = MeasureFailed(r[kMeasureControl], r[0x54]);
    set(kFieldHPolarity, PolarityText((r[0x54] & 0x40) != 0));
    set(kFieldVPolarity, PolarityText((r[0x54] & 0x80) != 0));
    const uint32_t hPeriod = HsyncPeriod(r[kMeasureControl], r[0x53]);
    const uint32_t vPeriod = VsyncPeriod(r[0x54], r[0x55]);
    number(kFieldHPeriod, hPeriod);
    number(kFieldVPeriod, vPeriod);
    set(kFieldHCount, HsyncCountText(r[kSource]));
    set(kFieldVCount, VsyncCountText(r[kSource]));
    out.sourceCaption = SourceCaption(r[kSource]);

    // By model group.
    const TimingGroup group = TimingGroupOf(in.scalerType);
    // With no model row, no capture, display-timing, format, sync-result or high-period field is
    // written.
    if (group != TimingGroup::None) {
        // Groups A and B read everything from the page; C and D take display timing and high
        // periods from the extra reads in TimingInputs.
        const bool small = group == TimingGroup::A || group == TimingGroup::B;
        if (small) {
            // Groups A, B and C hold 11-bit values under mask 0x07. The start adds 2 to the
            // register value.
            number(kFieldIHCS, Pair(r[0x09], 0x07, r[0x0A]) + 2);
            number(kFieldIHCW, Pair(r[0x0B], 0x07, r[0x0C]));
            number(kFieldIVCS, Pair(r[0x0D], 0x07, r[0x0E]));
            number(kFieldIVCL, Pair(r[0x0F], 0x07, r[0x10]));
        } else if (group == TimingGroup::C) {
            number(kFieldIHCS, Pair(r[0x14], 0x07, r[0x15]) + 2);
            number(kFieldIHCW, Pair(r[0x16], 0x07, r[0x17]));
            number(kFieldIVCS, Pair(r[0x18], 0x07, r[0x19]));
            number(kFieldIVCL, Pair(r[0x1A], 0x07, r[0x1B]));
        } else {
            // Group D uses 12-bit starts and keeps the top of width and lines in the start byte's
            // high nibble. Example: r[0x14] = 0x52, r[0x15] = 0x10 gives a start of 0x210 + 2 =
            // 530 and a width of 5 x 256 + r[0x17].
            number(kFieldIHCS, Pair(r[0x14], 0x0F, r[0x15]) + 2);
            number(kFieldIHCW, HighNibble(r[0x14]) * 256 + r[0x17]);
            number(kFieldIVCS, Pair(r[0x18], 0x0F, r[0x19]));
            number(kFieldIVCL, HighNibble(r[0x18]) * 256 + r[0x1B]);
        }
        // Display timing: registers 0x2A-0x3F of the page, or the port.
        std::array<uint8_t, 22> p{};
        // Only the port's first 22 values are used; bytes 2 and 11-13 are never read.
        for (size_t i = 0; i < p.size(); ++i) p[i] = small ? r[0x2A + i] : in.port[i];
        // The total adds 4 to the register value.
        number(kFieldDHTP, Pair(p[0], 0x0F, p[1]) + 4);
        number(kFieldDHBS, Pair(p[3], 0x0F, p[4]));
        number(kFieldDHAS, Pair(p[5], 0x0F, p[6]));
        number(kFieldDHAE, Pair(p[7], 0x0F, p[8]));
        number(kFieldDHBE, Pair(p[9], 0x0F, p[10]));
        number(kFieldDVBS, Pair(p[14], 0x0F, p[15]));
        number(kFieldDVAS, Pair(p[16], 0x0F, p[17]));
        number(kFieldDVAE, Pair(p[18], 0x0F, p[19]));
        number(kFieldDVBE, Pair(p[20], 0x0F, p[21]));

        set(kFieldInputFormat, kInputFormats[((small ? r[0x05] : r[0x10]) >> 2) & 0x03]);
        set(kFieldSyncResult, group == TimingGroup::A ? kNotApplicable : kSyncResults[(r[0x4C] >> 4) & 0x07]);
        set(kFieldVgaHPolarity,
            group == TimingGroup::A ? kNotApplicable : ((r[0x50] & 0x40) != 0 ? "Negative" : "Positive"));
        if (small) {
            // The same kHighPeriod byte feeds both: its low nibble for the horizontal period, its
            // high nibble for the vertical one.
            number(kFieldHHighPeriod, Pair(r[kHighPeriod], 0x0F, r[kHighPeriod + 1]));
            number(kFieldVHighPeriod, HighPeriod(r[kHighPeriod], r[kHighSelect]));
        } else {
            number(kFieldHHighPeriod, HighPeriod(in.horizontalHigh[0], in.horizontalHigh[1]));
            number(kFieldVHighPeriod, HighPeriod(in.verticalHigh[0], in.verticalHigh[1]));
        }
    }

    // Frequencies.
    set(kFieldHFreq, HorizontalFrequency(in.crystalMHz, hPeriod, in.decimalSeparator));
    set(kFieldVFreq, VerticalFrequency(in.crystalMHz, hPeriod, vPeriod, in.decimalSeparator));

    // Vertical total from the texts now in the fields.
    const auto now = [&](TimingField field) { return FieldNumber(f[field] ? f[field]->text : in.shown[field]); };
    // now prefers this pass's text and falls back to the shown one. A zero, empty or non-numeric
    // capture-lines text leaves the vertical total unwritten.
    const auto total = static_cast<uint32_t>(now(kFieldIVCL));
    if (total != 0) {
        const auto lines = static_cast<uint32_t>(int64_t{now(kFieldDVAE)} - now(kFieldDVAS));
        number(kFieldDVTL, vPeriod * lines / total);
    }

    // Display clock.
    if (const auto clock = ClockOf(in)) set(kFieldDCLK, DisplayClock(*clock, in.crystalMHz, in.decimalSeparator));

    // Measure result.
    if (failed) {
        set(kFieldMeasureResult, kError, true);
        // The same eleven fields the panel's EmptyMeasureFields clears. Only the result turns red.
        for (const TimingField emptied : {kFieldVgaHPolarity, kFieldHPolarity, kFieldVPolarity, kFieldHPeriod,
                                          kFieldVPeriod, kFieldHHighPeriod, kFieldVHighPeriod, kFieldVCount,
                                          kFieldHCount, kFieldHFreq, kFieldVFreq}) {
            set(emptied, "");
        }
    } else {
        set(kFieldMeasureResult, kNormal, false);
    }
    return out;
}

}  // namespace vex
