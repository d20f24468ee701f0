#include "app/Export/LogFileVideoExport.h"

#include "app/Application/OperationProgress.h"
#include "app/Export/VideoFramePixels.h"
#include "app/Export/VideoFrameTiming.h"
#include "app/Export/VideoModuleLoader.h"
#include "app/SonarLog/SonarEntries.h"
#include "core/FilesystemFunctions.h"
#include "logging/LogFilePlayer_p.h"
#include "talvex-visualisation/FanDisplay.h"
#include "talvex/MessageParsing/ParsingFunctions.h"
#include "talvex/ModelSpecs.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace CorvaneNerith::TalvexLumora {

namespace {

namespace fs = std::filesystem;
using Logging::DataEntry;
using Logging::Playback::LogFilePlayer;
using Talvex::Visualisation::FanDisplay;
using Talvex::Visualisation::FanDisplayOptions::DisplaySettings;

constexpr int videoWidth = 1920;
constexpr int videoHeight = 1080;
constexpr double framesPerSecond = 30.0;
// However small a Motion JPEG frame of this size is, this many of them pass every buffer on the way to the file.
constexpr std::int64_t framesBetweenGrowthChecks = 30;

const char* const cannotCreate = "Could not create video file.";
const char* const cannotWrite = "Could not write video file.";

// survey.talvex gives survey_exported.avi, or the first free survey_exported_N.avi.
fs::path videoPathFor(const fs::path& played)
{
    try {
        fs::path path = Filesystem::appendTextToFilename(played, "_exported");
        path.replace_extension(".avi");
        return Filesystem::makeUniqueFilePath(path);
    } catch (const fs::filesystem_error&) {
        throw VideoExportError(cannotCreate);
    }
}

// The video being written: removed again unless finished. Frames are encoded and written on a thread of their own, a
// few frames behind, so that encoding one frame overlaps drawing the next. The writer reports no failed write, so the
// file is watched as it grows, and read back when finished: a video that stops growing or lacks frames is a failed
// write, reported at the next frame handed over or at the end.
class VideoFile
{
public:
    VideoFile(const VideoModule::Functions& module, fs::path videoPath)
        : module(module)
        , path(std::move(videoPath))
        , writer(module.openWriter(path.c_str(), FourCC, framesPerSecond, videoWidth, videoHeight))
    {
        if (!writer) {
            remove();
            throw VideoExportError(cannotCreate);
        }
        encoder = std::thread([this] { encodeFrames(); });
    }
    ~VideoFile()
    {
        stopEncoding(true);
        if (!finished) {
            writer->close();
            remove();
        }
    }
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // frame: 1920 x 1080, three bytes a pixel in blue, green, red order; shared, never changed afterwards.
    void write(const QImage& frame)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return waiting.size() + (encoding ? 1 : 0) < framesAhead || failed; });
        if (failed) {
            throw VideoExportError(cannotWrite);
        }
        waiting.push_back(frame);
        ++handedOver;
        changed.notify_all();
    }

    void finish()
    {
        stopEncoding(false);
        writer->close();
        if (failed || !holdsAllFrames()) {
            remove();
            throw VideoExportError(cannotWrite);
        }
        finished = true;
    }

