#include "app/SimulatedScaler.h"

#include "link/AccessPortTable.h"
#include "link/ScalerModels.h"

namespace vex {

namespace {

constexpr uint8_t kTconIndex = 0x8B;
constexpr uint8_t kDisplayIndex = 0x2A;

// The port at 0xE6 reads bank by bank behind 0xE4 on the 6650K and the
// 8-page models; on the 13- and 17-page models the port at 0xC9 does on
// page 7, behind 0xC7, and the port at 0xC3 is closed while bit 0 of 0xC2
// is set.
constexpr uint8_t kLowBankedPort = 0xE6;
constexpr uint8_t kLowBankRegister = 0xE4;
constexpr uint8_t kHighBankedPort = 0xC9;
constexpr uint8_t kHighBankRegister = 0xC7;
constexpr int kHighBankedPage = 7;
constexpr uint8_t kGatedPort = 0xC3;
constexpr uint8_t kGateRegister = 0xC2;
constexpr int kGatePage = 2;

// ScalerType 255 (no model chosen) stands for the 17-page family.
bool HighFamily(uint8_t scalerType) { return scalerType >= 8; }
bool LowBankedFamily(uint8_t scalerType) { return scalerType >= 4 && scalerType <= 7; }

}  // namespace

std::vector<board::AccessPortLayout> SimulatedAccessPorts(uint8_t scalerType) {
    std::vector<board::AccessPortLayout> layouts;
    for (const AccessPortEntry& entry : AccessPortsOf(ModelSlotFor(scalerType))) {
        if (entry.indexRegister == kTconIndex || entry.indexRegister == kDisplayIndex) continue;
        board::AccessPortLayout layout{.indexRegister = entry.indexRegister, .pageMask = entry.pageMask};
        if (LowBankedFamily(scalerType) && entry.indexRegister == kLowBankedPort) {
            layout.bankRegister = kLowBankRegister;
        }
        if (HighFamily(scalerType) && entry.indexRegister == kGatedPort) layout.gateRegister = kGateRegister;
        if (HighFamily(scalerType) && entry.indexRegister == kHighBankedPort) {
            // A plain port on its other pages, a banked one on page 7.
            constexpr uint32_t kBankedPage = 1u << kHighBankedPage;
            if ((entry.pageMask & ~kBankedPage) != 0) {
                board::AccessPortLayout plain = layout;
                plain.pageMask = entry.pageMask & ~kBankedPage;
                layouts.push_back(plain);
            }
            if ((entry.pageMask & kBankedPage) == 0) continue;
            layout.pageMask = kBankedPage;
            layout.bankRegister = kHighBankRegister;
        }
        layouts.push_back(layout);
    }
    return layouts;
}

SimulatedScalerBlocks AttachSimulatedScalerBlocks(board::Scaler& scaler, uint8_t scalerType) {
    SimulatedScalerBlocks blocks;
    blocks.timing = std::make_unique<board::ScalerTiming>(scaler);
    const auto fill = [](std::span<uint8_t> subs, uint8_t indexRegister) {
        for (size_t i = 0; i < subs.size(); ++i) subs[i] = board::DefaultSubRegister(indexRegister, 0, 0, static_cast<int>(i));
    };
    fill(blocks.timing->Tcon(), kTconIndex);
    fill(blocks.timing->DisplayPort(), kDisplayIndex);
    const std::vector<board::AccessPortLayout> layouts = SimulatedAccessPorts(scalerType);
    blocks.ports = std::make_unique<board::ScalerPorts>(scaler, layouts);
    if (HighFamily(scalerType) && scaler.Model().pageCount > kGatePage) {
        scaler.Page(kGatePage)[kGateRegister] |= 0x01;
    }
    return blocks;
}

}  // namespace vex
