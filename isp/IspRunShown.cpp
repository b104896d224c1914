/*
 * Writes a run's result to two labels: the file time only when the result carries one, and the
 * verdict only when it is not None.
 */
#include "isp/IspRunShown.h"

#include "isp/protocol/IspRunResult.h"
#include "ui/Label.h"

namespace vex {

void ShowRunResult(const IspRunResult& result, ui::Label& verdict, ui::Label& fileTime) {
    if (result.fileTime) fileTime.SetCaption(*result.fileTime);
    if (result.verdict == RunVerdict::None) return;
    const bool passed = result.verdict == RunVerdict::Pass;
    verdict.SetCaption(passed ? "PASS" : "NG");
    verdict.SetFontColor(passed ? ui::color::Green : ui::color::Red);
}

}  // namespace vex
