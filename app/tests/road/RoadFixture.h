#pragma once

#include "app/Controller/MainController.h"
#include "app/Toolbars/MainToolbar/SonarListControls.h"
#include "app/testing/AppTestSupport.h"
#include "app/testing/SignalLog.h"
#include "app/tests/WindowTestSupport.h"
#include "app/tests/network/LiveSonarFixture.h"
#include "core/testing/TemporaryFolder.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "talvex/testing/SimulatedSonar.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The whole program in this process, built as the program's entry builds it, driven the way an operator drives it:
// through the sonar list, the toolbar buttons, the keys and the file dialog. The settings are seeded before the
// program starts, as a user's earlier session would have left them.
namespace CorvaneNerith::TalvexLumora::RoadTesting {

using namespace std::chrono_literals;
using GUI::Testing::waitUntil;
using NetworkTesting::dualFrequencyModel;
using NetworkTesting::fireType;
using NetworkTesting::makeIdentity;
using NetworkTesting::nextFire;
using Talvex::Testing::SimulatedSonar;

class RoadTest : public ::testing::Test
{
protected:
    // Starts the program on the settings given; the log folder is the test's own unless they name another.
    void startProgram(std::vector<std::pair<QString, QVariant>> settings = {})
    {
        settings.insert(settings.begin(),
            {QStringLiteral("GeneralSettings/logLocation"), QString::fromStdString(folder.getPath().string())});
        Testing::seedSettings(settings);
        program.emplace();
    }

    MainController& controller() const { return program->getController(); }
    LumoraWindow& window() const { return program->getWindow(); }

    // A simulated sonar with an easily checked image (ramp samples) that answers at the ping rate asked for.
    std::unique_ptr<SimulatedSonar> startSonar(std::uint32_t serialNumber, std::uint16_t pingVersion = 2)
    {
        auto sonar = std::make_unique<SimulatedSonar>(makeIdentity(serialNumber));
        sonar->setPingResultVersion(pingVersion);
        sonar->setImageSize(64, 100);
        sonar->setPingPattern(SimulatedSonar::PingPattern::Ramp);
        sonar->setPacing(true);
        sonar->startBroadcasting(100ms);
        return sonar;
    }

    SonarListControls& sonarList() const
    {
        auto& button = WindowTesting::part<GUI::Widgets::Buttons::PopOutWidgetButton>(window(), "sonarListButton");
        return *static_cast<SonarListControls*>(button.getPopOutWidget());
    }
    QListWidget& sonarListView() const { return *sonarList().findChild<QListWidget*>("sonarListWidget"); }

    // The row of the sonar in the list, once the program lists it; -1 when it never does.
    int waitForListed(std::uint32_t serialNumber) const
    {
        int row = -1;
        waitUntil([&] {
            QListWidget& view = sonarListView();
            for (int i = 0; i < view.count(); ++i) {
                if (view.item(i)->data(Qt::UserRole).toUInt() == serialNumber) {
                    row = i;
                    return true;
                }
            }
            return false;
        });
        return row;
    }

    // Opens the sonar list and clicks the sonar's row, as the operator picks it.
    void pickFromList(const SimulatedSonar& sonar)
    {
        const int row = waitForListed(sonar.getIdentity().serialNumber);
        ASSERT_GE(row, 0) << "the sonar never appeared in the list";
        QTest::mouseClick(&WindowTesting::part<QAbstractButton>(window(), "sonarListButton"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return sonarList().getState() == SonarListControls::Shown; }));
        QListWidget& view = sonarListView();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualItemRect(view.item(row)).center());
    }

    void click(const char* button) const { WindowTesting::part<QAbstractButton>(window(), button).click(); }

    // A key press on the main window, which no window manager makes active under the test display.
    void press(Qt::Key key) const
    {
        QApplication::setActiveWindow(&window());
        QTest::keyClick(&window(), key);
    }

    // Stops the sonar's answers and waits until the last one it sent has reached the program: the program fires
    // again only after a ping has arrived (or after a second without one), and the sonar leaves that fire
    // unanswered. Returns how many ping results the sonar has sent.
    static std::uint32_t silence(SimulatedSonar& sonar)
    {
        sonar.setMisbehaviour(SimulatedSonar::Misbehaviour::Silence);
        sonar.clearReceivedMessages();
        EXPECT_TRUE(sonar.waitForMessages(1, fireType));
        return sonar.getAnswerCount();
    }

    bool waitForToast(const QString& text) const
    {
        return waitUntil([&] { return Testing::isToastShown(window(), text); });
    }

    CorvaneNerith::Testing::TemporaryFolder folder;
    std::optional<Testing::RunningProgram> program;
};

} // namespace CorvaneNerith::TalvexLumora::RoadTesting
