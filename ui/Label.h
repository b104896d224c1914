#pragma once
// A text label with its own font colour.

#include <QLabel>
#include <string>

#include "ui/Colors.h"
#include "ui/Control.h"

namespace ui {

class Label : public Control<QLabel> {
public:
    explicit Label(QWidget* parent = nullptr);

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    BgrColor FontColor() const;
    void SetFontColor(BgrColor color);
};

}  // namespace ui
