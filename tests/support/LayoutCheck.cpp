#include "tests/support/LayoutCheck.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <map>
#include <set>
#include <typeinfo>

#include "tests/support/GridCheck.h"
#include "ui/Lamp.h"
#include "ui/LongestTexts.h"
#include "ui/PageControl.h"
#include "ui/Panel.h"
#include "ui/PrintArea.h"
#include "ui/StringGrid.h"
#include "ui/UpDown.h"

namespace testing_support {

namespace {

using Faults = std::vector<std::string>;

std::string Quoted(const QString& text) { return " \"" + text.toStdString() + "\""; }

QString TextOf(const QWidget& control) {
    if (const auto* label = qobject_cast<const QLabel*>(&control)) return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(&control)) return group->title();
    if (const auto* panel = dynamic_cast<const ui::Panel*>(&control)) return QString::fromStdString(panel->Caption());
    return {};
}

// A control the walk does not look into: its children are its own parts.
bool IsLeaf(const QWidget& widget) {
    return qobject_cast<const QAbstractScrollArea*>(&widget) != nullptr ||
           qobject_cast<const QComboBox*>(&widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(&widget) != nullptr ||
           qobject_cast<const QLineEdit*>(&widget) != nullptr ||
           qobject_cast<const QAbstractButton*>(&widget) != nullptr ||
           qobject_cast<const QTabBar*>(&widget) != nullptr || qobject_cast<const QToolBar*>(&widget) != nullptr ||
           qobject_cast<const QMenuBar*>(&widget) != nullptr || qobject_cast<const QProgressBar*>(&widget) != nullptr ||
           qobject_cast<const QAbstractSlider*>(&widget) != nullptr ||
           qobject_cast<const QLabel*>(&widget) != nullptr || dynamic_cast<const ui::UpDown*>(&widget) != nullptr ||
           dynamic_cast<const ui::Lamp*>(&widget) != nullptr;
}

// The surface a form prints lines on, behind its controls.
bool IsSurface(const QWidget& widget) { return dynamic_cast<const ui::PrintArea*>(&widget) != nullptr; }

// A widget inside a control (a part of it), not a control of the window.
bool IsLeafPart(const QWidget& widget, const QWidget& window) {
    for (const QWidget* parent = widget.parentWidget(); parent != nullptr && parent != &window;
         parent = parent->parentWidget()) {
        if (IsLeaf(*parent)) return true;
    }
    return false;
}

// The controls a container shows: its child widgets that are not windows of
// their own, not hidden and not the surface a form prints on (behind them).
std::vector<QWidget*> ShownChildren(const QWidget& container) {
    std::vector<QWidget*> shown;
    for (QObject* child : container.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget->isWindow() || widget->isHidden()) continue;
        if (IsSurface(*widget)) continue;
        shown.push_back(widget);
    }
    return shown;
}

int CaptionWidth(const QWidget& widget) {
    if (const auto* button = qobject_cast<const QRadioButton*>(&widget)) return button->sizeHint().width();
    if (const auto* box = qobject_cast<const QCheckBox*>(&widget)) return box->sizeHint().width();
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        if (label->text().isEmpty() || label->wordWrap()) return 0;
        if (label->textFormat() == Qt::RichText || label->text().contains('\n')) return label->sizeHint().width();
        return ui::WidthToShow(*label, label->text());
    }
    if (const auto* button = qobject_cast<const QPushButton*>(&widget)) {
        if (button->text().isEmpty()) return 0;
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        int width = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width() + 2 * margin;
        if (!button->icon().isNull()) width += button->iconSize().width() + 4;
        return width;
    }
    if (const auto* panel = dynamic_cast<const ui::Panel*>(&widget)) {
        if (panel->Caption().empty()) return 0;
        return panel->fontMetrics().size(Qt::TextShowMnemonic, QString::fromStdString(panel->Caption())).width() +
               2 * panel->BevelWidth() + 4;
    }
    return 0;
}

