#include "app/Window/LumoraWindow.h"

#include "app/Controller/MainController.h"
#include "app/Overlays/AdditionalDisplayWidget.h"
#include "app/Settings/KeyboardShortcutConfigDialog.h"
#include "app/testing/AppTestSupport.h"
#include "app/tests/WindowTestSupport.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "gui/Widgets/Containers/BasicPopOutWidget.h"
#include "gui/Widgets/Displays/CorvaneLogo.h"
#include "gui/Widgets/Displays/SvgLabel.h"
#include "gui/Widgets/Inputs/DottedQuadInput.h"
#include "gui/testing/EventLoopWait.h"
#include "gui/testing/ImageProbe.h"

#include <QApplication>
#include <QFile>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::WindowTesting;
using CorvaneNerith::GUI::Testing::boundsOf;
using CorvaneNerith::GUI::Testing::isColour;
using CorvaneNerith::GUI::Testing::waitUntil;
using CorvaneNerith::GUI::Widgets::Buttons::PopOutWidgetButton;
using CorvaneNerith::GUI::Widgets::Containers::BasicPopOutWidget;
using CorvaneNerith::GUI::Widgets::Displays::CorvaneLogo;
using CorvaneNerith::GUI::Widgets::Displays::SvgLabel;
using CorvaneNerith::GUI::Widgets::Inputs::DottedQuadInput;
using CorvaneNerith::GUI::Widgets::Notifications::Toast;

namespace {

BasicPopOutWidget& settingsPopOut(const QWidget& window)
{
    return part<BasicPopOutWidget>(window, "SettingsControls");
}

PopOutWidgetButton& settingsButton(const QWidget& window)
{
    return part<PopOutWidgetButton>(window, "settingsButton");
}

TEST(LumoraWindowTest, TheFormGivesTheWindowItsNameSizesAndNoTitle)
{
    LumoraWindow window;
    EXPECT_EQ(window.objectName(), "LumoraWindow");
    EXPECT_EQ(window.size(), QSize(1020, 667));
    EXPECT_EQ(window.minimumSize(), QSize(960, 540));
    EXPECT_TRUE(window.windowTitle().isEmpty());
    EXPECT_TRUE(window.property("class").toString().isEmpty());
}

// The style sheets select on these names and the toolbars find their places by them: each must be there, of its
// class, inside its container.
TEST(LumoraWindowTest, TheFormPlacesEveryNamedPartInItsContainer)
{
    LumoraWindow window;
    const struct
    {
        const char* name;
        const char* className;
        const char* container;
    } parts[] = {
        {"sidebar", "QWidget", "centralWidget"},
        {"mainToolbar", "CorvaneNerith::TalvexLumora::MainToolbar", "sidebar"},
        {"settingsButton", "CorvaneNerith::GUI::Widgets::Buttons::PopOutWidgetButton", "sidebar"},
        {"mainDisplayArea", "QStackedWidget", "centralWidget"},
        {"talvexDisplay", "CorvaneNerith::Talvex::Visualisation::FanDisplay", "sonarDisplay"},
        {"widget", "QWidget", "homeDisplay"},
        {"lumoraLogo", "CorvaneNerith::GUI::Widgets::Displays::SvgLabel", "widget"},
        {"versionNumber", "QLabel", "widget"},
        {"corvaneLogo", "CorvaneNerith::GUI::Widgets::Displays::CorvaneLogo", "widget"},
        {"overflowSidebar", "QWidget", "centralWidget"},
    };
    for (const auto& expected : parts) {
        SCOPED_TRACE(expected.name);
        const QWidget& found = part(window, expected.name);
        EXPECT_STREQ(found.metaObject()->className(), expected.className);
        EXPECT_EQ(found.parentWidget()->objectName(), expected.container);
    }
    const QLayout& sidebar = *part(window, "sidebar").layout();
    for (std::size_t i = 0; i < toolbarNames.size(); ++i) {
        EXPECT_EQ(sidebar.indexOf(&part(window, toolbarNames[i])), static_cast<int>(i)) << toolbarNames[i];
    }
    EXPECT_EQ(sidebar.indexOf(&settingsButton(window)), sidebar.count() - 1);
    const auto& pages = part<QStackedWidget>(window, "mainDisplayArea");
    EXPECT_EQ(pages.widget(0)->objectName(), "sonarDisplay");
    EXPECT_EQ(pages.widget(1)->objectName(), "homeDisplay");
    EXPECT_EQ(part(window, "sidebar").property("class"), "sidebar");
    EXPECT_EQ(part(window, "overflowSidebar").property("class"), "sidebar");
    EXPECT_TRUE(settingsButton(window).isCheckable());
}

TEST(LumoraWindowTest, StartsOnTheHomePageWithOnlyTheMainToolbarAndTheSettingsButton)
{
    Testing::RunningProgram program;
    const LumoraWindow& window = program.getWindow();

    EXPECT_EQ(seenToolbars(window), std::vector<std::string> {"mainToolbar"});
    EXPECT_TRUE(settingsButton(window).isVisible());
    EXPECT_EQ(currentPage(window), 1);
    EXPECT_FALSE(part(window, "overflowSidebar").isVisible());
    EXPECT_EQ(part<QLabel>(window, "versionNumber").text(), "Version 2.3.0");
    EXPECT_TRUE(part<SvgLabel>(window, "lumoraLogo").getSvgSize().isValid());
    EXPECT_TRUE(part<CorvaneLogo>(window, "corvaneLogo").getSvgSize().isValid());
    EXPECT_TRUE(settingsButton(window).getSvgSize().isValid());
    EXPECT_EQ(settingsPopOut(window).parentWidget(), window.getHomeWidget());
    EXPECT_FALSE(settingsPopOut(window).isVisible());
    EXPECT_EQ(window.getMode(), Home);
    EXPECT_EQ(window.getMainAreaWidget(), &fanDisplay(window));
}

// The window follows the controller's news: the sonar's name in the title, a toast for a failed connection, and
// back to an empty title without toasts when the sonar goes.
TEST(LumoraWindowTest, TitleAndToastsFollowTheController)
{
    Testing::RunningProgram program;
    LumoraWindow& window = program.getWindow();
    MainController& controller = program.getController();

    Q_EMIT controller.sonarDetails(1234, "R38w", "10.0.0.2", "255.0.0.0");
    EXPECT_EQ(window.windowTitle(), "Talvex R38w [1234]");

    Q_EMIT controller.connectionFailed();
    EXPECT_TRUE(Testing::isToastShown(window, "Failed to connect."));

    Q_EMIT controller.disconnectedFromSonar();
    EXPECT_TRUE(window.windowTitle().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return Testing::getShownToastTexts(window).isEmpty(); }));
}

