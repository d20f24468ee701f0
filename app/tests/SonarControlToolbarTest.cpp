/*
 * Drives the sonar toolbar inside a running program and checks which requests it sends, in what
 * order, and what its panels show. The fixture emits the controller's signals itself, so a test
 * first connects a sonar, then works sliders, buttons or keys, and finally compares one shared log
 * of range, gain and frequency requests with the expected list. Connecting clears that log,
 * because the controls echo the parameters they are given. Table-driven cases reuse the same
 * fixture for the ordinary uses. Further tests cover units, shortcuts, stored panel state and the
 * lifetime of the panels.
 */
#include "app/Toolbars/SonarControl/SonarControlToolbar.h"

#include "app/Settings/SettingsControls.h"
#include "app/Toolbars/SonarControl/FrequencyControl.h"
#include "app/Toolbars/ToolbarBase/BasicSliderPopOut.h"
#include "app/testing/AppTestSupport.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "talvex/ModelSpecs.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::GUI::Widgets::Buttons::PopOutWidgetButton;
using CorvaneNerith::GUI::Widgets::Containers::BasicPopOutWidget;
using CorvaneNerith::Talvex::Frequency;
using CorvaneNerith::Talvex::ModelNumber;
using CorvaneNerith::Talvex::ModelSpec;
using CorvaneNerith::Talvex::TalvexSonar;

namespace {

constexpr std::uint16_t r38w = 1032; // 0.3 to 40 m at 1.2 MHz, 1 to 120 m at 750 kHz
constexpr std::uint16_t r14e = 1041; // one frequency, 1 to 200 m

// Builds the spec from the raw model number, so that a test can announce a model exactly as the
// controller's sonarSpec signal carries it.
ModelSpec model(std::uint16_t number)
{
    return CorvaneNerith::Talvex::ModelSpecs::getModelSpec(static_cast<ModelNumber>(number));
}

// Sets only the range and the frequency. The gain keeps the default of OperationParameters, and
// the expected "gain 50" and "gain 60" further down rest on that default.
TalvexSonar::OperationParameters parameters(double range, Frequency frequency)
{
    TalvexSonar::OperationParameters result;
    result.range = range;
    result.frequency = frequency;
    return result;
}

// The running program with its window; the controller's announcements are emitted as a connected sonar's would be,
// and every request of the toolbar is logged in order.
class SonarControlToolbarTest : public ::testing::Test
{
public:
    // All three request signals write to the same log, which is what lets a test check the order
    // between different kinds of request. QString::number keeps six significant digits and drops
    // trailing zeros, so 12.0 is logged as "range 12" and 10.5 as "range 10.5".
    SonarControlToolbarTest()
    {
        QObject::connect(&toolbar, &SonarControlToolbar::newRangeRequested,
            [this](double metres) { log("range " + QString::number(metres)); });
        QObject::connect(&toolbar, &SonarControlToolbar::newGainRequested,
            [this](double gain) { log("gain " + QString::number(gain)); });
        QObject::connect(&toolbar, &SonarControlToolbar::newFrequencyRequested,
            [this](Frequency frequency) { log("frequency " + QString::number(static_cast<int>(frequency))); });
    }

    // Ends a connection that a test left open while the whole fixture still exists. The members go
    // in reverse order, the log before the program, so a request sent during the program's own
    // teardown would reach a log that is already destroyed.
    ~SonarControlToolbarTest() override
    {
        if (toolbar.isVisible()) {
            Q_EMIT controller.disconnectedFromSonar();
        }
    }

    void log(const QString& request) { requests.push_back(request.toStdString()); }

    // As the controller announces a new connection: connected, the model, then the parameters.
    void connectSonar(std::uint16_t number, TalvexSonar::OperationParameters initial)
    {
        Q_EMIT controller.connectedToSonar();
        Q_EMIT controller.sonarSpec(model(number));
        Q_EMIT controller.initialSonarParameters(initial);
        // Setting the controls to the initial parameters makes them send requests of their own.
        // Dropping these leaves only what the test itself causes.
        requests.clear();
    }