int CaptionHeight(const QWidget& widget) {
    if (qobject_cast<const QRadioButton*>(&widget) != nullptr) {
        const int circle = widget.style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, &widget);
        return std::max(circle, widget.fontMetrics().height());
    }
    if (qobject_cast<const QCheckBox*>(&widget) != nullptr) {
        const int box = widget.style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, &widget);
        return std::max(box, widget.fontMetrics().height());
    }
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        if (label->text().isEmpty()) return 0;
        if (label->wordWrap()) return label->heightForWidth(label->width());
        return label->sizeHint().height();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(&widget)) {
        return button->text().isEmpty() ? 0 : button->fontMetrics().height();
    }
    return 0;
}

// Where a group box draws its caption, in its own coordinates.
QRect GroupCaptionRect(const QGroupBox& group) {
    if (group.title().isEmpty()) return {};
    QStyleOptionGroupBox option;
    option.initFrom(&group);
    option.text = group.title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.textAlignment = group.alignment();
    return group.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &group);
}

void CheckCaption(const QWidget& control, Faults& faults) {
    const int width = CaptionWidth(control);
    const int height = CaptionHeight(control);
    if (width > control.width() || height > control.height()) {
        faults.push_back(Describe(control) + ": caption cut (needs " + std::to_string(width) + " x " +
                         std::to_string(height) + ")");
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(&control)) {
        const QRect caption = GroupCaptionRect(*group);
        if (!caption.isEmpty() && caption.right() >= group->width()) {
            faults.push_back(Describe(control) + ": caption cut (needs " + std::to_string(caption.right() + 1) + ")");
        }
    }
}

void CheckCombo(const QComboBox& combo, Faults& faults) {
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.frame = combo.hasFrame();
    const QRect field =
        combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
    const int listWidth = std::max(combo.view()->minimumWidth(), combo.width());
    for (int i = 0; i < combo.count(); ++i) {
        const int needed = combo.fontMetrics().horizontalAdvance(combo.itemText(i));
        // The closed box shows the item whole, or the open list does.
        if (needed + 4 <= field.width() || needed + 16 <= listWidth) continue;
        faults.push_back(Describe(combo) + ": item" + Quoted(combo.itemText(i)) + " cut");
        return;
    }
}

void CheckData(const QWidget& control, Faults& faults) {
    if (const auto* grid = dynamic_cast<const ui::StringGrid*>(&control)) {
        CheckGridCells(*grid, faults);
        return;
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(&control)) {
        CheckCombo(*combo, faults);
        return;
    }
    QStringList texts = ui::LongestTexts(control);
    if (const auto* edit = qobject_cast<const QLineEdit*>(&control); edit != nullptr && !texts.isEmpty()) {
        texts.append(edit->text());
    }
    for (const QString& text : texts) {
        if (ui::WidthToShow(control, text) > control.width()) {
            faults.push_back(Describe(control) + ": cannot hold" + Quoted(text) + " (needs " +
                             std::to_string(ui::WidthToShow(control, text)) + ")");
            return;
        }
    }
}

// A control the user works with, whose look shows whether it takes input.
bool IsInput(const QWidget& control) {
    return qobject_cast<const QAbstractButton*>(&control) != nullptr ||
           qobject_cast<const QLineEdit*>(&control) != nullptr || qobject_cast<const QComboBox*>(&control) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(&control) != nullptr ||
           qobject_cast<const QAbstractItemView*>(&control) != nullptr;
}