// Home again, a second announcement of it stores nothing: the toolbars were stored and closed as the mode ended, and
// storing them closed would keep the overlay displays off.
TEST(LumoraWindowTest, GoingHomeAgainStoresNothing)
{
    Testing::seedSettings(
        {{"AdditionalDisplays/fpsDisplayVisible", true}, {"AdditionalDisplays/zoomDisplayVisible", true}});
    Testing::RunningProgram program;
    MainController& controller = program.getController();
    const struct
    {
        const char* name;
        std::function<void()> open;
        std::function<void()> home;
        std::function<void()> again;
    } cases[] = {
        {"live", [&] { Q_EMIT controller.connectedToSonar(); }, [&] { Q_EMIT controller.disconnectedFromSonar(); },
            [&] { Q_EMIT controller.logFileClosed(); }},
        {"playback", [&] { Q_EMIT controller.logFileOpened("survey.talvex"); },
            [&] { Q_EMIT controller.logFileClosed(); }, [&] { Q_EMIT controller.disconnectedFromSonar(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        c.home();
        c.again();
        EXPECT_EQ(program.getWindow().getMode(), Home);
        EXPECT_TRUE(Testing::readSetting("AdditionalDisplays/fpsDisplayVisible").toBool());
        EXPECT_TRUE(Testing::readSetting("AdditionalDisplays/zoomDisplayVisible").toBool());
    }
}

// The mode table, walked through every change the controller announces; each step checks the whole visible state
// that the table gives. Before each step the settings pop-out is open and a persistent toast is up: a change of mode
// closes the pop-out and moves it to the page of the new mode, and only the way home dismisses the toasts.
TEST(LumoraWindowTest, ModesFollowTheControllersAnnouncements)
{
    Testing::RunningProgram program;
    LumoraWindow& window = program.getWindow();
    MainController& controller = program.getController();
    const std::vector<std::string> live
        = {"mainToolbar", "sonarControlToolbar", "displayControlsToolbar", "captureToolbar"};
    const std::vector<std::string> playback
        = {"mainToolbar", "playbackToolbar", "displayControlsToolbar", "captureToolbar"};
    const std::vector<std::string> home = {"mainToolbar"};
    const struct
    {
        const char* step;
        std::function<void()> announce;
        bool changesMode;
        Mode mode;
        int page;
        QString title;
        std::vector<std::string> toolbars;
    } steps[] = {
        {"connected", [&] { Q_EMIT controller.connectedToSonar(); }, true, Live, 0, "", live},
        {"sonar details", [&] { Q_EMIT controller.sonarDetails(4000000000u, "R38w", "10.0.0.2", "255.0.0.0"); }, false,
            Live, 0, "Talvex R38w [4000000000]", live},
        {"disconnected", [&] { Q_EMIT controller.disconnectedFromSonar(); }, true, Home, 1, "", home},
        {"log file opened", [&] { Q_EMIT controller.logFileOpened("/surveys/harbour.talvex"); }, true, Playback, 0,
            "/surveys/harbour.talvex", playback},
        {"log file closed", [&] { Q_EMIT controller.logFileClosed(); }, true, Home, 1, "", home},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        settingsButton(window).click();
        ASSERT_TRUE(settingsPopOut(window).isVisible());
        Toast* warning = window.newToast(
            Toast::Warning, QStringLiteral("The sonar is getting too hot."), 0, Toast::NoButton, {}, true);
        ASSERT_NE(warning, nullptr);
        QSignalSpy dismissed(warning, &Toast::dismissed);

        step.announce();

        EXPECT_EQ(window.getMode(), step.mode);
        EXPECT_EQ(currentPage(window), step.page);
        EXPECT_EQ(window.windowTitle(), step.title);
        EXPECT_EQ(seenToolbars(window), step.toolbars);
        EXPECT_EQ(dismissed.count(), step.mode == Home ? 1 : 0);
        EXPECT_EQ(settingsButton(window).isChecked(), !step.changesMode);
        EXPECT_EQ(settingsPopOut(window).isVisible(), !step.changesMode);
        QWidget* host = step.mode == Home ? window.getHomeWidget() : window.getMainAreaWidget();
        EXPECT_EQ(settingsPopOut(window).parentWidget(), host);

        settingsButton(window).setChecked(false);
        window.dismissAllToasts();
    }
}

// A file name is shown as it is, whatever characters it holds; Qt would otherwise take "[*]" for its
// window-modified marker and drop it.
TEST(LumoraWindowTest, AnyFileNameIsShownAsPlainText)
{
    Testing::RunningProgram program;
    LumoraWindow& window = program.getWindow();
    const char* const names[] = {
        "/data/survey[*].talvex",
        "[*][*]",
        "a & b <b>bold</b> %1 %s.talvex",
        "/données/測量 ü.talvex",
        "",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Q_EMIT program.getController().logFileOpened(name);
        EXPECT_EQ(window.windowHandle()->title(), QString::fromUtf8(name));
        Q_EMIT program.getController().logFileClosed();
    }
    Q_EMIT program.getController().sonarDetails(7, "R[*]9", "", "");
    EXPECT_EQ(window.windowHandle()->title(), "Talvex R[*]9 [7]");
}

// Whatever the layout and wherever the settings pop-out lives, the window and everything it lent goes exactly once,
// also when a parent it lent a panel to has gone first. Run under AddressSanitizer as well.
TEST(LumoraWindowTest, EverythingTheWindowOwnsIsDestroyedOnce)
{
    const struct
    {
        const char* name;
        bool connected;
        bool overflowed;
        bool pageGoesFirst;
    } cases[] = {
        {"home, sidebar", false, false, false},
        {"home, overflow sidebar", false, true, false},
        {"live, sidebar", true, false, false},
        {"live, overflow sidebar", true, true, false},
        {"live, sonar page deleted first", true, false, true},
    };
    for (const auto& layout : cases) {
        SCOPED_TRACE(layout.name);
        Testing::RunningProgram program;
        auto window = std::make_unique<LumoraWindow>();
        Q_EMIT LumoraApplication::instance()->uiConstructed();
        QPointer<QWidget> popOut = &settingsPopOut(*window);
        window->show();
        ASSERT_TRUE(resizeWindow(*window, 1200, 800));
        if (layout.overflowed) {
            setToolbarHeights(*window, {700, 100, 100, 200, 100});
        }
        if (layout.connected) {
            Q_EMIT program.getController().connectedToSonar();
        }
        ASSERT_TRUE(resizeWindow(*window, 1200, 700));
        ASSERT_EQ(isOverflowed(*window), layout.overflowed);
        settingsButton(*window).click();
        if (layout.pageGoesFirst) {
            delete window->getMainAreaWidget()->parentWidget();
            EXPECT_TRUE(popOut.isNull());
        }
        window.reset();
        EXPECT_TRUE(popOut.isNull());
    }
}

} // namespace

namespace {

class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

// The window gives the fan display and the logos the theme's colours as it paints: a theme change shows at once,
// and an idle window does not keep repainting.
TEST(LumoraWindowTest, PaintingAppliesTheThemeAndSettles)
{
    Testing::RunningProgram program;
    LumoraWindow& window = program.getWindow();
    LumoraApplication& application = program.getApplication();
    ASSERT_TRUE(resizeWindow(window, 1200, 800));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto hasColour = [](QWidget& widget, const QColor& colour) {
        const QImage picture = widget.grab().toImage();
        return !boundsOf(picture, [&](const QColor& pixel) { return isColour(pixel, colour, 8); }).isNull();
    };

    for (int theme : {1, 2}) {
        SCOPED_TRACE(theme);
        application.setTheme(theme);
        const QColor foreground = application.getThemeColour("@primaryForeground");
        const QColor accent = application.getThemeColour("@accent");
        for (const char* logo : {"lumoraLogo", "corvaneLogo"}) {
            EXPECT_TRUE(waitUntil([&] { return hasColour(part(window, logo), foreground); })) << logo;
            EXPECT_TRUE(waitUntil([&] { return hasColour(part(window, logo), accent); })) << logo;
        }
    }

    Q_EMIT program.getController().connectedToSonar();
    application.setTheme(3);
    auto& fan = fanDisplay(window);
    EXPECT_TRUE(waitUntil([&] {
        return fan.getCurrentDisplaySettings().clearColour == application.getThemeColour("@primaryBackground")
            && fan.getCurrentDisplaySettings().textColour == application.getThemeColour("@primaryForeground");
    }));

    // The repaints that the change started have run by now; a window and a display that set off each other's
    // repaints would go on.
    QTest::qWait(200);
    PaintCounter counter;
    fan.installEventFilter(&counter);
    window.installEventFilter(&counter);
    QTest::qWait(300);
    EXPECT_LE(counter.paints, 1);
}

// The program started as its entry starts it, step by step, without running the event loop yet: the window has not
// painted. The application object goes with it, as at quit.
struct StartingProgram
{
    StartingProgram()
        : application(*LumoraApplication::instance())
    {
        application.setUpApplication(qobject_cast<QApplication*>(QCoreApplication::instance()));
        application.setUpdateToolPath({});
        window = std::make_unique<LumoraWindow>();
        application.setMainWindow(window.get());
    }
    ~StartingProgram() { Testing::quitApplication(); }

    // The pop-outs on the fan display, and the overlay displays there.
    int panelCount() const
    {
        return fanDisplay(*window).findChildren<BasicPopOutWidget*>(QString(), Qt::FindDirectChildrenOnly).size();
    }
    int overlayCount() const
    {
        return fanDisplay(*window).findChildren<AdditionalDisplayWidget*>(QString(), Qt::FindDirectChildrenOnly).size();
    }
    static KeyboardShortcutConfigDialog& shortcutEditor()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* editor = qobject_cast<KeyboardShortcutConfigDialog*>(widget)) {
                return *editor;
            }
        }
        throw std::logic_error("there is no shortcut editor");
    }

    LumoraApplication& application;
    std::unique_ptr<LumoraWindow> window;
};

QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first paint waits for nothing that it does not show: until the window has painted, no pop-out, overlay display
// or export dialog is built, the shortcut editor has no form, and what start-up writes to the settings file is seen by
// the program but not yet on disk. Right after the first paint all of it is there, hidden, and in the file.
TEST(LumoraWindowTest, WhatStartUpHidesIsBuiltOnceTheWindowHasPainted)
{
    Testing::clearSettings();
    // Asked before the start: a settings object that goes writes what the program's objects hold.
    const QString settingsFile = Testing::getSettingsFilePath();
    StartingProgram program;
    const LumoraWindow& window = *program.window;

    EXPECT_FALSE(window.isInterfaceComplete());
    EXPECT_EQ(program.panelCount(), 0);
    EXPECT_EQ(program.overlayCount(), 0);
    EXPECT_EQ(part<PopOutWidgetButton>(window, "rangeButton").getPopOutWidget(), nullptr);
    EXPECT_TRUE(StartingProgram::shortcutEditor().findChildren<QKeySequenceEdit*>().isEmpty());
    EXPECT_FALSE(QFile::exists(settingsFile));
    // Another settings object of the program sees them (and, as it goes, writes them).
    EXPECT_EQ(Testing::readSetting("CaptureToolbar/stillCaptureShortcut").toString(), "C");
    EXPECT_EQ(Testing::readSetting("GeneralSettings/saveSonarParams").toBool(), true);

    ASSERT_TRUE(waitUntil([&] { return window.isInterfaceComplete(); }));
    // Sonar control 4, playback 3 and display control 6.
    EXPECT_EQ(program.panelCount(), 13);
    EXPECT_EQ(program.overlayCount(), 8);
    for (const BasicPopOutWidget* panel : fanDisplay(window).findChildren<BasicPopOutWidget*>()) {
        EXPECT_FALSE(panel->isVisible()) << panel->objectName().toStdString();
    }
    EXPECT_NE(part<PopOutWidgetButton>(window, "rangeButton").getPopOutWidget(), nullptr);
    KeyboardShortcutConfigDialog& editor = StartingProgram::shortcutEditor();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(part<QKeySequenceEdit>(editor, "stillCaptureSequence").keySequence().toString(), "C");
    const QByteArray file = fileText(settingsFile);
    EXPECT_TRUE(file.contains("stillCaptureShortcut=C")) << file.toStdString();
    EXPECT_TRUE(file.contains("saveSonarParams=true")) << file.toStdString();
}