private:
    // One frame being encoded while the next waits is enough to keep the encoder busy while a third is drawn; each
    // frame is 6 MB.
    static constexpr std::size_t framesAhead = 2;

    void encodeFrames() noexcept
    {
        std::int64_t written = 0;
        std::uintmax_t sizeAtLastCheck = 0;
        for (;;) {
            QImage frame;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [this] { return !waiting.empty() || stopping; });
                if (waiting.empty()) {
                    return;
                }
                frame = std::move(waiting.front());
                waiting.pop_front();
                encoding = true;
            }
            bool ok = writer->write(frame.constBits(), static_cast<std::size_t>(frame.bytesPerLine()));
            if (ok && ++written % framesBetweenGrowthChecks == 0) {
                std::error_code error;
                const std::uintmax_t size = fs::file_size(path, error);
                ok = !error && size > sizeAtLastCheck;
                sizeAtLastCheck = size;
            }
            const std::lock_guard<std::mutex> lock(mutex);
            encoding = false;
            if (!ok) {
                failed = true;
                waiting.clear();
            }
            changed.notify_all();
        }
    }

    // Lets the encoder write what waits (or drops it) and ends its thread.
    void stopEncoding(bool dropWaiting)
    {
        if (!encoder.joinable()) {
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (dropWaiting) {
                waiting.clear();
            }
            stopping = true;
        }
        changed.notify_all();
        encoder.join();
    }

    bool holdsAllFrames()
    {
        if (handedOver == 0) {
            return fs::exists(path);
        }
        return module.countFrames(path.c_str()) == handedOver;
    }

    void remove()
    {
        std::error_code ignored;
        fs::remove(path, ignored);
    }

    const VideoModule::Functions& module;
    fs::path path;
    std::unique_ptr<VideoModule::FrameWriter> writer;
    std::int64_t handedOver = 0;
    bool finished = false;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QImage> waiting;
    bool encoding = false;
    bool stopping = false;
    bool failed = false;
    std::thread encoder;
};

// The image a stored sonar message holds, if it holds one that can be drawn.
std::optional<Talvex::TalvexImage> readImage(const DataEntry& entry)
{
    try {
        return SonarEntries::readEntry(entry).image;
    } catch (const Talvex::MessageParsing::BadlyFormedMessageError&) {
        return std::nullopt;
    }
}

// "<model> (<serial>)" of the file's first sonar source; empty without one.
QString sonarDetailsOf(const LogFilePlayer& player)
{
    const auto& sources = player.getDataSources();
    if (sources.empty()) {
        return {};
    }
    const Logging::LogFileInterface& file = player.getUnderlyingLogFile();
    const std::int8_t id = sources.front().dataSourceId;
    const int model = Logging::getDataSourceProperty<int>(file, id, "modelNumber", 0);
    const int serial = Logging::getDataSourceProperty<int>(file, id, "serialNumber", 0);
    const Talvex::ModelSpec spec = Talvex::ModelSpecs::getModelSpec(static_cast<Talvex::ModelNumber>(model));
    return VideoFrameTiming::sonarDetailsText(spec.name, static_cast<std::uint32_t>(serial));
}

// The hidden fan display the video is drawn with, and the stamping of its pictures.
class FrameRenderer
{
public:
    FrameRenderer(const VideoExportSettings& settings, const DisplaySettings& displaySettings,
        const VideoBrandingColours& colours, QString details)
        : font(QStringLiteral("sans-serif"), 16)
        , textColour(colours.text)
        , details(std::move(details))
    {
        display.hide();
        display.setDistanceUnit(settings.distanceUnit);
        display.resize(videoWidth, videoHeight);
        display.configureFromSettings(displaySettings);
        display.setBranding(true);
        display.setBrandingColours(textColour, colours.accent, textColour);
    }

    void show(const Talvex::TalvexImage& image) { display.newImageReceived(image); }

