// Test entry of the application's test programs. Every test process gets a home of its own, so that settings files,
// runtime files and anything written to the working folder never meet those of another test or of the user, and a
// locale and time zone that do not depend on the machine. A modal dialog left open fails the test instead of holding
// it until CTest's time-out.
#include "app/testing/AppTestSupport.h"
#include "app/testing/UnansweredModalGuard.h"

#include <QApplication>
#include <QByteArray>
#include <QtGlobal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Qt's platform plugins and Mesa's driver keep allocations until exit; the leak checker would report them as ours.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

class TestHome
{
public:
    TestHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumora-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        home = pattern;
        const auto config = home / "config";
        const auto runtime = home / "runtime";
        const auto work = home / "work";
        std::filesystem::create_directories(config);
        std::filesystem::create_directories(runtime);
        std::filesystem::create_directories(work);
        // Qt refuses a runtime folder that others may enter.
        ::chmod(runtime.c_str(), 0700);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        std::filesystem::current_path(work);
    }

    ~TestHome()
    {
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(home, ignored);
    }

    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

private:
    std::filesystem::path home;
};

QtMessageHandler previousHandler = nullptr;

// Messages that mean a connection or a dialog did not work as the code meant it to.
void failOnBrokenDelivery(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static const char* const failures[] = {
        "Cannot queue arguments",
        "No such signal",
        "No such slot",
        "QDialog::exec: Recursive call",
    };
    for (const char* failure : failures) {
        if (message.contains(QLatin1String(failure))) {
            ADD_FAILURE() << "Qt reported: " << message.toStdString();
        }
    }
    if (previousHandler != nullptr) {
        previousHandler(type, context, message);
    }
}

// Each test starts without settings and ends without an application object, also when a whole program runs in one
// process.
class ProgramPerTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { CorvaneNerith::TalvexLumora::Testing::clearSettings(); }
    void OnTestEnd(const ::testing::TestInfo&) override { CorvaneNerith::TalvexLumora::Testing::quitApplication(); }
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery) needs neither a display nor a home.
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    TestHome home;
    int result = 0;
    {
        QApplication application(argc, argv);
        // Generous: a dialog the test answers closes within a second even on a loaded machine.
        const CorvaneNerith::TalvexLumora::Testing::UnansweredModalGuard modalGuard(std::chrono::seconds(30));
        previousHandler = qInstallMessageHandler(failOnBrokenDelivery);
        ::testing::UnitTest::GetInstance()->listeners().Append(new ProgramPerTest);
        result = RUN_ALL_TESTS();
        qInstallMessageHandler(previousHandler);
    }
    return result;
}
