#pragma once
// What an ISP window shows of a run's result: "PASS" in green or "NG" in red
// (nothing for a run that ended before its verdict), and the bank-0 file's
// date under "File Time" when the run read it again.

namespace ui {
class Label;
}  // namespace ui

namespace vex {

struct IspRunResult;

void ShowRunResult(const IspRunResult& result, ui::Label& verdict, ui::Label& fileTime);

}  // namespace vex
