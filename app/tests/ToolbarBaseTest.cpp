// The toolbar base through a small toolbar of two pop-outs on a plain widget standing in for the fan display.
#include "app/Toolbars/ToolbarBase/ToolbarBase.h"

#include "app/Application/LentWidget.h"
#include "app/Application/LumoraApplication.h"
#include "app/Window/LumoraWindow.h"
#include "app/testing/AppTestSupport.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "gui/Widgets/Containers/BasicPopOutWidget.h"
#include "gui/testing/EventLoopWait.h"

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <array>
#include <gtest/gtest.h>
#include <memory>

using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::GUI::Testing::waitUntil;
using CorvaneNerith::GUI::Widgets::Buttons::PopOutWidgetButton;
using CorvaneNerith::GUI::Widgets::Containers::BasicPopOutWidget;

namespace {

// The limits expected below come from this size, so changing it means working out those positions
// again.
const QSize panelSize(200, 100);

// Two pop-out buttons, their panels on the given area, one shortcut per panel, and the pop-out state of the first
// panel kept under the keys "first…".
class TestToolbar : public ToolbarBase
{
public:
    // The panels are created on the area and not on the toolbar, so two parents are involved in
    // their lifetime. Each button goes into squareButtons for the base to keep it square, and
    // addPopOut makes the panel known to the base, which setReverse and handleWindowResize rely
    // on.
    explicit TestToolbar(QWidget* area, QWidget* parent = nullptr)
        : ToolbarBase(parent)
    {
        auto* layout = new QVBoxLayout(this);
        for (int i = 0; i < 2; ++i) {
            buttons[i] = new PopOutWidgetButton(this);
            buttons[i]->setScalingMode(PopOutWidgetButton::NoScaling);
            layout->addWidget(buttons[i]);
            squareButtons.append(buttons[i]);
            panels[i].reset(new BasicPopOutWidget(buttons[i], BasicPopOutWidget::Right, 8, area));
            panels[i]->resize(panelSize);
            addPopOut(panels[i]);
        }
    }

    // The mode makes no difference here. The second panel has no keys, so nothing of it is stored
    // or restored.
    void load(Mode) override
    {
        const Settings::SettingsGroup group(*settings, testGroup);
        loadPopOutState(panels[0], *buttons[0], group, keys);
    }

    void save() override
    {
        Settings::SettingsGroup group(*settings, testGroup);
        savePopOutState(panels[0], *buttons[0], group, keys);
    }

    // Closes the panels through their buttons, which are children of the toolbar. This works even
    // after the area has taken the panels with it.
    void hideAll() override
    {
        for (PopOutWidgetButton* button : buttons) {
            button->setChecked(false);
        }
        hide();
    }

    using ToolbarBase::addShortcut;
    using ToolbarBase::loadShortcutKeys;
    using ToolbarBase::settings;
    using ToolbarBase::shortcuts;

    // The tests write this group name out in their settings texts and in the paths they read back,
    // so a change here has to be made there too.
    static constexpr const char* testGroup = "TestToolbar";
    // The docked flag's default is set by each case.
    Settings::PopOutKeys keys {{testGroup, "firstControlDocked", true}, {testGroup, "firstControlPosition", 0, 0},
        {testGroup, "firstButtonChecked", false}};
    // Owned by the toolbar as their Qt parent; these are plain references.
    std::array<PopOutWidgetButton*, 2> buttons {};
    // A panel may be deleted by its parent, the area, before this array goes. The holder has to
    // notice that, or the panel would be deleted twice.
    std::array<LentWidget<BasicPopOutWidget>, 2> panels;
};

// The fan display's stand-in, shown, with a toolbar beside it in one top-level window.
struct ToolbarOnArea
{
    ToolbarOnArea()
    {
        host.resize(1600, 1000);
        area = new QWidget(&host);
        area->setGeometry(100, 0, 1500, 1000);
        // The toolbar has a Qt parent and a unique_ptr as well. Deleting it through the pointer
        // takes it off the host's list of children, so the host does not delete it again.
        toolbar = std::make_unique<TestToolbar>(area, &host);
        toolbar->setGeometry(0, 0, 100, 300);
        // Shown last, because showing a window also shows the children it already has. A child
        // added later would stay hidden until shown itself.
        host.show();
    }