// News that reach a toolbar before its pop-outs are built build them first and reach them all the same.
TEST(LumoraWindowTest, NewsBeforeThePanelsAreBuiltReachThem)
{
    const struct
    {
        const char* name;
        std::function<void(MainController&)> announce;
        std::function<bool(const LumoraWindow&)> arrived;
    } cases[] = {
        {"sonar details for the overlay displays",
            [](MainController& c) { Q_EMIT c.sonarDetails(5, "R38w", "10.0.0.5", "255.0.0.0"); },
            [](const LumoraWindow& w) { return part<QLabel>(w, "modelName").text() == "R38w"; }},
        {"a log's frame count for the scrub control", [](MainController& c) { Q_EMIT c.logEntriesCounted(50); },
            [](const LumoraWindow& w) { return part<QSlider>(w, "scrubSlider").maximum() == 49; }},
        {"the sonar's network for its options",
            [](MainController& c) { Q_EMIT c.newNetworkConfig(false, "10.0.0.9", "255.0.0.0"); },
            [](const LumoraWindow& w) {
                return part<DottedQuadInput>(w, "ipAddress").getValue().toString(false) == "10.0.0.9";
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartingProgram program;
        ASSERT_FALSE(program.window->isInterfaceComplete());
        c.announce(*program.application.getController());
        EXPECT_TRUE(c.arrived(*program.window));
    }
}

} // namespace
