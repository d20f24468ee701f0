// The video export options against the real settings file in the test's temporary configuration folder.
#include "app/Export/VideoExportOptionsDialog.h"

#include "app/testing/AppTestSupport.h"
#include "app/tests/SliderTestSupport.h"
#include "gui/Widgets/Controls/ToggleSwitch.h"
#include "gui/testing/EventLoopWait.h"
#include "gui/testing/PointerEvents.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::GUI::Testing::clickAt;
using CorvaneNerith::GUI::Testing::waitUntil;
using CorvaneNerith::GUI::Widgets::Controls::ToggleSwitch;

namespace {

// The dialog over a stand-in for the main area widget, as the export dialog makes it.
struct Options
{
    Options()
        : dialog(&host)
    {
        // QSignalSpy can record an argument, and value() can give it back, only for a type that
        // Qt's meta-type system knows.
        qRegisterMetaType<VideoExportSettings>();
        host.resize(800, 600);
        host.show();
    }

    // The controls are found by object name, so these names are part of what the dialog has to
    // keep.
    ToggleSwitch& timestampSwitch() const { return *dialog.findChild<ToggleSwitch*>("timestampEnable"); }
    ToggleSwitch& detailsSwitch() const { return *dialog.findChild<ToggleSwitch*>("sonarDetailsEnable"); }
    QComboBox& type() const { return *dialog.findChild<QComboBox*>("timestampType"); }
    QComboBox& zone() const { return *dialog.findChild<QComboBox*>("timeZone"); }
    QPushButton& button(const char* name) const { return *dialog.findChild<QPushButton*>(name); }

    // Shows the dialog as the export dialog does and presses Export; the request it made, if one.
    std::optional<VideoExportSettings> pressExport()
    {
        // Shown first, so that finding the dialog hidden after the click means that Export closed
        // it.
        dialog.show();
        QSignalSpy requested(&dialog, &VideoExportOptionsDialog::exportRequested);
        QTest::mouseClick(&button("exportButton"), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_LE(requested.count(), 1);
        // No request gives an empty result and not a failed check here, so the caller decides
        // whether one was needed.
        if (requested.count() != 1) {
            return std::nullopt;
        }
        return requested.at(0).at(0).value<VideoExportSettings>();
    }

    // Declared before the dialog and so destroyed after it. The other way round, the host would
    // delete the dialog as its child although it is a member.
    QWidget host;
    VideoExportOptionsDialog dialog;
};

QString systemZone()
{
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

TEST(VideoExportOptionsDialogTest, FormIsAFramelessModalWindowOfItsOwnListingEveryZone)
{
    Options options;
    VideoExportOptionsDialog& dialog = options.dialog;
    EXPECT_EQ(dialog.objectName(), "video-export-options");
    EXPECT_EQ(dialog.windowTitle(), "Export Options");
    EXPECT_EQ(dialog.property("class").toString(), "inverted");
    EXPECT_TRUE(dialog.isWindow());
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(dialog.parentWidget(), &options.host);

    auto* grid = dialog.findChild<QGridLayout*>("gridLayout");
    ASSERT_NE(grid, nullptr);
    // An empty cell gives null, which the ASSERTs below then report together with the row.
    const auto at = [&](int row, int column) {
        QLayoutItem* item = grid->itemAtPosition(row, column);
        return item != nullptr ? item->widget() : nullptr;
    };
    // Fixed grid rows, with the caption in column 0 and its control in column 1. A row added to
    // the form moves the numbers here and in the two loops that follow.
    const struct
    {
        int row;
        const char* caption;
        QWidget* control;
    } rows[] = {
        {2, "Include Sonar Details:", &options.detailsSwitch()},
        {5, "Enable timestamp:", &options.timestampSwitch()},
        {6, "Timestamp Type: ", &options.type()},
        {7, "Time Zone:", &options.zone()},
    };
    for (const auto& row : rows) {
        auto* label = qobject_cast<QLabel*>(at(row.row, 0));
        ASSERT_NE(label, nullptr) << row.caption;
        EXPECT_EQ(label->text(), row.caption);
        EXPECT_EQ(at(row.row, 1), row.control) << row.caption;
    }
    for (const auto& [row, heading] : {std::pair {1, "Sonar"}, std::pair {4, "Timestamp"}}) {
        auto* label = qobject_cast<QLabel*>(at(row, 0));
        ASSERT_NE(label, nullptr) << heading;
        EXPECT_EQ(label->text(), heading);
        EXPECT_EQ(label->property("class").toString(), "sectionHeading");
    }
    for (const int row : {0, 3, 8}) {
        auto* divider = qobject_cast<QFrame*>(at(row, 0));
        ASSERT_NE(divider, nullptr) << row;
        EXPECT_EQ(divider->property("class").toString(), "sectionDivider");
    }
    EXPECT_EQ(options.timestampSwitch().minimumWidth(), 45);
    EXPECT_EQ(options.timestampSwitch().maximumWidth(), 45);
    EXPECT_EQ(options.button("cancelButton").text(), "Cancel");
    EXPECT_EQ(options.button("exportButton").text(), "Export");

    // The order matters beyond the display, because the index is the number that is stored and
    // sent: 0 for relative, 1 for absolute.
    ASSERT_EQ(options.type().count(), 2);
    EXPECT_EQ(options.type().itemText(0), "Relative");
    EXPECT_EQ(options.type().itemText(1), "Absolute");
    QStringList zones;
    for (int i = 0; i < options.zone().count(); ++i) {
        zones << options.zone().itemText(i);
    }
    QStringList available;
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
        available << QString::fromUtf8(id);
    }
    // Comparing the lists checks the order as well as the contents.
    EXPECT_EQ(zones, available);
    // Both selectors are off before any settings are loaded.
    EXPECT_FALSE(options.type().isEnabled());
    EXPECT_FALSE(options.zone().isEnabled());
}

TEST(VideoExportOptionsDialogTest, WithoutStoredChoicesTheTimestampIsOffAndTheDetailsOn)
{
    Options options;
    options.dialog.loadSettings();
    // On a ToggleSwitch, isEnabled() tells whether the switch is on, as setState leaves it; the
    // user can still click it when this is false. On the combo boxes it has the usual widget
    // meaning.
    EXPECT_FALSE(options.timestampSwitch().isEnabled());
    EXPECT_EQ(options.type().currentText(), "Relative");
    EXPECT_FALSE(options.type().isEnabled());
    EXPECT_FALSE(options.zone().isEnabled());
    EXPECT_EQ(options.zone().currentText(), systemZone());
    EXPECT_TRUE(options.detailsSwitch().isEnabled());
}

// The type selector follows the switch; the zone selector needs the switch on and "Absolute", whichever changes last.
TEST(VideoExportOptionsDialogTest, SelectorsAreEnabledOnlyWhereTheyCount)
{
    struct Case
    {
        bool timestampOn;
        int type;
        bool typeEnabled;
        bool zoneEnabled;
    };
    // The zone selector is enabled in the last case alone. With the type changed first, choosing
    // "Absolute" while the switch is off must leave it disabled, and the switch must then enable
    // it.
    const Case cases[] = {
        {false, 0, false, false},
        {false, 1, false, false},
        {true, 0, true, false},
        {true, 1, true, true},
    };
    for (const Case& c : cases) {
        for (const bool switchFirst : {true, false}) {
            Options options;
            // Start from the opposite of the case, so that each change is one the handlers see.
            options.timestampSwitch().setState(!c.timestampOn);
            // 1 - type swaps the two indexes, 0 and 1.
            options.type().setCurrentIndex(1 - c.type);
            if (switchFirst) {
                options.timestampSwitch().setState(c.timestampOn);
                options.type().setCurrentIndex(c.type);
            } else {
                options.type().setCurrentIndex(c.type);
                options.timestampSwitch().setState(c.timestampOn);
            }
            const std::string name = std::string(c.timestampOn ? "on" : "off") + ", type " + std::to_string(c.type)
                + (switchFirst ? ", switch first" : ", type first");
            EXPECT_EQ(options.type().isEnabled(), c.typeEnabled) << name;
            EXPECT_EQ(options.zone().isEnabled(), c.zoneEnabled) << name;
        }
    }
}

// A click announces the new state as the handle starts to slide; the selectors follow at once, and an Export pressed
// before the slide has ended carries the new state.
TEST(VideoExportOptionsDialogTest, AClickOnTheSwitchCountsAtOnce)
{
    Options options;
    options.dialog.loadSettings();
    options.dialog.show();
    ToggleSwitch& timestamp = options.timestampSwitch();
    QSignalSpy toggled(&timestamp, &ToggleSwitch::toggled);
    clickAt(timestamp, SliderTesting::handleCentre(timestamp, timestamp.value()));
    // Nothing waits between the click and this check, so the signal must come from the click
    // itself and not from the end of the slide.
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_TRUE(options.type().isEnabled());
    const auto request = options.pressExport();
    ASSERT_TRUE(request.has_value());
    // 0 is a relative timestamp. A dialog that still took the switch for off would send 2, as the
    // next test shows.
    EXPECT_EQ(request->timestampType, 0);
}

TEST(VideoExportOptionsDialogTest, ExportTellsTheChoicesAndCancelTellsNothing)
{
    struct Case
    {
        const char* name;
        bool timestampOn;
        int type;
        const char* zone;
        bool details;
        int expectedType;
        std::string expectedZone;
    };
    // The type sent is 2 when the timestamp is off, whatever the selector says, and the selector's
    // index otherwise. The zone is sent with "Absolute" and left empty with "Relative".
    const Case cases[] = {
        {"timestamp off", false, 0, "Europe/Oslo", true, 2, ""},
        // The zone goes with "Absolute" whether or not the timestamp is on; without a timestamp nothing uses it.
        {"timestamp off, absolute chosen", false, 1, "Europe/Oslo", true, 2, "Europe/Oslo"},
        {"relative", true, 0, "Europe/Oslo", false, 0, ""},
        {"absolute", true, 1, "Asia/Tokyo", true, 1, "Asia/Tokyo"},
    };
    for (const Case& c : cases) {
        Options options;
        options.dialog.loadSettings();
        options.timestampSwitch().setState(c.timestampOn);
        options.type().setCurrentIndex(c.type);
        // On a combo box that cannot be edited this selects the item with that text and does
        // nothing if there is none, so the zones used must be listed ones. It also works while the
        // selector is disabled.
        options.zone().setCurrentText(c.zone);
        options.detailsSwitch().setState(c.details);
        const auto request = options.pressExport();
        ASSERT_TRUE(request.has_value()) << c.name;
        EXPECT_EQ(request->timestampType, c.expectedType) << c.name;
        EXPECT_EQ(request->timeZone, c.expectedZone) << c.name;
        EXPECT_EQ(request->sonarDetailsEnabled, c.details) << c.name;
        // The dialog does not fill in the unit.
        EXPECT_EQ(request->distanceUnit, nullptr) << c.name;
    }

    Options options;
    options.dialog.show();
    QSignalSpy requested(&options.dialog, &VideoExportOptionsDialog::exportRequested);
    QTest::mouseClick(&options.button("cancelButton"), Qt::LeftButton);
    EXPECT_FALSE(options.dialog.isVisible());
    EXPECT_EQ(requested.count(), 0);
    // Nothing is stored on Export or Cancel either.
    EXPECT_TRUE(Testing::readSettingsGroup("VideoExportSettings").isEmpty());
}

TEST(VideoExportOptionsDialogTest, StoredChoicesThatCannotBeUsedGiveTheDefaults)
{
    struct Case
    {
        const char* name;
        std::string ini;
        bool timestampOn;
        QString type;
        // Empty: the system's zone.
        QString zone;
        bool details;
    };
    // Each setting falls back by itself. With the type 2, which is beyond the two items, the
    // timestamp stays on as stored and only the type returns to "Relative". A type of 1.5 is
    // refused and not rounded. The defaults for the two switches differ: timestamp off, details
    // on.
    const Case cases[] = {
        {"all usable", "TimestampEnabled=true\nTimestampType=1\nTimeZone=Asia/Tokyo\nSonarDetailsEnabled=false\n", true,
            "Absolute", "Asia/Tokyo", false},
        {"type beyond the items", "TimestampEnabled=true\nTimestampType=2\n", true, "Relative", "", true},
        {"negative type", "TimestampType=-1\n", false, "Relative", "", true},
        {"type not a number", "TimestampType=banana\n", false, "Relative", "", true},
        {"type with a fraction", "TimestampType=1.5\n", false, "Relative", "", true},
        {"unknown zone", "TimeZone=Mars/Olympus_Mons\n", false, "Relative", "", true},
        {"empty zone", "TimeZone=\n", false, "Relative", "", true},
        {"booleans not booleans", "TimestampEnabled=perhaps\nSonarDetailsEnabled=@Point(1 2)\n", false, "Relative", "",
            true},
    };
    for (const Case& c : cases) {
        Testing::writeSettingsFileText("[VideoExportSettings]\n" + c.ini);
        Options options;
        options.dialog.loadSettings();
        EXPECT_EQ(options.timestampSwitch().isEnabled(), c.timestampOn) << c.name;
        EXPECT_EQ(options.type().currentText(), c.type) << c.name;
        EXPECT_EQ(options.zone().currentText(), c.zone.isEmpty() ? systemZone() : c.zone) << c.name;
        EXPECT_EQ(options.detailsSwitch().isEnabled(), c.details) << c.name;
        // Loading has to bring the type selector into line with the switch, as a click would.
        EXPECT_EQ(options.type().isEnabled(), c.timestampOn) << c.name;
    }
}

// The system's zone (TZ, as a machine set to it gives it) is shown as the listed zone that is that zone: the same id,
// or the listed id of the same zone when the system names it otherwise ("Etc/UTC" on a Debian machine set to UTC), or
// UTC when none is. A stored zone that is not listed is shown the same way; one that is listed is kept.
TEST(VideoExportOptionsDialogTest, ShowsTheListedZoneThatIsTheSystemsOrTheStoredOne)
{
    struct Case
    {
        const char* id;
        const char* shown;
    };
    // Several ids are other names for a listed zone, such as Asia/Calcutta for Asia/Kolkata. The
    // sign in Etc/GMT+5 runs against the usual one: it is five hours behind UTC and so appears as
    // UTC-05:00. Names that belong to no zone end at UTC.
    const Case cases[] = {
        {"Etc/UTC", "UTC"},
        {"UTC", "UTC"},
        {":Etc/UTC", "UTC"},
        {"Zulu", "UTC"},
        {"Europe/Oslo", "Europe/Oslo"},
        {"Asia/Calcutta", "Asia/Kolkata"},
        {"Europe/Kiev", "Europe/Kyiv"},
        {"US/Pacific", "America/Los_Angeles"},
        {"Etc/GMT+5", "UTC-05:00"},
        {"Atlantis/Poseidonia", "UTC"},
        {"../../../etc/passwd", "UTC"},
    };
    // TZ belongs to the whole process, so its value is kept and put back after the loop for the
    // tests that follow.
    const QByteArray testZone = qgetenv("TZ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Set before the dialog is made, because the zone is already expected to be selected
        // before the first load.
        qputenv("TZ", c.id);
        // Removes the zone stored by the previous case, which would otherwise take precedence over
        // the system's.
        Testing::clearSettings();
        Options options;
        const auto shown = [&] { return options.zone().currentText().toStdString(); };
        EXPECT_EQ(shown(), c.shown) << "before the first load";
        options.dialog.loadSettings();
        EXPECT_EQ(shown(), c.shown) << "nothing stored";
        options.dialog.saveSettings();
        // What is saved is the listed id on display and not the system's own name for it: "Zulu"
        // is stored as "UTC".
        EXPECT_EQ(Testing::readSetting("VideoExportSettings/TimeZone").toString().toStdString(), c.shown);

        // Moves the system to a zone that no case expects. If the stored id were ignored,
        // Asia/Tokyo would appear instead of the expected zone.
        qputenv("TZ", "Asia/Tokyo");
        Testing::seedSettings({{"VideoExportSettings/TimeZone", c.id}});
        options.dialog.loadSettings();
        EXPECT_EQ(shown(), c.shown) << "stored";
        // The same dialog loads again, so a listed zone also has to replace the selection left by
        // the load before.
        Testing::seedSettings({{"VideoExportSettings/TimeZone", "America/Santiago"}});
        options.dialog.loadSettings();
        EXPECT_EQ(shown(), "America/Santiago") << "a listed zone stored";
    }
    qputenv("TZ", testZone);
}

TEST(VideoExportOptionsDialogTest, SavedChoicesComeBackInTheNextDialog)
{
    {
        Options options;
        options.dialog.loadSettings();
        options.timestampSwitch().setState(true);
        options.type().setCurrentIndex(1);
        options.zone().setCurrentText("Pacific/Auckland");
        options.detailsSwitch().setState(false);
        ASSERT_TRUE(options.pressExport().has_value());
        // A second dialog made while the first is still open. It sees the defaults, which shows
        // that Export by itself stored nothing.
        Options unsaved;
        unsaved.dialog.loadSettings();
        EXPECT_FALSE(unsaved.timestampSwitch().isEnabled()) << "choices stored before the save";
        options.dialog.saveSettings();
    }
    // The whole group is compared, so a setting added to the dialog has to be added here, in
    // alphabetical order.
    EXPECT_EQ(Testing::readSettingsGroup("VideoExportSettings"),
        QStringList({"SonarDetailsEnabled", "TimeZone", "TimestampEnabled", "TimestampType"}));
    Options next;
    next.dialog.loadSettings();
    EXPECT_TRUE(next.timestampSwitch().isEnabled());
    EXPECT_EQ(next.type().currentIndex(), 1);
    EXPECT_EQ(next.zone().currentText(), "Pacific/Auckland");
    EXPECT_FALSE(next.detailsSwitch().isEnabled());
    // Loading restores the switch and "Absolute", and the zone selector has to follow from the two
    // together.
    EXPECT_TRUE(next.zone().isEnabled());
}

} // namespace
