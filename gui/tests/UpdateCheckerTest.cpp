/*
 * Runs the update checker against small shell scripts in temporary folders and checks which of its
 * three result signals follows. checkForUpdate starts a tool with the argument "ch" and derives
 * the result from its output and exit code once the event loop runs, while a refused path is
 * reported before the call returns. startUpdater launches a tool detached, with "--su", and
 * returns whether it did. Where a signal cannot show that a script ran, the script leaves a file
 * behind as evidence.
 */
#include "gui/Tools/UpdateChecker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using CorvaneNerith::GUI::Tools::UpdateChecker;

namespace {

// Every tool script first insists on being called with exactly the argument "ch".
QString writeTool(const QString& path, const QByteArray& body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }
    // With other arguments the script exits with 3 before its body runs, so a test that expects an
    // available or a none result fails as well.
    file.write("#!/bin/sh\n[ \"$#\" -eq 1 ] && [ \"$1\" = ch ] || exit 3\n");
    file.write(body);
    file.write("\n");
    // Closing flushes the buffered text, so the script is complete on disk before anything starts
    // it.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Spies on the three outcomes of one checker. The counts add up over the life of this object, so a
// test that makes several checks waits for the running total.
struct Results
{
    explicit Results(UpdateChecker& checker)
        : available(&checker, &UpdateChecker::updateAvailable)
        , none(&checker, &UpdateChecker::noUpdatesAvailable)
        , failed(&checker, &UpdateChecker::error)
    {
    }
    int total() const { return available.count() + none.count() + failed.count(); }
    bool waitFor(int count)
    {
        // Returns as soon as the total is reached, so it cannot notice a surplus signal; tests
        // compare the exact total afterwards.
        return QTest::qWaitFor([&] { return total() >= count; }, 10000);
    }

    QSignalSpy available;
    QSignalSpy none;
    QSignalSpy failed;
};

enum class Expected
{
    Available,
    None,
    Error,
};

TEST(UpdateChecker, ReadsTheToolsAnswerFromItsOutputAndExitCode)
{
    // The marker is case-sensitive and counts only on standard output with exit code 0. The
    // two-part case prints its halves 50 ms apart, so the output has to be joined before it is
    // searched. In the crash case $$ is the shell's own process id, so the script kills itself
    // after printing the marker.
    const struct
    {
        const char* name;
        QByteArray body;
        Expected expected;
    } cases[] = {
        {"marker among other text", "echo 'Fetching meta information'; echo 'x <updates> y'; exit 0",
            Expected::Available},
        {"marker in capitals only", "echo '<UPDATES>'", Expected::None},
        {"marker with exit code 1", "echo '<updates>'; exit 1", Expected::Error},
        {"empty output", "exit 0", Expected::None},
        {"marker after a NUL", "printf 'none\\000<updates>'", Expected::None},
        {"marker written in two parts", "printf '<upd'; sleep 0.05; printf 'ates>'", Expected::Available},
        {"marker on the error output only", "echo '<updates>' >&2", Expected::None},
        {"crash", "echo '<updates>'; kill -SEGV $$", Expected::Error},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The index gives each case a file of its own, tool0.sh to tool7.sh.
        const QString tool = writeTool(folder.filePath(QString("tool%1.sh").arg(index++)), c.body);
        UpdateChecker checker;
        Results results(checker);
        checker.checkForUpdate(tool.toStdString());
        // No events have been processed since the call, so a signal counted here would have been
        // emitted inside it.
        EXPECT_EQ(results.total(), 0) << "the result comes from the event loop";
        ASSERT_TRUE(results.waitFor(1));
        // Gives a second, unwanted signal the chance to arrive before the total is compared with
        // 1.
        QCoreApplication::processEvents();
        EXPECT_EQ(results.total(), 1);
        EXPECT_EQ(results.available.count(), c.expected == Expected::Available ? 1 : 0);
        EXPECT_EQ(results.none.count(), c.expected == Expected::None ? 1 : 0);
        EXPECT_EQ(results.failed.count(), c.expected == Expected::Error ? 1 : 0);
        EXPECT_FALSE(checker.isChecking());
    }
}

TEST(UpdateChecker, RefusesPathsThatAreNotAnAbsoluteExecutableFileBeforeReturning)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString plainFile = folder.filePath("notExecutable.sh");
    // The body creates "ran" in the working directory, which is this folder during the loop, so
    // the file would betray a script started with "ch".
    writeTool(plainFile, "touch ran");
    // writeTool made the file executable; taking that permission away leaves a path that is
    // absolute and exists but cannot be run.
    QFile(plainFile).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // This one is executable, so its relative path is the only ground for refusing it.
    writeTool(folder.filePath("relative.sh"), "touch ran");

