#pragma once
// "Form_LD": the 1-to-4 writer's file chooser, where the user picks the
// firmware files of the writer MCUs themselves (rows LD_0 and LD_1 for the
// first writer chip, LD_M2_0 and LD_M2_1 for the KSX 7320 writer's second).
// It only records which files were picked and that they open; the ISP
// windows read them during a writer run. The choices last for the program
// run and are shared by both MCU ISP windows.

#include <array>
#include <cstdint>
#include <string>

#include "ui/Form.h"

namespace ui {
class Button;
class Dialogs;
class ComboBox;
class Label;
}  // namespace ui

namespace vex {

class TForm_LD : public ui::Form {
public:
    static constexpr int kRows = 4;
    // SetLayout's modes.
    static constexpr int kTwoWriterLayout = 0;  // "KSX 7320 ISP"
    static constexpr int kOneWriterLayout = 1;  // "KSX 7310 ISP"

    explicit TForm_LD(ui::Dialogs& dialogs);

    ui::Label* Label1;
    ui::Label* Label2;
    // Rows LD_0, LD_1, LD_M2_0, LD_M2_1: ComboBox1..ComboBox4 and the buttons
    // "LD_0" (Button1), "LD_1" (Button2), "LD_M2_0" (Button4), "LD_M2_1" (Button5).
    std::array<ui::ComboBox*, kRows> PathBox{};
    std::array<ui::Button*, kRows> RowButton{};
    ui::Button* Button3;  // "EXIT"

    // Mode 1 the one-writer layout, 0 the two-writer layout; any other
    // mode changes nothing.
    void SetLayout(int mode);
    void Button1Click() { PickFile(0); }
    void Button2Click() { PickFile(1); }
    void Button4Click() { PickFile(2); }
    void Button5Click() { PickFile(3); }
    void Button3Click();

    // Per row: the name last chosen (also one that failed to open), the last
    // name that opened, and whether any chosen file opened.
    std::array<std::string, kRows> WriterFilePath{};
    std::array<std::string, kRows> WriterFileOpenedPath{};
    std::array<uint8_t, kRows> WriterFileLoaded{};

private:
    void PickFile(int row);
};

}  // namespace vex
