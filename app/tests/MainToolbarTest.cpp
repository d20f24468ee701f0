// The main toolbar on its own, in a plain window standing in for the main window.
#include "app/Toolbars/MainToolbar/MainToolbar.h"

#include "app/Toolbars/MainToolbar/SonarListControls.h"
#include "app/testing/AppTestSupport.h"
#include "app/testing/FileDialogAnswer.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "gui/testing/EventLoopWait.h"
#include "gui/testing/ImageProbe.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QListWidget>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::GUI::Testing::isColour;
using CorvaneNerith::GUI::Testing::waitUntil;
using CorvaneNerith::GUI::Widgets::Buttons::PopOutWidgetButton;
using CorvaneNerith::GUI::Widgets::Buttons::SvgButton;
using CorvaneNerith::Talvex::TalvexSonar;

namespace {

// Tests a MainToolbar without the rest of the program: a fixture puts it into a plain shown host
// widget, and each test builds a fixture of its own, so no button or list state carries over. The
// tests drive the toolbar through its own slots, signals and button clicks, then read back which
// buttons are shown, whether the sonar list is open and, with signal spies, what it asks for. The
// sonar list is reparented to the host, so it is reached through its button and not as a child of
// the toolbar. Openings and closings of the list, and reports from another thread, are waited for.
struct Toolbar
{
    Toolbar()
    {
        host.resize(800, 600);
        auto* layout = new QVBoxLayout(&host);
        toolbar = new MainToolbar(&host);
        layout->addWidget(toolbar);
        layout->addStretch();
        // Where the window puts it once the interface is built: on the home page.
        list()->setParent(&host);
        host.show();
    }

    // The name must be the object name of an existing button: the result of findChild is
    // dereferenced without a check.
    SvgButton& button(const char* name) const { return *toolbar->findChild<SvgButton*>(name); }
    PopOutWidgetButton& listButton() const { return *toolbar->findChild<PopOutWidgetButton*>("sonarListButton"); }
    // The constructor has moved the list out of the toolbar, so a search among the toolbar's
    // children would not find it; the button still knows its pop-out. The cast is unchecked and
    // relies on that pop-out being a SonarListControls.
    SonarListControls* list() const
    {
        return static_cast<SonarListControls*>(
            toolbar->findChild<PopOutWidgetButton*>("sonarListButton")->getPopOutWidget());
    }
    QListWidget& listWidget() const { return *list()->findChild<QListWidget*>("sonarListWidget"); }

    // Checks the button as a click would and returns once the list reports Shown, so that callers
    // can use its rows or close it again. A timeout is recorded as a failure, but the calling test
    // goes on.
    void openList() const
    {
        listButton().setChecked(true);
        EXPECT_TRUE(waitUntil([&] { return list()->getState() == SonarListControls::Shown; }));
    }

    // Which of the list, open-file, disconnect and close-file buttons are shown.
    std::vector<bool> shownButtons() const
    {
        std::vector<bool> shown;
        for (const char* name : {"sonarListButton", "openFileButton", "disconnectButton", "closeFileButton"}) {
            // isHidden() tells whether the button itself was hidden, whatever the state of its
            // parents; isVisible() would also depend on the host being shown.
            shown.push_back(!button(name).isHidden());
        }
        return shown;
    }