    const QString paths[] = {
        folder.filePath("missing.sh"),
        folder.path(),
        plainFile,
        "relative.sh",
        "./relative.sh",
        "",
    };
    const QString previous = QDir::currentPath();
    // From here the relative paths below would resolve to the real script.
    QDir::setCurrent(folder.path());
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        UpdateChecker checker;
        Results results(checker);
        checker.checkForUpdate(path.toStdString());
        // Checked without running the event loop, which proves that the refusal is reported during
        // the call.
        EXPECT_EQ(results.failed.count(), 1);
        EXPECT_FALSE(checker.isChecking());
        EXPECT_FALSE(UpdateChecker::startUpdater(path.toStdString()));
    }
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(previous);
    EXPECT_FALSE(QFile::exists(folder.filePath("ran")));
}

TEST(UpdateChecker, NeverRunsAToolPlantedInTheWorkingDirectoryOrOnThePath)
{
    QTemporaryDir planted;
    QTemporaryDir installed;
    ASSERT_TRUE(planted.isValid() && installed.isValid());
    // The planted tool answers whatever it is asked and leaves a trace when it runs.
    const QString plantedTool = planted.filePath(UpdateChecker::toolFileName);
    {
        QFile file(plantedTool);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The trace has an absolute path, so it lands in the planted folder whatever directory the
        // tool runs in.
        file.write(QByteArray("#!/bin/sh\ntouch '") + planted.filePath("ran").toUtf8() + "'\necho '<updates>'\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString realTool = writeTool(installed.filePath(UpdateChecker::toolFileName), "echo 'no updates'");

    const QString previousFolder = QDir::currentPath();
    const QByteArray previousPath = qgetenv("PATH");
    QDir::setCurrent(planted.path());
    // Placed first, the planted folder would win any lookup of the bare file name on the PATH.
    qputenv("PATH", planted.path().toUtf8() + ":" + previousPath);

    UpdateChecker checker;
    Results results(checker);
    // A bare file name is refused like any relative path. That error is the first result, which is
    // why the wait below is for 2.
    checker.checkForUpdate(UpdateChecker::toolFileName);
    EXPECT_EQ(results.failed.count(), 1);
    EXPECT_FALSE(UpdateChecker::startUpdater(UpdateChecker::toolFileName));

    // Same file name, but absolute and in the other folder. It prints no marker, so an available
    // result could only come from the planted tool.
    checker.checkForUpdate(realTool.toStdString());
    ASSERT_TRUE(results.waitFor(2));
    EXPECT_EQ(results.none.count(), 1);
    EXPECT_EQ(results.available.count(), 0);

    QDir::setCurrent(previousFolder);
    qputenv("PATH", previousPath);
    EXPECT_FALSE(QFile::exists(planted.filePath("ran")));
}

TEST(UpdateChecker, GivesOneResultPerCallWhetherChecksFollowOrOverlap)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString available = writeTool(folder.filePath("available.sh"), "echo '<updates>'");
    const QString slow = writeTool(folder.filePath("slow.sh"), "sleep 0.2; echo 'none'");

    UpdateChecker checker;
    Results results(checker);
    checker.checkForUpdate(available.toStdString());
    ASSERT_TRUE(results.waitFor(1));
    checker.checkForUpdate(available.toStdString());
    ASSERT_TRUE(results.waitFor(2));
    QCoreApplication::processEvents();
    EXPECT_EQ(results.available.count(), 2);
    EXPECT_EQ(results.total(), 2);

    // A second check while the first still runs leaves the first one running and reports both.
    checker.checkForUpdate(slow.toStdString());
    // The slow tool sleeps for 0.2 seconds, so it is still running here. With the two earlier
    // results, the overlapping pair brings the total to 4: three available and one none.
    checker.checkForUpdate(available.toStdString());
    EXPECT_TRUE(checker.isChecking());
    ASSERT_TRUE(results.waitFor(4));
    QCoreApplication::processEvents();
    EXPECT_EQ(results.available.count(), 3);
    EXPECT_EQ(results.none.count(), 1);
    EXPECT_EQ(results.total(), 4);
    EXPECT_FALSE(checker.isChecking());
}

TEST(UpdateChecker, DestroyingTheCheckerEndsARunningToolWithoutReporting)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // exec replaces the shell with sleep, so the process the checker started is the sleeping one
    // itself and not a parent of it.
    const QString hanging = writeTool(folder.filePath("hang.sh"), "exec sleep 30");
    int reports = 0;
    {
        UpdateChecker checker;
        // The counter is declared outside the block and outlives the checker, so a signal emitted
        // during destruction would still be counted.
        QObject::connect(&checker, &UpdateChecker::error, [&] { ++reports; });
        QObject::connect(&checker, &UpdateChecker::noUpdatesAvailable, [&] { ++reports; });
        checker.checkForUpdate(hanging.toStdString());
        // Lets the tool get going, so that the checker is destroyed in the middle of a check.
        QTest::qWait(50);
        EXPECT_TRUE(checker.isChecking());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, 0);
}

