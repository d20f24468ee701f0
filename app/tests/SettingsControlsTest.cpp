/*
 * Checks a settings panel in both directions: what stored settings make it send and show, and what
 * an operator's changes send and write back. Most tests seed the settings file, build a second
 * panel next to a running program, load it and compare the signals it sent, as ordered text
 * entries, with an expected list. The connections have to exist before the load, or the start-up
 * signals would be missed. Other tests destroy the panel to see what is written, or use the
 * program window's own panel to see that choices reach the application.
 */
#include "app/Settings/SettingsControls.h"

#include "app/Settings/KeyboardShortcutConfigDialog.h"
#include "app/testing/AppTestSupport.h"
#include "app/testing/FileDialogAnswer.h"
#include "core/Units/AbstractUnit.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "gui/Widgets/Controls/ToggleSwitch.h"
#include "gui/testing/EventLoopWait.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::GUI::Widgets::Buttons::PopOutWidgetButton;
using CorvaneNerith::GUI::Widgets::Controls::ToggleSwitch;

namespace {

using Strings = std::vector<std::string>;

// A settings panel of its own beside the running program's (whose window hosts the toasts and answers the unit
// changes), with every signal it sends logged in order. It loads when the test says so, as uiConstructed would.
class SettingsPanel
{
public:
    // Every connection is made here and loading is left to the caller, so signals sent during the
    // load are logged too. The theme has no entry in the log, so tests check it through its list
    // instead.
    SettingsPanel()
    {
        // Each slot below copies this lambda, which holds the address of this object, so the
        // object has to stay where it was built; the fixture keeps it behind a unique_ptr.
        auto log = [this](std::string entry) { sent.push_back(std::move(entry)); };
        QObject::connect(&panel, &SettingsControls::distanceUnitChangeRequested,
            [log](auto unit) { log("distance " + std::to_string(unit)); });
        QObject::connect(&panel, &SettingsControls::areaUnitChangeRequested,
            [log](auto unit) { log("area " + std::to_string(unit)); });
        QObject::connect(&panel, &SettingsControls::speedUnitChangeRequested,
            [log](auto unit) { log("speed " + std::to_string(unit)); });
        QObject::connect(&panel, &SettingsControls::temperatureUnitChangeRequested,
            [log](auto unit) { log("temperature " + std::to_string(unit)); });
        QObject::connect(&panel, &SettingsControls::pressureUnitChangeRequested,
            [log](auto unit) { log("pressure " + std::to_string(unit)); });
        // QString::number keeps six significant digits and drops trailing zeros, so 1500.0 is
        // logged as "1500", where std::to_string would give "1500.000000".
        QObject::connect(&panel, &SettingsControls::newSonarEnvironmentRequested, [log](double speed, double salinity) {
            log("environment " + QString::number(speed).toStdString() + " " + QString::number(salinity).toStdString());
        });
        // std::to_string promotes the uint8_t to int, so a limit of 10 is logged as the digits
        // "10" and not as a character.
        QObject::connect(&panel, &SettingsControls::newBandwidthLimitRequested,
            [log](uint8_t limit) { log("bandwidth " + std::to_string(limit)); });
        QObject::connect(&panel, &SettingsControls::logCompressionSettingChanged,
            [log](bool on) { log(std::string("compression ") + (on ? "on" : "off")); });
        QObject::connect(
            &panel, &SettingsControls::newLogLocationRequested, [log](std::string folder) { log("folder " + folder); });
        QObject::connect(&panel, &SettingsControls::captureFormatSettingChanged,
            [log](std::string format) { log("format " + format); });
    }

    // Searches the whole child tree by object name and dereferences the result unchecked, so the
    // name and the widget type must both match an existing child.
    template <typename Widget> Widget& get(const char* name) { return *panel.findChild<Widget*>(name); }
    QLineEdit& speedInput() { return get<QLineEdit>("speedInput"); }
    void finishSpeedEdit(const QString& text)
    {
        // setText does not emit editingFinished, so the signal is sent by hand. That also skips
        // any validator, which lets tests finish an edit with text such as "nan" or nothing at
        // all.
        speedInput().setText(text);
        Q_EMIT speedInput().editingFinished();
    }

    // Declared before the panel because the panel is constructed with its address; members are
    // destroyed in reverse, so the button also outlives the panel.
    PopOutWidgetButton button;
    SettingsControls panel {&button};
    Strings sent;
};

class SettingsControlsTest : public ::testing::Test
{
protected:
    // The program member is already running when this body executes, so the clearing also removes
    // what its start-up stored, and a panel made later finds no settings.
    SettingsControlsTest() { Testing::clearSettings(); }

