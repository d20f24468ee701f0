// Videos exported from real log files, read back with OpenCV and checked with ffprobe: their format, which image
// every frame shows, their stamps, and what cancelling and failures leave behind.
#include "app/Export/LogFileVideoExport.h"

#include "app/Export/VideoFrameTiming.h"
#include "app/tests/ExportTestSupport.h"
#include "app/tests/LegacyLogTestSupport.h"
#include "core/Units/Metres.h"
#include "core/testing/TemporaryFolder.h"
#include "talvex-visualisation/FanDisplay.h"
#include "talvex/MessageParsing/ParsingFunctions.h"
#include "talvex/ModelSpecs.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::Testing;
using CorvaneNerith::Talvex::Visualisation::FanDisplay;
using CorvaneNerith::Talvex::Visualisation::FanDisplayOptions::DisplaySettings;
namespace fs = std::filesystem;

namespace {

// The oldest OpenGL the program runs on, as the display's own tests use it.
const bool strictGl21Requested = [] {
    // Set while the program's globals are initialised, ahead of any test body, because Mesa reads
    // these when an OpenGL context is created. The final 1 replaces a value already in the
    // environment.
    setenv("MESA_GL_VERSION_OVERRIDE", "2.1", 1);
    setenv("MESA_GLSL_VERSION_OVERRIDE", "120", 1);
    return true;
}();

// A version-1 ping result of 64 beams x 64 range lines: the near half of the range bright and the far half dark, or
// the other way round, so that two of them draw different fans.
std::vector<std::byte> ping(bool brightNear)
{
    using namespace CorvaneNerith::Talvex::Testing;
    PingResultContent content = makePingContent(PingLayout::Version1, 64, 64);
    for (std::size_t i = 0; i < content.image.size(); ++i) {
        const bool near = i < content.image.size() / 2;
        // Bright where both flags agree: ping(true) has 230 in its first 2048 of 4096 samples and
        // 20 in the rest, ping(false) the reverse.
        content.image[i] = near == brightNear ? 230 : 20;
    }
    return writePingResult(PingLayout::Version1, content);
}

struct Video
{
    // Tells a file that could not be opened from one that opens but holds no frame, since both
    // leave frames empty.
    bool opened = false;
    std::vector<cv::Mat> frames;
};

Video readVideo(const fs::path& path)
{
    Video video;
    cv::VideoCapture capture(path.string());
    video.opened = capture.isOpened();
    for (cv::Mat frame; capture.read(frame);) {
        // Copying a cv::Mat shares its pixels, and the capture may decode the next frame into the
        // same buffer. Without the clone, earlier frames could change to show later ones.
        video.frames.push_back(frame.clone());
    }
    return video;
}

bool same(const cv::Mat& a, const cv::Mat& b, const cv::Rect& area = cv::Rect(0, 0, 1920, 1080))
{
    // The infinity norm is the largest difference in any channel of any pixel, so zero means
    // identical. Both frames must have the same size and type and contain the whole area, or
    // OpenCV throws.
    return cv::norm(a(area), b(area), cv::NORM_INF) == 0;
}

// What ffprobe, a reader of its own, says of the video's stream: codec, size, rate and frame count.
std::string probe(const fs::path& path)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
        {"-v", "error", "-select_streams", "v:0", "-show_entries",
            "stream=codec_name,width,height,r_frame_rate,nb_frames", "-of", "csv=p=0",
            QString::fromStdString(path.string())});
    ffprobe.waitForFinished(30000);
    // With csv=p=0 the output is one bare line such as "mjpeg,1920,1080,30/1,13". If ffprobe
    // cannot be started the result is empty, which fails the caller's comparison.
    return ffprobe.readAllStandardOutput().trimmed().toStdString();
}

// Gives each test a folder of its own with one log at path and a player on it. A test calls
// record() before exportVideo(), which dereferences the player and finds it null until then.
class LogFileVideoExportTest : public ::testing::Test
{
protected:
    void record(const std::vector<RecordedEntry>& entries)
    {
        writeRecording(path, entries);
        player = playerOf(path);
    }

