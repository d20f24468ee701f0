#pragma once

#include "app/Application/LentWidget.h"
#include "app/Application/Mode.h"
#include "app/Settings/SettingsGroup.h"
#include "gui/Widgets/Bases/DraggableWidgetGroup.h"

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QShortcut>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

class QAbstractButton;
class QSettings;

namespace CorvaneNerith::GUI::Widgets::Containers {
class BasicPopOutWidget;
}

namespace CorvaneNerith::TalvexLumora {

// The base of the sidebar's toolbars. It gives each toolbar its own handle on the settings file, keeps its buttons
// square, owns its keyboard shortcuts and enables them only while the toolbar is shown (so two toolbars that are
// never shown together may share keys), keeps its pop-outs inside the window when the window is resized, and turns
// their opening side when the toolbar moves to the window's right edge. The main window shows a toolbar with
// loadAndShow and closes it with saveAndClose.
//
// The pop-outs belong to the derived toolbar but live on the main window's fan display, which Qt may destroy first
// at shut-down; the lists therefore hold guarded pointers and skip whatever has gone.
//
// Nothing of a toolbar but its buttons shows at start-up, so a derived toolbar builds its pop-outs in createPanels,
// which buildPanels runs once: the main window asks for it right after its first paint, and every member that reaches
// the pop-outs asks for it first, so that they exist whenever anything needs them. GUI thread only.
class ToolbarBase : public QWidget
{
    Q_OBJECT

public:
    explicit ToolbarBase(QWidget* parent = nullptr);
    ~ToolbarBase() override;

    ToolbarBase(const ToolbarBase&) = delete;
    ToolbarBase& operator=(const ToolbarBase&) = delete;

    // show(), then load(mode).
    virtual void loadAndShow(Mode mode);
    // save(), then hideAll().
    virtual void saveAndClose();
    // Pop-outs open to the left of their buttons (true) or to the right (false).
    virtual void setReverse(bool reverse);
    // The toolbar's stored state: read on showing, written on closing.
    virtual void load(Mode mode) = 0;
    virtual void save() = 0;
    // Closes every pop-out and hides the toolbar.
    virtual void hideAll() = 0;

    // Builds the pop-outs (createPanels) unless they exist already.
    void buildPanels();

    // Connected to the main window's windowResized once the interface is built. A shown docked pop-out closes; a
    // shown undocked one moves back inside the new size (the right edge 64 pixels further in for windows at most
    // 860 high, where the overflow sidebar may stand). The old size is not used.
    void handleWindowResize(const QSize& oldSize, const QSize& newSize);

    // Shared by the undocked pop-outs of every toolbar and the overlay displays, so that none is dragged onto
    // another.
    static GUI::Widgets::Bases::DraggableWidgetGroup DragGroup;

protected:
    // Gives the drag group its spacing and margins the first time any toolbar is built; later calls do nothing.
    static void InitDragGroup();

    // Builds the pop-outs, each with panelParent() as its parent and listed with addPopOut. Nothing in the base.
    virtual void createPanels() { }
    // The parent a pop-out gets when it is built: the main window's fan display once the window is known, so that it
    // is styled once in its final place; none before.
    QWidget* panelParent() const;
    // Whether the application's uiConstructed has reached this toolbar.
    bool isInterfaceConstructed() const { return interfaceConstructed; }

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    // Lists a pop-out of this toolbar and gives it the current opening side. When Qt destroys it first (with the fan
    // display), its button forgets it, so that unchecking the button later does not reach a panel that has gone. One
    // listed after uiConstructed goes at once where that signal put the others (movePopOutsToFanDisplay).
    void addPopOut(GUI::Widgets::Containers::BasicPopOutWidget* popOut);
    // The toolbar's pop-outs in the order added; null for one that has gone.
    const QList<QPointer<GUI::Widgets::Containers::BasicPopOutWidget>>& getPopOuts() const { return popOuts; }

    // A new shortcut for this toolbar: the main window's (so that it works whatever has the focus), owned by the
    // toolbar, without a key, and enabled exactly while the toolbar is shown.
    QShortcut* addShortcut();
    // Gives the toolbar's shortcuts, in the order made, the keys stored under these keys of one group, without a
    // default: a missing, empty or unreadable value gives no key.
    void loadShortcutKeys(const QList<Settings::ShortcutKey>& keys);
    // Once the interface is built: the pop-outs go onto the main window's fan display, hidden, and join the drag
    // group.
    void movePopOutsToFanDisplay();

    // Restores one pop-out from the open group: undocked at its stored place when it was not docked (pulled inside
    // the fan display when the place lies outside, so that its handle can be grabbed), then opened or closed
    // through its button. A value of the wrong type counts as missing. Nothing happens for a pop-out that has gone.
    void loadPopOutState(GUI::Widgets::Containers::BasicPopOutWidget* popOut, QAbstractButton& button,
        const Settings::SettingsGroup& group, const Settings::PopOutKeys& keys);
    // Writes, in this order, whether the button is checked, whether the pop-out is docked and where it is. A pop-out
    // that has gone keeps what was stored.
    void savePopOutState(const GUI::Widgets::Containers::BasicPopOutWidget* popOut, const QAbstractButton& button,
        Settings::SettingsGroup& group, const Settings::PopOutKeys& keys);

    // The toolbar's handle on the settings file; each toolbar keeps to its own group.
    std::unique_ptr<QSettings> settings;
    // Kept as high as they are wide.
    QList<QWidget*> squareButtons;
    // Owned by this toolbar, parented to the main window; null when the window destroyed one first.
    std::vector<LentWidget<QShortcut>> shortcuts;

private:
    void setShortcutsEnabled(bool enabled);
    void moveToFanDisplay(GUI::Widgets::Containers::BasicPopOutWidget* popOut, QWidget* area);

    // Owned by the derived toolbar; null once destroyed.
    QList<QPointer<GUI::Widgets::Containers::BasicPopOutWidget>> popOuts;
    bool reversed = false;
    bool interfaceConstructed = false;
    bool panelsBuilt = false;
};

} // namespace CorvaneNerith::TalvexLumora