    // Seeds the file as hand-edited text, then makes and loads a panel.
    SettingsPanel& loadPanel(const std::string& storedGeneralSettings = {})
    {
        // Without text no file is written, which gives the first-start case. Callers pass only key
        // lines, as the group header is added here.
        if (!storedGeneralSettings.empty()) {
            Testing::writeSettingsFileText("[GeneralSettings]\n" + storedGeneralSettings);
        }
        panel = std::make_unique<SettingsPanel>();
        panel->panel.loadSettings();
        return *panel;
    }

    bool toastShown(const QString& text) { return Testing::isToastShown(program.getWindow(), text); }

    Testing::RunningProgram program;
    // Declared after the program so that it is destroyed first, while the window that hosts its
    // toasts still exists.
    std::unique_ptr<SettingsPanel> panel;
};

// The test home's documents folder.
std::string documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
}

// A first start sends what differs from the application's own start (Celsius and bar), always the environment,
// compression, folder and format, and writes the two keys the controller reads at once.
TEST_F(SettingsControlsTest, FirstStartSendsTheDefaultsReceiversDoNotStartWith)
{
    SettingsPanel& settings = loadPanel();
    // Comparing the whole list checks the order as well and fails on any extra signal. Distance,
    // area and speed units and the bandwidth limit are absent because their defaults send nothing.
    EXPECT_EQ(settings.sent,
        (Strings {"temperature 1", "pressure 1", "environment 0 0", "compression off", "folder " + documents(),
            "format .jpg"}));
    // Read while the panel is alive, so these values come from the load and not from the write at
    // destruction.
    EXPECT_EQ(Testing::readSetting("GeneralSettings/autoConnect").toString(), "false");
    EXPECT_EQ(Testing::readSetting("GeneralSettings/saveSonarParams").toString(), "true");
    EXPECT_EQ(settings.speedInput().text(), "1481");
    EXPECT_TRUE(settings.get<QRadioButton>("freshWaterOption").isChecked());
    EXPECT_FALSE(settings.speedInput().isEnabled());
}

