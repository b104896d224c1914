#pragma once
// Space in an ISP window: caught before any control of the window sees it,
// its press and its release alike, so no focused button clicks and no edit
// types a blank, whatever the settings. Each press (auto-repeats included)
// calls the window's handler, which decides whether a run starts.

#include <QObject>
#include <functional>

namespace ui {
class Form;
}  // namespace ui

namespace vex {

class IspSpaceKey : public QObject {
public:
    // Catches Space for window and its controls from now on, for as long as
    // this object lives.
    IspSpaceKey(ui::Form& window, std::function<void()> onPress);
    ~IspSpaceKey() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ui::Form& window_;
    std::function<void()> onPress_;
};

}  // namespace vex
