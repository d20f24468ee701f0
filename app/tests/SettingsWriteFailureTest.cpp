// A settings file that cannot be written: the cause as the operator reads it, and the one warning in the window.
#include "app/Settings/SettingsWriteFailure.h"

#include "app/Settings/SettingsFile.h"
#include "app/testing/AppTestSupport.h"
#include "core/testing/TemporaryFolder.h"
#include "core/testing/UnprivilegedFileAccess.h"
#include "gui/testing/EventLoopWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::GUI::Testing::waitUntil;
namespace WriteFailure = Settings::WriteFailure;
using CorvaneNerith::Testing::UnprivilegedFileAccess;

namespace {

const QString consequence = QStringLiteral(" Changes made now are lost when the program ends.");

// No file of this process may grow beyond 0 bytes while this lives, as on a full disk.
class NoRoom
{
public:
    NoRoom()
        : previousHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &previous);
        const rlimit none {0, previous.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoRoom()
    {
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    NoRoom(const NoRoom&) = delete;
    NoRoom& operator=(const NoRoom&) = delete;

private:
    rlimit previous {};
    void (*previousHandler)(int);
};

bool touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

struct CauseCase
{
    const char* name;
    // Makes the fixture in the folder and returns the settings file's path.
    std::function<QString(const QString& folder)> make;
    const char* expected; // what the text says after the path and ": "
    bool needsPermissions = false; // root writes where permissions forbid it
    bool withoutRoom = false;
};

void PrintTo(const CauseCase& causeCase, std::ostream* out)
{
    *out << causeCase.name;
}

class SettingsWriteFailureCause : public ::testing::TestWithParam<CauseCase>
{
};

// Each cause in the system's own words, as the log files give them, after the file's path.
TEST_P(SettingsWriteFailureCause, NamesThePathAndTheCause)
{
    const CauseCase& c = GetParam();
    CorvaneNerith::Testing::TemporaryFolder temporary;
    const QString folder = QString::fromStdString(temporary.getPath().string());
    const QString path = c.make(folder);

    WriteFailure::Cause cause;
    if (c.withoutRoom) {
        const NoRoom noRoom;
        cause = WriteFailure::findCause(path);
    } else if (c.needsPermissions) {
        // Root passes every permission check: the cause is looked for as the operator.
        UnprivilegedFileAccess::allowReading(temporary.getPath());
        const UnprivilegedFileAccess operatorAccess;
        cause = WriteFailure::findCause(path);
    } else {
        cause = WriteFailure::findCause(path);
    }
    QFile::setPermissions(folder + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString expected = QString(c.expected).replace("<folder>", folder);
    EXPECT_EQ(WriteFailure::describe(path, cause),
        "Settings cannot be saved to " + path + ": " + expected + "." + consequence);
    // The trial write leaves nothing behind.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Hidden | QDir::Files).filter(".settings-trial"),
        QStringList());
}

INSTANTIATE_TEST_SUITE_P(Causes, SettingsWriteFailureCause,
    ::testing::Values(CauseCase {"a folder on the way is a file",
                          [](const QString& folder) {
                              touch(folder + "/config");
                              return folder + "/config/Corvane Nerith/Talvex Lumora.ini";
                          },
                          "Not a directory (<folder>/config is a file)"},
        CauseCase {"the file is a folder",
            [](const QString& folder) {
                QDir(folder).mkpath("Talvex Lumora.ini");
                return folder + "/Talvex Lumora.ini";
            },
            "Is a directory"},
        CauseCase {"a folder that takes no new files",
            [](const QString& folder) {
                QDir(folder).mkdir("locked");
                QFile::setPermissions(folder + "/locked", QFile::ReadOwner | QFile::ExeOwner);
                return folder + "/locked/Corvane Nerith/Talvex Lumora.ini";
            },
            "Permission denied", true},
        CauseCase {"a file that cannot be written",
            [](const QString& folder) {
                touch(folder + "/Talvex Lumora.ini");
                QFile::setPermissions(folder + "/Talvex Lumora.ini", QFile::ReadOwner);
                return folder + "/Talvex Lumora.ini";
            },
            "Permission denied", true},
        CauseCase {"no room for the file", [](const QString& folder) { return folder + "/Talvex Lumora.ini"; },
            "File too large", false, true},
        CauseCase {"no cause to be found", [](const QString& folder) { return folder + "/Talvex Lumora.ini"; },
            "The file could not be written"}),
    Testing::CaseName());

// The configuration folder is a file while this lives (the folder itself is kept aside), as when ~/.config is one.
class ConfigurationFolderIsAFile
{
public:
    ConfigurationFolderIsAFile()
        : folder(qEnvironmentVariable("XDG_CONFIG_HOME"))
        , aside(folder + ".aside")
    {
        QDir().rename(folder, aside);
        touch(folder);
    }
    ~ConfigurationFolderIsAFile()
    {
        QFile::remove(folder);
        QDir().rename(aside, folder);
    }
    ConfigurationFolderIsAFile(const ConfigurationFolderIsAFile&) = delete;
    ConfigurationFolderIsAFile& operator=(const ConfigurationFolderIsAFile&) = delete;

    const QString folder;

private:
    const QString aside;
};

// The program writes its settings at every start; when the file cannot take them, the window says so, once, however
// often the program writes again.
TEST(SettingsWriteFailureTest, AConfigurationFolderThatIsAFileIsToldOnceInTheWindow)
{
    const ConfigurationFolderIsAFile configuration;
    Testing::RunningProgram program;
    const QWidget& window = program.getWindow();
    const QString expected = "Settings cannot be saved to " + configuration.folder
        + "/Corvane Nerith/Talvex Lumora.ini: Not a directory (" + configuration.folder + " is a file)." + consequence;
    ASSERT_TRUE(waitUntil([&] { return Testing::isToastShown(window, expected); }))
        << Testing::getShownToastTexts(window).join('\n').toStdString();

    for (const bool value : {true, false}) {
        const auto settings = Settings::openSettingsFile();
        settings->setValue("GeneralSettings/autoConnect", value);
        Settings::writeUnlessHeld(*settings);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(Testing::getShownToastTexts(window).filter("Settings cannot be saved").size(), 1);
}

// A file that must be mended before it can be read, on a disk without room: the program reads it as empty and says,
// at the first change, that nothing can be saved, with the cause met when mending it.
TEST(SettingsWriteFailureTest, AFileThatCannotBeMendedIsToldAtTheFirstChange)
{
    Testing::RunningProgram program;
    const QWidget& window = program.getWindow();
    Testing::writeSettingsFileText("[GeneralSettings]\nareaUnitIndex=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\n");
    std::unique_ptr<QSettings> settings;
    {
        const NoRoom noRoom;
        settings = Settings::openSettingsFile();
    }
    // Mended now that there is room, before anything else of the program reads the file.
    const QString path = Testing::getSettingsFilePath();
    EXPECT_EQ(settings->value("GeneralSettings/areaUnitIndex"), QVariant());
    QCoreApplication::processEvents();
    EXPECT_TRUE(Testing::getShownToastTexts(window).filter("Settings cannot be saved").isEmpty());

    settings->setValue("GeneralSettings/themeIndex", 3);
    Settings::writeUnlessHeld(*settings);

    EXPECT_TRUE(
        Testing::isToastShown(window, "Settings cannot be saved to " + path + ": File too large." + consequence))
        << Testing::getShownToastTexts(window).join('\n').toStdString();
}

} // namespace
