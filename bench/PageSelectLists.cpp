/*
 * Picks the page names for a ScalerType and loads them into the main window's Page Select list.
 * PageSelectList returns one of three function-local static lists, built on first use and kept for
 * the program's life, so the reference it returns stays valid. BuildPageSelectList then refills
 * the list control and enables the controls around it.
 */
#include "bench/PageSelectLists.h"

#include "bench/Mainform.h"

namespace vex {

const std::vector<std::string>& PageSelectList(uint8_t scalerType) {
    static const std::vector<std::string> none;
    static const std::vector<std::string> types5to7 = {
        "Page 0: Embedded ADC", "Page 1: PLL", "Page 2: TMDS/HDCP", "Page 3: VivaflowTM Control",
        "Page 4: SDRAM Control", "Page 5: SDR_FIFO Control", "Page 6: Reserv",
        "Page 7: Misc. (LVR / Schmitt Trigger / PLL Test / MacroVision / VBI)"};
    static const std::vector<std::string> type8 = {
        "Page 0: Embedded ADC/ABL/LVR/Smith trigger", "Page 1: PLL", "Page 2: HDMI/DVI/HDCP", "Page 3: Reserved",
        "Page 4: Reserved", "Page 5: Reserved", "Page 6: Deinterlace/Noise reduction/Scaling down",
        "Page 7: vidvid color/DCC/ICM", "Page 8: VD", "Page 9: VD", "Page A: VD", "Page B: Off line sync processor",
        "Page C: Reserv", "Page D: MCU", "Page E: MCU", "Page F: MCU"};
    static const std::vector<std::string> types9and10 = {
        "Page 0: Embedded ADC/ABL/LVR/Smith trigger", "Page 1: PLL", "Page 2: HDMI/DVI/HDCP",
        "Page 3: VivaflowTM Control", "Page 4: SDRAM Control", "Page 5: SDR_FIFO Control", "Page 6: VD",
        "Page 7: vidvid color/DCC/ICM", "Page 8: VD", "Page 9: VD", "Page A: VD", "Page B: DisplayPort",
        "Page C: DisplayPort", "Page D: MCU", "Page E: MCU", "Page F: MCU", "Page 10: MCU and SDRAM Pin Control"};
    // Types 5 to 7 get 8 names, type 8 gets 16 (pages 0 to F), and types 9 and 10 get 17 (pages 0
    // to 10); every other value, 0 to 4 included, falls through to the empty list.
    if (scalerType >= 5 && scalerType <= 7) return types5to7;
    if (scalerType == 8) return type8;
    if (scalerType == 9 || scalerType == 10) return types9and10;
    return none;
}

void BuildPageSelectList(TfMainForm& mainForm, uint8_t scalerType) {
    mainForm.PageSelect->SetEnabled(true);
    mainForm.PageSelect->Clear();
    const auto& items = PageSelectList(scalerType);
    // An empty list leaves both the list and Label102 disabled.
    bool paged = !items.empty();
    mainForm.PageSelect->SetEnabled(paged);
    mainForm.Label102->SetEnabled(paged);
    for (const auto& item : items) mainForm.PageSelect->AddItem(item);
    mainForm.tbTC->SetTabEnabled(true);
    mainForm.sgOSD->SetTabEnabled(true);
    mainForm.tbCompare->SetEnabled(true);
    mainForm.PageSelect->SetItemIndex(0);
}

}  // namespace vex