    // Owns the toolbar and the reparented list as child widgets, so both are deleted with it.
    QWidget host;
    MainToolbar* toolbar = nullptr;
};

TEST(MainToolbarTest, TheFormGivesEachButtonItsRole)
{
    Toolbar fixture;
    EXPECT_EQ(fixture.toolbar->objectName(), "MainToolbar");
    EXPECT_EQ(fixture.toolbar->minimumWidth(), 36);
    const struct
    {
        const char* name;
        const char* toolTip;
        bool checkable;
    } cases[] = {
        {"sonarListButton", "Connect to a sonar", true},
        {"openFileButton", "Playback a log file", true},
        {"disconnectButton", "Disconnect from the sonar", false},
        {"closeFileButton", "Close the open log file", false},
    };
    for (const auto& c : cases) {
        SvgButton& button = fixture.button(c.name);
        EXPECT_EQ(button.toolTip(), c.toolTip);
        EXPECT_EQ(button.isCheckable(), c.checkable) << c.name;
        EXPECT_FALSE(button.isChecked()) << c.name;
        EXPECT_TRUE(button.text().isEmpty()) << c.name;
        EXPECT_TRUE(button.getSvgSize().isValid()) << c.name << ": no icon";
        EXPECT_EQ(button.height(), button.width()) << c.name;
    }
    auto* divider = fixture.toolbar->findChild<QFrame*>("mainToolbarDivider");
    ASSERT_NE(divider, nullptr);
    EXPECT_EQ(divider->property("class").toString(), "toolbarDivider");
    EXPECT_EQ(fixture.toolbar->getLastDirectory(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

TEST(MainToolbarTest, TheButtonsOfferWhatMakesSenseInEachMode)
{
    using Event = void (MainToolbar::*)();
    // The events run in order on one toolbar and only the final state is compared. For
    // "disconnected", sonarConnected leaves {false, false, true, false}, then resetToolbar must
    // bring back {true, true, false, false}, the same row as after construction.
    const struct
    {
        const char* name;
        std::vector<Event> events;
        std::vector<bool> shown; // list, open file, disconnect, close file
    } cases[] = {
        {"after construction", {}, {true, true, false, false}},
        {"connected", {&MainToolbar::sonarConnected}, {false, false, true, false}},
        {"disconnected", {&MainToolbar::sonarConnected, &MainToolbar::resetToolbar}, {true, true, false, false}},
        {"log file open", {&MainToolbar::logfileOpened}, {false, false, false, true}},
        {"log file closed", {&MainToolbar::logfileOpened, &MainToolbar::resetToolbar}, {true, true, false, false}},
        {"connected again after a log file",
            {&MainToolbar::logfileOpened, &MainToolbar::resetToolbar, &MainToolbar::sonarConnected},
            {false, false, true, false}},
    };
    for (const auto& c : cases) {
        Toolbar fixture;
        for (const Event event : c.events) {
            (fixture.toolbar->*event)();
        }
        EXPECT_EQ(fixture.shownButtons(), c.shown) << c.name;
    }
}

// Connected, or a log file open: no sonar is to be picked, so an open list closes with its button.
TEST(MainToolbarTest, ConnectingOrOpeningAFileClosesAnOpenList)
{
    for (const auto event : {&MainToolbar::sonarConnected, &MainToolbar::logfileOpened}) {
        Toolbar fixture;
        fixture.openList();
        (fixture.toolbar->*event)();
        // The button must be unchecked as soon as the slot returns, while the list may take a
        // while to disappear and is waited for.
        EXPECT_FALSE(fixture.listButton().isChecked());
        EXPECT_TRUE(waitUntil([&] { return !fixture.list()->isVisible(); }));
    }
}

TEST(MainToolbarTest, PickingASonarClosesTheListAndAsksToConnect)
{
    Toolbar fixture;
    QSignalSpy connect(fixture.toolbar, &MainToolbar::connectToSonar);
    TalvexSonar::DeviceInfo sonar;
    sonar.available = true;
    sonar.spec.name = "RX38w";
    Q_EMIT fixture.toolbar->newVisibleSonarsList({{30010, sonar}});
    fixture.openList();

    QListWidget& view = fixture.listWidget();
    // An item view takes mouse events on its viewport, and visualItemRect() is in viewport
    // coordinates, so the centre of row 0 needs no mapping. The list has to be open by now to be
    // clicked.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualItemRect(view.item(0)).center());

    // Asserted, since the next line reads the first recorded emission. Its argument must be 30010,
    // the key under which the sonar was reported.
    ASSERT_EQ(connect.count(), 1);
    EXPECT_EQ(connect.at(0).at(0).value<uint32_t>(), 30010u);
    EXPECT_FALSE(fixture.listButton().isChecked());
}

// Discovery reports from its own thread; the controller passes the report on as it came.
TEST(MainToolbarTest, AReportOfSonarsFromAnotherThreadReachesTheList)
{
    Toolbar fixture;
    TalvexSonar::DeviceInfo sonar;
    sonar.subnetMask = "255.255.0.0";
    sonar.spec.name = "RQ38w";
    // Emitted off the GUI thread, so a receiver living on the GUI thread gets the report through
    // its event loop. The wait below therefore has to run events, and joining first ends the
    // thread's use of the local variables.
    std::thread discovery([&] { Q_EMIT fixture.toolbar->newVisibleSonarsList({{8, sonar}}); });
    discovery.join();
    // Row 0 is read from the first poll on, possibly before the report is delivered, so the list
    // must already hold a row by then.
    EXPECT_TRUE(waitUntil([&] { return fixture.listWidget().item(0)->text().startsWith("Talvex RQ38w\n"); }));
    EXPECT_TRUE(fixture.listWidget().item(0)->text().contains("/16\n"));
}

TEST(MainToolbarTest, OpeningALogFileAsksWithTheProgramsOwnDialogAndRemembersTheFolder)
{
    // A space and a non-ASCII letter in the path check that it survives the conversion to
    // std::string in the signal and the return to a QString folder.
    const QString folder = QString::fromStdString(Testing::getTestHome()) + "/Überfahrt 3";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + "/survey.talvex";
    QFile(file).open(QIODevice::WriteOnly);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    Toolbar fixture;
    QSignalSpy opened(fixture.toolbar, &MainToolbar::openLogFile);
    // Opened so that the check after the first dialog can show that the open-file button closes
    // it.
    fixture.openList();

    {
        // Cancelled: nothing is asked and the dialog's button goes back.
        Testing::FileDialogAnswer answer("");
        // The answer must exist before the click, because its findings are read as soon as click()
        // returns. Each answer ends with its block, before the next is set up.
        fixture.button("openFileButton").click();
        ASSERT_TRUE(answer.isAnswered());
        EXPECT_EQ(answer.getTitle(), "Open Log File");
        EXPECT_EQ(answer.getNameFilters(), QStringList {"Talvex Log Files (*.talvex)"});
        EXPECT_EQ(answer.getDirectory(), documents);
    }
    EXPECT_EQ(opened.count(), 0);
    EXPECT_FALSE(fixture.button("openFileButton").isChecked());
    // The list closed before the dialog opened.
    EXPECT_FALSE(fixture.listButton().isChecked());

    {
        Testing::FileDialogAnswer answer(file);
        fixture.button("openFileButton").click();
        ASSERT_TRUE(answer.isAnswered());
    }
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).value<std::string>(), file.toStdString());
    EXPECT_FALSE(fixture.button("openFileButton").isChecked());
    EXPECT_EQ(fixture.toolbar->getLastDirectory(), folder);

    {
        // Cancelled once more: the dialog must start in the folder of the file chosen before, and
        // cancelling must not change the remembered folder.
        Testing::FileDialogAnswer answer("");
        fixture.button("openFileButton").click();
        ASSERT_TRUE(answer.isAnswered());
        EXPECT_EQ(answer.getDirectory(), folder);
    }
    EXPECT_EQ(fixture.toolbar->getLastDirectory(), folder);
}

TEST(MainToolbarTest, TheCrossesOfTheDisconnectAndCloseIconsAreDrawnRed)
{
    Toolbar fixture;
    fixture.toolbar->sonarConnected();
    // Being connected hides this button, so it is shown by hand to get both icons into one
    // picture.
    fixture.button("closeFileButton").show();
    const QImage image = fixture.toolbar->grab().toImage();
    const auto redPixelsIn = [&](const char* name) {
        int count = 0;
        // geometry() is relative to the button's parent, so it fits the grabbed picture as long as
        // that parent is the toolbar itself.
        const QRect area = fixture.button(name).geometry();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                // The picture is in device pixels, the geometry in logical ones. At a pixel ratio
                // of 2, a toolbar 36 wide gives a picture 72 wide, and x = 10 samples column 10 *
                // 72 / 36 = 20.
                count += isColour(image.pixelColor(x * image.width() / fixture.toolbar->width(),
                                      y * image.height() / fixture.toolbar->height()),
                             QColor(240, 0, 0), 12)
                    ? 1
                    : 0;
            }
        }
        return count;
    };
    EXPECT_GT(redPixelsIn("disconnectButton"), 0);
    EXPECT_GT(redPixelsIn("closeFileButton"), 0);
}

TEST(MainToolbarTest, TheRequestButtonsAnnounceTheirRequests)
{
    Toolbar fixture;
    QSignalSpy disconnect(fixture.toolbar, &MainToolbar::disconnectFromSonar);
    QSignalSpy close(fixture.toolbar, &MainToolbar::closeLogFile);
    fixture.toolbar->sonarConnected();
    fixture.button("disconnectButton").click();
    // Switches straight from connected to an open log file, so that each button is clicked in the
    // mode that offers it.
    fixture.toolbar->logfileOpened();
    fixture.button("closeFileButton").click();
    EXPECT_EQ(disconnect.count(), 1);
    EXPECT_EQ(close.count(), 1);
}

} // namespace
