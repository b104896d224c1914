/*
 * Describes the access ports a simulated scaler exposes for one model and attaches the blocks that
 * serve them. SimulatedAccessPorts takes the model's port table, leaves out the two index
 * registers whose sub-registers live in ScalerTiming, and adds the gate and bank registers.
 * AttachSimulatedScalerBlocks fills those two timing blocks with default sub-register values,
 * builds the ports from the layouts and sets bit 0 of the gate register on the gated port's page.
 */
#include "app/SimulatedScaler.h"

#include "link/AccessPortTable.h"
#include "link/ScalerModels.h"

namespace vex {

namespace {

constexpr uint8_t kTconIndex = 0x8B;
constexpr uint8_t kDisplayIndex = 0x2A;

}  // namespace

std::vector<board::AccessPortLayout> SimulatedAccessPorts(uint8_t scalerType) {
    // No model chosen: the fallback model's scaler, whose metadata row the
    // bench then uses.
    const ScalerModelRow& model = ScalerModelRowOrFallback(scalerType);
    const BankedPort* banked = model.bankedPort;
    const GatedPort* gated = model.gatedPort;
    std::vector<board::AccessPortLayout> layouts;
    for (const AccessPortEntry& entry : AccessPortsOf(model.modelSlot)) {
        if (entry.indexRegister == kTconIndex || entry.indexRegister == kDisplayIndex) continue;
        board::AccessPortLayout layout{.indexRegister = entry.indexRegister, .pageMask = entry.pageMask};
        if (gated != nullptr && entry.indexRegister == gated->indexRegister) layout.gateRegister = gated->gateRegister;
        if (banked != nullptr && entry.indexRegister == banked->indexRegister) {
            // A global banked port keeps its full page mask and takes the bank register on every
            // one of its pages.
            if (!banked->global) {
                // A plain port on its other pages, a banked one on its page.
                const uint32_t bankedPage = 1u << banked->page;
                // Example: with pageMask 0b0110 and banked page 2, bankedPage is 0b0100. A plain
                // layout for mask 0b0010 is pushed first, then the banked layout for 0b0100. A
                // port that is not on the banked page stops after its plain layout.
                if ((entry.pageMask & ~bankedPage) != 0) {
                    board::AccessPortLayout plain = layout;
                    plain.pageMask = entry.pageMask & ~bankedPage;
                    layouts.push_back(plain);
                }
                if ((entry.pageMask & bankedPage) == 0) continue;
                layout.pageMask = bankedPage;
            }
            layout.bankRegister = banked->bankRegister;
        }
        layouts.push_back(layout);
    }
    return layouts;
}

SimulatedScalerBlocks AttachSimulatedScalerBlocks(board::Scaler& scaler, uint8_t scalerType) {
    SimulatedScalerBlocks blocks;
    blocks.timing = std::make_unique<board::ScalerTiming>(scaler);
    const auto fill = [](std::span<uint8_t> subs, uint8_t indexRegister) {
        // Each sub-register takes DefaultSubRegister for its index register and its position, with
        // 0 for the two middle arguments.
        for (size_t i = 0; i < subs.size(); ++i) subs[i] = board::DefaultSubRegister(indexRegister, 0, 0, static_cast<int>(i));
    };
    fill(blocks.timing->Tcon(), kTconIndex);
    fill(blocks.timing->DisplayPort(), kDisplayIndex);
    const std::vector<board::AccessPortLayout> layouts = SimulatedAccessPorts(scalerType);
    blocks.ports = std::make_unique<board::ScalerPorts>(scaler, layouts);
    const GatedPort* gated = ScalerModelRowOrFallback(scalerType).gatedPort;
    // The gate bit is set only when the model has that page, so a page index past the model's page
    // count is never written.
    if (gated != nullptr && scaler.Model().pageCount > gated->page) {
        scaler.Page(gated->page)[gated->gateRegister] |= 0x01;
    }
    return blocks;
}

}  // namespace vex