    // The name must belong to a child of the given type, since findChild returns null otherwise
    // and the result is dereferenced at once.
    template <typename Widget = QWidget> Widget& child(const char* name) { return *toolbar.findChild<Widget*>(name); }
    // Goes through the button because the panels are children of the window's main area, not of
    // the toolbar, so a search below the toolbar would not find them. Panel must be the real type
    // of the button's pop-out, or the cast gives null.
    template <typename Panel> Panel& panel(const char* button)
    {
        return *dynamic_cast<Panel*>(child<PopOutWidgetButton>(button).getPopOutWidget());
    }
    BasicSliderPopOut& range() { return panel<BasicSliderPopOut>("rangeButton"); }
    BasicSliderPopOut& gain() { return panel<BasicSliderPopOut>("gainButton"); }
    QPushButton& frequencyButton(const char* name)
    {
        return *panel<FrequencyControl>("frequencyButton").findChild<QPushButton*>(name);
    }
    QString rangeText() { return range().findChild<QLabel*>("valueLabel")->text(); }
    // Shortcuts belong to the active window, so the window is made active before each key press.
    // Without this the key could go unanswered.
    void press(Qt::Key key)
    {
        QApplication::setActiveWindow(&program.getWindow());
        QTest::keyClick(&program.getWindow(), key);
    }

