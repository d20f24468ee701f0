#include "app/Settings/SettingsValues.h"

#include "app/Settings/SettingsFile.h"
#include "app/testing/AppTestSupport.h"

#include <QSettings>
#include <gtest/gtest.h>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;

namespace {

// Values as a hand-edited file holds them, read as a number with the fallback 42 and as a flag with the fallback
// false.
TEST(SettingsValuesTest, TextOfTheWrongTypeGivesTheDefault)
{
    struct Case
    {
        const char* text;
        int asInt; // with fallback 42
        bool asBool; // with fallback false
    };
    const std::vector<Case> cases {
        {"7", 7, true},
        {"-10", -10, true},
        {" 400 ", 400, true},
        {"0", 0, false},
        {"true", 42, true},
        {"FALSE", 42, false},
        {"banana", 42, false},
        {"12abc", 42, false},
        {"1.5", 42, false},
        {"99999999999", 42, true},
        {"", 42, false},
        {"1, 2", 42, false},
        {"@Point(1 2)", 42, false},
    };
    std::string ini = "[Values]\n";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ini += "key" + std::to_string(i) + "=" + cases[i].text + "\n";
    }
    Testing::writeSettingsFileText(ini);

    const auto settings = Settings::openSettingsFile();
    settings->beginGroup("Values");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QString key = QString("key%1").arg(i);
        EXPECT_EQ(Settings::readInt(*settings, key, 42), cases[i].asInt) << cases[i].text;
        EXPECT_EQ(Settings::readBool(*settings, key, false), cases[i].asBool) << cases[i].text;
    }
    EXPECT_EQ(Settings::readInt(*settings, "missing", 42), 42);
    EXPECT_TRUE(Settings::readBool(*settings, "missing", true));
}

TEST(SettingsValuesTest, ValuesWrittenInThisRunReadBackWithTheirType)
{
    const auto settings = Settings::openSettingsFile();
    settings->setValue("written/number", 200);
    settings->setValue("written/flag", false);
    EXPECT_EQ(Settings::readInt(*settings, "written/number", 0), 200);
    EXPECT_FALSE(Settings::readBool(*settings, "written/flag", true));
    // A flag is not a number, and a number read as a flag is true unless 0.
    EXPECT_EQ(Settings::readInt(*settings, "written/flag", 5), 5);
    EXPECT_TRUE(Settings::readBool(*settings, "written/number", false));
}

} // namespace