TEST(UpdateChecker, StartsTheUpdaterDetachedWithItsArgument)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString tool = folder.filePath("updater.sh");
    QFile file(tool);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Records the number of arguments and the first one, as "1:--su", because a detached process
    // reports nothing back to the test.
    file.write(QByteArray("#!/bin/sh\necho \"$#:$1\" > '") + folder.filePath("arguments").toUtf8() + "'\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ASSERT_TRUE(UpdateChecker::startUpdater(tool.toStdString()));
    QFile arguments(folder.filePath("arguments"));
    // The shell creates the file empty before echo writes to it, so existence alone would allow
    // reading too early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return arguments.exists() && arguments.size() > 0; }, 10000));
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    EXPECT_EQ(arguments.readAll().trimmed(), QByteArray("1:--su"));
}

#if defined(CN_MAINTENANCE_TOOL)
// The stand-in of the installer's tool, copied beside a "program" in a fresh folder.
TEST(UpdateChecker, MaintenanceToolStandInOffersUpdatesOnlyWhenItsMarkerSaysSo)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString tool = folder.filePath(UpdateChecker::toolFileName);
    ASSERT_TRUE(QFile::copy(CN_MAINTENANCE_TOOL, tool));

    UpdateChecker checker;
    Results results(checker);
    // No marker file has been written yet, and the tool then reports no updates.
    checker.checkForUpdate(tool.toStdString());
    ASSERT_TRUE(results.waitFor(1));
    EXPECT_EQ(results.none.count(), 1);

    // A version line is offered; an empty line, or a version followed by quotes and angle
    // brackets, gives no offer but is no error either.
    const struct
    {
        QByteArray marker;
        bool offered;
    } markers[] = {{"2.4.0\n", true}, {"\n", false}, {"2.4.0\"/><x\n", false}};
    // Starts at 1 for the check already made and rises before each wait, ending at 4 after the
    // three markers.
    int expectedTotal = 1;
    for (const auto& m : markers) {
        SCOPED_TRACE(m.marker.toStdString());
        QFile marker(folder.filePath("MaintenanceTool.updates"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly | QIODevice::Truncate));
        marker.write(m.marker);
        marker.close();
        // The spy keeps counting across the cases, so only the difference shows what this marker
        // caused.
        const int availableBefore = results.available.count();
        checker.checkForUpdate(tool.toStdString());
        ASSERT_TRUE(results.waitFor(++expectedTotal));
        EXPECT_EQ(results.available.count() - availableBefore, m.offered ? 1 : 0);
    }
    EXPECT_EQ(results.failed.count(), 0);

    EXPECT_EQ(QProcess::execute(tool, {"--su"}), 0);
    EXPECT_NE(QProcess::execute(tool, {"--unknown"}), 0);
}
#endif

} // namespace