    // Both ends are entry indices and inclusive: request(0, 4) covers five entries, and a last
    // below first is an empty range. Timestamp type 0 stamps relative time, 1 absolute time and 2
    // none. The settings point to the fixture's metres, so they must not outlive the fixture.
    VideoExportSettings request(int first, int last, int timestampType = 2, bool details = false)
    {
        VideoExportSettings settings;
        settings.firstFrame = first;
        settings.lastFrame = last;
        settings.timestampType = timestampType;
        settings.timeZone = "Europe/Oslo";
        settings.distanceUnit = &metres;
        settings.sonarDetailsEnabled = details;
        return settings;
    }

    bool exportVideo(const VideoExportSettings& settings, QWidget* parent = nullptr)
    {
        // The look is read at the time of the call, so a test can change it first. A cancelled
        // export returns false, while a failed one throws VideoExportError.
        return exportLogToVideo(*player, settings, look, parent);
    }

    fs::path videoPath(const std::string& suffix = "") const
    {
        return folder.getPath() / ("survey_exported" + suffix + ".avi");
    }

    // Declared first because path is built from it. Members are destroyed in reverse order, so the
    // player is gone before the folder is.
    CorvaneNerith::Testing::TemporaryFolder folder {"lumora-video"};
    std::string path = folder.pathOf("survey.talvex");
    CorvaneNerith::DataProcessing::Units::Distance::Metres metres;
    DisplaySettings look = FanDisplay().getCurrentDisplaySettings();
    std::unique_ptr<CorvaneNerith::Logging::Playback::LogFilePlayer> player;
};

