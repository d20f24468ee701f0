// The operator's way in and out of a live sonar through the main toolbar: pick it from the list, then disconnect.
#include "app/Toolbars/MainToolbar/SonarListControls.h"
#include "app/tests/WindowTestSupport.h"
#include "app/tests/network/LiveSonarFixture.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"

#include <QListWidget>
#include <QTest>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::NetworkTesting;
using namespace CorvaneNerith::TalvexLumora::WindowTesting;
using CorvaneNerith::GUI::Widgets::Buttons::PopOutWidgetButton;

namespace {

using MainToolbarLiveTest = LiveSonarTest;

TEST_F(MainToolbarLiveTest, APickedSonarConnectsAndTheDisconnectButtonLetsItGo)
{
    ASSERT_TRUE(resizeWindow(window, 1200, 800));
    const auto sonar = startSonar(makeIdentity(30501));
    auto& listButton = part<PopOutWidgetButton>(window, "sonarListButton");
    // The cast is unchecked, so the pop-out widget of this button has to be a SonarListControls.
    auto& list = *static_cast<SonarListControls*>(listButton.getPopOutWidget());
    auto& view = *list.findChild<QListWidget*>("sonarListWidget");
    // The row keeps the serial number under Qt::UserRole, so 30501 there shows that the first row
    // is the simulated sonar before anything is clicked.
    ASSERT_TRUE(waitUntil([&] { return view.item(0)->data(Qt::UserRole).toUInt() == 30501u; }));
    EXPECT_TRUE(view.item(0)->text().startsWith("Talvex R38w\nIP: 127.0.0.1/"));

    QTest::mouseClick(&listButton, Qt::LeftButton);
    // The row's rectangle is taken only once the list reports Shown, so the click is aimed at the
    // opened list.
    ASSERT_TRUE(waitUntil([&] { return list.getState() == SonarListControls::Shown; }));
    // visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to
    // the list widget.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualItemRect(view.item(0)).center());

    // Both ends are checked: the sonar has accepted a connection, and the window has changed its
    // mode.
    ASSERT_TRUE(sonar->waitForConnections(1));
    ASSERT_TRUE(waitUntil([&] { return window.getMode() == Live; }));
    EXPECT_FALSE(listButton.isChecked());
    EXPECT_FALSE(listButton.isVisible());
    EXPECT_FALSE(part(window, "openFileButton").isVisible());
    auto& disconnect = part(window, "disconnectButton");
    EXPECT_TRUE(disconnect.isVisible());

    QTest::mouseClick(&disconnect, Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return window.getMode() == Home; }));
    // The log is not cleared in this test, so a disconnection signalled while connecting would
    // also raise this count above 1.
    EXPECT_EQ(log.count("disconnectedFromSonar"), 1);
    EXPECT_TRUE(listButton.isVisible());
    EXPECT_TRUE(part(window, "openFileButton").isVisible());
    EXPECT_FALSE(disconnect.isVisible());
}

} // namespace
