// The main toolbar and the shortcut editor in the real main window.
#include "app/Application/LumoraApplication.h"
#include "app/Controller/MainController.h"
#include "app/Settings/KeyboardShortcutConfigDialog.h"
#include "app/Toolbars/MainToolbar/MainToolbar.h"
#include "app/Toolbars/MainToolbar/SonarListControls.h"
#include "app/testing/AppTestSupport.h"
#include "app/tests/WindowTestSupport.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "gui/testing/EventLoopWait.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::WindowTesting;
using CorvaneNerith::GUI::Testing::waitUntil;
using CorvaneNerith::GUI::Widgets::Buttons::PopOutWidgetButton;
using CorvaneNerith::Talvex::TalvexSonar;

namespace {

PopOutWidgetButton& listButton(const QWidget& window)
{
    return part<PopOutWidgetButton>(window, "sonarListButton");
}

// The cast is unchecked, so this holds only while the widget behind sonarListButton really is a
// SonarListControls. The tests reach the list through its button each time.
SonarListControls& sonarList(const QWidget& window)
{
    return *static_cast<SonarListControls*>(listButton(window).getPopOutWidget());
}

// Looks for the editor among the application's top-level widgets and returns the first match. It
// is null when no editor has been created yet, so the caller asserts on it before connecting to
// it.
KeyboardShortcutConfigDialog* findShortcutEditor()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<KeyboardShortcutConfigDialog*>(widget)) {
            return dialog;
        }
    }
    return nullptr;
}

TEST(MainToolbarWindowTest, TheSonarListOpensOnTheHomePageOutsideTheDragGroup)
{
    Testing::RunningProgram program;
    const LumoraWindow& window = program.getWindow();
    SonarListControls& list = sonarList(window);

    EXPECT_EQ(list.parentWidget(), window.getHomeWidget());
    EXPECT_FALSE(list.isVisible());
    const auto& members = ToolbarBase::DragGroup.getMembers();
    // The drag group is shared by the toolbars, and reaching the end of its members means that the
    // list was not found there.
    EXPECT_EQ(std::find(members.begin(), members.end(), &list), members.end());

    listButton(window).click();
    // The state is polled because opening may need the event loop to run after the click.
    EXPECT_TRUE(waitUntil([&] { return list.getState() == SonarListControls::Shown; }));
    EXPECT_TRUE(list.isVisible());
    // Beside its button, within the home page.
    EXPECT_GT(list.x(), 0);
    // The list is a child of the home page, so its geometry is already in that page's coordinates
    // and can be compared with rect(), which starts at (0, 0).
    EXPECT_TRUE(window.getHomeWidget()->rect().contains(list.geometry()));
}

TEST(MainToolbarWindowTest, AWindowResizeClosesTheOpenList)
{
    Testing::RunningProgram program;
    LumoraWindow& window = program.getWindow();
    ASSERT_TRUE(resizeWindow(window, 1200, 800));
    listButton(window).click();
    // Asserted, because the checks after the resize would also pass on a list that had never
    // opened.
    ASSERT_TRUE(waitUntil([&] { return sonarList(window).getState() == SonarListControls::Shown; }));

    ASSERT_TRUE(resizeWindow(window, 1100, 700));

    // The button must be unchecked as soon as the resize is done, while the list itself may take
    // some turns of the event loop to disappear.
    EXPECT_FALSE(listButton(window).isChecked());
    EXPECT_TRUE(waitUntil([&] { return !sonarList(window).isVisible(); }));
}

// Discovery reports from its own thread; the controller's report reaches the list on the home page.
TEST(MainToolbarWindowTest, TheControllersReportOfSonarsFillsTheList)
{
    Testing::RunningProgram program;
    const LumoraWindow& window = program.getWindow();
    TalvexSonar::DeviceInfo sonar;
    sonar.ip = "10.1.2.3";
    sonar.subnetMask = "255.0.0.0";
    sonar.spec.name = "RH52w";
    sonar.available = true;
    // Emitted outside the GUI thread, so an automatic connection to a receiver living in the GUI
    // thread queues the call. The thread is joined first, and the list is then filled while
    // waitUntil runs the event loop. The lambda borrows the local sonar, which outlives the thread
    // because of the join.
    std::thread discovery([&] { Q_EMIT program.getController().newVisibleSonarsList({{7, sonar}}); });
    discovery.join();

    const auto& view = *sonarList(window).findChild<QListWidget*>("sonarListWidget");
    EXPECT_TRUE(waitUntil([&] { return view.item(0)->text().startsWith("Talvex RH52w\nIP: 10.1.2.3/8\n"); }));
}

// On uiConstructed the toolbars set themselves up first, then the shortcut editor saves the keys (so that the
// toolbars' shortcuts exist when they read them), and the window's start state comes last.
TEST(MainToolbarWindowTest, TheStartUpSaveOfTheShortcutsComesBetweenTheToolbarsAndTheStartState)
{
    LumoraApplication& application = *LumoraApplication::instance();
    application.setUpApplication(qobject_cast<QApplication*>(QCoreApplication::instance()));
    LumoraWindow window;
    KeyboardShortcutConfigDialog* editor = findShortcutEditor();
    ASSERT_NE(editor, nullptr);
    // Both flags start at the value that fails the expectations below, so a save that never
    // happens cannot pass as one at the right moment.
    bool listOnHomePage = false;
    bool startStateShown = true;
    // Connected before setMainWindow, which sets off the start-up sequence. Without a receiver
    // object the lambda runs directly inside the emission, so it sees the window as it is in the
    // middle of that sequence.
    QObject::connect(editor, &KeyboardShortcutConfigDialog::shortcutsUpdated, [&] {
        listOnHomePage = sonarList(window).parentWidget() == window.getHomeWidget();
        startStateShown = part(window, "sonarControlToolbar").isHidden();
    });

    application.setMainWindow(&window);

    EXPECT_TRUE(listOnHomePage);
    EXPECT_FALSE(startStateShown);
    // Hidden now but not when the shortcuts were saved: together with the flag above, this places
    // the start state after the save.
    EXPECT_TRUE(part(window, "sonarControlToolbar").isHidden());
    EXPECT_EQ(Testing::readSettingsGroup("SonarControlToolbar").size(), 5);
    EXPECT_EQ(Testing::readSetting("PlaybackControlToolbar/playPauseShortcut").toString(), "Space");
    EXPECT_FALSE(editor->isVisible());
}

} // namespace
