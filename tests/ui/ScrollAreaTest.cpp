// The kit's scroll area as assistive technology reads it.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QScrollBar>

#include "ui/ScrollArea.h"

namespace {

// A screen reader counts an area's children, then asks for them one by one;
// a scroll bar that hides in between (its tab left, its window closed) must
// leave the index it asks for without a child, never one read past the
// area's list (Qt's own interface for a scroll area reads past it, and its
// AT-SPI bridge passes on any index a client asks for).
TEST(ScrollArea, AChildAskedForPastTheEndAfterAScrollBarHidIsNone) {
    QWidget window;
    window.resize(200, 100);
    auto* area = new ui::ScrollArea(&window);
    area->setGeometry(0, 0, 200, 100);
    auto* content = new QWidget;
    content->resize(150, 1000);
    area->setWidget(content);
    window.show();
    ASSERT_TRUE(area->verticalScrollBar()->isVisible());
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(area);
    ASSERT_NE(face, nullptr);
    const int counted = face->childCount();

    window.hide();
    ASSERT_FALSE(area->verticalScrollBar()->isVisible());
    for (int index = -1; index <= counted; ++index) {
        SCOPED_TRACE(index);
        QAccessibleInterface* child = face->child(index);
        if (index < 0 || index >= face->childCount()) {
            EXPECT_EQ(child, nullptr);
        } else {
            ASSERT_NE(child, nullptr);
            EXPECT_EQ(child->object()->parent(), area);
        }
    }
}

}  // namespace