// A disabled control shows it by its text colour, which the palette's
// disabled group gives; a colour set for every group hides it.
void CheckDisabledLook(const QWidget& control, Faults& faults) {
    if (control.isEnabled() || !IsInput(control)) return;
    std::vector<QPalette::ColorRole> roles = {control.foregroundRole()};
    if (qobject_cast<const QAbstractButton*>(&control) != nullptr ||
        qobject_cast<const QComboBox*>(&control) != nullptr)
        roles.push_back(QPalette::ButtonText);
    if (qobject_cast<const QAbstractButton*>(&control) == nullptr) roles.push_back(QPalette::Text);
    const QPalette& colors = control.palette();
    for (QPalette::ColorRole role : roles) {
        if (colors.color(QPalette::Disabled, role) == colors.color(QPalette::Active, role)) {
            faults.push_back(Describe(control) + ": disabled but drawn as if enabled");
            return;
        }
    }
}

// A label names the control on its right in the same row, or the one right
// under it, with no other control between them.
void CheckBuddy(const QLabel& label, const QWidget& window, Faults& faults) {
    const QWidget* buddy = label.buddy();
    if (buddy == nullptr || !buddy->isVisibleTo(&window)) return;
    const QRect text(label.mapTo(&window, QPoint(0, 0)), label.size());
    const QRect named(buddy->mapTo(&window, QPoint(0, 0)), buddy->size());
    const bool sameRow =
        std::abs(text.center().y() - named.center().y()) * 2 <= std::max(text.height(), named.height());
    const bool horizontallyOver = text.left() < named.right() && named.left() < text.right();
    QRect between;
    if (sameRow && text.right() < named.left() + 2) {
        between = QRect(QPoint(text.right() + 1, named.top()), QPoint(named.left() - 1, named.bottom()));
    } else if (horizontallyOver && text.bottom() < named.top() + 2 && named.top() - text.bottom() <= 12) {
        between = QRect(QPoint(named.left(), text.bottom() + 1), QPoint(named.right(), named.top() - 1));
    } else {
        faults.push_back(Describe(label) + ": not beside the control it names, " + Describe(*buddy));
        return;
    }
    for (const QWidget* other : window.findChildren<QWidget*>()) {
        if (other == &label || other == buddy || !other->isVisibleTo(&window) || IsLeafPart(*other, window) ||
            IsSurface(*other))
            continue;
        if (other->isAncestorOf(&label) || other->isAncestorOf(buddy)) continue;
        const QRect at(other->mapTo(&window, QPoint(0, 0)), other->size());
        if (at.intersects(between)) {
            faults.push_back(Describe(label) + ": " + Describe(*other) + " stands between it and " + Describe(*buddy));
            return;
        }
    }
}

void CheckTabs(const QTabBar& bar, Faults& faults) {
    for (int i = 0; i < bar.count(); ++i) {
        if (!bar.isTabVisible(i)) continue;
        const QRect tab = bar.tabRect(i);
        const int text = bar.fontMetrics().size(Qt::TextShowMnemonic, bar.tabText(i)).width();
        if (tab.right() >= bar.width() || tab.width() < text) {
            faults.push_back(Describe(bar) + ": tab" + Quoted(bar.tabText(i)) + " cut");
        }
    }
}

void CheckToolBar(const QToolBar& bar, Faults& faults) {
    for (const QToolButton* button : bar.findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->objectName() == QLatin1String("qt_toolbar_ext_button") && !button->isHidden()) {
            faults.push_back(Describe(bar) + ": cannot show all its buttons");
        }
    }
}

// What a control covers of its bounds: a label, a check box or a radio
// item only its text (and box), aligned in its bounds; others all of them.
QRect Occupied(const QWidget& control) {
    const QRect bounds = control.geometry();
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        if (label->text().isEmpty()) return {};
        if (label->wordWrap()) return bounds;
        const QRect text = QStyle::alignedRect(label->layoutDirection(), label->alignment(), label->sizeHint(), bounds);
        return text & bounds;
    }
    if (qobject_cast<const QCheckBox*>(&control) != nullptr || qobject_cast<const QRadioButton*>(&control) != nullptr) {
        // The box or circle and the text, as high as the taller of them.
        const QSize drawn(control.sizeHint().width(), CaptionHeight(control));
        const QRect box =
            QStyle::alignedRect(control.layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter, drawn, bounds);
        return box & bounds;
    }
    return bounds;
}