    // Must stay the first member: the controller and the toolbar below are references into this
    // program and are initialised from it.
    Testing::RunningProgram program;
    MainController& controller = program.getController();
    SonarControlToolbar& toolbar = *program.getWindow().findChild<SonarControlToolbar*>("sonarControlToolbar");
    std::vector<std::string> requests;
};

using Strings = std::vector<std::string>;

// Visibility follows the connection signals alone. Each panel is reached through its button but
// has the main area as its parent, so that it can lie over the display instead of inside the
// toolbar.
TEST_F(SonarControlToolbarTest, ShownOnlyWhileConnectedWithItsFourPanelsOnTheFanDisplay)
{
    EXPECT_FALSE(toolbar.isVisible());
    connectSonar(r38w, parameters(2.5, Frequency::Primary));
    EXPECT_TRUE(toolbar.isVisible());
    for (const char* button : {"rangeButton", "gainButton", "frequencyButton", "sonarSettingsButton"}) {
        BasicPopOutWidget* popOut = child<PopOutWidgetButton>(button).getPopOutWidget();
        ASSERT_NE(popOut, nullptr) << button;
        EXPECT_EQ(popOut->parentWidget(), program.getWindow().getMainAreaWidget()) << button;
    }
    EXPECT_EQ(child<PopOutWidgetButton>("rangeButton").toolTip(), "Control Sonar Range");
    EXPECT_EQ(child<PopOutWidgetButton>("sonarSettingsButton").toolTip(), "Sonar Options");
    Q_EMIT controller.disconnectedFromSonar();
    EXPECT_FALSE(toolbar.isVisible());
}

// The parameters set the limits of their frequency without a request, then move the controls, which echo what
// they show: a reported range comes back as the same number.
TEST_F(SonarControlToolbarTest, ParametersSetLimitsAndEchoTheRangeUnchanged)
{
    // The signals are emitted by hand here because connectSonar would clear the very echoes that
    // this test looks at.
    Q_EMIT controller.connectedToSonar();
    Q_EMIT controller.sonarSpec(model(r38w));
    // Kept as doubles, not as log text, because the text is rounded to six digits and would hide a
    // small change in the value.
    std::vector<double> ranges;
    QObject::connect(
        &toolbar, &SonarControlToolbar::newRangeRequested, [&](double metres) { ranges.push_back(metres); });
    auto initial = parameters(1.3, Frequency::Primary);
    initial.gain = 40.7;
    Q_EMIT controller.initialSonarParameters(initial);
    // Exactly one entry: setting the limits sent nothing, and only the move to 1.3 m did.
    EXPECT_EQ(ranges, std::vector<double> {1.3});
    // The range slider counts tenths of a metre, so the primary frequency's 1 to 120 m become 10
    // to 1200.
    EXPECT_EQ(range().getSliderMin(), 10);
    EXPECT_EQ(range().getSliderMax(), 1200);
    EXPECT_EQ(rangeText(), "1.3m");
    // The gain slider holds whole numbers and drops the fraction: 40.7 becomes 40, not 41.
    EXPECT_EQ(gain().getSliderPosition(), 40);
    EXPECT_TRUE(frequencyButton("primaryButton").isChecked());
    EXPECT_EQ(frequencyButton("primaryButton").text(), "750 kHz");
    EXPECT_EQ(frequencyButton("secondaryButton").text(), "1.2 MHz");

    requests.clear();
    Q_EMIT controller.initialSonarParameters(parameters(9.9, Frequency::Secondary));
    EXPECT_EQ(ranges.back(), 9.9);
    // The secondary frequency reaches from 0.3 to 40 m, hence 3 to 400.
    EXPECT_EQ(range().getSliderMin(), 3);
    EXPECT_EQ(range().getSliderMax(), 400);
    // The frequency changed from primary to secondary as well, yet no frequency request is sent: a
    // reported frequency is shown but not echoed.
    EXPECT_EQ(requests, (Strings {"range 9.9", "gain 50"}));
}

// One row per way of using the toolbar: the model and parameters it starts from, what the operator does, and the
// requests that must leave in that order.
struct Use
{
    std::string name;
    // The raw model number, which connectSonar turns into a spec.
    std::uint16_t model;
    double range;
    Frequency frequency;
    // Runs after the log has been cleared and gets the fixture itself, so it can work the controls
    // and also hold expectations of its own.
    std::function<void(SonarControlToolbarTest&)> act;
    // Compared with the whole log, so one request too many fails just as a missing one does. An
    // empty list means that nothing may be sent.
    Strings requests;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const Use& use, std::ostream* out)
{
    *out << use.name;
}

// Deriving from the plain fixture lets each case's act work on the same helpers and log as the
// other tests.
class SonarControlToolbarUseTest : public SonarControlToolbarTest, public ::testing::WithParamInterface<Use>
{
};

TEST_P(SonarControlToolbarUseTest, RequestsLeaveInOrder)
{
    const Use& use = GetParam();
    connectSonar(use.model, parameters(use.range, use.frequency));
    use.act(*this);
    EXPECT_EQ(requests, use.requests);
}

INSTANTIATE_TEST_SUITE_P(Uses, SonarControlToolbarUseTest,
    ::testing::Values(Use {"range steps by its band", r38w, 9.8, Frequency::Primary,
                          [](SonarControlToolbarTest& t) {
                              // The step depends on the range, and the result lands on a round
                              // mark: 9.8 goes up to 10.5 and not to 10.3, then to 12, and one
                              // step down gives 11.
                              t.range().stepUp();
                              t.range().stepUp();
                              t.range().stepDown();
                          },
                          {"range 10.5", "range 12", "range 11"}},
        Use {"gain steps by ten and stops at its limits", r38w, 2.5, Frequency::Primary,
            [](SonarControlToolbarTest& t) {
                // From 95 a step of ten would give 105 and is held at 100. The second step finds
                // the gain already at its limit and sends nothing, so only two requests are
                // logged.
                t.gain().setValue(95);
                t.gain().stepUp();
                t.gain().stepUp();
            },
            {"gain 95", "gain 100"}},
        // The frequency leaves before the range, so that the controller limits the range by the new frequency.
        Use {"automatic frequency follows the range", r38w, 40.0, Frequency::Secondary,
            [](SonarControlToolbarTest& t) {
                // At 40 m the automatic choice asks for frequency 2 at once. Position 500 is 50 m,
                // beyond that frequency's reach, so frequency 1 goes out before the range.
                // Position 400 is 40 m, exactly the limit, and still counts as within reach of
                // frequency 2.
                t.frequencyButton("autoButton").click();
                t.range().setSliderPosition(500);
                t.range().setSliderPosition(400);
            },
            {"frequency 2", "frequency 1", "range 50", "frequency 2", "range 40"}},
        Use {"automatic limits span both frequencies without a range request", r38w, 0.5, Frequency::Secondary,
            [](SonarControlToolbarTest& t) {
                // The lower limit, 0.3 m, comes from the secondary frequency and the upper one,
                // 120 m, from the primary. The current 0.5 m lies inside this span, so the range
                // does not move.
                t.frequencyButton("autoButton").click();
                EXPECT_EQ(t.range().getSliderMin(), 3);
                EXPECT_EQ(t.range().getSliderMax(), 1200);
            },
            {"frequency 2"}},
        Use {"picking the primary pushes a short range into its limits first", r38w, 0.5, Frequency::Secondary,
            [](SonarControlToolbarTest& t) { t.frequencyButton("primaryButton").click(); }, {"range 1", "frequency 1"}},
        Use {"keys step range and gain and toggle the frequency", r38w, 2.5, Frequency::Primary,
            [](SonarControlToolbarTest& t) {
                // W and S step the range from 2.5 to 3 and back, D and A step the gain from 50 to
                // 60 and back, and the two presses of F go to frequency 2 and back to 1.
                for (Qt::Key key : {Qt::Key_W, Qt::Key_S, Qt::Key_D, Qt::Key_A, Qt::Key_F, Qt::Key_F}) {
                    t.press(key);
                }
            },
            {"range 3", "range 2.5", "gain 60", "gain 50", "frequency 2", "frequency 1"}},
        Use {"the toggle key does nothing while the frequency is automatic", r38w, 2.5, Frequency::Primary,
            [](SonarControlToolbarTest& t) {
                // The click sends the first "frequency 2". The second one belongs to the W key: in
                // automatic mode a range change sends its frequency even when that is unchanged. F
                // adds nothing between them.
                t.frequencyButton("autoButton").click();
                t.press(Qt::Key_F);
                t.press(Qt::Key_W);
            },
            {"frequency 2", "frequency 2", "range 3"}},
        // Frequency 2 must never reach a sonar that has only one.
        Use {"the toggle key does nothing on a single-frequency sonar", r14e, 2.5, Frequency::Primary,
            [](SonarControlToolbarTest& t) {
                t.press(Qt::Key_F);
                t.press(Qt::Key_F);
            },
            {}}),
    Testing::CaseName());

TEST_F(SonarControlToolbarTest, RangeShowsInTheDistanceUnitAndRequestsMetres)
{
    program.getApplication().changeDistanceUnit(LumoraApplication::Feet);
    connectSonar(r38w, parameters(2.5, Frequency::Primary));
    // The slider stays in tenths of a metre whatever the unit; only the text is converted. 2.5 m
    // is 8.202 ft and shows as 8.2ft, while 3.3 m is 10.827 ft and shows as 10.83ft.
    EXPECT_EQ(range().getSliderPosition(), 25);
    EXPECT_EQ(rangeText(), "8.2ft");
    range().setSliderPosition(33);
    EXPECT_EQ(rangeText(), "10.83ft");
    EXPECT_EQ(requests, Strings {"range 3.3"});

    // A change while shown rewrites the text at once.
    program.getApplication().changeDistanceUnit(LumoraApplication::Metres);
    EXPECT_EQ(rangeText(), "3.3m");
}

TEST_F(SonarControlToolbarTest, SingleFrequencyModelsHideTheFrequencyButton)
{
    connectSonar(r38w, parameters(2.5, Frequency::Primary));
    auto& button = child<PopOutWidgetButton>("frequencyButton");
    // An open panel survives a repeated announcement of the same model. A model with one frequency
    // must close it as well as hide the button, or the panel would stay open with no button to
    // close it.
    button.setChecked(true);
    Q_EMIT controller.sonarSpec(model(r38w));
    EXPECT_TRUE(button.isChecked());
    EXPECT_TRUE(button.isVisible());
    Q_EMIT controller.sonarSpec(model(r14e));
    EXPECT_FALSE(button.isChecked());
    EXPECT_FALSE(button.isVisible());
}

// A disconnection ends the automatic choice: the next sonar starts with one frequency's limits and its range
// requests carry no frequency.
TEST_F(SonarControlToolbarTest, DisconnectionEndsTheAutomaticFrequency)
{
    connectSonar(r38w, parameters(2.5, Frequency::Primary));
    frequencyButton("autoButton").click();
    ASSERT_TRUE(toolbar.autoFrequencyIsEnabled());
    Q_EMIT controller.disconnectedFromSonar();
    EXPECT_FALSE(toolbar.autoFrequencyIsEnabled());

    connectSonar(r38w, parameters(2.5, Frequency::Primary));
    EXPECT_EQ(range().getSliderMax(), 1200);
    // The minimum is the telling limit. 1200 would also be the maximum in automatic mode, but
    // there the minimum would be 3.
    EXPECT_EQ(range().getSliderMin(), 10);
    range().setSliderPosition(30);
    EXPECT_EQ(requests, Strings {"range 3"});
}

TEST_F(SonarControlToolbarTest, AnEmptyShortcutKeyLeavesOnlyThatActionWithoutAKey)
{
    Testing::seedSettings({{"SonarControlToolbar/increaseRangeShortcut", ""}});
    // The toolbar takes over changed keys on this signal, so it has to follow the seeding. W then
    // sends nothing, while S still steps from 2.5 to 2.
    Q_EMIT program.getWindow().findChild<SettingsControls*>()->keyboardShortcutsChanged();
    connectSonar(r38w, parameters(2.5, Frequency::Primary));
    press(Qt::Key_W);
    press(Qt::Key_S);
    EXPECT_EQ(requests, Strings {"range 2"});
}

// The range, gain and frequency panels keep their state under the toolbar's group; the frequency panel's only for
// a model that has one, so that a single-frequency sonar leaves it as it was.
TEST_F(SonarControlToolbarTest, PanelStateIsRestoredOnConnectingAndStoredOnDisconnecting)
{
    // Nothing is seeded for the docking of the range panel, so the test also sees its default,
    // which is docked.
    Testing::seedSettings({{"SonarControlToolbar/rangeButtonChecked", true},
        {"SonarControlToolbar/gainControlDocked", false}, {"SonarControlToolbar/gainControlPosition", QPoint(40, 50)},
        {"SonarControlToolbar/frequencyButtonChecked", true}});
    connectSonar(r14e, parameters(2.5, Frequency::Primary));
    EXPECT_TRUE(child<PopOutWidgetButton>("rangeButton").isChecked());
    EXPECT_TRUE(range().isDocked());
    EXPECT_FALSE(gain().isDocked());
    EXPECT_EQ(gain().pos(), QPoint(40, 50));

    Q_EMIT controller.disconnectedFromSonar();
    EXPECT_FALSE(child<PopOutWidgetButton>("rangeButton").isChecked());
    // The button is already unchecked by now, yet true is stored: the state has to be saved before
    // the disconnection closes the panels.
    EXPECT_EQ(Testing::readSetting("SonarControlToolbar/rangeButtonChecked").toBool(), true);
    EXPECT_EQ(Testing::readSetting("SonarControlToolbar/gainControlDocked").toBool(), false);
    EXPECT_EQ(Testing::readSetting("SonarControlToolbar/gainControlPosition").toPoint(), QPoint(40, 50));
    // This key was not seeded, so a valid value here would mean that the single-frequency sonar
    // had written the frequency panel's state.
    EXPECT_FALSE(Testing::readSetting("SonarControlToolbar/frequencyControlDocked").isValid());
    EXPECT_EQ(Testing::readSetting("SonarControlToolbar/frequencyButtonChecked").toBool(), true);

    connectSonar(r38w, parameters(2.5, Frequency::Primary));
    child<PopOutWidgetButton>("frequencyButton").setChecked(false);
    Q_EMIT controller.disconnectedFromSonar();
    EXPECT_EQ(Testing::readSetting("SonarControlToolbar/frequencyControlDocked").toBool(), true);
    EXPECT_EQ(Testing::readSetting("SonarControlToolbar/frequencyButtonChecked").toBool(), false);
}

// The panels live on a widget of the window's while the toolbar owns them: whichever goes first, each panel is
// destroyed once.
TEST(SonarControlToolbarPanelsTest, EachPanelIsDestroyedOnceWhicheverOwnerGoesFirst)
{
    Testing::RunningProgram program;
    for (const bool areaFirst : {false, true}) {
        auto area = std::make_unique<QWidget>();
        auto toolbar = std::make_unique<SonarControlToolbar>();
        toolbar->buildPanels();
        // A QPointer turns null when its object is destroyed, so the panels can be checked
        // afterwards without touching freed memory.
        std::vector<QPointer<BasicPopOutWidget>> panels;
        for (const char* name : {"rangeButton", "gainButton", "frequencyButton", "sonarSettingsButton"}) {
            BasicPopOutWidget* panel = toolbar->findChild<PopOutWidgetButton*>(name)->getPopOutWidget();
            // Gives the panel a second owner: the area deletes its children, and the toolbar
            // deletes its panels. Each must notice when the other has already done so.
            panel->setParent(area.get());
            panels.emplace_back(panel);
        }
        if (areaFirst) {
            area.reset();
            for (const auto& panel : panels) {
                EXPECT_EQ(panel, nullptr);
            }
            // The buttons no longer reach the panels that went.
            toolbar->hideAll();
            toolbar.reset();
        } else {
            toolbar.reset();
            for (const auto& panel : panels) {
                EXPECT_EQ(panel, nullptr);
            }
            // The panels were destroyed by the toolbar and have left the area's list of children,
            // so the area does not delete them again.
            EXPECT_TRUE(area->children().isEmpty());
            area.reset();
        }
    }
}

} // namespace