    // The display's picture at the video's size, stamped, in blue, green, red order; in the memory of `reusable` when
    // nothing else holds that any more. Read back in the encoder's order here rather than converted by the encoder,
    // which is the slower of the two.
    QImage render(const QString& timeText, QImage reusable)
    {
        QImage picture;
        if (display.size() * display.devicePixelRatioF() == QSize(videoWidth, videoHeight)) {
            picture = display.grabFramebufferBgr888(std::move(reusable));
        } else {
            // A screen with more than one device pixel per pixel draws the display larger.
            picture = VideoFramePixels::toBgr888(display.grabFramebuffer().scaled(videoWidth, videoHeight,
                                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                std::move(reusable));
        }
        picture.setDevicePixelRatio(1.0);
        stamp(picture, timeText);
        return picture;
    }

private:
    // The texts are drawn by a painter on a 32-bit copy of only the band of rows they lie in, which then goes back in
    // place: the same pixels as drawn on a 32-bit copy of the whole picture, for a fraction of the copying.
    void stamp(QImage& picture, const QString& timeText)
    {
        if (timeText.isEmpty() && details.isEmpty()) {
            return;
        }
        const int height = QFontMetrics(font, &picture).height();
        // Two text heights either side of the baseline hold every glyph.
        const int top = std::clamp(textBaseline - 2 * height, 0, picture.height());
        const int bottom = std::clamp(textBaseline + 2 * height, top, picture.height());
        band = VideoFramePixels::rowsAsRgb32(picture, top, bottom - top, std::move(band));
        {
            QPainter painter(&band);
            painter.translate(0, -top);
            painter.setFont(font);
            painter.setPen(textColour);
            painter.drawText(QPointF(50, textBaseline), timeText);
            painter.drawText(QRect(0, textBaseline - height, picture.width() - 50, height),
                Qt::AlignRight | Qt::AlignVCenter, details);
        }
        VideoFramePixels::putRows(band, picture, top);
    }

    static constexpr int textBaseline = 160;

    FanDisplay display;
    QFont font;
    QColor textColour;
    QString details;
    // The band of the last stamp, kept for the next one's.
    QImage band;
};

QString timeTextOf(const VideoExportSettings& settings, std::int64_t framesWritten, std::int64_t timestampMs)
{
    switch (settings.timestampType) {
    case 0:
        return VideoFrameTiming::relativeTimeText(framesWritten);
    case 1:
        return VideoFrameTiming::absoluteTimeText(timestampMs, settings.timeZone);
    default:
        return {};
    }
}

DataEntry readFrame(LogFilePlayer& player, int frame)
{
    std::optional<DataEntry> entry;
    player.seek(frame, [&entry](std::int32_t, DataEntry read) { entry = std::move(read); });
    if (!entry) {
        // Skipping it would pass a video with a hole for a whole one.
        throw VideoExportError("Could not read frame " + std::to_string(frame) + " of the log file.");
    }
    return std::move(*entry);
}

} // namespace

bool exportLogToVideo(LogFilePlayer& player, const VideoExportSettings& settings,
    const DisplaySettings& displaySettings, QWidget* dialogParent, const VideoBrandingColours& colours)
{
    // Before anything is shown or made: without the module there is nothing to export with.
    const VideoModule::Functions& module = VideoModuleLoader::load();
    const int first = settings.firstFrame;
    const int last = settings.lastFrame;
    // The progress counts video frames, which the range's first and last time stamps tell.
    const std::int64_t expectedFrames = first > last
        ? 0
        : VideoFrameTiming::frameCount(readFrame(player, first).timestamp, readFrame(player, last).timestamp);
    OperationProgress progress(dialogParent, QStringLiteral("Exporting..."), 0, expectedFrames, true);

    VideoFile video(module, videoPathFor(player.getUnderlyingLogFile().getFilePath()));
    FrameRenderer renderer(
        settings, displaySettings, colours, settings.sonarDetailsEnabled ? sonarDetailsOf(player) : QString());
    VideoFrameTiming::FramePacer pacer;
    QImage previous;
    for (int frame = first; frame <= last; ++frame) {
        const DataEntry entry = readFrame(player, frame);
        if (const std::optional<Talvex::TalvexImage> image = readImage(entry)) {
            renderer.show(*image);
        }
        const std::int64_t slot = pacer.placeEntry(entry.timestamp);
        while (slot > pacer.getFramesWritten()) {
            if (progress.wasCancelled()) {
                return false;
            }
            video.write(previous);
            pacer.frameWritten();
            progress.setValue(pacer.getFramesWritten());
        }
        // Stamped with the time at which it appears in the video.
        // The previous picture is not written again once the next one is drawn: its memory may take the next one.
        QImage current
            = renderer.render(timeTextOf(settings, pacer.getFramesWritten(), entry.timestamp), std::move(previous));
        if (slot == pacer.getFramesWritten()) {
            video.write(current);
            pacer.frameWritten();
        }
        previous = std::move(current);
        if (progress.wasCancelled()) {
            return false;
        }
        progress.setValue(pacer.getFramesWritten());
    }
    video.finish();
    return true;
}

} // namespace CorvaneNerith::TalvexLumora
