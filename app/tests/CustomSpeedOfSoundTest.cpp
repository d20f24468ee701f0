/*
 * Tests how a custom speed of sound is read and shown: typed in the operator's unit, returned in
 * metres per second. A table gives the bounds and the default of each unit as texts, and the same
 * unit object goes to the error text, the reading and the formatting, so the three are held to
 * agree.
 */
#include "app/Settings/CustomSpeedOfSound.h"

#include "app/Application/UnitChoices.h"

#include <gtest/gtest.h>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;

namespace {

struct SpeedUnit
{
    int choice;
    QString lowest; // the bounds as the error names them
    QString highest;
    QString symbol;
    QString defaultShown;
};

// Both bounds as the error shows them may be typed; a tenth beyond either is refused.
TEST(CustomSpeedOfSoundTest, EveryUnitNamesBoundsThatCanBeTyped)
{
    // The bounds are rounded inwards to a tenth: 1300 m/s is about 2908.02 mph and is named as
    // 2908.1, since 2908.0 would be refused.
    const std::vector<SpeedUnit> units {{0, "1300", "1800", "m/s", "1481"}, {1, "1421.7", "1968.4", "yd/s", "1619.6"},
        {2, "4265.1", "5905.5", "fps", "4858.9"}, {3, "2908.1", "4026.4", "mph", "3312.9"},
        {4, "4680", "6480", "km/h", "5331.6"}};
    for (const SpeedUnit& row : units) {
        const auto unit = UnitChoices::makeSpeedUnit(row.choice);
        SCOPED_TRACE(row.symbol.toStdString());
        EXPECT_EQ(CustomSpeedOfSound::describeAllowedRange(*unit),
            "The speed of sound must be between " + row.lowest + " and " + row.highest + " " + row.symbol + ".");
        EXPECT_TRUE(CustomSpeedOfSound::read(row.lowest, *unit));
        EXPECT_TRUE(CustomSpeedOfSound::read(row.highest, *unit));
        EXPECT_FALSE(CustomSpeedOfSound::read(QString::number(row.lowest.toDouble() - 0.1), *unit));
        EXPECT_FALSE(CustomSpeedOfSound::read(QString::number(row.highest.toDouble() + 0.1), *unit));
        EXPECT_EQ(CustomSpeedOfSound::format(CustomSpeedOfSound::defaultMetresPerSecond, *unit), row.defaultShown);
        EXPECT_NEAR(*CustomSpeedOfSound::read(row.defaultShown, *unit), 1481.0, 0.05);
    }
}

TEST(CustomSpeedOfSoundTest, TextsThatAreNoSpeedAreRefused)
{
    const auto metresPerSecond = UnitChoices::makeSpeedUnit(0);
    // The last two begin like numbers, but 1500m ends in a letter, and 1e3, even if read as 1000,
    // would lie below 1300.
    for (const char* text : {"", "fast", "inf", "nan", "-1500", "1500m", "1e3"}) {
        EXPECT_FALSE(CustomSpeedOfSound::read(QString::fromLatin1(text), *metresPerSecond)) << text;
    }
    EXPECT_EQ(CustomSpeedOfSound::read(" 1500.5 ", *metresPerSecond), 1500.5);
}

} // namespace