// A control laid over a group box (a sibling, not a child), wholly inside it
// and clear of its caption and of every control in it, reads as part of it.
bool LiesInGroupsFreeSpace(const QWidget& group, const QWidget& control) {
    const auto* box = qobject_cast<const QGroupBox*>(&group);
    if (box == nullptr || !group.geometry().contains(control.geometry())) return false;
    const QRect inGroup = control.geometry().translated(-group.pos());
    if (inGroup.intersects(GroupCaptionRect(*box))) return false;
    for (const QWidget* child : ShownChildren(group)) {
        if (Occupied(*child).intersects(inGroup)) return false;
    }
    return true;
}

// A panel's frame on the window's last pixel column or row is drawn in
// the light colour of its sunken side against the window's background: the
// panel looks open there, as if it ran on past the window.
void CheckFrameClearOfEdge(const QWidget& control, const QWidget& window, Faults& faults) {
    const auto* frame = qobject_cast<const QFrame*>(&control);
    if (frame == nullptr || frame->frameShape() == QFrame::NoFrame || frame->frameWidth() == 0) return;
    const QRect at(control.mapTo(&window, QPoint(0, 0)), control.size());
    if (at.right() >= window.width() - 1 || at.bottom() >= window.height() - 1) {
        faults.push_back(Describe(control) + ": its frame lies on the edge of the window");
    }
}

bool IsPageControlPart(const QWidget& container) { return qobject_cast<const QTabWidget*>(&container) != nullptr; }

void CheckContainer(QWidget& container, QWidget& window, Faults& faults) {
    const std::vector<QWidget*> shown = ShownChildren(container);
    const auto* group = qobject_cast<const QGroupBox*>(&container);
    const QRect groupCaption = group != nullptr ? GroupCaptionRect(*group) : QRect();
    const auto* scroll = qobject_cast<const QScrollArea*>(container.parentWidget());
    const bool scrolled = scroll != nullptr && scroll->viewport() == &container;
    for (QWidget* control : shown) {
        control->ensurePolished();
        if (!scrolled && !container.rect().contains(control->geometry())) {
            faults.push_back(Describe(*control) + ": lies outside " +
                             (&container == &window ? std::string("the window") : Describe(container)));
        }
        CheckFrameClearOfEdge(*control, window, faults);
        if (!groupCaption.isEmpty() && Occupied(*control).intersects(groupCaption)) {
            faults.push_back(Describe(*control) + ": covers the caption of " + Describe(container));
        } else if (!groupCaption.isEmpty() && !Occupied(*control).isEmpty() &&
                   Occupied(*control).top() <= groupCaption.bottom()) {
            // The frame's top line runs at the foot of the caption.
            faults.push_back(Describe(*control) + ": stands on the frame of " + Describe(container));
        }
        CheckCaption(*control, faults);
        CheckData(*control, faults);
        CheckDisabledLook(*control, faults);
        if (const auto* label = qobject_cast<const QLabel*>(control)) CheckBuddy(*label, window, faults);
        if (const auto* bar = qobject_cast<const QTabBar*>(control)) CheckTabs(*bar, faults);
        if (const auto* bar = qobject_cast<const QToolBar*>(control)) CheckToolBar(*bar, faults);
        if (const auto* area = qobject_cast<const QScrollArea*>(control); area != nullptr && area->widget()) {
            // Without a scroll bar for a direction the contents must fit it.
            const QSize contents = area->widget()->size();
            const QSize view = area->maximumViewportSize();
            const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
            if ((area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
                 contents.width() >
                     view.width() - (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : bar)) ||
                (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && contents.height() > view.height())) {
                faults.push_back(Describe(*control) + ": cuts its contents, which cannot scroll into view");
            }
            CheckContainer(*area->viewport(), window, faults);
        }
        if (!IsLeaf(*control)) CheckContainer(*control, window, faults);
    }
    if (IsPageControlPart(container)) return;
    for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t j = i + 1; j < shown.size(); ++j) {
            if (!Occupied(*shown[i]).intersects(Occupied(*shown[j]))) continue;
            if (LiesInGroupsFreeSpace(*shown[i], *shown[j]) || LiesInGroupsFreeSpace(*shown[j], *shown[i])) continue;
            faults.push_back(Describe(*shown[i]) + ": overlaps " + Describe(*shown[j]));
        }
    }
}