TEST_F(LogFileVideoExportTest, VideoIsMotionJpegAtThirtyFramesInTheRecordingsTime)
{
    // The count is the whole number of 30ths of a second from first to last entry, plus one: 400
    // ms gives 12 + 1 = 13, and 3000 ms gives 90 + 1 = 91. A span of 20 ms is 0.6 of a frame,
    // rounded down, so only the first frame remains.
    const struct
    {
        const char* name;
        std::vector<std::int64_t> timestamps;
        int frames;
    } cases[] = {
        {"100 ms apart", {5000, 5100, 5200, 5300, 5400}, 13},
        {"one entry", {5000}, 1},
        {"closer than a frame", {5000, 5010, 5020}, 1},
        {"three seconds", {0, 3000}, 91},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a log at this path, so the recording holds its own entries
        // alone.
        fs::remove(path);
        std::vector<RecordedEntry> entries;
        for (const std::int64_t timestamp : c.timestamps) {
            entries.push_back({0, timestamp, ping(entries.size() % 2 == 0)});
        }
        record(entries);
        ASSERT_TRUE(exportVideo(request(0, static_cast<int>(entries.size()) - 1)));
        EXPECT_EQ(probe(videoPath()), "mjpeg,1920,1080,30/1," + std::to_string(c.frames));
        // A name already taken gets a number, so a video left here would send the next case's
        // export to another file and probe() would read the old one.
        fs::remove(videoPath());
    }
    EXPECT_EQ(FourCC, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'));
}

TEST_F(LogFileVideoExportTest, EachFrameShowsTheLatestEntrysImage)
{
    // 100 ms apart: entries at frames 0, 3, 6 and 9. The third is no sonar image and the fourth a damaged one: both
    // show the image before them.
    std::vector<std::byte> damaged = ping(true);
    // Cut far short of its 64 x 64 samples, so the image cannot be read from it.
    damaged.resize(130);
    record({{0, 1000, ping(true)}, {0, 1100, ping(false)}, {7, 1200, {}}, {1, 1300, damaged}, {0, 1400, ping(true)}});
    ASSERT_TRUE(exportVideo(request(0, 4)));

    const Video video = readVideo(videoPath());
    ASSERT_EQ(video.frames.size(), 13u);
    // Indices into images below, not entry numbers. Frames 3 to 11 stay on image 1 because the
    // entries at frames 6 and 9 bring no picture, and frame 12 takes the last entry's.
    const std::vector<int> imageOfFrame {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2};
    const std::vector<cv::Mat> images {video.frames[0], video.frames[3], video.frames[12]};
    // The references come from the video itself, so this shows that the two kinds of ping can be
    // told apart. Otherwise the loop below would pass on a video that never changes.
    EXPECT_FALSE(same(images[0], images[1]));
    EXPECT_TRUE(same(images[0], images[2]));
    for (std::size_t i = 0; i < video.frames.size(); ++i) {
        EXPECT_TRUE(same(video.frames[i], images[static_cast<std::size_t>(imageOfFrame[i])])) << "frame " << i;
    }
}

TEST_F(LogFileVideoExportTest, StampsAppearWhereTheyBelong)
{
    record({{0, 1709292605250, ping(true)}});
    // The time is written from x = 50 on a baseline at y = 160, and the details end at x = 1870 on
    // about the same height. Each area encloses one of them and leaves out the other.
    const cv::Rect timeArea(40, 120, 400, 50);
    const cv::Rect detailsArea(1300, 120, 580, 50);
    const cv::Rect rest(0, 300, 1920, 780);
    std::vector<cv::Mat> firstFrames;
    // The order matters, as the checks below pick by index: 0 has no stamp, 1 relative time, 2
    // absolute time and 3 the sonar's details.
    for (const auto& [type, details] : {std::pair {2, false}, {0, false}, {1, false}, {2, true}}) {
        ASSERT_TRUE(exportVideo(request(0, 0, type, details)));
        const Video video = readVideo(videoPath());
        ASSERT_EQ(video.frames.size(), 1u);
        firstFrames.push_back(video.frames[0]);
        fs::remove(videoPath());
    }
    const cv::Mat& plain = firstFrames[0];
    EXPECT_FALSE(same(plain, firstFrames[1], timeArea)) << "relative time";
    EXPECT_FALSE(same(plain, firstFrames[2], timeArea)) << "absolute time";
    EXPECT_FALSE(same(firstFrames[1], firstFrames[2], timeArea)) << "relative and absolute differ";
    EXPECT_TRUE(same(plain, firstFrames[1], detailsArea));
    EXPECT_FALSE(same(plain, firstFrames[3], detailsArea)) << "sonar details";
    EXPECT_TRUE(same(plain, firstFrames[3], timeArea));
    for (std::size_t i = 1; i < firstFrames.size(); ++i) {
        // JPEG loses detail block by block, so a stamp near the top leaves the pixels from y = 300
        // down exactly equal.
        EXPECT_TRUE(same(plain, firstFrames[i], rest)) << i;
    }
}

// Each video frame is the hidden display's own picture, stamped by a painter on the whole picture, in the writer's
// byte order: written by the same writer, that picture reads back exactly as the export's frame does, for both kinds of
// time and with the sonar's details.
TEST_F(LogFileVideoExportTest, FramesAreTheDisplaysPictureAsStamped)
{
    const std::int64_t timestamp = 1709292605250;
    record({{0, timestamp, ping(true)}});
    // Set on the fixture's look, which both the export and the reference display below use, so the
    // arcs, labels and lines are compared too.
    look.rangeArcs = look.rangeLabels = look.sectorLines = true;
    // The model and the number must be those the export draws for ping(true), or the pictures
    // differ in the details' text.
    const QString details = VideoFrameTiming::sonarDetailsText(
        CorvaneNerith::Talvex::ModelSpecs::getModelSpec(static_cast<CorvaneNerith::Talvex::ModelNumber>(1042)).name,
        1234);
    const struct
    {
        int timestampType;
        QString time;
    } cases[] = {
        {0, VideoFrameTiming::relativeTimeText(0)}, {1, VideoFrameTiming::absoluteTimeText(timestamp, "Europe/Oslo")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timestampType);
        ASSERT_TRUE(exportVideo(request(0, 0, c.timestampType, true)));
        const Video exported = readVideo(videoPath());
        fs::remove(videoPath());
        ASSERT_EQ(exported.frames.size(), 1u);

        FanDisplay display;
        display.hide();
        display.setDistanceUnit(&metres);
        display.resize(1920, 1080);
        display.configureFromSettings(look);
        display.setBranding(true);
        // The request names no colours, so the reference uses the defaults as well.
        const VideoBrandingColours colours;
        display.setBrandingColours(colours.text, colours.accent, colours.text);
        display.newImageReceived(CorvaneNerith::Talvex::MessageParsing::parseSimplePingResult(ping(true)).image);
        QImage picture = display.grabFramebuffer();
        // Needs a device pixel ratio of 1: at 2 the grabbed picture would be 3840 x 2160.
        ASSERT_EQ(picture.size(), QSize(1920, 1080));
        {
            // The braces end the painter before the picture it paints on is converted and
            // replaced.
            QPainter painter(&picture);
            const QFont font(QStringLiteral("sans-serif"), 16);
            painter.setFont(font);
            painter.setPen(colours.text);
            painter.drawText(QPointF(50, 160), c.time);
            const int height = QFontMetrics(font, &picture).height();
            // The box is one line tall with its bottom at y = 160, so the details' baseline lies a
            // font descent above the time's, which is drawn on 160 itself.
            painter.drawText(QRect(0, 160 - height, 1920 - 50, height), Qt::AlignRight | Qt::AlignVCenter, details);
        }
        picture = picture.convertToFormat(QImage::Format_BGR888);
        const fs::path referencePath = folder.getPath() / "reference.avi";
        {
            // The writer completes the file when it is destroyed, so the block has to end before
            // the reference is read back.
            cv::VideoWriter writer(
                referencePath.string(), cv::CAP_OPENCV_MJPEG, FourCC, 30.0, cv::Size(1920, 1080), true);
            ASSERT_TRUE(writer.isOpened());
            // The cv::Mat borrows the picture's memory without copying, so the picture must
            // outlive the write. The row length is passed because QImage may pad its rows.
            writer.write(
                cv::Mat(1080, 1920, CV_8UC3, picture.bits(), static_cast<std::size_t>(picture.bytesPerLine())));
        }
        const Video reference = readVideo(referencePath);
        fs::remove(referencePath);
        ASSERT_EQ(reference.frames.size(), 1u);
        EXPECT_TRUE(same(exported.frames[0], reference.frames[0]));
    }
}

TEST_F(LogFileVideoExportTest, EachExportGetsANameOfItsOwnAndAnEmptyRangeAnEmptyVideo)
{
    record({{0, 1000, ping(true)}, {0, 1100, ping(false)}});
    ASSERT_TRUE(exportVideo(request(0, 0)));
    // Last is below first: the export still succeeds and makes a file, numbered because the first
    // video keeps the plain name.
    ASSERT_TRUE(exportVideo(request(1, 0)));
    EXPECT_EQ(folderContents(folder.getPath()),
        (std::set<std::string> {"survey.talvex", "survey_exported.avi", "survey_exported_1.avi"}));
    EXPECT_EQ(readVideo(videoPath("_1")).frames.size(), 0u);
}

TEST_F(LogFileVideoExportTest, ProgressDialogCountsVideoFramesOverItsParent)
{
    record({{0, 0, ping(true)}, {0, 3000, ping(false)}});
    QWidget window;
    window.show();
    // In place before the export, which returns only when it has ended and its dialog is no longer
    // there to look at.
    ProgressDialogWatcher watcher;

    ASSERT_TRUE(exportVideo(request(0, 1), &window));
    ASSERT_TRUE(watcher.look);
    // The maximum is the 91 video frames of the three seconds, not the two entries.
    EXPECT_EQ(*watcher.look,
        (ProgressDialogWatcher::Look {
            "Exporting...", 0, 91, Qt::WindowModal, true, QStringLiteral("inverted"), &window}));
}

TEST_F(LogFileVideoExportTest, CancellingLeavesNoVideo)
{
    // The second entry an hour later: the cancel comes while the first image is repeated over the gap.
    record({{0, 0, ping(true)}, {0, 3600000, ping(false)}});
    QWidget window;
    window.show();
    // One cancel comes at once and one during the writing. An hour makes 108001 frames, far too
    // many to be finished within 300 ms.
    for (const int delayMs : {0, 300}) {
        ProgressDialogWatcher watcher(ProgressDialogWatcher::Action::Cancel, delayMs);
        EXPECT_FALSE(exportVideo(request(0, 1), &window)) << delayMs;
        // Shows that the false above came from the one cancel and not from another way out.
        EXPECT_EQ(watcher.cancelled, 1);
        EXPECT_EQ(folderContents(folder.getPath()), std::set<std::string> {"survey.talvex"});
    }
}

TEST_F(LogFileVideoExportTest, FailuresLeaveNoVideoAndSayWhy)
{
    // The log's name has 247 + 7 = 254 characters, within the usual limit of 255, but with
    // "_exported.avi" it would have 260, so the video cannot be created.
    const std::string longPath = folder.pathOf(std::string(247, 'n') + ".talvex");
    writeRecording(folder.pathOf("short.talvex"), {{0, 0, ping(true)}});
    // Renamed only once written, because the side files SQLite puts beside a log add a suffix to
    // its name and would pass the same limit.
    fs::rename(folder.pathOf("short.talvex"), longPath);
    const auto longPlayer = playerOf(longPath);
    std::vector<RecordedEntry> entries;
    // Entries 0 to 199, so 200 is the first index beyond the file. Their 19.9 seconds make 598
    // Full HD frames, more than fit into the 2 MiB limit below.
    for (int i = 0; i < 200; ++i) {
        entries.push_back({0, 100 * i, ping(i % 2 == 0)});
    }
    record(entries);

    expectFailuresLeaveNothing<VideoExportError>(folder.getPath(),
        {
            {"video cannot be made", *longPlayer, 0, RLIM_INFINITY, "Could not create video file."},
            {"file-size limit", *player, 199, 2 * 1024 * 1024, "Could not write video file."},
            {"frame beyond the file", *player, 200, RLIM_INFINITY, "Could not read frame 200 of the log file."},
        },
        [&](auto& player, int last) { exportLogToVideo(player, request(0, last), look); });
}

// Run also with QT_SCALE_FACTOR=2, where the hidden display's picture comes out at twice the size: the frames, and
// the logos on them, are the same size as on any other screen.
TEST_F(LogFileVideoExportTest, FramesAreFullHdOnAnyDevicePixelRatio)
{
    record({{0, 0, ping(true)}, {0, 100, ping(false)}});
    ASSERT_TRUE(exportVideo(request(0, 1)));
    const Video video = readVideo(videoPath());
    ASSERT_EQ(video.frames.size(), 4u);
    const cv::Mat& frame = video.frames[0];
    EXPECT_EQ(frame.cols, 1920);
    EXPECT_EQ(frame.rows, 1080);
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        // Makes sure the scale factor took effect, as otherwise the run would repeat the ordinary
        // one and prove nothing about scaling.
        EXPECT_EQ(qGuiApp->devicePixelRatio(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }

    // In the top-left quarter, the maker logo's second word is the only cyan (the accent without the program's
    // theme): within the logo's band, a twelfth of the height tall from 2.5 % down.
    int top = frame.rows;
    // Stays -1 if no cyan pixel is found, which the assertion after the loop reports as a missing
    // logo.
    int bottom = -1;
    for (int y = 0; y < frame.rows / 2; ++y) {
        for (int x = 0; x < frame.cols / 2; ++x) {
            const cv::Vec3b& bgr = frame.at<cv::Vec3b>(y, x);
            // The channels are in the order blue, green, red. The wide limits allow for the colour
            // shifts of JPEG compression.
            if (bgr[0] > 180 && bgr[1] > 180 && bgr[2] < 90) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GE(bottom, 0) << "no maker logo";
    // The band starts at 1080 x 2.5 % = 27 and is 90 tall, so with two pixels of tolerance the
    // logo must lie from 25 to 119. One drawn at twice the size would reach past the lower end.
    EXPECT_GE(top, 1080 * 25 / 1000 - 2);
    EXPECT_LE(bottom, 1080 * 25 / 1000 + 1080 / 12 + 2) << "the logo is drawn larger";
}

} // namespace