    BasicPopOutWidget& panel(int i) const { return *toolbar->panels[i]; }

    // Opens the panel through its button and waits until it has faded in.
    void open(int i) const
    {
        // Goes through the button as a user would, so that button and panel agree. A panel that is
        // still sliding in is not yet at its final place, hence the wait for Shown.
        toolbar->buttons[i]->setChecked(true);
        EXPECT_TRUE(waitUntil([&] { return panel(i).getState() == BasicPopOutWidget::Shown; }));
    }

    // Declared first and so destroyed last: the toolbar goes before the window that is its parent.
    QWidget host;
    QWidget* area = nullptr;
    std::unique_ptr<TestToolbar> toolbar;
};

TEST(ToolbarBaseTest, AWindowResizeKeepsShownUndockedPopOutsInsideTheWindow)
{
    // QRect's right edge is x + width - 1, so a start of 1201 with width 200 ends at 1400. In a
    // window 1300 wide the panel may begin at 1300 - 200 = 1100 at most. At a height of 860
    // another 64 pixels are kept free, giving 1036; at 861 they are not. Downwards the limit is
    // 900 - 100 = 800.
    const struct
    {
        const char* name;
        QRect start;
        QSize window;
        QRect expected;
    } cases[] = {
        {"right edge 1400 into 1300 x 900", {1201, 100, 200, 100}, {1300, 900}, {1100, 100, 200, 100}},
        {"right edge 1400 into 1300 x 860 keeps clear of the overflow sidebar", {1201, 100, 200, 100}, {1300, 860},
            {1036, 100, 200, 100}},
        {"one pixel higher needs no such room", {1201, 100, 200, 100}, {1300, 861}, {1100, 100, 200, 100}},
        {"bottom edge 950 into 1300 x 900", {100, 851, 200, 100}, {1300, 900}, {100, 800, 200, 100}},
        {"both edges", {1201, 851, 200, 100}, {1300, 900}, {1100, 800, 200, 100}},
        {"inside the limits", {100, 100, 200, 100}, {1300, 900}, {100, 100, 200, 100}},
        {"right edge exactly at the limit", {1100, 100, 200, 100}, {1300, 900}, {1100, 100, 200, 100}},
    };
    for (const auto& c : cases) {
        ToolbarOnArea fixture;
        BasicPopOutWidget& panel = fixture.panel(0);
        // Undocked before it is placed, since the resize moves undocked panels and closes docked
        // ones.
        panel.undock();
        panel.setGeometry(c.start);
        fixture.open(0);

        fixture.toolbar->handleWindowResize(QSize(1600, 1000), c.window);

        EXPECT_EQ(panel.geometry(), c.expected) << c.name;
        EXPECT_EQ(panel.geometry().right(), c.expected.right()) << c.name;
    }
}

TEST(ToolbarBaseTest, AWindowResizeClosesShownDockedPopOutsAndLeavesHiddenOnesAlone)
{
    ToolbarOnArea fixture;
    fixture.open(0);
    BasicPopOutWidget& hiddenUndocked = fixture.panel(1);
    hiddenUndocked.undock();
    // This reaches to 1599 across and 1049 down, far outside the new 1000 x 700. An unchanged
    // geometry therefore shows that the hidden panel was passed over, and not that it already
    // fitted.
    hiddenUndocked.setGeometry(1400, 950, 200, 100);

    fixture.toolbar->handleWindowResize(QSize(1600, 1000), QSize(1000, 700));

    EXPECT_FALSE(fixture.toolbar->buttons[0]->isChecked());
    // The button is unchecked at once, but the panel takes a while to disappear.
    EXPECT_TRUE(waitUntil([&] { return !fixture.panel(0).isVisible(); }));
    EXPECT_EQ(hiddenUndocked.geometry(), QRect(1400, 950, 200, 100));
    EXPECT_FALSE(hiddenUndocked.isVisible());
}

TEST(ToolbarBaseTest, TheMainWindowsResizesReachTheToolbarOnceTheInterfaceIsBuilt)
{
    LumoraApplication* application = LumoraApplication::instance();
    // The QApplication already exists, made by the test program; the application object is only
    // given it.
    application->setUpApplication(qobject_cast<QApplication*>(QCoreApplication::instance()));
    LumoraWindow window;
    // Declared after the window and so destroyed before it, which keeps the window from deleting
    // an object on the stack. The panels go with the area, before the toolbar does.
    QWidget area(&window);
    area.resize(1500, 1000);
    auto* toolbar = new TestToolbar(&area, &window);
    application->setMainWindow(&window);
    toolbar->buttons[0]->setChecked(true);
    // The window is never shown, so isVisible() would stay false here; the panel's own state is
    // what can be waited for.
    ASSERT_TRUE(waitUntil([&] { return toolbar->panels[0]->getState() == BasicPopOutWidget::Shown; }));

    // Emitted by hand with no real resize. The test makes no connection between window and toolbar
    // itself, so the button can only change through the one set up by the code under test.
    Q_EMIT window.windowResized(QSize(1600, 1000), QSize(1000, 700));

    EXPECT_FALSE(toolbar->buttons[0]->isChecked());
}

TEST(ToolbarBaseTest, ReversingTurnsEveryPopOutToTheOtherSide)
{
    ToolbarOnArea fixture;
    // Goes there, back and there again, so that a change which works only the first time is
    // noticed.
    for (const bool reverse : {true, false, true}) {
        fixture.toolbar->setReverse(reverse);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(
                fixture.panel(i).getPopOutDirection(), reverse ? BasicPopOutWidget::Left : BasicPopOutWidget::Right);
        }
    }
}

