#include "app/Settings/SettingsGroup.h"

#include "app/Controller/SavedSonarParameters.h"
#include "app/Settings/GeneralSettingsValues.h"
#include "app/Settings/SettingsFile.h"
#include "app/testing/AppTestSupport.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
namespace Key = Settings;

namespace {

// Qt would reserve room for 2^31 - 1 list items; the file is rid of it before Qt reads it.
const char* const hugeList = R"(@Variant(\0\0\0\t\x7f\xff\xff\xff))";
const QString absent = QStringLiteral("(absent)");
const QSize currentSize(300, 200);

using Reader = std::function<QString(QSettings&)>;

QString text(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

template <typename Value> QString text(const std::optional<Value>& value)
{
    return value ? QString::number(*value) : absent;
}

Reader flag(const Settings::FlagKey& key)
{
    return [key](QSettings& settings) { return text(Settings::SettingsGroup(settings, key.group).read(key)); };
}

Reader wholeNumber(const Settings::WholeNumberKey& key)
{
    return
        [key](QSettings& settings) { return QString::number(Settings::SettingsGroup(settings, key.group).read(key)); };
}

Reader decimal(const Settings::DecimalKey& key)
{
    return
        [key](QSettings& settings) { return QString::number(Settings::SettingsGroup(settings, key.group).read(key)); };
}

Reader textValue(const Settings::TextKey& key)
{
    return [key](QSettings& settings) { return Settings::SettingsGroup(settings, key.group).read(key); };
}

Reader point(const Settings::PointKey& key)
{
    return [key](QSettings& settings) {
        const QPoint value = Settings::SettingsGroup(settings, key.group).read(key);
        return QStringLiteral("%1 %2").arg(value.x()).arg(value.y());
    };
}

Reader size(const Settings::SizeKey& key)
{
    return [key](QSettings& settings) {
        const QSize value = Settings::SettingsGroup(settings, key.group).read(key, currentSize);
        return QStringLiteral("%1x%2").arg(value.width()).arg(value.height());
    };
}

Reader shortcut(const Settings::ShortcutKey& key, bool withDefault)
{
    return [key, withDefault](QSettings& settings) {
        const Settings::SettingsGroup group(settings, key.group);
        return (withDefault ? group.read(key) : group.readWithoutDefault(key)).toString(QKeySequence::PortableText);
    };
}

// The readers of whole components, each through its own settings object and group.
Reader panel(std::function<QString(const GeneralSettingsValues&)> field)
{
    return [field](QSettings& settings) { return field(GeneralSettingsValues::read(settings)); };
}

constexpr std::uint32_t savedSerial = 5;

Reader savedSonar(std::function<QString(const SavedSonarParameters&)> field)
{
    return [field](QSettings& settings) {
        const auto saved = SavedSonarParameters::read(settings, savedSerial);
        return saved ? field(*saved) : QStringLiteral("(no group)");
    };
}

struct Case
{
    const char* what;
    const char* group; // the heading in the file
    const char* name;
    const char* text; // null: the key is absent
    Reader read;
    QString expected;
};

// Writes the group with the one hand-edited line (and a saved sonar's "range", without which its group does not
// count), and reads it back as the program would.
QString readBack(const Case& c)
{
    std::string ini = std::string("[") + c.group + "]\n";
    if (std::string(c.group).rfind(Key::SavedSonar::group, 0) == 0 && std::string(c.name) != "range") {
        ini += "range=3\n";
    }
    if (c.text != nullptr) {
        ini += std::string(c.name) + "=" + c.text + "\n";
    }
    // Qt keeps what it read of the file while its size and time stay the same, which two cases written within one
    // tick may share: an empty file read in between makes it read the next one anew.
    Testing::clearSettings();
    Settings::openSettingsFile();
    Testing::writeSettingsFileText(ini);
    const auto settings = Settings::openSettingsFile();
    const QString value = c.read(*settings);
    EXPECT_TRUE(settings->group().isEmpty()) << "a group left open";
    return value;
}

// Every kind of key, read from text as an operator may have edited it. A value that is not of the key's kind reads
// as the key's default, the same for every reader of the key.
TEST(SettingsGroupTest, HandEditedTextsReadAsTheirKeysSay)
{
    using namespace Key;
    const char* const general = GeneralSettings::group;
    const std::string savedGroupName = SavedSonar::group + std::to_string(savedSerial);
    const char* const saved = savedGroupName.c_str();
    const char* const displays = AdditionalDisplays::group;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);

    const auto autoConnect = panel([](const GeneralSettingsValues& v) { return text(v.autoConnect); });
    const auto saveSonarParams = panel([](const GeneralSettingsValues& v) { return text(v.saveSonarParams); });
    const auto gainAssist = savedSonar([](const SavedSonarParameters& p) { return text(p.gainAssist); });
    const auto fullBeams = savedSonar([](const SavedSonarParameters& p) { return text(p.fullBeams); });
    const auto range = savedSonar([](const SavedSonarParameters& p) { return text(p.range); });
    const auto frequency = savedSonar([](const SavedSonarParameters& p) {
        return text(p.frequency ? std::optional<int>(static_cast<int>(*p.frequency)) : std::nullopt);
    });
    const auto bandwidth = savedSonar([](const SavedSonarParameters& p) {
        return text(p.bandwidth ? std::optional<int>(*p.bandwidth) : std::nullopt);
    });
    const auto logLocation = panel([](const GeneralSettingsValues& v) { return v.logLocation; });

    const std::vector<Case> cases {
        // Flags: true, false or a whole number; anything else is the default, in the panel, the controller and a
        // sonar's saved group alike.
        {"flag", general, "autoConnect", "banana", autoConnect, "false"},
        {"flag", general, "autoConnect", "maybe", flag(GeneralSettings::autoConnect), "false"},
        {"flag", general, "autoConnect", "", autoConnect, "false"},
        {"flag", general, "autoConnect", "TRUE", autoConnect, "true"},
        {"flag", general, "autoConnect", " 2 ", autoConnect, "true"},
        {"flag", general, "autoConnect", "0", autoConnect, "false"},
        {"flag", general, "autoConnect", hugeList, autoConnect, "false"},
        {"flag", general, "saveSonarParams", nullptr, saveSonarParams, "true"},
        {"flag", general, "saveSonarParams", "", flag(GeneralSettings::saveSonarParams), "true"},
        {"flag", general, "saveSonarParams", "False", saveSonarParams, "false"},
        {"flag", saved, "gainAssist", "banana", gainAssist, "false"},
        {"flag", saved, "gainAssist", "yes", gainAssist, "false"},
        {"flag", saved, "gainAssist", "1, 0", gainAssist, "false"},
        {"flag", saved, "gainAssist", "@Point(1 2)", gainAssist, "false"},
        {"flag", saved, "gainAssist", "true", gainAssist, "true"},
        {"flag", saved, "fullBeams", "1", fullBeams, "true"},
        {"flag", saved, "fullBeams", nullptr, fullBeams, "false"},
        {"flag", OverlayFeaturesControl::group, "rangeArcsEnabled", "banana", flag(OverlayFeaturesControl::rangeArcs),
            "true"},
        {"flag", OverlayFeaturesControl::group, "rangeArcsEnabled", "false", flag(OverlayFeaturesControl::rangeArcs),
            "false"},
        {"flag", DisplayControlToolbar::group, "rotationControlDocked", "7x",
            flag(DisplayControlToolbar::rotation.docked), "true"},

        // Whole numbers: within the limits as stored; outside them the default or the nearer limit.
        {"whole number", general, "themeIndex", "3", wholeNumber(GeneralSettings::themeIndex), "3"},
        {"whole number", general, "themeIndex", " 2 ", wholeNumber(GeneralSettings::themeIndex), "2"},
        {"whole number", general, "themeIndex", "4", wholeNumber(GeneralSettings::themeIndex), "0"},
        {"whole number", general, "themeIndex", "-1", wholeNumber(GeneralSettings::themeIndex), "0"},
        {"whole number", general, "themeIndex", "1.0", wholeNumber(GeneralSettings::themeIndex), "0"},
        {"whole number", general, "themeIndex", "2abc", wholeNumber(GeneralSettings::themeIndex), "0"},
        {"whole number", general, "themeIndex", "true", wholeNumber(GeneralSettings::themeIndex), "0"},
        {"whole number", general, "temperatureUnitIndex", "banana", wholeNumber(GeneralSettings::temperatureUnitIndex),
            "1"},
        {"whole number", general, "bandwidthLimit", "5", wholeNumber(GeneralSettings::bandwidthLimit), "10"},
        {"whole number", general, "bandwidthLimit", "400", wholeNumber(GeneralSettings::bandwidthLimit), "100"},
        {"whole number", general, "bandwidthLimit", "55", wholeNumber(GeneralSettings::bandwidthLimit), "55"},
        {"whole number", general, "bandwidthLimit", "99999999999", wholeNumber(GeneralSettings::bandwidthLimit), "100"},
        {"whole number", RotationControl::group, "displayRotation", "400",
            wholeNumber(RotationControl::displayRotation), "359"},
        {"whole number", RotationControl::group, "displayRotation", "-10",
            wholeNumber(RotationControl::displayRotation), "0"},
        {"whole number", PaletteControl::group, "palette", "0", wholeNumber(PaletteControl::palette), "0"},
        {"whole number", PaletteControl::group, "palette", "5", wholeNumber(PaletteControl::palette), "5"},
        {"whole number", PaletteControl::group, "palette", "7", wholeNumber(PaletteControl::palette), "7"},
        {"whole number", PaletteControl::group, "palette", "8", wholeNumber(PaletteControl::palette), "0"},
        {"whole number", PaletteControl::group, "palette", "-1", wholeNumber(PaletteControl::palette), "0"},
        {"whole number", PaletteControl::group, "palette", "2147483647", wholeNumber(PaletteControl::palette), "0"},
        {"whole number", PaletteControl::group, "firePaletteModifier", "0", wholeNumber(PaletteControl::fireModifier),
            "0"},
        {"whole number", PaletteControl::group, "firePaletteModifier", "255", wholeNumber(PaletteControl::fireModifier),
            "255"},
        {"whole number", PaletteControl::group, "firePaletteModifier", "256", wholeNumber(PaletteControl::fireModifier),
            "255"},
        {"whole number", PaletteControl::group, "aquaPaletteModifier", "-5", wholeNumber(PaletteControl::aquaModifier),
            "0"},
        {"whole number", PaletteControl::group, "aquaPaletteModifier", "-2147483648",
            wholeNumber(PaletteControl::aquaModifier), "0"},
        {"whole number", PaletteControl::group, "aquaPaletteModifier", nullptr,
            wholeNumber(PaletteControl::aquaModifier), "127"},
        {"whole number", VideoExportSettings::group, "TimestampType", "2",
            wholeNumber(VideoExportSettings::timestampType), "0"},
        // A sonar's saved numbers are read as stored, for the sonar's rules to limit; a missing or unreadable one is
        // left out rather than replaced.
        {"whole number", saved, "frequency", "2", frequency, "2"},
        {"whole number", saved, "frequency", nullptr, frequency, absent},
        {"whole number", saved, "frequency", "two", frequency, absent},
        {"whole number", saved, "bandwidth", "256", bandwidth, "256"},
        {"whole number", saved, "bandwidth", nullptr, bandwidth, absent},

        // Decimals: finite, in the C locale's form, within the limits; else the default (left out for a sonar).
        {"decimal", general, "manualSpeed", "1500.5", decimal(GeneralSettings::manualSpeed), "1500.5"},
        {"decimal", general, "manualSpeed", " 1.8e3 ", decimal(GeneralSettings::manualSpeed), "1800"},
        {"decimal", general, "manualSpeed", "1200", decimal(GeneralSettings::manualSpeed), "1481"},
        {"decimal", general, "manualSpeed", "\"1500,5\"", decimal(GeneralSettings::manualSpeed), "1481"},
        {"decimal", general, "manualSpeed", "nan", decimal(GeneralSettings::manualSpeed), "1481"},
        {"decimal", general, "manualSpeed", "fast", decimal(GeneralSettings::manualSpeed), "1481"},
        {"decimal", saved, "range", "2.5", range, "2.5"},
        {"decimal", saved, "range", "inf", range, absent},
        {"decimal", saved, "range", "true", range, absent},

        // Texts: one text; a list from an unquoted comma or a value of another kind is the default.
        {"text", general, "logLocation", "/data/logs", logLocation, "/data/logs"},
        {"text", general, "logLocation", "\"/data/a,b\"", textValue(GeneralSettings::logLocation), "/data/a,b"},
        {"text", general, "logLocation", "/data/a,b", logLocation, documents},
        {"text", general, "logLocation", R"(@Variant(\0\0\0\x2\0\0\0\x5))", logLocation, documents},
        {"text", general, "logLocation", nullptr, logLocation, documents},
        {"text", VideoExportSettings::group, "TimeZone", nullptr, textValue(VideoExportSettings::timeZone),
            QString::fromUtf8(QTimeZone::systemTimeZoneId())},

        // Points and sizes: only in Qt's own forms; a size with a negative side is none.
        {"point", displays, "fpsDisplayPosition", "@Point(10 20)", point(AdditionalDisplays::fps.position), "10 20"},
        {"point", displays, "fpsDisplayPosition", "10 20", point(AdditionalDisplays::fps.position), "80 8"},
        {"point", displays, "fpsDisplayPosition", "@Size(10 20)", point(AdditionalDisplays::fps.position), "80 8"},
        {"point", SonarControlToolbar::group, "rangeControlPosition", "banana",
            point(SonarControlToolbar::range.position), "0 0"},
        {"size", displays, "fpsDisplaySize", "@Size(120 80)", size(AdditionalDisplays::fps.size), "120x80"},
        {"size", displays, "fpsDisplaySize", "@Size(-1 80)", size(AdditionalDisplays::fps.size), "300x200"},
        {"size", displays, "fpsDisplaySize", "banana", size(AdditionalDisplays::fps.size), "300x200"},

        // Shortcuts: the editor has defaults, the toolbars none; text naming no keys is no key for both.
        {"shortcut", CaptureToolbar::group, "stillCaptureShortcut", "Ctrl+Shift+R",
            shortcut(CaptureToolbar::stillCapture, false), "Ctrl+Shift+R"},
        {"shortcut", CaptureToolbar::group, "stillCaptureShortcut", nullptr,
            shortcut(CaptureToolbar::stillCapture, true), "C"},
        {"shortcut", CaptureToolbar::group, "stillCaptureShortcut", nullptr,
            shortcut(CaptureToolbar::stillCapture, false), ""},
        {"shortcut", CaptureToolbar::group, "stillCaptureShortcut", "", shortcut(CaptureToolbar::stillCapture, true),
            ""},
        {"shortcut", CaptureToolbar::group, "stillCaptureShortcut", "Ctrl+Banana",
            shortcut(CaptureToolbar::stillCapture, true), ""},
        {"shortcut", CaptureToolbar::group, "stillCaptureShortcut", "Ctrl+A, B",
            shortcut(CaptureToolbar::stillCapture, false), "Ctrl+A, B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readBack(c), c.expected)
            << c.what << ": [" << c.group << "] " << c.name << "=" << (c.text != nullptr ? c.text : "(absent)");
    }
}

// What one component writes, every other reads back as written, in this run and from the file.
TEST(SettingsGroupTest, WrittenValuesReadBackAlike)
{
    using namespace Key;
    Testing::clearSettings();
    {
        const auto settings = Settings::openSettingsFile();
        Settings::SettingsGroup group(*settings, GeneralSettings::group);
        group.write(GeneralSettings::autoConnect, true);
        group.write(GeneralSettings::manualSpeed, 1234.5678912345);
        group.write(GeneralSettings::logLocation, QStringLiteral("/data/a,b"));
    }
    for (int pass = 0; pass < 2; ++pass) {
        const auto settings = Settings::openSettingsFile();
        const Settings::SettingsGroup group(*settings, GeneralSettings::group);
        EXPECT_TRUE(group.read(GeneralSettings::autoConnect)) << pass;
        // Outside the limits: the default.
        EXPECT_EQ(group.read(GeneralSettings::manualSpeed), 1481.0) << pass;
        EXPECT_EQ(group.read(GeneralSettings::logLocation), "/data/a,b") << pass;
        settings->sync();
    }
    const auto settings = Settings::openSettingsFile();
    {
        Settings::SettingsGroup group(*settings, GeneralSettings::group);
        // Kept to ten significant digits, as the panel has always written it.
        group.write(GeneralSettings::manualSpeed, 1500.123456789);
    }
    settings->sync();
    EXPECT_EQ(Testing::readSetting("GeneralSettings/manualSpeed").toString(), "1500.123457");
}

// A key read or written in a group it does not belong to is a slip of the program; the group closes all the same.
TEST(SettingsGroupTest, AKeyOfAnotherGroupIsRefusedAndTheGroupStillCloses)
{
    const auto settings = Settings::openSettingsFile();
    EXPECT_THROW(
        {
            const Settings::SettingsGroup group(*settings, Key::PaletteControl::group);
            group.read(Key::GeneralSettings::autoConnect);
        },
        std::logic_error);
    EXPECT_TRUE(settings->group().isEmpty());
    EXPECT_THROW(
        {
            Settings::SettingsGroup group(*settings, Key::PaletteControl::group);
            group.write(Key::GeneralSettings::autoConnect, true);
        },
        std::logic_error);
    EXPECT_TRUE(settings->group().isEmpty());
    EXPECT_FALSE(settings->contains(QStringLiteral("PaletteControl/autoConnect")));
}

} // namespace
