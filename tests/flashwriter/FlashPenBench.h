#pragma once
// The flash writer's engines on the simulated printer-port wiring: the
// probe's pin bench (a trace of every port access and delay, the bus log),
// the program's values, the bit-level master, the loaders, the PLQ protocol
// with its status lines recorded, and the KSX7310 engine with its status box.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flashwriter/FlashPen.h"
#include "flashwriter/Loadfile.h"
#include "flashwriter/PlqIsp.h"
#include "flashwriter/Tongxun.h"
#include "flashwriter/Tongxun7310.h"
#include "flashwriter/WriterNotices.h"
#include "tests/probe/PinBench.h"

namespace flashwriter_test {

struct RecordedNotices : flashwriter::WriterNotices {
    int beeps = 0;
    std::vector<std::string> messages;
    std::vector<std::string> lines;
    void Beep() override { ++beeps; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void PrintLine(const std::string& text) override { lines.push_back(text); }
};

// The PLQ window's two labels: each update as "2 black text" / "3 red text"
// / "3 keep text", and the label texts and colours as they stand.
struct RecordedStatus : flashwriter::PlqStatus {
    std::vector<std::string> events;
    std::string text[2];
    std::string colour[2] = {"black", "black"};
    int repaints = 0;
    void Show(flashwriter::StatusLine line, const std::string& t, flashwriter::TextColour c) override {
        const int i = line == flashwriter::StatusLine::Mode ? 0 : 1;
        const char* name = c == flashwriter::TextColour::Black ? "black" : c == flashwriter::TextColour::Red ? "red" : "keep";
        if (c != flashwriter::TextColour::Keep) colour[i] = name;
        text[i] = t;
        events.push_back(std::to_string(i + 2) + " " + name + " " + t);
    }
    void Repaint(flashwriter::StatusLine) override { ++repaints; }
};

struct RecordedStatusBox : flashwriter::KsxStatusBox {
    std::string text;
    bool red = false;
    std::vector<std::string> shown;  // the text at each repaint
    std::string Text() const override { return text; }
    void SetText(const std::string& t) override { text = t; }
    void TurnRed() override { red = true; }
    void Repaint() override { shown.push_back(text); }
};

struct FlashPenBench {
    explicit FlashPenBench(bool traced = true) : pins(2, traced) {
        // The window's "quit isp mode" option: selecting it from code runs
        // its click handler when it was not selected, which clears both
        // labels and quits once more.
        hooks.setQuitOption = [this](bool selected) {
            const bool was = quitOption;
            quitOption = selected;
            if (selected && !was) {
                status.Show(flashwriter::StatusLine::Mode, "", flashwriter::TextColour::Keep);
                status.Show(flashwriter::StatusLine::Operation, "", flashwriter::TextColour::Keep);
                plq->quit_isp();
            }
        };
        hooks.showHwCrc = [this](std::optional<int32_t> crc) { hwCrcBox.push_back(crc); };
        plq = std::make_unique<flashwriter::PlqIsp>(*pen, tongxun, pins.clock, status, hooks);
    }

    // Trace entries that are delays of n loop turns.
    int Delays(int32_t turns) const {
        const std::string delay = std::string("w").append(std::to_string(turns));
        int n = 0;
        for (const auto& entry : pins.trace) n += entry == delay;
        return n;
    }
    void Clear() {
        pins.trace.clear();
        pins.bus.ClearLog();
    }

    probe_test::PinBench pins;
    std::unique_ptr<flashwriter::FlashPen> pen = std::make_unique<flashwriter::FlashPen>();
    flashwriter::Tongxun tongxun{*pen, pins.port, pins.timing, pins.loop, pins.clock};
    flashwriter::Loadfile loadfile{*pen, tongxun};
    RecordedNotices notices;
    RecordedStatus status;
    bool quitOption = false;
    std::vector<std::optional<int32_t>> hwCrcBox;  // each showing; nullopt: shown empty
    flashwriter::PlqWindowHooks hooks;
    std::unique_ptr<flashwriter::PlqIsp> plq;
    RecordedStatusBox statusBox;
    flashwriter::Tongxun7310 ksx{*pen, pins.port, pins.timing, statusBox};
};

}  // namespace flashwriter_test