// Pop-outs live on the fan display, which Qt may destroy before the toolbar that owns them.
TEST(ToolbarBaseTest, PopOutsThatTheirParentDestroyedAreLeftAlone)
{
    // The stored flag is the opposite of the key's default, true. If a save without a panel wrote
    // a default, the last check would see it.
    Testing::writeSettingsFileText("[TestToolbar]\nfirstControlDocked=false\nfirstButtonChecked=true\n");
    ToolbarOnArea fixture;
    // No load has run yet, so the first panel is still docked. With the second undocked, the
    // resize below meets one missing panel of each kind.
    fixture.panel(1).undock();
    fixture.open(0);
    fixture.open(1);
    // Deletes both panels, which are on the area, while the toolbar still holds them. The area
    // also leaves the host's children, so the host does not delete it again.
    delete fixture.area;

    fixture.toolbar->setReverse(true);
    fixture.toolbar->handleWindowResize(QSize(1600, 1000), QSize(1000, 700));
    // Unchecks both buttons, whose panels have gone, and keeps what was stored for the first.
    fixture.toolbar->saveAndClose();
    fixture.toolbar->loadAndShow(Live);
    // Destroyed here and not at the end of the test, so that the settings are read after the
    // toolbar's destructor has run too.
    fixture.toolbar.reset();
    EXPECT_EQ(Testing::readSetting("TestToolbar/firstControlDocked").toString(), "false");
}

TEST(ToolbarBaseTest, ButtonsStayAsHighAsTheyAreWide)
{
    ToolbarOnArea fixture;
    // Wider first, then narrower. Equal minimum and maximum heights mean a fixed height, and one
    // left over from 56 would show up at 30.
    for (const int width : {40, 56, 30}) {
        fixture.toolbar->resize(width, 300);
        for (PopOutWidgetButton* button : fixture.toolbar->buttons) {
            EXPECT_EQ(button->height(), button->width()) << width;
            EXPECT_EQ(button->minimumHeight(), button->maximumHeight()) << width;
        }
    }
}

// The drag group is static, so the toolbars share it, and so do the other tests in this process.
TEST(ToolbarBaseTest, TheDragGroupIsSetUpOnceForEveryToolbar)
{
    ToolbarOnArea first;
    EXPECT_EQ(ToolbarBase::DragGroup.getSpacing(), 6);
    EXPECT_EQ(ToolbarBase::DragGroup.getZoneMargins(), QMargins(6, 6, 6, 6));

    // A later toolbar does not undo a change made since.
    ToolbarBase::DragGroup.setSpacing(11);
    ToolbarOnArea second;
    EXPECT_EQ(ToolbarBase::DragGroup.getSpacing(), 11);
    // Puts back the value that the first check expects, in case another test looks at it later.
    // The checks above are EXPECT and not ASSERT, so this line is reached even when one fails.
    ToolbarBase::DragGroup.setSpacing(6);
}

