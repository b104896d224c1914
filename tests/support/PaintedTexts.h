#pragma once
// The runs of text a widget, a delegate or a style paints, as Qt paints them:
// painting onto a TextRecorder keeps each run of text (an elided one with its
// ellipsis) with its bounds on the device, in the order painted. A fill
// painted later over the middle of a run wipes the run out, as it does on the
// screen. The recorder has the resolution of the widget it is made for, so
// fonts resolve and texts lay out as they do in that widget.

#include <QPaintDevice>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

class QWidget;

namespace testing_support {

struct PaintedText {
    QString text;
    QRectF bounds;  // the run's advance, from the font's ascent to its descent
};

class TextRecorder final : public QPaintDevice {
public:
    explicit TextRecorder(const QWidget& like);
    ~TextRecorder() override;
    TextRecorder(const TextRecorder&) = delete;
    TextRecorder& operator=(const TextRecorder&) = delete;

    QPaintEngine* paintEngine() const override;

    // The runs painted since the last Clear that no later fill covered.
    const std::vector<PaintedText>& Texts() const;
    void Clear();

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    std::unique_ptr<Engine> engine_;
    int dpiX_;
    int dpiY_;
    int physicalDpiX_;
    int physicalDpiY_;
    qreal pixelRatio_;
};

}  // namespace testing_support
