/*
 * These tests drive the process's single application object through start-up, quit and the offer
 * of an update. The order they keep is set-up and the update tool's path first, then the window,
 * because attaching the window is what shows it and announces the interface. Quitting destroys
 * that object, so a later call to instance() has to be made afresh and a reference kept from
 * before must not be used.
 */
#include "app/Application/LumoraApplication.h"

#include "app/Controller/MainController.h"
#include "app/Window/LumoraWindow.h"
#include "app/testing/AppTestSupport.h"
#include "core/testing/TemporaryFolder.h"
#include "gui/Tools/UpdateChecker.h"
#include "gui/testing/EventLoopWait.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::GUI::Testing::waitUntil;
using CorvaneNerith::GUI::Tools::UpdateChecker;

namespace {

QApplication* qtApplication()
{
    // The cast gives null unless the process runs a full QApplication, which the style sheet and
    // window icon checks need.
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

TEST(LumoraApplicationTest, SetUpGivesTheProgramItsNamesIconAndTheme)
{
    LumoraApplication& application = *LumoraApplication::instance();
    application.setUpApplication(qtApplication());

    EXPECT_EQ(QCoreApplication::organizationName(), "Corvane Nerith");
    EXPECT_FALSE(QCoreApplication::organizationDomain().isEmpty());
    EXPECT_EQ(QCoreApplication::applicationName(), "Talvex Lumora");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Talvex Lumora");
    EXPECT_EQ(application.getVersion(), "2.3.0");
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    // The program's own sheet follows the toolkit's, with the dark theme's colours filled in.
    const QString sheet = qtApplication()->styleSheet();
    EXPECT_TRUE(sheet.contains("#homeDisplay")) << "the program's style sheet is missing";
    EXPECT_FALSE(sheet.contains("@primaryBackground")) << "theme variables left unexpanded";
    EXPECT_EQ(application.getThemeColour("@accent"), QColor("#1E90FF"));
    application.setTheme(1);
    // Only a difference is checked, so theme 1 may change its background to anything but #4C4C4C.
    EXPECT_NE(application.getThemeColour("@primaryBackground"), QColor("#4C4C4C"));
}

TEST(LumoraApplicationTest, StartShowsTheWindowMaximisedAndAnnouncesTheInterfaceOnce)
{
    LumoraApplication& application = *LumoraApplication::instance();
    application.setUpApplication(qtApplication());
    application.setUpdateToolPath({});
    LumoraWindow window;
    QSignalSpy constructed(&application, &LumoraApplication::uiConstructed);
    bool shownWhenAnnounced = false;
    // The lambda records the window's state at the moment of the signal; a check after the call
    // could not tell whether showing came first. With the window as context, the connection ends
    // when the window does.
    QObject::connect(&application, &LumoraApplication::uiConstructed, &window,
        [&] { shownWhenAnnounced = window.isVisible() && window.isMaximized(); });

    application.setMainWindow(&window);

    EXPECT_EQ(constructed.count(), 1);
    EXPECT_TRUE(shownWhenAnnounced);
    EXPECT_TRUE(window.testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_EQ(application.getMainWindow(), &window);
    EXPECT_EQ(LumoraApplication::findMainWindow(), &window);
}

// At quit the application object goes with its controller; the window, which the program's entry destroys
// afterwards, is then no longer known to anyone.
TEST(LumoraApplicationTest, QuitDestroysTheApplicationObjectBeforeTheWindow)
{
    // Held by pointer so that the test can quit first and destroy the window as a separate step.
    auto program = std::make_unique<Testing::RunningProgram>();
    // A QPointer turns null when its object is destroyed, so the order of destruction can be read
    // without touching freed memory.
    QPointer<MainController> controller = &program->getController();
    QPointer<LumoraApplication> application = &program->getApplication();
    QPointer<LumoraWindow> window = &program->getWindow();

    Testing::quitApplication();

    EXPECT_TRUE(application.isNull());
    EXPECT_TRUE(controller.isNull());
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(LumoraApplication::findMainWindow(), nullptr);
    program.reset();
    EXPECT_TRUE(window.isNull());
}

class UpdateOfferTest : public ::testing::Test
{
protected:
    // A copy of the maintenance-tool stand-in that announces an update.
    std::string makeToolWithUpdate(const std::filesystem::path& folder)
    {
        const auto tool = folder / UpdateChecker::toolFileName;
        // Without overwriting, a copy already in the folder would make copy_file throw.
        std::filesystem::copy_file(CN_MAINTENANCE_TOOL, tool, std::filesystem::copy_options::overwrite_existing);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the tool can be started.
        std::ofstream(folder / "MaintenanceTool.updates") << "2.4.0\n";
        return tool.string();
    }

    // As a fixture member it outlives the program in the test body, so the tool stays on disk
    // while that runs.
    CorvaneNerith::Testing::TemporaryFolder toolFolder;
};

TEST_F(UpdateOfferTest, AcceptingTheOfferStartsTheUpdaterAndClosesTheWindows)
{
    Testing::RunningProgram program(nullptr, makeToolWithUpdate(toolFolder.getPath()));
    LumoraWindow& window = program.getWindow();
    ASSERT_TRUE(waitUntil([&] { return Testing::isToastShown(window, "An update is available."); }));

    QPushButton* update = nullptr;
    for (auto* button : window.findChildren<QPushButton*>()) {
        // The search covers all descendants, so a hidden button with the same text has to be
        // passed over.
        if (button->text() == "Update" && button->isVisible()) {
            update = button;
        }
    }
    ASSERT_NE(update, nullptr);
    update->click();

    EXPECT_TRUE(waitUntil([&] { return !window.isVisible(); }));
}

// Only the tool beside the program is ever run: one planted in the working folder is not, and without a usable tool
// there is no check at all.
TEST_F(UpdateOfferTest, OnlyTheToolBesideTheProgramIsRun)
{
    makeToolWithUpdate(std::filesystem::current_path());
    const std::filesystem::path besideProgram = UpdateChecker::getToolPathBesideProgram();
    EXPECT_TRUE(besideProgram.is_absolute());
    // This fails if the tests are run from the program's own folder, where the planted tool would
    // be the genuine one's neighbour.
    EXPECT_NE(besideProgram.parent_path(), std::filesystem::current_path());

    // Three paths that must start no check: an empty one, a bare file name that would resolve to
    // the planted copy, and an absolute path where no tool exists.
    for (const std::string& toolPath : {std::string(), std::string(UpdateChecker::toolFileName),
             (std::filesystem::current_path() / "absent" / UpdateChecker::toolFileName).string()}) {
        LumoraApplication& application = *LumoraApplication::instance();
        // Each round ends by quitting, so this round's new object must be back at the default
        // path, not the one set before.
        EXPECT_EQ(application.getUpdateToolPath(), besideProgram.string());
        application.setUpdateToolPath(toolPath);
        application.setUpApplication(qtApplication());
        LumoraWindow window;
        application.setMainWindow(&window);
        EXPECT_FALSE(application.isCheckingForUpdate()) << "tool path " << toolPath;
        Testing::quitApplication();
    }
}

} // namespace
