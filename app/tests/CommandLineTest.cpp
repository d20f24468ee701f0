#include "app/Application/CommandLine.h"

#include "app/testing/AppTestSupport.h"
#include "core/testing/TemporaryFolder.h"
#include "core/testing/UnprivilegedFileAccess.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using CorvaneNerith::TalvexLumora::getLogFileFromCommandLine;
using CorvaneNerith::TalvexLumora::isHelpRequested;

namespace {

struct ArgumentCase
{
    const char* name;
    // What the first argument names, made below the test folder ("" for no argument at all).
    std::string argument;
    bool opens;
};

void PrintTo(const ArgumentCase& argumentCase, std::ostream* out)
{
    *out << argumentCase.name;
}

class CommandLineTest : public ::testing::TestWithParam<ArgumentCase>
{
protected:
    CommandLineTest()
    {
        std::ofstream(folder.pathOf("survey.talvex")) << "not checked here";
        std::ofstream(folder.pathOf("survey.TALVEX")) << "x";
        std::ofstream(folder.pathOf("survey.talvex.bak")) << "x";
        std::filesystem::create_directory(folder.pathOf("folder.talvex"));
        std::filesystem::create_symlink("loop-b.talvex", folder.pathOf("loop-a.talvex"));
        std::filesystem::create_symlink("loop-a.talvex", folder.pathOf("loop-b.talvex"));
    }

    CorvaneNerith::Testing::TemporaryFolder folder;
};

// Only something that exists and ends exactly in ".talvex" is opened; every other argument, also one the system
// cannot look at for another reason than a permission, is ignored quietly.
TEST_P(CommandLineTest, OpensOnlyAnExistingTalvexPath)
{
    const ArgumentCase& argumentCase = GetParam();
    const std::string program = "TalvexLumora";
    std::vector<std::string> arguments {program};
    if (!argumentCase.argument.empty()) {
        const bool absolute = argumentCase.argument.front() == '/';
        arguments.push_back(absolute ? argumentCase.argument : folder.pathOf(argumentCase.argument));
    }
    arguments.push_back(folder.pathOf("survey.talvex")); // a second argument never counts
    std::vector<const char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    const int argc = argumentCase.argument.empty() ? 1 : 2;

    const auto opened = getLogFileFromCommandLine(argc, argv.data());

    ASSERT_EQ(opened.has_value(), argumentCase.opens);
    if (opened) {
        EXPECT_EQ(opened->string(), arguments[1]);
    }
}

const std::string tooLong = std::string(5000, 'a') + ".talvex";

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLineTest,
    ::testing::Values(ArgumentCase {"none", "", false}, ArgumentCase {"existing", "survey.talvex", true},
        ArgumentCase {"missing", "absent.talvex", false}, ArgumentCase {"upper case", "survey.TALVEX", false},
        ArgumentCase {"other extension", "survey.talvex.bak", false},
        // A folder exists too: the controller then reports that it is not a log file.
        ArgumentCase {"folder", "folder.talvex", true}, ArgumentCase {"link loop", "loop-a.talvex", false},
        ArgumentCase {"name too long", tooLong, false}),
    CorvaneNerith::TalvexLumora::Testing::CaseName());

} // namespace

// A recording in a folder the operator may not enter cannot be looked at, yet it is there: the controller is asked to
// open it, and says why it cannot.
TEST(CommandLineAccessTest, RecordingInAFolderThatMayNotBeEnteredIsPassedOn)
{
    using CorvaneNerith::Testing::UnprivilegedFileAccess;
    CorvaneNerith::Testing::TemporaryFolder folder;
    UnprivilegedFileAccess::allowReading(folder.getPath());
    std::filesystem::create_directory(folder.pathOf("locked"));
    std::ofstream(folder.pathOf("locked/survey.talvex")) << "x";
    UnprivilegedFileAccess::allowNothing(folder.pathOf("locked"));
    const std::string argument = folder.pathOf("locked/survey.talvex");
    const char* const argv[] = {"TalvexLumora", argument.c_str()};
    std::optional<std::filesystem::path> opened;
    {
        const UnprivilegedFileAccess operatorAccess;
        opened = getLogFileFromCommandLine(2, argv);
    }
    UnprivilegedFileAccess::allowReading(folder.pathOf("locked"));
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->string(), argument);
}

// Only a first argument of exactly "--help" or "-h" asks for the usage text; a log file named first is opened as ever.
TEST(CommandLineHelpTest, OnlyAFirstArgumentOfHelpAsksForTheUsage)
{
    const struct
    {
        std::vector<const char*> arguments;
        bool help;
    } cases[] = {
        {{"TalvexLumora"}, false},
        {{"TalvexLumora", "--help"}, true},
        {{"TalvexLumora", "-h"}, true},
        {{"TalvexLumora", "--help=all"}, false},
        {{"TalvexLumora", "-help"}, false},
        {{"TalvexLumora", "survey.talvex", "--help"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isHelpRequested(static_cast<int>(c.arguments.size()), c.arguments.data()), c.help)
            << (c.arguments.size() > 1 ? c.arguments[1] : "no argument");
    }
}
