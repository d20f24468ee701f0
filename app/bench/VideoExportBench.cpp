// The video export against the video writer it feeds, in the same run and on the same pictures.
//
//   BM_VideoExport_OneFramePerEntry  60 entries one frame apart: every entry drawn, grabbed, stamped and written
//                                    (frames/s); baseline: the same writer writing 60 pre-rendered full-HD frames.
//   BM_VideoExport_RepeatedFrames    two entries 10 s apart: 301 frames, all but two repeats; baseline: the same
//                                    writer writing one pre-rendered frame 301 times.
//   BM_VideoExport_Long              600 entries 100 ms apart (1800 frames, a minute of video): the rise of the peak
//                                    resident memory while it runs, which must not grow with the video.
// Each export case first runs a short export untimed, which sets up what every process sets up once (the video module
// and OpenCV, OpenGL, the codec).
//
// The export draws a frame (the GUI thread and the OpenGL driver's threads) while the frame before it is encoded (a
// thread of its own); the baseline only encodes, on one thread. Drawing costs about as much processor time as
// encoding (with Mesa's software renderer some 25 ms a full-HD frame in the driver's threads, four fifths of it
// shading the fan's fragments, and some 5 ms on the GUI thread; encoding some 25 ms), so OneFramePerEntry needs idle
// cores beside the encoder's to come near its baseline: on two cores it is bound by the processor time of both, and
// it swings with the machine's load, more than the baseline's single thread does.
#include "app/Export/LogFileVideoExport.h"
#include "core/Units/Metres.h"
#include "core/testing/ResidentMemory.h"
#include "core/testing/TemporaryFolder.h"
#include "logging/LogFilePlayer_p.h"
#include "logging/SqliteLogFile.h"
#include "talvex-visualisation/FanDisplay.h"
#include "talvex/testing/PingResultWriter.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <vector>

using namespace CorvaneNerith;
using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::Testing::resetPeakResidentSize;
using CorvaneNerith::Testing::statusKilobytes;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
using Talvex::Visualisation::FanDisplay;

const Testing::TemporaryFolder& benchFolder()
{
    static const Testing::TemporaryFolder instance("lumora-video-bench");
    return instance;
}

// A ping of 256 beams x 500 range lines whose samples change from ping to ping.
std::vector<std::byte> ping(int seed)
{
    using namespace Talvex::Testing;
    PingResultContent content = makePingContent(PingLayout::Version1, 256, 500);
    for (std::size_t i = 0; i < content.image.size(); ++i) {
        content.image[i] = static_cast<std::uint8_t>((i * 31 + static_cast<std::size_t>(seed) * 977) % 251);
    }
    return writePingResult(PingLayout::Version1, content);
}

// A recording of count pings gapMs apart, made once per shape.
const fs::path& recording(int count, int gapMs)
{
    static std::map<std::pair<int, int>, fs::path> made;
    const auto key = std::make_pair(count, gapMs);
    if (const auto found = made.find(key); found != made.end()) {
        return found->second;
    }
    const fs::path path
        = benchFolder().getPath() / ("recording-" + std::to_string(count) + "-" + std::to_string(gapMs) + ".talvex");
    Logging::SqliteLogFile file(path.string(), "UTC", "Talvex Lumora", "2.3.0", 0, 0);
    Logging::DataSource source;
    source.type = CN_LogDataSourceType_Sonar;
    source.name = "Talvex Bench";
    file.addDataSource(source);
    for (int i = 0; i < count; ++i) {
        Logging::DataEntry entry;
        entry.dataSourceId = source.dataSourceId;
        entry.timestamp = 1700000000000 + std::int64_t {gapMs} * i;
        entry.payload = ping(i % 16);
        file.logData(entry);
    }
    return made.emplace(key, path).first->second;
}

void removeVideos(const fs::path& recordingPath)
{
    for (const auto& entry : fs::directory_iterator(recordingPath.parent_path())) {
        if (entry.path().extension() == ".avi") {
            fs::remove(entry.path());
        }
    }
}

struct Export
{
    Logging::Playback::LogFilePlayer player;
    DataProcessing::Units::Distance::Metres metres;
    VideoExportSettings settings;
    Talvex::Visualisation::FanDisplayOptions::DisplaySettings look;

