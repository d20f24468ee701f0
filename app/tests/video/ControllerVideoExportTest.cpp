// The video the controller exports is branded in the theme of the application that owns the controller, whether or
// not a main window is up; a controller of its own brands it in plain colours.
#include "app/Application/LumoraApplication.h"
#include "app/Controller/MainController.h"
#include "app/tests/ExportTestSupport.h"
#include "core/Units/Metres.h"
#include "core/testing/TemporaryFolder.h"
#include "talvex-visualisation/FanDisplay.h"
#include "talvex/testing/PingResultWriter.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::Testing;
using CorvaneNerith::Talvex::Testing::writePingResult;
using CorvaneNerith::Talvex::Visualisation::FanDisplay;
namespace fs = std::filesystem;

namespace {

// How many pixels of the maker logo's band (the top-left quarter, 2.5 % down, a twelfth of the height tall) of the
// video's first frame are close to colour. The logo's second word is drawn in the accent.
int logoPixelsOf(const fs::path& video, const QColor& colour)
{
    cv::VideoCapture capture(video.string());
    cv::Mat frame;
    if (!capture.read(frame)) {
        return -1;
    }
    int count = 0;
    for (int y = 1080 * 25 / 1000 - 2; y <= 1080 * 25 / 1000 + 1080 / 12 + 2; ++y) {
        for (int x = 0; x < frame.cols / 2; ++x) {
            const cv::Vec3b& bgr = frame.at<cv::Vec3b>(y, x);
            if (std::abs(bgr[0] - colour.blue()) < 20 && std::abs(bgr[1] - colour.green()) < 20
                && std::abs(bgr[2] - colour.red()) < 20) {
                ++count;
            }
        }
    }
    return count;
}

TEST(ControllerVideoExportTest, TheOwningApplicationsThemeBrandsTheVideo)
{
    CorvaneNerith::Testing::TemporaryFolder folder {"lumora-controller-video"};
    const std::string path = folder.pathOf("survey.talvex");
    using CorvaneNerith::Talvex::Testing::PingLayout;
    const auto ping = CorvaneNerith::Talvex::Testing::makePingContent(PingLayout::Version1, 64, 64);
    writeRecording(path, {{0, 1700000000000, writePingResult(PingLayout::Version1, ping)}});
    // No main window: the application is set up, as before its window is built, and keeps its controller.
    LumoraApplication* application = LumoraApplication::instance();
    application->setUpApplication(qobject_cast<QApplication*>(QCoreApplication::instance()));
    const QColor accent = application->getThemeColour(QStringLiteral("@accent"));
    ASSERT_NE(accent, QColor(Qt::cyan));
    MainController ownController;
    CorvaneNerith::DataProcessing::Units::Distance::Metres metres;

    const struct
    {
        const char* name;
        MainController& controller;
        QColor accent;
        QColor other;
    } cases[] = {
        {"the application's controller", *application->getController(), accent, Qt::cyan},
        {"a controller of its own", ownController, Qt::cyan, accent},
    };
    for (const auto& c : cases) {
        fs::remove(folder.getPath() / "survey_exported.avi");
        c.controller.openLogFile(path);
        VideoExportSettings settings;
        settings.timestampType = 2;
        settings.distanceUnit = &metres;
        c.controller.exportToVideo(settings, FanDisplay().getCurrentDisplaySettings());
        c.controller.closeLogFile();

        const fs::path video = folder.getPath() / "survey_exported.avi";
        ASSERT_TRUE(fs::exists(video)) << c.name;
        // The edges of the compressed word blend into tints of other colours.
        const int accentPixels = logoPixelsOf(video, c.accent);
        EXPECT_GT(accentPixels, 500) << c.name;
        EXPECT_LT(logoPixelsOf(video, c.other) * 3, accentPixels) << c.name;
    }
}

} // namespace
