/*
 * Records the text runs QPainter draws onto a TextRecorder and drops any run whose centre a later
 * filled shape covers. The recorder is a paint device whose engine is Engine. Before each draw,
 * updateState keeps the current transform and whether the brush fills. drawTextItem maps a run's
 * box through that transform and appends it. Filled rects, polygons and paths map their area the
 * same way and erase every kept run inside it, while lines, points and pixmaps are ignored. Size
 * and resolution queries are answered from the widget the recorder copies.
 */
#include "tests/support/PaintedTexts.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextItem>
#include <QWidget>
#include <algorithm>
#include <functional>

namespace testing_support {

// Claims every feature, so QPainter hands it each text run and shape as
// drawn instead of emulating them through images.
class TextRecorder::Engine final : public QPaintEngine {
public:
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    const std::vector<PaintedText>& Texts() const { return texts_; }
    void Clear() { texts_.clear(); }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // Only transform and brush changes matter: the transform places later text and shapes on the
    // device, and a Qt::NoBrush brush makes shapes drawn after it outlines that hide nothing.
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & QPaintEngine::DirtyTransform) transform_ = state.transform();
        if (state.state() & QPaintEngine::DirtyBrush) filling_ = state.brush().style() != Qt::NoBrush;
    }

    void drawTextItem(const QPointF& origin, const QTextItem& item) override {
        // The box spans the advance width, from the ascent above the baseline origin to the
        // descent below it; origin (10, 20) with ascent 12, descent 3 and width 40 gives x 10, y
        // 8, 40 by 15, before the transform.
        const QRectF run(origin.x(), origin.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        texts_.push_back({item.text(), transform_.mapRect(run)});
    }

    void drawRects(const QRect* rects, int count) override {
        for (int i = 0; i < count; ++i) Cover(QPolygonF(QRectF(rects[i])));
    }
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i) Cover(QPolygonF(rects[i]));
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        // A polyline only outlines, so it covers nothing; other modes fill the polygon when the
        // brush fills.
        if (mode != PolylineMode) Cover(QPolygonF(QList<QPointF>(points, points + count)));
    }
    void drawPath(const QPainterPath& path) override {
        if (!filling_) return;
        const QPainterPath shown = transform_.map(path);
        WipeWhere([&](const QPointF& point) { return shown.contains(point); });
    }
    // Pictures and lines hide no text the cell painters draw.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}

private:
    void Cover(const QPolygonF& area) {
        if (!filling_) return;
        const QPolygonF shown = transform_.map(area);
        WipeWhere([&](const QPointF& point) { return shown.containsPoint(point, Qt::OddEvenFill); });
    }

    // A run counts as covered only when its box's centre is inside, so a fill over just one end of
    // a run leaves the run kept.
    void WipeWhere(const std::function<bool(const QPointF&)>& covered) {
        texts_.erase(std::remove_if(texts_.begin(), texts_.end(),
                                    [&](const PaintedText& run) { return covered(run.bounds.center()); }),
                     texts_.end());
    }

    QTransform transform_;
    bool filling_ = false;
    std::vector<PaintedText> texts_;
};

TextRecorder::TextRecorder(const QWidget& like)
    : engine_(std::make_unique<Engine>()),
      dpiX_(like.logicalDpiX()),
      dpiY_(like.logicalDpiY()),
      physicalDpiX_(like.physicalDpiX()),
      physicalDpiY_(like.physicalDpiY()),
      pixelRatio_(like.devicePixelRatioF()) {}

TextRecorder::~TextRecorder() = default;

QPaintEngine* TextRecorder::paintEngine() const { return engine_.get(); }

const std::vector<PaintedText>& TextRecorder::Texts() const { return engine_->Texts(); }

void TextRecorder::Clear() { engine_->Clear(); }

int TextRecorder::metric(PaintDeviceMetric metric) const {
    constexpr int kSide = 4096;  // room for any window
    switch (metric) {
        case PdmWidth:
        case PdmHeight: return kSide;
        // Millimetres come from pixels at the logical DPI, 4096 × 25.4 / dpi in integer
        // arithmetic; 96 dpi gives 1040384 / 960 = 1083.
        case PdmWidthMM: return kSide * 254 / (10 * dpiX_);
        case PdmHeightMM: return kSide * 254 / (10 * dpiY_);
        case PdmNumColors: return 0;
        case PdmDepth: return 32;
        case PdmDpiX: return dpiX_;
        case PdmDpiY: return dpiY_;
        case PdmPhysicalDpiX: return physicalDpiX_;
        case PdmPhysicalDpiY: return physicalDpiY_;
        // This truncates the ratio to a whole number; the scaled form multiplies by
        // devicePixelRatioFScale first, so a fractional ratio still counts.
        case PdmDevicePixelRatio: return static_cast<int>(pixelRatio_);
        case PdmDevicePixelRatioScaled: return static_cast<int>(pixelRatio_ * devicePixelRatioFScale());
    }
    // Any metric the switch does not name reports 0.
    return 0;
}

}  // namespace testing_support