    Export(const fs::path& path, int entries)
        : player(std::make_unique<Logging::SqliteLogFile>(path), {CN_LogDataSourceType_Sonar},
            Logging::Playback::LogFilePlayer::FrameCallback(), false, 500)
    {
        settings.firstFrame = 0;
        settings.lastFrame = entries - 1;
        settings.timestampType = 0;
        settings.distanceUnit = &metres;
        settings.sonarDetailsEnabled = true;
        look = FanDisplay().getCurrentDisplaySettings();
        look.rangeArcs = look.rangeLabels = look.sectorLines = true;
    }

    bool run() { return exportLogToVideo(player, settings, look); }
};

// An export of two entries, untimed: what any first export sets up once (OpenGL, the codec) is not what an export
// costs.
void warmUp()
{
    Export(recording(2, 100), 2).run();
    removeVideos(recording(2, 100));
}

// Times the export of the recording; the video of each run is removed untimed.
void measureExport(benchmark::State& state, int entries, int gapMs, std::int64_t videoFrames)
{
    const fs::path& path = recording(entries, gapMs);
    Export job(path, entries);
    warmUp();
    for (auto _ : state) {
        removeVideos(path);
        const Clock::time_point start = Clock::now();
        if (!job.run()) {
            state.SkipWithError("the export was cancelled");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    removeVideos(path);
    state.counters["frames_per_second"]
        = benchmark::Counter(static_cast<double>(videoFrames * state.iterations()), benchmark::Counter::kIsRate);
}

// The frames an export of the recording made, decoded: what the baseline writes.
std::vector<cv::Mat> renderedFrames(int entries, int gapMs)
{
    const fs::path& path = recording(entries, gapMs);
    removeVideos(path);
    Export(path, entries).run();
    std::vector<cv::Mat> frames;
    cv::VideoCapture capture((path.parent_path() / (path.stem().string() + "_exported.avi")).string());
    for (cv::Mat frame; capture.read(frame);) {
        frames.push_back(frame.clone());
    }
    removeVideos(path);
    return frames;
}

// The same writer as the export's, writing the given frames in order, videoFrames in all.
void measureWriter(benchmark::State& state, const std::vector<cv::Mat>& frames, std::int64_t videoFrames)
{
    const fs::path path = benchFolder().getPath() / "baseline.avi";
    for (auto _ : state) {
        fs::remove(path);
        const Clock::time_point start = Clock::now();
        cv::VideoWriter writer(path.string(), cv::CAP_OPENCV_MJPEG, FourCC, 30.0, cv::Size(1920, 1080), true);
        for (std::int64_t i = 0; i < videoFrames; ++i) {
            writer.write(frames[static_cast<std::size_t>(i) % frames.size()]);
        }
        writer.release();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    fs::remove(path);
    state.counters["frames_per_second"]
        = benchmark::Counter(static_cast<double>(videoFrames * state.iterations()), benchmark::Counter::kIsRate);
}

void BM_VideoExport_OneFramePerEntry(benchmark::State& state)
{
    measureExport(state, 60, 34, 60);
}
BENCHMARK(BM_VideoExport_OneFramePerEntry)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

void BM_VideoExport_OneFramePerEntry_Baseline(benchmark::State& state)
{
    measureWriter(state, renderedFrames(60, 34), 60);
}
BENCHMARK(BM_VideoExport_OneFramePerEntry_Baseline)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

void BM_VideoExport_RepeatedFrames(benchmark::State& state)
{
    measureExport(state, 2, 10000, 301);
}
BENCHMARK(BM_VideoExport_RepeatedFrames)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

void BM_VideoExport_RepeatedFrames_Baseline(benchmark::State& state)
{
    measureWriter(state, {renderedFrames(2, 10000).front()}, 301);
}
BENCHMARK(BM_VideoExport_RepeatedFrames_Baseline)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

void BM_VideoExport_Long(benchmark::State& state)
{
    const fs::path& path = recording(600, 100);
    Export job(path, 600);
    warmUp();
    std::int64_t largestRise = 0;
    for (auto _ : state) {
        removeVideos(path);
        resetPeakResidentSize();
        const std::int64_t before = statusKilobytes("VmRSS");
        const Clock::time_point start = Clock::now();
        job.run();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        largestRise = std::max(largestRise, statusKilobytes("VmHWM") - before);
    }
    removeVideos(path);
    state.counters["peakRssRiseMB"] = static_cast<double>(largestRise) / 1024;
    state.counters["frames_per_second"]
        = benchmark::Counter(static_cast<double>(1798 * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VideoExport_Long)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace
