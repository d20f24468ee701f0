#include "app/Settings/SettingsFile.h"

#include "app/Application/UnitChoices.h"
#include "app/Settings/SettingsValues.h"
#include "app/Settings/StoredValueCheck.h"
#include "app/testing/AppTestSupport.h"
#include "core/Units/AbstractUnit.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;

namespace {

// A list claiming 2^31 - 1 items, as an INI file holds it: Qt would ask for 16 GiB before reading a single one.
const std::string hugeList = R"(@Variant(\0\0\0\t\x7f\xff\xff\xff))";

// The file's bytes as they are: the test support's reads open the settings, which mends the file first.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ino_t inodeOf(const QString& path)
{
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// The value under every group the program reads, beside a value of the same group that must survive. The program
// starts with the key's default, the other values reach their components and stay in the file.
TEST(SettingsFileTest, AnUnreadableValueInEveryGroupLeavesTheProgramStartingWithTheRestOfTheFile)
{
    const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> groups {
        {"GeneralSettings", {"areaUnitIndex", "distanceUnitIndex=2"}},
        {"SavedSonar-40501", {"range", "gain=55"}},
        {"SonarControlToolbar", {"rangeControlDocked", "increaseRangeShortcut=X"}},
        {"PlaybackToolbar", {"bookmarkControlsDocked", "speedButtonChecked=false"}},
        {"PlaybackControlToolbar", {"playPauseShortcut", "toggleLoopShortcut=J"}},
        {"CaptureToolbar", {"stillCaptureShortcut", "startStopLoggingShortcut=K"}},
        {"DisplayControlToolbar", {"horizontalFlipButtonChecked", "nextPaletteShortcut=N"}},
        {"PaletteControl", {"palette", "firePaletteModifier=100"}},
        {"OverlayFeaturesControl", {"rangeArcsEnabled", "sectorLinesEnabled=false"}},
        {"RotationControl", {"displayRotation", "kept=1"}},
        {"AdditionalDisplays", {"fpsDisplayVisible", "zoomDisplayVisible=false"}},
        {"VideoExportSettings", {"TimestampType", "SonarDetailsEnabled=false"}},
    };
    std::string ini;
    for (const auto& [group, keys] : groups) {
        ini += "[" + group + "]\n" + keys.first + "=" + hugeList + "\n" + keys.second + "\n";
    }
    Testing::writeSettingsFileText(ini);

    {
        Testing::RunningProgram program;
        EXPECT_EQ(program.getApplication().getAreaUnit()->getSymbol(),
            UnitChoices::makeAreaUnit(LumoraApplication::SquareMetres)->getSymbol());
        EXPECT_EQ(program.getApplication().getDistanceUnit()->getSymbol(),
            UnitChoices::makeDistanceUnit(LumoraApplication::Feet)->getSymbol());
    }

    EXPECT_FALSE(readBytes(Testing::getSettingsFilePath()).contains("@Variant("));
    for (const auto& [group, keys] : groups) {
        const auto equals = keys.second.find('=');
        const QString key = QString::fromStdString(group + "/" + keys.second.substr(0, equals));
        EXPECT_EQ(Testing::readSetting(key).toString().toStdString(), keys.second.substr(equals + 1)) << group;
    }
}

struct DisguiseCase
{
    const char* name;
    // The line of the key "bad", as the file holds it.
    std::string line;
    // What stays of the line (a comment that followed it).
    std::string left;
};

void PrintTo(const DisguiseCase& disguiseCase, std::ostream* out)
{
    *out << disguiseCase.name;
}

class SettingsFileDisguiseTest : public ::testing::TestWithParam<DisguiseCase>
{
};

// However the file writes the value, it is taken out, alone: the file keeps every other byte.
TEST_P(SettingsFileDisguiseTest, TheValueIsTakenOutAndEverythingElseKept)
{
    const std::string before = "; settings\n[Group]\nfirst=1\n";
    const std::string after = "last=2\n[Other]\nkept=\"a, b\"\n";
    const std::string text = before + GetParam().line + "\n" + after;

    const auto cleaned = Settings::withoutUnreadableValues(QByteArray::fromStdString(text));

    ASSERT_TRUE(cleaned.has_value());
    EXPECT_EQ(cleaned->toStdString(), before + GetParam().left + after);
}

INSTANTIATE_TEST_SUITE_P(Lines, SettingsFileDisguiseTest,
    ::testing::Values(DisguiseCase {"plain", "bad=" + hugeList, ""},
        DisguiseCase {"quoted", "bad=\"" + hugeList + "\"", ""},
        DisguiseCase {"an item of a list", "bad=1, " + hugeList, ""},
        DisguiseCase {"at sign as a hex escape", R"(bad=\x40Variant(\0\0\0\t\x7f\xff\xff\xff))", ""},
        DisguiseCase {"at sign as an octal escape", R"(bad=\100Variant(\0\0\0\t\x7f\xff\xff\xff))", ""},
        DisguiseCase {"across an escaped line end", "bad=@Vari\\\nant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)", ""},
        DisguiseCase {"blanks and a comment", "bad =  " + hugeList + "  ; note", "; note\n"},
        DisguiseCase {"raw bytes", std::string("bad=@Variant(\0\0\0\t\x7f\xff\xff\xff)", 22), ""},
        DisguiseCase {"line ends of two bytes", "bad=" + hugeList + "\r", ""},
        DisguiseCase {"date-time form", R"(bad=@DateTime(\0\0\0\t\0\x7f\xff\xff\xff))", ""}),
    Testing::CaseName());

TEST(SettingsFileTest, AFileWithAByteOrderMarkIsReadAsQtReadsIt)
{
    const QByteArray text = "\xef\xbb\xbf[Group]\nbad=" + QByteArray::fromStdString(hugeList) + "\nkept=1\n";
    const auto cleaned = Settings::withoutUnreadableValues(text);
    ASSERT_TRUE(cleaned.has_value());
    EXPECT_EQ(*cleaned, QByteArray("\xef\xbb\xbf[Group]\nkept=1\n"));
}

// Values as Qt writes them for what the program stores leave the file untouched: it is not even written again.
TEST(SettingsFileTest, AReadableFileIsLeftAlone)
{
    Testing::seedSettings({{"Group/number", 3}, {"Group/point", QPoint(1, 2)}, {"Group/size", QSize(3, 4)},
        {"Group/text", "a, \"b\""}, {"Group/list", QStringList {"x", "y"}}, {"Group/real", 1.5f},
        {"Group/nested", QVariantList {1, QVariantMap {{"k", 2.5}}}}});
    const QString path = Testing::getSettingsFilePath();
    const QByteArray before = readBytes(path);
    const ino_t inode = inodeOf(path);
    ASSERT_TRUE(before.contains("@Variant("));

    const auto settings = Settings::openSettingsFile();

    EXPECT_EQ(Settings::readValue(*settings, "Group/real").toFloat(), 1.5f);
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(inodeOf(path), inode);
}

// A file that cannot be written (here: no file may grow beyond 0 bytes, as on a full disk) counts as unreadable for
// this run: every key reads as absent, nothing is written, and the file stays as it was for a later run.
TEST(SettingsFileTest, AFileThatCannotBeMendedReadsAsEmpty)
{
    const QString path = Testing::getSettingsFilePath();
    Testing::writeSettingsFileText("[GeneralSettings]\nareaUnitIndex=" + hugeList + "\nthemeIndex=2\n");
    const QByteArray before = readBytes(path);

    rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit full {0, limit.rlim_max};
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    const auto settings = Settings::openSettingsFile();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(Settings::readValue(*settings, "GeneralSettings/themeIndex", 0).toInt(), 0);
    EXPECT_EQ(Settings::readValue(*settings, "GeneralSettings/areaUnitIndex", 1).toInt(), 1);
    settings->setValue("GeneralSettings/themeIndex", 3);
    settings->sync();
    EXPECT_EQ(readBytes(path), before);
}

// While writes are held, a change is seen by every settings object of the program at once but reaches the file only
// when the writes are released, even after the object's own write request has come; otherwise writeUnlessHeld
// writes at once.
TEST(SettingsFileTest, HeldWritesReachTheFileWhenReleased)
{
    Testing::clearSettings();
    const QString path = Testing::getSettingsFilePath();
    Settings::holdWrites();
    const auto writer = Settings::openSettingsFile();
    const auto reader = Settings::openSettingsFile();
    writer->setValue("Group/number", 1);
    Settings::writeUnlessHeld(*writer);
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(reader->value("Group/number").toInt(), 1);

    Settings::releaseWrites();
    EXPECT_TRUE(readBytes(path).contains("number=1"));

    writer->setValue("Group/number", 2);
    Settings::writeUnlessHeld(*writer);
    EXPECT_TRUE(readBytes(path).contains("number=2"));
}

} // namespace