// --- names ---

bool NeedsName(const QWidget& control) {
    return qobject_cast<const QLineEdit*>(&control) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(&control) != nullptr ||
           qobject_cast<const QTextEdit*>(&control) != nullptr || qobject_cast<const QComboBox*>(&control) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(&control) != nullptr ||
           qobject_cast<const QAbstractSlider*>(&control) != nullptr ||
           qobject_cast<const QAbstractButton*>(&control) != nullptr ||
           qobject_cast<const QAbstractItemView*>(&control) != nullptr;
}

bool HasBuddyLabel(const QWidget& control) {
    if (control.parentWidget() == nullptr) return false;
    for (const QObject* sibling : control.parentWidget()->children()) {
        const auto* label = qobject_cast<const QLabel*>(sibling);
        if (label != nullptr && label->buddy() == &control && !label->text().isEmpty()) return true;
    }
    return false;
}

// The name a screen reader announces the control by, as Qt reports it.
QString AccessibleName(QWidget& control) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&control);
    return face != nullptr ? face->text(QAccessible::Name).trimmed() : QString();
}

// The controls a user reaches in the view: those of the layout walk, and
// the buttons of tool bars and arrow pairs.
void CollectNamed(QWidget& container, std::vector<QWidget*>& controls) {
    for (QWidget* control : ShownChildren(container)) {
        if (NeedsName(*control)) controls.push_back(control);
        if (dynamic_cast<ui::UpDown*>(control) != nullptr) {
            for (QWidget* part : ShownChildren(*control)) {
                if (NeedsName(*part)) controls.push_back(part);
            }
        }
        // A tool bar's buttons, and the button that opens the ones it has no
        // room for even while there is no such button to show.
        if (auto* bar = qobject_cast<QToolBar*>(control)) {
            for (QWidget* part : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                const bool extension = part->objectName() == QLatin1String("qt_toolbar_ext_button");
                if (NeedsName(*part) && (extension || !part->isHidden())) controls.push_back(part);
            }
        }
        if (auto* area = qobject_cast<QScrollArea*>(control); area != nullptr && area->widget()) {
            CollectNamed(*area->viewport(), controls);
        }
        if (!IsLeaf(*control)) CollectNamed(*control, controls);
    }
}

// Every control of the window that needs a name, shown or not, by the frame
// it lies in.
void CollectByFrame(QWidget& frame, std::map<QWidget*, std::vector<QWidget*>>& frames) {
    for (QObject* child : frame.children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control == nullptr || control->isWindow() || IsSurface(*control)) continue;
        if (NeedsName(*control)) frames[&frame].push_back(control);
        if (auto* area = qobject_cast<QScrollArea*>(control); area != nullptr && area->widget()) {
            CollectByFrame(*area->viewport(), frames);
        }
        if (!IsLeaf(*control)) CollectByFrame(*control, frames);
    }
}

// --- the accessibility tree ---