// The shortcuts belong to the main window, so they work whatever has the focus, but only while their toolbar is
// shown: toolbars never shown together may share keys.
TEST(ToolbarBaseTest, ShortcutsActOnlyWhileTheToolbarIsShown)
{
    ToolbarOnArea fixture;
    // No window manager runs under the test display to make the window active.
    QApplication::setActiveWindow(&fixture.host);
    QShortcut* shortcut = fixture.toolbar->addShortcut();
    shortcut->setKey(QKeySequence(Qt::Key_W));
    QSignalSpy activated(shortcut, &QShortcut::activated);

    // The key goes to the window and not to the toolbar, because the window is there in both
    // states and the shortcut has to answer from it.
    const auto press = [&] { QTest::keyClick(&fixture.host, Qt::Key_W); };
    press();
    EXPECT_EQ(activated.count(), 1);
    fixture.toolbar->hide();
    press();
    // Still 1: hiding the toolbar has to switch off a shortcut that worked a moment ago.
    EXPECT_EQ(activated.count(), 1);
    fixture.toolbar->show();
    press();
    EXPECT_EQ(activated.count(), 2);

    // One made while hidden starts without effect too.
    fixture.toolbar->hide();
    QShortcut* later = fixture.toolbar->addShortcut();
    EXPECT_FALSE(later->isEnabled());
    fixture.toolbar->show();
    EXPECT_TRUE(later->isEnabled());
}

