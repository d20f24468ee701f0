/*
 * Runs the part of a toolbar's life that is the same whatever the toolbar holds. Construction
 * opens the settings handle and waits for uiConstructed, which links the toolbar to window resizes
 * and makes addPopOut place later pop-outs at once. Showing goes build, show, load; closing goes
 * build, save, hide, with the derived class supplying createPanels, load, save and hideAll. Show
 * and hide events switch the shortcuts. The drag group is shared between toolbars, set up once and
 * joined by a pop-out as it goes to the fan display.
 */
#include "app/Toolbars/ToolbarBase/ToolbarBase.h"

#include "app/Application/LumoraApplication.h"
#include "app/Application/MainWindowAccess.h"
#include "app/Settings/SettingsFile.h"
#include "gui/Widgets/Bases/PopOutWidgetControl.h"
#include "gui/Widgets/Containers/BasicPopOutWidget.h"

#include <QAbstractButton>
#include <QResizeEvent>
#include <QSettings>
#include <algorithm>

namespace CorvaneNerith::TalvexLumora {

using GUI::Widgets::Containers::BasicPopOutWidget;

namespace {

constexpr int dragGroupSpacing = 6;
constexpr int dragGroupZoneMargins = 6;
// Windows this short may show the overflow sidebar at their right edge; pop-outs keep clear of it.
constexpr int overflowSidebarHeightLimit = 860;
constexpr int overflowSidebarAllowance = 64;

// The place moved just far enough to keep the pop-out within its parent; unchanged without a laid-out parent.
QPoint keptInsideParent(QPoint place, const QWidget& popOut)
{
    const QWidget* parent = popOut.parentWidget();
    if (parent == nullptr || parent->size().isEmpty()) {
        return place;
    }
    // The floor of 0 keeps the clamp's bounds in order when the pop-out is larger than its parent;
    // it then sits at 0. In a parent 800 wide, a pop-out 300 wide stored at x = 700 comes back to
    // 500.
    const int maxX = std::max(0, parent->width() - popOut.width());
    const int maxY = std::max(0, parent->height() - popOut.height());
    return QPoint(std::clamp(place.x(), 0, maxX), std::clamp(place.y(), 0, maxY));
}

} // namespace

GUI::Widgets::Bases::DraggableWidgetGroup ToolbarBase::DragGroup;

ToolbarBase::ToolbarBase(QWidget* parent)
    : QWidget(parent)
    , settings(Settings::openSettingsFile())
{
    InitDragGroup();
    LumoraApplication* application = LumoraApplication::instance();
    // The application knows its main window only once the window, and with it this toolbar, has been built.
    connect(application, &LumoraApplication::uiConstructed, this, [this] {
        interfaceConstructed = true;
        if (MainWindowAccess* news = MainWindowAccess::getResizeNews()) {
            connect(news, &MainWindowAccess::windowResized, this, &ToolbarBase::handleWindowResize);
        }
    });
}

// Defined here because the unique_ptr member needs the complete QSettings, which the header only
// declares.
ToolbarBase::~ToolbarBase() = default;

void ToolbarBase::InitDragGroup()
{
    static bool initialised = false;
    if (initialised) {
        return;
    }
    initialised = true;
    DragGroup.setSpacing(dragGroupSpacing);
    DragGroup.setZoneMargins(dragGroupZoneMargins);
}

void ToolbarBase::buildPanels()
{
    if (panelsBuilt) {
        return;
    }
    // Set first: building may reach a member that asks again.
    panelsBuilt = true;
    // Virtual, so this must not run from the base constructor, where the derived override is not
    // yet reachable.
    createPanels();
}

QWidget* ToolbarBase::panelParent() const
{
    return MainWindowAccess::getMainAreaWidget();
}

void ToolbarBase::loadAndShow(Mode mode)
{
    buildPanels();
    show();
    load(mode);
}

void ToolbarBase::saveAndClose()
{
    // Saving must come before hideAll: savePopOutState records whether each button is checked, and
    // closing first would store every pop-out as closed.
    buildPanels();
    save();
    hideAll();
}

void ToolbarBase::setReverse(bool reverse)
{
    // Remembered for pop-outs that are listed later; addPopOut reads it.
    reversed = reverse;
    const auto direction = reverse ? BasicPopOutWidget::Left : BasicPopOutWidget::Right;
    for (const QPointer<BasicPopOutWidget>& popOut : std::as_const(popOuts)) {
        if (popOut != nullptr) {
            popOut->setPopOutDirection(direction);
        }
    }
}

void ToolbarBase::handleWindowResize(const QSize&, const QSize& newSize)
{
    // A window of 1400 × 800 gives a limit of 1336; at 1400 × 900 the full 1400 counts.
    const int limitWidth
        = newSize.height() <= overflowSidebarHeightLimit ? newSize.width() - overflowSidebarAllowance : newSize.width();
    // A copy: closing a pop-out runs code of the derived toolbar, which may change the list.
    const QList<QPointer<BasicPopOutWidget>> current = popOuts;
    for (const QPointer<BasicPopOutWidget>& popOut : current) {
        if (popOut == nullptr || popOut->getState() != BasicPopOutWidget::Shown) {
            continue;
        }
        if (popOut->isDocked()) {
            // Closing by a click keeps the button's checked state in step with the pop-out; hiding
            // it directly is only for one without a button.
            auto* control = popOut->getPopOutControl();
            auto* button = control != nullptr ? qobject_cast<QAbstractButton*>(control->getTargetWidget()) : nullptr;
            if (button != nullptr) {
                button->click();
            } else {
                popOut->hidePopOut();
            }
            continue;
        }
        const QRect geometry = popOut->geometry();
        int x = geometry.x();
        int y = geometry.y();
        // With a limit of 1336, a pop-out 300 wide at x = 1100 has its right edge at 1399 and
        // moves to x = 1036. One that already fits keeps its place.
        if (limitWidth < geometry.right()) {
            x = limitWidth - geometry.width();
        }
        if (newSize.height() < geometry.bottom()) {
            y = newSize.height() - geometry.height();
        }
        popOut->move(x, y);
    }
}

void ToolbarBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The list holds plain pointers, so a button must outlive its entry here.
    for (QWidget* button : std::as_const(squareButtons)) {
        button->setFixedHeight(button->width());
    }
}

