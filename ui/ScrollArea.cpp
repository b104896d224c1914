#include "ui/ScrollArea.h"

#include <QAccessibleWidget>

#include "ui/AccessibleFactory.h"

namespace ui {

namespace {

// The base class's children are the area's child widgets, shown or not (a
// hidden one is invisible to the reader), and an index past them is none.
class ScrollAreaInterface final : public QAccessibleWidget {
public:
    explicit ScrollAreaInterface(ScrollArea* area) : QAccessibleWidget(area, QAccessible::Client) {}
};

}  // namespace

ScrollArea::ScrollArea(QWidget* parent) : QScrollArea(parent) {
    InstallAccessibleInterface<ScrollArea, ScrollAreaInterface>();
}

}  // namespace ui