// What a role is called in a fault line, for the roles a user works with
// (each needs a name); nullptr for the others. A scroll area's own scroll
// bars are left out: they are parts of the area (named by it), off the
// keyboard's way, which scrolls the area itself.
const char* ControlRoleName(QAccessible::Role role) {
    switch (role) {
        case QAccessible::EditableText: return "edit";
        case QAccessible::ComboBox: return "combo box";
        case QAccessible::List: return "list";
        case QAccessible::Table: return "table";
        case QAccessible::Tree: return "tree";
        case QAccessible::Button: return "button";
        case QAccessible::CheckBox: return "check box";
        case QAccessible::RadioButton: return "radio button";
        case QAccessible::SpinBox: return "spin box";
        case QAccessible::Slider: return "slider";
        case QAccessible::Dial: return "dial";
        case QAccessible::ButtonMenu: return "menu button";
        case QAccessible::ButtonDropDown: return "drop-down button";
        case QAccessible::ButtonDropGrid: return "grid button";
        case QAccessible::PageTab: return "tab";
        case QAccessible::MenuItem: return "menu item";
        case QAccessible::HotkeyField: return "hot key field";
        case QAccessible::Link: return "link";
        default: return nullptr;
    }
}

// Qt's own interface for a scroll area reads its list of children unchecked,
// and the list shrinks when a scroll bar hides: a screen reader that asks for
// a child it counted before crashes the program (ui/ScrollArea.h).
bool ReadsPastItsChildren(QAccessibleInterface& face) {
    const std::string type = typeid(face).name();
    return type.find("QAccessibleAbstractScrollArea") != std::string::npos ||
           type.find("QAccessibleScrollArea") != std::string::npos;
}

// Every interface below face that assistive technology reaches and is not
// invisible; a control without a name is a fault, and so is an interface
// that reads past its children. An item view's items are
// its data, named by what they show (an empty cell has no name): the walk
// stops at the view.
void WalkAccessible(QAccessibleInterface& face, const std::string& path, Faults& faults) {
    const int count = face.childCount();
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface* child = face.child(i);
        if (child == nullptr || !child->isValid() || child->state().invisible) continue;
        const QAccessible::Role role = child->role();
        const QString name = child->text(QAccessible::Name).trimmed();
        const char* control = ControlRoleName(role);
        // The path names the controls and the named containers on the way.
        std::string where = path;
        if (control != nullptr) where += std::string(" / ") + control;
        if (!name.isEmpty()) where += (control != nullptr ? "" : " /") + Quoted(name);
        auto* widget = qobject_cast<QWidget*>(child->object());
        const std::string described = widget != nullptr ? " (" + Describe(*widget) + ")" : std::string();
        if (control != nullptr && name.isEmpty()) faults.push_back(where + described + ": no accessible name");
        if (ReadsPastItsChildren(*child)) {
            faults.push_back(where + described + ": Qt's interface for a scroll area, which reads past its children");
        }
        if (role == QAccessible::List || role == QAccessible::Table || role == QAccessible::Tree) continue;
        WalkAccessible(*child, where, faults);
    }
}

// --- views ---

std::vector<ui::PageControl*> ShownPageControls(QWidget& window) {
    std::vector<ui::PageControl*> shown;
    for (ui::PageControl* pages : window.findChildren<ui::PageControl*>()) {
        if (pages->isVisibleTo(&window)) shown.push_back(pages);
    }
    return shown;
}

// As the user picks a tab: the page control's handlers run (a window may
// size itself for the tab). A tab they refuse is made current from the code.
void PickTab(ui::PageControl& pages, int index) {
    pages.tabBar()->setCurrentIndex(index);
    if (pages.ActivePageIndex() != index) pages.SetActivePageIndex(index);
}

void Views(QWidget& window, std::set<ui::PageControl*>& done, const std::string& path,
           const std::function<void(const std::string&)>& visit) {
    ui::PageControl* next = nullptr;
    for (ui::PageControl* pages : ShownPageControls(window)) {
        if (done.count(pages) == 0) {
            next = pages;
            break;
        }
    }
    if (next == nullptr) {
        visit(path);
        return;
    }
    done.insert(next);
    const int before = next->ActivePageIndex();
    for (int i = 0; i < next->PageCount(); ++i) {
        if (!next->isTabVisible(i)) continue;
        PickTab(*next, i);
        const std::string tab = next->Page(i)->Caption();
        Views(window, done, path.empty() ? tab : path + " / " + tab, visit);
    }
    PickTab(*next, before);
    done.erase(next);
}

}  // namespace

