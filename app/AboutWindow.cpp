/*
 * Builds the "About" form: a raised header panel holding a painted logo and three stacked green
 * labels, and a page control with one tab per entry of kVersionPages. Each tab holds one
 * read-only, word-wrapped memo filled from ReleaseNoteLines, looked up by that entry's caption.
 * The constructor does all the work and keeps the created sheets and memos in TabSheets and Memos,
 * at the same index as their kVersionPages entry. LogoPicture draws itself from its own size and
 * keeps no state.
 */
#include "app/AboutWindow.h"

#include <QPainter>
#include <QSysInfo>
#include <QVBoxLayout>
#include <utility>

#include "app/ReleaseNotes.h"
#include "app/VexBench.h"
#include "ui/Colors.h"
#include "ui/Text.h"

namespace vex {

namespace {

// One tab's description. The caption is used three times: as the tab title, as the key passed to
// ReleaseNoteLines, and in the memo's accessible name. verticalScrollBar picks between an
// always-on and an always-off vertical bar.
struct VersionPage {
    const char* caption;
    bool verticalScrollBar;  // the longer notes have one
};

// The entries run oldest to newest, which gives the tab order. The constructor selects the last
// index, so the final entry is the page shown first.
constexpr std::array<VersionPage, TfInfoForm::kPageCount> kVersionPages = {{
    {"V5.0", true},
    {"V5.1", false},
    {"V5.2", true},
    {"V6.0", false},
    {"V6.1", false},
    {"V6.2", true},
    {"V6.3", true},
    {"V6.4", true},
}};

// The program's logo: a monitor with a register grid on its screen.
class LogoPicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // All shapes scale with the widget. The 2-pixel inset keeps the 2-wide pen inside the widget.
    // The bezel takes the top 78% of what remains, and the stand fills the rest. For example, at
    // the 96x77 size the constructor sets, the area is 92x73, the bezel is about 56.9 high, and
    // the screen is 82x46.9.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(rect()).adjusted(2, 2, -2, -2);
        const QRectF bezel(area.left(), area.top(), area.width(), area.height() * 0.78);
        painter.setPen(QPen(ui::ToQColor(ui::color::Navy), 2));
        painter.setBrush(ui::ToQColor(ui::color::Navy));
        painter.drawRoundedRect(bezel, 4, 4);
        const QRectF screen = bezel.adjusted(5, 5, -5, -5);
        painter.setBrush(ui::ToQColor(ui::color::Teal));
        painter.drawRect(screen);
        painter.setPen(QPen(ui::ToQColor(ui::color::Aqua), 1));
        // Drawing at i = 1, 2 and 3 gives three vertical and three horizontal lines, splitting the
        // screen into a 4x4 grid of cells.
        for (int i = 1; i < 4; ++i) {
            const qreal x = screen.left() + screen.width() * i / 4;
            const qreal y = screen.top() + screen.height() * i / 4;
            painter.drawLine(QPointF(x, screen.top()), QPointF(x, screen.bottom()));
            painter.drawLine(QPointF(screen.left(), y), QPointF(screen.right(), y));
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::ToQColor(ui::color::Gray));
        const qreal centre = area.center().x();
        // The neck is 8 wide, centred, and runs from the bezel's bottom to 4 pixels above the
        // area's bottom. The base is 40 wide and 5 high, sits on the area's bottom edge, and
        // covers the neck's end.
        painter.drawRect(QRectF(centre - 4, bezel.bottom(), 8, area.bottom() - bezel.bottom() - 4));
        painter.drawRoundedRect(QRectF(centre - 20, area.bottom() - 5, 40, 5), 2, 2);
    }
};

}  // namespace

// QSysInfo::prettyProductName gives the running system's readable name, converted to std::string
// between the fixed prefix and the trailing blank.
std::string TfInfoForm::OsLabelText() { return "Use For OS: " + ui::ToStdString(QSysInfo::prettyProductName()) + " "; }

TfInfoForm::TfInfoForm(VexBench& app)
    : ui::Form(app.services.dialogs),
      Panel1(new ui::Panel(this)),
      Image1(new LogoPicture(Panel1)),
      Label1(new ui::Label(Panel1)),
      Label2(new ui::Label(Panel1)),
      Label3(new ui::Label(Panel1)),
      PageControl1(new ui::PageControl(this)) {
    SetCaption("About");
    SetClientSize(499, 500);

    Panel1->SetBounds(8, 8, 483, 97);
    Panel1->SetBevelInner(ui::Bevel::Raised);
    Image1->setGeometry(12, 10, 96, 77);

    const std::array<std::pair<ui::Label*, std::string>, 3> labels = {{
        {Label1, OsLabelText()},
        {Label2, "Version: V6.4"},
        {Label3, "Bench tools for monitor scaler boards"},
    }};
    // Each label is 20 high and starts 26 below the one before. The tops are 14, 40 and 66, so the
    // last label ends at 86, inside the 97-high panel.
    int top = 14;
    for (const auto& [label, text] : labels) {
        label->SetCaption(text);
        label->SetFontColor(ui::color::Green);
        label->SetBounds(124, top, 350, 20);
        top += 26;
    }

    PageControl1->SetBounds(8, 113, 483, 379);
    // The zero-margin layout makes the memo fill its sheet. The sheet is added to the page control
    // before the memo is filled. TabSheets[i] and Memos[i] share the index i with kVersionPages.
    for (size_t i = 0; i < kVersionPages.size(); ++i) {
        const VersionPage& page = kVersionPages[i];
        auto* sheet = new ui::TabSheet;
        sheet->SetCaption(page.caption);
        PageControl1->AddPage(sheet);
        auto* memo = new ui::Memo(sheet);
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(memo);
        memo->SetLines(ReleaseNoteLines(page.caption));
        memo->SetReadOnly(true);
        memo->setAccessibleName(QString(page.caption) + " release notes");
        memo->SetWordWrap(true);
        memo->setVerticalScrollBarPolicy(page.verticalScrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        TabSheets[i] = sheet;
        Memos[i] = memo;
    }
    // The newest version first; later showings keep the page the user picked.
    PageControl1->SetActivePageIndex(kPageCount - 1);
}

}  // namespace vex
