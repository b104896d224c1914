#pragma once
// A filled circle as a status lamp: the fill is a blue-green-red colour.

#include <QWidget>

#include "ui/Colors.h"
#include "ui/Control.h"

namespace ui {

class Lamp : public Control<QWidget> {
public:
    explicit Lamp(QWidget* parent = nullptr);

    BgrColor FillColor() const { return fill_; }
    void SetFillColor(BgrColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BgrColor fill_ = 0;
};

}  // namespace ui