// One stored file and its outcome: the ini lines are loaded, the signals must equal sent in the
// same order, and check then looks at the controls.
struct Stored
{
    std::string name;
    std::string ini; // lines of the group GeneralSettings
    Strings sent;
    // May be null, in which case only the signals are compared.
    std::function<void(SettingsPanel&)> check;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of Stored.
void PrintTo(const Stored& row, std::ostream* out)
{
    *out << row.name;
}

class SettingsControlsStoredTest : public SettingsControlsTest, public ::testing::WithParamInterface<Stored>
{
};

TEST_P(SettingsControlsStoredTest, LoadingSendsWhatTheControlsAnnounce)
{
    const Stored& row = GetParam();
    SettingsPanel& settings = loadPanel(row.ini);
    Strings expected = row.sent;
    // The rows are built when the tests are registered, before any test body runs, so they carry a
    // placeholder that is replaced here with the real documents folder.
    for (std::string& entry : expected) {
        if (entry == "folder <documents>") {
            entry = "folder " + documents();
        }
    }
    EXPECT_EQ(settings.sent, expected);
    if (row.check) {
        row.check(settings);
    }
}

// Signals depend on the application's start value, not on the stored default: temperature index 0
// sends nothing, while the default 1 is sent. A missing folder key falls back to the documents
// folder, but a key stored empty sends no folder at all.
INSTANTIATE_TEST_SUITE_P(Files, SettingsControlsStoredTest,
    ::testing::Values(
        Stored {"every choice away from its default",
            "themeIndex=2\ndistanceUnitIndex=2\nareaUnitIndex=1\nspeedUnitIndex=4\ntemperatureUnitIndex=0\n"
            "pressureUnitIndex=2\nenvironmentIndex=1\nbandwidthLimit=10\nlogCompression=true\n"
            "logLocation=/data/logs\ncaptureFormat=1\n",
            {"distance 2", "area 1", "speed 4", "pressure 2", "environment 0 35", "bandwidth 10", "compression on",
                "folder /data/logs", "format .png"},
            [](SettingsPanel& settings) {
                // The list counts from 0, so the stored index 2 selects its third entry.
                EXPECT_EQ(settings.get<QComboBox>("colourThemeSelect").currentText(), "Midnight");
            }},
        // A custom environment waits for the operator's next edit of the speed.
        Stored {"custom environment", "environmentIndex=2\nmanualSpeed=1500\n",
            {"temperature 1", "pressure 1", "compression off", "folder <documents>", "format .jpg"},
            [](SettingsPanel& settings) {
                EXPECT_TRUE(settings.get<QRadioButton>("customOption").isChecked());
                EXPECT_EQ(settings.speedInput().text(), "1500");
                EXPECT_TRUE(settings.speedInput().isEnabled());
                EXPECT_FALSE(settings.speedInput().isReadOnly());
                // Cleared so that the entry below can only come from the finished edit, which
                // sends the speed loaded from the file with salinity 0.
                settings.sent.clear();
                Q_EMIT settings.speedInput().editingFinished();
                EXPECT_EQ(settings.sent, Strings {"environment 1500 0"});
            }},
        // Each index outside its list counts as missing: its default is sent as a stored default would be.
        Stored {"indexes outside their lists",
            "themeIndex=9\ndistanceUnitIndex=-1\nareaUnitIndex=3\nspeedUnitIndex=5\ntemperatureUnitIndex=3\n"
            "pressureUnitIndex=lots\nenvironmentIndex=7\ncaptureFormat=2\nbandwidthLimit=5\n",
            {"temperature 1", "pressure 1", "environment 0 0", "bandwidth 10", "compression off", "folder <documents>",
                "format .jpg"},
            [](SettingsPanel& settings) {
                EXPECT_EQ(settings.get<QComboBox>("colourThemeSelect").currentIndex(), 0);
                // Index 5 is the first one refused, since the first row has 4 accepted. The
                // bandwidth in this row is handled differently: 5 is raised to the lowest limit,
                // 10, and does not fall back to the default of 100.
                EXPECT_EQ(settings.get<QComboBox>("speedUnitSelect").currentIndex(), 0);
            }},
        Stored {"values of the wrong type",
            "autoConnect=banana\nsaveSonarParams=maybe\nlogCompression=@Invalid()\nmanualSpeed=fast\n"
            "environmentIndex=2\nbandwidthLimit=many\n",
            {"temperature 1", "pressure 1", "compression off", "folder <documents>", "format .jpg"},
            [](SettingsPanel& settings) {
                EXPECT_FALSE(settings.get<ToggleSwitch>("autoConnect").isEnabled());
                EXPECT_TRUE(settings.get<ToggleSwitch>("saveSonarParams").isEnabled());
                EXPECT_EQ(settings.speedInput().text(), "1481");
                // Text that is no number gives the default of 100, which is why this row expects
                // no bandwidth entry.
                EXPECT_EQ(settings.get<QSlider>("bandwidthInput").value(), 100);
            }},
        // Recording then reports the bad save location; the choice itself is the operator's.
        Stored {"a folder that does not exist", "logLocation=/no/such/folder\n",
            {"temperature 1", "pressure 1", "environment 0 0", "compression off", "folder /no/such/folder",
                "format .jpg"},
            nullptr},
        Stored {"an empty folder", "logLocation=\n",
            {"temperature 1", "pressure 1", "environment 0 0", "compression off", "format .jpg"}, nullptr}),
    Testing::CaseName());

TEST_F(SettingsControlsTest, DestructionWritesEveryKeyOnlyAfterLoading)
{
    {
        SettingsPanel neverLoaded;
        // Changes a control so that a write at destruction would have something to store; the
        // group must still be empty after the closing brace.
        neverLoaded.get<QComboBox>("captureFormat").setCurrentIndex(1);
    }
    EXPECT_TRUE(Testing::readSettingsGroup("GeneralSettings").isEmpty());

    // The index 7 is out of range and loads as fresh water. Choosing the custom option below must
    // replace it in the file with 2.
    SettingsPanel& settings = loadPanel("environmentIndex=7\n");
    settings.get<QComboBox>("distanceUnitSelect").setCurrentIndex(2);
    settings.get<QRadioButton>("customOption").click();
    settings.finishSpeedEdit("1500");
    settings.get<QSlider>("bandwidthInput").setValue(40);
    settings.get<ToggleSwitch>("autoConnect").setState(true);
    settings.get<QLineEdit>("logLocationText").setText("/data/logs");
    settings.get<QComboBox>("captureFormat").setCurrentIndex(1);
    // Runs the destructor that writes the keys; the settings reference is dangling from here on.
    panel.reset();

    // Keys not touched above are expected with their defaults, such as 1 for temperature and
    // pressure, which shows that unchanged choices are written too.
    const std::vector<std::pair<QString, QString>> stored {{"themeIndex", "0"}, {"distanceUnitIndex", "2"},
        {"areaUnitIndex", "0"}, {"speedUnitIndex", "0"}, {"temperatureUnitIndex", "1"}, {"pressureUnitIndex", "1"},
        {"autoConnect", "true"}, {"saveSonarParams", "true"}, {"manualSpeed", "1500"}, {"environmentIndex", "2"},
        {"bandwidthLimit", "40"}, {"logCompression", "false"}, {"logLocation", "/data/logs"}, {"captureFormat", "1"}};
    for (const auto& [key, text] : stored) {
        EXPECT_EQ(Testing::readSetting("GeneralSettings/" + key).toString(), text) << key.toStdString();
    }
}

TEST_F(SettingsControlsTest, SwitchesTheControllerReadsAreWrittenAtOnce)
{
    // A first start stores false and true for these two keys, so the test flips both. The panel is
    // still alive when they are read back, so its destructor cannot have written them.
    SettingsPanel& settings = loadPanel();
    settings.get<ToggleSwitch>("autoConnect").setState(true);
    settings.get<ToggleSwitch>("saveSonarParams").setState(false);
    EXPECT_EQ(Testing::readSetting("GeneralSettings/autoConnect").toString(), "true");
    EXPECT_EQ(Testing::readSetting("GeneralSettings/saveSonarParams").toString(), "false");
}

// The custom speed is typed in the unit shown beside it and sent in metres per second; a speed water cannot have
// is refused with the allowed range in that unit, and the text stays for correcting.
TEST_F(SettingsControlsTest, CustomSpeedIsTypedInTheShownUnitAndOnlyPlausibleSpeedsAreSent)
{
    SettingsPanel& settings = loadPanel("environmentIndex=2\nmanualSpeed=1500\n");
    program.getApplication().changeSpeedUnit(LumoraApplication::FeetPerSecond);
    EXPECT_EQ(settings.get<QLabel>("speedOfSoundUnits").text(), "fps");
    // 1500 / 0.3048 = 4921.26, shown with one decimal.
    EXPECT_EQ(settings.speedInput().text(), "4921.3");

    settings.sent.clear();
    settings.finishSpeedEdit("4921.26");
    ASSERT_EQ(settings.sent.size(), 1u);
    // 4921.26 fps is 1500.00005 m/s, so only the first 16 characters are compared: "environment "
    // takes 12 and "1500" the other 4.
    EXPECT_EQ(settings.sent[0].substr(0, 16), "environment 1500");

    // The limits in the toast are about 1300 and 1800 m/s; 1000 fps is 304.8 m/s and 6000 fps is
    // 1828.8 m/s. The text "nan" parses as a number that compares false with every bound, so a
    // test for values outside the range alone would let it pass.
    for (const char* text : {"1000", "6000", "-4921", "inf", "nan", ""}) {
        settings.finishSpeedEdit(text);
        EXPECT_EQ(settings.speedInput().text(), QString::fromLatin1(text));
    }
    EXPECT_EQ(settings.sent.size(), 1u);
    EXPECT_TRUE(toastShown("The speed of sound must be between 4265.1 and 5905.5 fps."));

    // Only a chosen custom environment sends the typed speed.
    settings.get<QRadioButton>("saltWaterOption").click();
    settings.finishSpeedEdit("4921.26");
    EXPECT_EQ(settings.sent.back(), "environment 0 35");
    program.getApplication().changeSpeedUnit(LumoraApplication::MetresPerSecond);
}

TEST_F(SettingsControlsTest, FolderChooserReplacesTheFolderUnlessCancelledAndTypingSendsEveryKeystroke)
{
    SettingsPanel& settings = loadPanel("logLocation=/tmp\n");
    auto& browse = settings.get<QAbstractButton>("logBrowseButton");
    settings.sent.clear();
    const QString chosen = QDir::tempPath() + QStringLiteral("/chosen");
    // The folder has to exist to be chosen; mkpath also succeeds when an earlier run has left it
    // there.
    QDir().mkpath(chosen);
    {
        // Set up before the click, because the dialog has already been answered when click
        // returns. The braces end this answer before the next one is made.
        Testing::FileDialogAnswer answer(chosen);
        browse.click();
        ASSERT_TRUE(answer.isAnswered());
        EXPECT_EQ(answer.getTitle(), "Select Folder");
        EXPECT_EQ(answer.getDirectory(), "/tmp");
    }
    EXPECT_EQ(settings.get<QLineEdit>("logLocationText").text(), chosen);
    {
        // A null path stands for cancelling the dialog.
        Testing::FileDialogAnswer cancel(QString {});
        browse.click();
        ASSERT_TRUE(cancel.isAnswered());
    }
    EXPECT_EQ(settings.get<QLineEdit>("logLocationText").text(), chosen);
    // One entry for two dialogs: the cancelled one sent nothing, not even the unchanged folder.
    EXPECT_EQ(settings.sent, Strings {"folder " + chosen.toStdString()});

    QTest::keyClicks(&settings.get<QLineEdit>("logLocationText"), "/x");
    // The chosen folder gave one entry, and the two typed characters "/" and "x" gave one each.
    EXPECT_EQ(settings.sent.size(), 3u);
    EXPECT_EQ(settings.sent.back(), "folder " + chosen.toStdString() + "/x");
}

TEST_F(SettingsControlsTest, BandwidthAndCaptureFormatFollowTheOperator)
{
    SettingsPanel& settings = loadPanel();
    // Drops the entries of the load, so the list below holds one entry for each change, in the
    // order the changes were made.
    settings.sent.clear();
    settings.get<QSlider>("bandwidthInput").setValue(10);
    settings.get<QComboBox>("captureFormat").setCurrentIndex(1);
    settings.get<QComboBox>("pressureUnitSelect").setCurrentIndex(2);
    EXPECT_EQ(settings.sent, (Strings {"bandwidth 10", "format .png", "pressure 2"}));
}

// The window's own settings pop-out, wired to the application and the controller, on a first start.
class SettingsControlsInWindowTest : public ::testing::Test
{
protected:
    // Being the first member, it clears the settings before the program starts. Clearing in the
    // fixture's constructor body would come too late, as the program would already have loaded
    // them.
    struct FirstStart
    {
        FirstStart() { Testing::clearSettings(); }
    } firstStart;
    Testing::RunningProgram program;
    // Initialised last, since the panel is looked up in the running program's window.
    SettingsControls& settings = *program.getWindow().findChild<SettingsControls*>();
};

TEST_F(SettingsControlsInWindowTest, StoredChoicesReachTheApplicationAtStartUp)
{
    EXPECT_EQ(settings.parentWidget(), program.getWindow().getHomeWidget());
    // Celsius and bar are the panel's defaults and not the application's own start, so they show
    // that the signals arrived; metres is the same on both sides.
    EXPECT_EQ(program.getApplication().getTemperatureUnit()->getSymbol(), "°C");
    EXPECT_EQ(program.getApplication().getPressureUnit()->getSymbol(), "bar");
    EXPECT_EQ(program.getApplication().getDistanceUnit()->getSymbol(), "m");
    EXPECT_EQ(Testing::readSetting("GeneralSettings/saveSonarParams").toString(), "true");
}

TEST_F(SettingsControlsInWindowTest, TheCustomSpeedUnitFollowsTheSpeedList)
{
    // The enumerator serves as the list index, so the order of the list has to match the enum.
    settings.findChild<QComboBox*>("speedUnitSelect")->setCurrentIndex(LumoraApplication::YardsPerSecond);
    EXPECT_EQ(program.getApplication().getSpeedUnit()->getSymbol(), "yd/s");
    EXPECT_EQ(settings.findChild<QLabel*>("speedOfSoundUnits")->text(), "yd/s");
    // The default of 1481 m/s divided by 0.9144 is 1619.64, shown with one decimal. The text is
    // converted even though fresh water is the chosen environment.
    EXPECT_EQ(settings.findChild<QLineEdit*>("speedInput")->text(), "1619.6");
}

// The start-up save of the shortcuts reaches the toolbars without a toast; every save after it shows one.
TEST_F(SettingsControlsInWindowTest, ShortcutToastOnlyForSavesAfterStartUp)
{
    // Compared with the toast as a literal, so it has to match the program's text letter for
    // letter.
    const QString saved = QStringLiteral("Keyboard shorcuts saved!");
    EXPECT_FALSE(Testing::isToastShown(program.getWindow(), saved));
    settings.getShortcutDialog().saveShortcuts();
    // A count of exactly one also shows that the start-up save has not added a late toast.
    EXPECT_EQ(Testing::getShownToastTexts(program.getWindow()).count(saved), 1);
}

} // namespace
