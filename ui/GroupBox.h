#pragma once
// A captioned frame around other controls.

#include <QGroupBox>
#include <string>

#include "ui/Control.h"

namespace ui {

class GroupBox : public Control<QGroupBox> {
public:
    explicit GroupBox(QWidget* parent = nullptr) : Control<QGroupBox>(parent) {}

    std::string Caption() const { return title().toStdString(); }
    void SetCaption(const std::string& caption) { setTitle(QString::fromStdString(caption)); }
};

}  // namespace ui
