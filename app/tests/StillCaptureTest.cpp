// Still images of the display: where they go, how they are named, and what a failure tells (what they show is
// StillPictureTest's subject).
#include "app/Controller/MainController.h"
#include "app/testing/AppTestSupport.h"
#include "app/testing/SonarLogFiles.h"
#include "app/tests/ExportTestSupport.h"
#include "core/testing/TemporaryFolder.h"
#include "gui/testing/EventLoopWait.h"

#include <QDateTime>
#include <QImage>
#include <QImageReader>
#include <QStandardPaths>
#include <filesystem>
#include <gtest/gtest.h>

using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::GUI::Testing::waitUntil;
using CorvaneNerith::Testing::TemporaryFolder;

namespace {

const QString captured = "Still image captured!";

class StillCaptureTest : public ::testing::Test
{
protected:
    StillCaptureTest()
        : controller(program.getController())
        , window(program.getWindow())
    {
        controller.setLogLocation(logFolder.getPath().string());
    }

    // Captures twice within one second of the clock (trying again when the second turns in between); the two
    // pictures' names.
    std::pair<std::filesystem::path, std::filesystem::path> captureTwice(const std::filesystem::path& folder)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            for (const auto& item : std::filesystem::directory_iterator(folder)) {
                if (item.path().filename().string().rfind("Talvex_", 0) == 0) {
                    std::filesystem::remove(item.path());
                }
            }
            const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd_hhmmss");
            controller.stillCapture();
            controller.stillCapture();
            if (QDateTime::currentDateTime().toString("yyyyMMdd_hhmmss") == stamp) {
                const std::string name = "Talvex_" + stamp.toStdString();
                return {folder / name, folder / (name + "_1")};
            }
        }
        ADD_FAILURE() << "the clock's second turned during every attempt";
        return {};
    }

    Testing::RunningProgram program;
    MainController& controller;
    LumoraWindow& window;
    TemporaryFolder logFolder;
};

struct FormatCase
{
    const char* name;
    std::string extension;
    QByteArray readFormat;
};

class StillCaptureFormats : public StillCaptureTest, public ::testing::WithParamInterface<FormatCase>
{
};

// Without an open log file the pictures go to the log folder, named after the second, made unique.
TEST_P(StillCaptureFormats, GoToTheLogFolderInTheChosenFormat)
{
    controller.setCaptureFormat(GetParam().extension);

    const auto [first, second] = captureTwice(logFolder.getPath());

    for (auto path : {first, second}) {
        path += GetParam().extension;
        QImageReader reader(QString::fromStdString(path.string()));
        EXPECT_EQ(reader.format(), GetParam().readFormat) << path;
        EXPECT_EQ(reader.size(), window.getMainAreaWidget()->size() * window.devicePixelRatioF()) << path;
    }
    EXPECT_TRUE(Testing::isToastShown(window, captured));
}

INSTANTIATE_TEST_SUITE_P(Capture, StillCaptureFormats,
    ::testing::Values(FormatCase {"jpeg", ".jpg", "jpeg"}, FormatCase {"png", ".png", "png"}), Testing::CaseName());

// What the picture shows, logos included, is StillPictureTest's subject.
TEST_F(StillCaptureTest, DuringPlaybackPicturesGoBesideTheLogFile)
{
    const TemporaryFolder playedFolder;
    const std::string played = playedFolder.pathOf("survey.talvex");
    {
        Testing::LogFileBuilder builder(played);
        builder.addSource(CN_LogDataSourceType_Sonar, "Talvex R14e", 1u, 1041);
    }
    controller.openLogFile(played);
    controller.setCaptureFormat(".png");

    const auto pictures = captureTwice(playedFolder.getPath());

    const QImage picture(QString::fromStdString(pictures.first.string() + ".png"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), window.getMainAreaWidget()->size() * window.devicePixelRatioF());
    EXPECT_TRUE(std::filesystem::exists(pictures.second.string() + ".png"));
    EXPECT_EQ(Testing::findOnlyLogFile(logFolder.getPath().string()), "");
}

TEST_F(StillCaptureTest, AMissingFolderGetsTheBox)
{
    controller.setLogLocation("");
    controller.setCaptureFormat(".png");
    Testing::ModalDialogAnswer answer("Bad Save Location",
        "The save location for still captures is not valid, this may be because the specified folder has been moved "
        "or deleted. Still capture functionality will be unavailable until the save location is updated, this can "
        "be done in the settings panel.",
        QMessageBox::Ok);
    controller.stillCapture();
    EXPECT_TRUE(answer.isAnswered());
    EXPECT_FALSE(Testing::isToastShown(window, captured));
}

// A fresh account has no documents folder yet: the default log folder is made rather than called moved or deleted.
TEST_F(StillCaptureTest, TheDefaultFolderIsMadeWhenItDoesNotExistYet)
{
    const std::filesystem::path documents
        = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    std::filesystem::remove_all(documents);
    controller.setLogLocation(documents.string());
    controller.setCaptureFormat(".png");
    Testing::ModalDialogAnswer badLocation("Bad Save Location", {}, QMessageBox::Ok);

    controller.stillCapture();

    EXPECT_FALSE(badLocation.isAnswered());
    EXPECT_TRUE(Testing::isToastShown(window, captured));
    EXPECT_TRUE(std::filesystem::is_directory(documents) && !std::filesystem::is_empty(documents));
    std::filesystem::remove_all(documents);
}

// The kernel's process folder is a folder that refuses every new file, even to root.
TEST_F(StillCaptureTest, APictureThatCannotBeStoredIsToldAndLeavesNothing)
{
    controller.setLogLocation("/proc");
    controller.stillCapture();

    EXPECT_TRUE(Testing::isToastShown(window, "The still image could not be saved."));
    EXPECT_FALSE(Testing::isToastShown(window, captured));
    for (const auto& item : std::filesystem::directory_iterator("/proc")) {
        EXPECT_NE(item.path().filename().string().rfind("Talvex_", 0), 0u) << item.path();
    }
}

// A full disk, met early or only by the last bytes: the picture is told as not saved, and neither an empty nor a cut
// picture is left.
TEST_F(StillCaptureTest, APictureCutShortByAFullDiskIsToldAndLeavesNothing)
{
    controller.setCaptureFormat(".png");
    controller.stillCapture();
    std::uintmax_t whole = 0;
    for (const auto& item : std::filesystem::directory_iterator(logFolder.getPath())) {
        whole = item.file_size();
        std::filesystem::remove(item.path());
    }
    ASSERT_GT(whole, 2u);
    const auto shown = [this](const QString& text) { return Testing::getShownToastTexts(window).count(text); };

    for (const std::uintmax_t room : {whole / 2, whole - 1}) {
        SCOPED_TRACE(std::to_string(room) + " of " + std::to_string(whole) + " bytes");
        const int failures = shown("The still image could not be saved.");
        const int successes = shown(captured);
        {
            const Testing::FileSizeLimit limit(room);
            controller.stillCapture();
        }
        EXPECT_EQ(shown("The still image could not be saved."), failures + 1);
        EXPECT_LE(shown(captured), successes);
        EXPECT_TRUE(std::filesystem::is_empty(logFolder.getPath()));
    }
}

} // namespace
