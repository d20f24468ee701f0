// A video exported from the export dialog in the real window, with the real controller, on a log file written by
// the log library, read back with OpenCV.
#include "app/Controller/MainController.h"
#include "app/tests/ExportDialogTestSupport.h"
#include "gui/Widgets/Controls/RangeSlider.h"
#include "gui/testing/EventLoopWait.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <opencv2/videoio.hpp>

using namespace CorvaneNerith;
using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::ExportDialogTesting;
using GUI::Testing::waitUntil;
using GUI::Widgets::Controls::RangeSlider;

namespace {

// "Video" then the options' Export, with playback running: playback is paused, the selected range becomes a video
// beside the log, and the controller's toast tells it is done.
TEST(ExportDialogVideoTest, VideoFromTheDialogEndsWithItsToast)
{
    ProgramWithLog p;
    p.toolbar().findChild<QAbstractButton*>(QStringLiteral("playButton"))->click();
    runExportDialog(p.exportButton(), *p.modal, [](ExportModal& modal) {
        modal.findChild<RangeSlider*>(QStringLiteral("exportRangeSlider"))->setSpan(5, 20);
        chooseVideo(modal);
    });
    ASSERT_TRUE(p.modal->getVideoOptionsDialog()->isVisible());
    confirmVideoOptions(*p.modal);

    EXPECT_TRUE(waitUntil([&] {
        return TalvexLumora::Testing::isToastShown(p.window, QStringLiteral("Export finished successfully!"));
    }));
    EXPECT_FALSE(p.toolbar().isPlaying());
    const std::filesystem::path video = p.folder.getPath() / "survey_exported.avi";
    ASSERT_TRUE(std::filesystem::exists(video));
    cv::VideoCapture capture(video.string());
    ASSERT_TRUE(capture.isOpened());
    cv::Mat frame;
    EXPECT_TRUE(capture.read(frame));
    EXPECT_EQ(frame.cols, 1920);
}

} // namespace