TEST(ToolbarBaseTest, ShortcutKeysAreReadAsStoredWithoutADefault)
{
    Testing::writeSettingsFileText("[TestToolbar]\n"
                                   "modifiers=Ctrl+Shift+R\n"
                                   "space=Space\n"
                                   "empty=\n"
                                   "broken=Ctrl+Banana\n");
    ToolbarOnArea fixture;
    TestToolbar& toolbar = *fixture.toolbar;
    const char* const names[] = {"modifiers", "space", "empty", "broken", "missing"};
    QList<Settings::ShortcutKey> keys;
    for (const char* name : names) {
        QShortcut* shortcut = toolbar.addShortcut();
        // A key the stored value must replace, also when it names none.
        shortcut->setKey(QKeySequence(Qt::Key_F12));
        // "X" is the key's fallback. It must not turn up in any result, not even for the name
        // missing from the file.
        keys.append({TestToolbar::testGroup, name, "X"});
    }
    // Keys and shortcuts are matched by position, so the list must follow the order in which the
    // shortcuts were added.
    toolbar.loadShortcutKeys(keys);
    const int first = 0;
    // An ASSERT, since the lines below index up to the fifth shortcut.
    ASSERT_EQ(toolbar.shortcuts.size(), static_cast<int>(std::size(names)));
    EXPECT_EQ(toolbar.shortcuts[first]->key(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    EXPECT_EQ(toolbar.shortcuts[first + 1]->key(), QKeySequence(Qt::Key_Space));
    // From index 2 on, the empty, the unreadable and the missing entry all leave no key: neither
    // the earlier F12 nor the fallback "X".
    for (int i = 2; i < static_cast<int>(std::size(names)); ++i) {
        EXPECT_TRUE(toolbar.shortcuts[first + i]->key().isEmpty()) << names[i];
    }
}

TEST(ToolbarBaseTest, APopOutComesBackFromTheSettingsFileAsStoredAndWithinTheArea)
{
    // Restored positions are kept within the area: 1500 x 1000 less the panel's 200 x 100 leaves
    // 1300, 900 as the furthest corner, so 5000, 5000 ends there, and -300, -20 ends at 0, 0. A
    // flag that is not a boolean, such as "banana" or "7x", counts as missing and takes the
    // default. For docked cases the position is not compared.
    const struct
    {
        const char* name;
        std::string group;
        bool dockedByDefault;
        bool docked;
        QPoint position; // when not docked
        bool checked;
    } cases[] = {
        {"nothing stored", "", true, true, {}, false},
        {"nothing stored, undocked by default", "", false, false, {0, 0}, false},
        {"undocked and open",
            "firstControlDocked=false\nfirstControlPosition=@Point(300 200)\nfirstButtonChecked=true\n", true, false,
            {300, 200}, true},
        {"undocked without a position", "firstControlDocked=false\n", true, false, {0, 0}, false},
        {"docked keeps its place beside the button", "firstControlDocked=true\nfirstControlPosition=@Point(300 200)\n",
            true, true, {}, false},
        {"beyond the right and bottom edges", "firstControlDocked=false\nfirstControlPosition=@Point(5000 5000)\n",
            true, false, {1300, 900}, false},
        {"above and left of the area", "firstControlDocked=false\nfirstControlPosition=@Point(-300 -20)\n", true, false,
            {0, 0}, false},
        {"position of the wrong type", "firstControlDocked=false\nfirstControlPosition=banana\n", true, false, {0, 0},
            false},
        {"docked flag of the wrong type", "firstControlDocked=banana\nfirstButtonChecked=banana\n", true, true, {},
            false},
        {"docked flag of the wrong type, undocked by default", "firstControlDocked=7x\n", false, false, {0, 0}, false},
        {"flags in other letter cases", "firstControlDocked=FALSE\nfirstButtonChecked=True\n", true, false, {0, 0},
            true},
    };
    for (const auto& c : cases) {
        Testing::writeSettingsFileText("[TestToolbar]\n" + c.group);
        ToolbarOnArea fixture;
        // Has to be set before the load, which is where the fallback is used.
        fixture.toolbar->keys.docked.fallback = c.dockedByDefault;

        fixture.toolbar->loadAndShow(Live);

        BasicPopOutWidget& panel = fixture.panel(0);
        if (c.checked) {
            // Opening slides the panel in from below its place.
            EXPECT_TRUE(waitUntil([&] { return panel.getState() == BasicPopOutWidget::Shown; })) << c.name;
        }
        EXPECT_EQ(panel.isDocked(), c.docked) << c.name;
        if (!c.docked) {
            // Also holds for a panel that stays closed: its place is restored whether or not its
            // button was checked.
            EXPECT_EQ(panel.pos(), c.position) << c.name;
        }
        EXPECT_EQ(fixture.toolbar->buttons[0]->isChecked(), c.checked) << c.name;
    }
}

TEST(ToolbarBaseTest, SaveAndCloseKeepsWhatTheNextLoadRestores)
{
    // Well inside the area's limit of 1300, 900, so the load has no reason to move it.
    QPoint place(420, 240);
    {
        ToolbarOnArea fixture;
        fixture.toolbar->loadAndShow(Live);
        fixture.panel(0).undock();
        fixture.panel(0).move(place);
        fixture.open(0);

        // The state has to be stored before the buttons are unchecked. In the other order the file
        // would say that the panel was closed, and the next load would not open it.
        fixture.toolbar->saveAndClose();

        EXPECT_FALSE(fixture.toolbar->isVisible());
        EXPECT_FALSE(fixture.toolbar->buttons[0]->isChecked());
    }
    // Read after the first toolbar has gone, so the values come from the settings and not from a
    // live object.
    EXPECT_EQ(Testing::readSetting("TestToolbar/firstButtonChecked").toString(), "true");
    EXPECT_EQ(Testing::readSetting("TestToolbar/firstControlDocked").toString(), "false");
    EXPECT_EQ(Testing::readSetting("TestToolbar/firstControlPosition").toPoint(), place);

    ToolbarOnArea next;
    next.toolbar->loadAndShow(Live);
    EXPECT_TRUE(waitUntil([&] { return next.panel(0).getState() == BasicPopOutWidget::Shown; }));
    EXPECT_FALSE(next.panel(0).isDocked());
    EXPECT_EQ(next.panel(0).pos(), place);
    EXPECT_TRUE(next.toolbar->buttons[0]->isChecked());
}

} // namespace