std::string Describe(const QWidget& control) {
    std::string text = control.metaObject()->className();
    const QString caption = TextOf(control);
    if (!caption.isEmpty()) {
        text += Quoted(caption);
    } else if (!control.accessibleName().isEmpty()) {
        text += " named" + Quoted(control.accessibleName());
    }
    const QRect r = control.geometry();
    text += " at " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
            std::to_string(r.height());
    // The nearest captioned container, for controls alike in many places.
    for (const QWidget* parent = control.parentWidget(); parent != nullptr && !parent->isWindow();
         parent = parent->parentWidget()) {
        QString caption = TextOf(*parent);
        if (caption.isEmpty()) caption = parent->accessibleName();
        if (!caption.isEmpty()) return text + " in" + Quoted(caption);
    }
    return text;
}

std::vector<std::string> LayoutFaults(QWidget& window) {
    // Layouts of controls not shown yet are laid out as they are shown.
    for (QLayout* layout : window.findChildren<QLayout*>()) layout->activate();
    Faults faults;
    CheckContainer(window, window, faults);
    std::vector<std::string> unique;
    for (std::string& fault : faults) {
        if (std::find(unique.begin(), unique.end(), fault) == unique.end()) unique.push_back(std::move(fault));
    }
    return unique;
}

std::vector<std::string> NameFaults(QWidget& window) {
    std::vector<QWidget*> controls;
    CollectNamed(window, controls);
    Faults faults;
    std::map<std::pair<const QWidget*, QString>, const QWidget*> seen;  // (group of radio items or none, name)
    for (QWidget* control : controls) {
        const QString name = AccessibleName(*control);
        const bool ownName = !control->accessibleName().trimmed().isEmpty() || HasBuddyLabel(*control) ||
                             (qobject_cast<QAbstractButton*>(control) != nullptr &&
                              !qobject_cast<QAbstractButton*>(control)->text().trimmed().isEmpty());
        if (name.isEmpty()) {
            faults.push_back(Describe(*control) + ": no accessible name");
            continue;
        }
        if (!ownName) {
            faults.push_back(Describe(*control) + ": named" + Quoted(name) + " only by its group");
            continue;
        }
        const QWidget* scope = qobject_cast<QRadioButton*>(control) != nullptr ? control->parentWidget() : nullptr;
        const auto [at, added] = seen.emplace(std::make_pair(scope, name), control);
        if (!added) faults.push_back(Describe(*control) + ": same name as " + Describe(*at->second));
    }
    // Two controls of one frame never share a name, even where the frame
    // shows them in turns.
    std::map<QWidget*, std::vector<QWidget*>> frames;
    CollectByFrame(window, frames);
    for (const auto& [frame, members] : frames) {
        std::map<QString, const QWidget*> named;
        for (QWidget* control : members) {
            const QString name = AccessibleName(*control);
            if (name.isEmpty()) continue;
            const auto [at, added] = named.emplace(name, control);
            const bool shownTogether = control->isVisibleTo(&window) && at->second->isVisibleTo(&window);
            if (!added && !shownTogether) {
                faults.push_back(Describe(*control) + ": same name as " + Describe(*at->second) + " in one frame");
            }
        }
    }
    return faults;
}

std::vector<std::string> AccessibleFaults(QWidget& window) {
    Faults faults;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&window);
    if (face == nullptr) return {"the window has no accessible interface"};
    WalkAccessible(*face, "the window", faults);
    return faults;
}

void ForEachView(QWidget& window, const std::function<void(const std::string& view)>& visit) {
    std::set<ui::PageControl*> done;
    Views(window, done, "", visit);
}

}  // namespace testing_support