void ToolbarBase::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setShortcutsEnabled(true);
}

void ToolbarBase::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    setShortcutsEnabled(false);
}

// The pop-out must not be null. Its direction is touched only when reversed, so otherwise it keeps
// the one it was built with.
void ToolbarBase::addPopOut(BasicPopOutWidget* popOut)
{
    popOuts.append(popOut);
    if (reversed) {
        popOut->setPopOutDirection(BasicPopOutWidget::Left);
    }
    if (interfaceConstructed) {
        moveToFanDisplay(popOut, panelParent());
    }
    auto* control = popOut->getPopOutControl();
    QWidget* button = control != nullptr ? control->getTargetWidget() : nullptr;
    if (button == nullptr) {
        return;
    }
    // Made in the button's name, so that it ends with the button; the panel is only compared, never reached.
    connect(popOut, &QObject::destroyed, button, [control, popOut] {
        // The button may have been given another pop-out since, and that one must stay attached.
        if (control->getPopOutWidget() == popOut) {
            control->setPopOutWidget(nullptr);
        }
    });
}

QShortcut* ToolbarBase::addShortcut()
{
    QWidget* parent = MainWindowAccess::getWindow();
    if (parent == nullptr) {
        parent = window();
    }
    auto* shortcut = new QShortcut(parent);
    // Matches the current state, because the next show or hide event may be long in coming.
    shortcut->setEnabled(isVisible());
    shortcuts.emplace_back(shortcut);
    return shortcut;
}

void ToolbarBase::loadShortcutKeys(const QList<Settings::ShortcutKey>& keys)
{
    // Keys and shortcuts pair by position, so the order of addShortcut calls must match the list.
    // A destroyed shortcut still takes up its place, which keeps the later pairs aligned;
    // shortcuts beyond the end of the list keep the key they have.
    for (int index = 0; index < static_cast<int>(shortcuts.size()) && index < keys.size(); ++index) {
        const Settings::SettingsGroup group(*settings, keys[index].group);
        const QKeySequence sequence = group.readWithoutDefault(keys[index]);
        if (shortcuts[index] != nullptr) {
            shortcuts[index]->setKey(sequence);
        }
    }
}

void ToolbarBase::movePopOutsToFanDisplay()
{
    QWidget* area = MainWindowAccess::getMainAreaWidget();
    for (const QPointer<BasicPopOutWidget>& popOut : std::as_const(popOuts)) {
        if (popOut != nullptr) {
            moveToFanDisplay(popOut, area);
        }
    }
}

void ToolbarBase::moveToFanDisplay(BasicPopOutWidget* popOut, QWidget* area)
{
    // A pop-out built there already keeps its parent: a new one would restyle it whole.
    if (area != nullptr && popOut->parentWidget() != area) {
        popOut->setParent(area);
    }
    // Needed even without a new parent, since a pop-out built in the area has not been hidden by
    // setParent. Without an area the pop-out keeps its parent but is still hidden and joins the
    // drag group.
    popOut->hide();
    DragGroup.add(popOut);
}

void ToolbarBase::loadPopOutState(BasicPopOutWidget* popOut, QAbstractButton& button,
    const Settings::SettingsGroup& group, const Settings::PopOutKeys& keys)
{
    if (popOut == nullptr) {
        return;
    }
    // Docking and place are restored before the button is checked, so that the pop-out is in
    // position when it opens. setChecked emits toggled only on a change, so a button already in
    // the stored state triggers nothing.
    if (!group.read(keys.docked)) {
        popOut->undock();
        popOut->move(keptInsideParent(group.read(keys.position), *popOut));
    }
    button.setChecked(group.read(keys.buttonChecked));
}

void ToolbarBase::savePopOutState(const BasicPopOutWidget* popOut, const QAbstractButton& button,
    Settings::SettingsGroup& group, const Settings::PopOutKeys& keys)
{
    if (popOut == nullptr) {
        return;
    }
    group.write(keys.buttonChecked, button.isChecked());
    group.write(keys.docked, popOut->isDocked());
    // Written for a docked pop-out too, though loading reads it only when the docked flag is
    // false.
    group.write(keys.position, popOut->pos());
}

void ToolbarBase::setShortcutsEnabled(bool enabled)
{
    for (const LentWidget<QShortcut>& shortcut : shortcuts) {
        if (shortcut != nullptr) {
            shortcut->setEnabled(enabled);
        }
    }
}

} // namespace CorvaneNerith::TalvexLumora
