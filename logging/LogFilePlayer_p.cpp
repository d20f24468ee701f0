#include "logging/LogFilePlayer_p.h"

#include "core/Algorithms.h"
#include "logging/EntryIndexFilter.h"
#include "logging/LogFileErrors.h"
#include "logging/PlayerBookmarkReading.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

#ifdef __linux__
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace CorvaneNerith::Logging::Playback {

namespace {

using Clock = std::chrono::steady_clock;
using Nanoseconds = std::chrono::nanoseconds;

// Far beyond any real wait, yet far from overflowing when waits and carries are added up: only time stamps out of
// order or a speed near 0 come near it.
constexpr Nanoseconds longestWait = std::chrono::hours(24 * 365);

Nanoseconds bounded(Nanoseconds duration)
{
    return std::clamp(duration, -longestWait, longestWait);
}

// later - earlier, held at the ends of the range instead of overflowing: time stamps come from files and may be
// anything.
std::int64_t saturatingDifference(std::int64_t later, std::int64_t earlier)
{
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(later, earlier, &difference)) {
        return earlier < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return difference;
}

// Asks the scheduler for short time slices for the calling thread: on a busy machine a thread that wakes with a
// slice shorter than the running one's gets the processor at once instead of at the running one's next tick, which
// otherwise makes about one frame in a hundred a tick late (4 ms). It is no priority: the thread's share of the
// processor, its nice value and its policy stay as they were, and any user may ask. Kernels that do not know the
// request ignore it or refuse it; either is fine.
void askForShortTimeSlices() noexcept
{
#ifdef __linux__
    // The kernel's sched_attr, which its header cannot declare beside the C library's scheduling header.
    struct SchedulingAttributes
    {
        std::uint32_t size;
        std::uint32_t policy;
        std::uint64_t flags;
        std::int32_t nice;
        std::uint32_t priority;
        // For the default policy: the slice asked for.
        std::uint64_t runtime;
        std::uint64_t deadline;
        std::uint64_t period;
    };
    constexpr std::uint64_t sliceNanoseconds = 300'000;
    SchedulingAttributes attributes {};
    if (syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0) != 0 || attributes.policy != SCHED_OTHER) {
        return;
    }
    // Everything else as read, but for flags other than reset-on-fork, which would ask for more than a slice.
    constexpr std::uint64_t resetOnFork = 0x01;
    attributes.size = sizeof attributes;
    attributes.flags &= resetOnFork;
    attributes.runtime = sliceNanoseconds;
    syscall(SYS_sched_setattr, 0, &attributes, 0);
#endif
}

} // namespace

class LogFilePlayer::LogFilePlayerPrivate
{
public:
    LogFilePlayerPrivate(std::unique_ptr<LogFileInterface> logFile,
        const std::vector<CN_LogDataSourceType>& wantedTypes, const FrameCallback& callback, bool loopPlayback,
        std::int32_t maximumDelay)
        : file(std::move(logFile))
        , frameCallback(callback)
        , loop(loopPlayback)
        , maximumFrameDelay(maximumDelay)
    {
        if (!file->tryGetDataSources(dataSources)) {
            throw LogFileReadError(file->getLastError());
        }
        dataSources.erase(
            std::remove_if(dataSources.begin(), dataSources.end(),
                [&](const DataSource& source) { return !Algorithms::contains(wantedTypes, source.type); }),
            dataSources.end());
        // The entries of the kept sources, selected by the sources' types: a condition naming every kept source would
        // grow with their number (a hostile file holds a million, which SQLite refuses), and ids read into 8 bits
        // would name other sources than those of a file whose ids do not fit them.
        EntryIndexFilter filter;
        if (!dataSources.empty()) {
            filter.dataSourceTypes = wantedTypes;
        }
        if (!file->tryGetEntryIndex(filter.withoutDuplicates(), frames) || !readBookmarks()) {
            throw LogFileReadError(file->getLastError());
        }
    }

    // The file's bookmarks with their frames; false, keeping the list as it was, when they cannot be read whole.
    bool readBookmarks() { return BookmarkReading::readAll(*file, frames, bookmarks); }

    // After a change to the bookmarks of one entry only that entry's are read back.
    void refreshBookmarks(std::int32_t entryId) { BookmarkReading::refreshEntry(*file, frames, entryId, bookmarks); }

    std::int32_t frameCount() const { return static_cast<std::int32_t>(frames.size()); }

    // Moves to the next frame, wrapping to frame 0 with loop, and reads its entry. False at the end of the frames
    // without loop (the position then stays at the frame count), without frames, or when the entry cannot be read
    // (the previous entry then stays).
    bool readNextFrame()
    {
        if (++currentFrame >= frameCount()) {
            if (!loop) {
                currentFrame = frameCount();
                return false;
            }
            currentFrame = 0;
            lastTimestamp = 0;
        }
        if (frames.empty()) {
            return false;
        }
        std::optional<DataEntry> entry = file->readEntry(frames[static_cast<std::size_t>(currentFrame)]);
        if (!entry) {
            return false;
        }
        currentEntry = std::move(entry);
        return true;
    }

    // The current entry for a callback, moved out: the entry is read again before it is used again.
    DataEntry takeCurrentEntry() { return std::move(*currentEntry); }

    void play()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (playing) {
                return;
            }
            playing = true;
        }
        if (thread.joinable()) {
            thread.join();
        }
        try {
            thread = std::thread([this] { run(); });
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex);
            playing = false;
            throw;
        }
    }

    void stop()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            playing = false;
        }
        condition.notify_all();
        if (thread.joinable()) {
            thread.join();
        }
    }

    bool isPlaying()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return playing;
    }

    void run() noexcept
    {
        askForShortTimeSlices();
        try {
            playFrames();
        } catch (...) {
            // Nobody could catch it on this thread: the run ends here as at the end of the frames.
        }
        try {
            const std::lock_guard<std::mutex> lock(mutex);
            playing = false;
        } catch (...) {
        }
    }

    // Waits and the carried overrun are kept to the nanosecond: rounded to whole milliseconds at each frame, the
    // fractions that reading, waking and the callback take would add up to a drift of a millisecond per frame.
    //
    // A frame's wait is counted from before its entry is read: the entry is read and decoded while the frame is
    // waited for, so that reading it does not make it late (on a busy machine a read can be preempted for a whole
    // time slice), and what is left to do between waking and delivering is handing over the entry.
    void playFrames()
    {
        Nanoseconds carry {0};
        for (;;) {
            const Clock::time_point readStart = Clock::now();
            if (!readNextFrame()) {
                return;
            }
            // A frame stamped before the previous one (a clock set back while recording) is due at once; it makes
            // the player no later than it was, so it adds nothing to the carry.
            const std::int64_t gap
                = std::max<std::int64_t>(0, saturatingDifference(currentEntry->timestamp, lastTimestamp));
            Nanoseconds delay = std::chrono::milliseconds(maximumFrameDelay);
            if (gap < maximumFrameDelay) {
                const float limit = std::chrono::duration<float, std::milli>(longestWait).count();
                const float scaled = std::clamp(static_cast<float>(gap) / speed.load(), -limit, limit);
                delay = bounded(std::chrono::milliseconds(std::lround(scaled)) - carry);
            }
            lastTimestamp = currentEntry->timestamp;

            const Clock::time_point deadline = readStart + delay;
            std::unique_lock<std::mutex> lock(mutex);
            if (delay > Nanoseconds::zero()) {
                while (playing && condition.wait_until(lock, deadline) == std::cv_status::no_timeout) { }
            }
            // How late the frame is: a read longer than the wait, a late wake-up.
            const Nanoseconds overrun = Clock::now() - deadline;
            const Clock::time_point callbackStart = Clock::now();
            if (!playing) {
                return;
            }
            lock.unlock();

            if (!frameCallback) {
                return;
            }
            frameCallback(currentFrame, takeCurrentEntry());
            carry = bounded(overrun + (Clock::now() - callbackStart));
        }
    }

    // Stops a running playback for the length of the work on this thread and starts it again afterwards, also when
    // the work throws.
    template <typename Work> auto whilePaused(Work&& work)
    {
        const bool wasPlaying = isPlaying();
        stop();
        try {
            auto result = work();
            if (wasPlaying) {
                play();
            }
            return result;
        } catch (...) {
            if (wasPlaying) {
                play();
            }
            throw;
        }
    }

    // Released last: the thread and the entry read from it go first.
    std::unique_ptr<LogFileInterface> file;
    std::vector<DataSource> dataSources;
    std::vector<PlayerBookmark> bookmarks;
    // Entry ids, ascending; a frame's index is its position here.
    std::vector<std::int32_t> frames;
    const FrameCallback frameCallback;
    std::atomic<bool> loop;
    const std::int32_t maximumFrameDelay;
    std::atomic<float> speed {1.0f};
    // The playback thread's while it runs; the caller's thread's once it has been stopped.
    std::int32_t currentFrame = 0;
    std::optional<DataEntry> currentEntry;
    std::int64_t lastTimestamp = 0;

    std::thread thread;
    std::mutex mutex;
    std::condition_variable condition;
    // Guarded by mutex.
    bool playing = false;
};

LogFilePlayer::LogFilePlayer(std::unique_ptr<LogFileInterface> file,
    const std::vector<CN_LogDataSourceType>& wantedTypes, const FrameCallback& frameCallback, bool loop,
    std::int32_t maximumFrameDelayMs)
    : d(std::make_unique<LogFilePlayerPrivate>(std::move(file), wantedTypes, frameCallback, loop, maximumFrameDelayMs))
{
}

LogFilePlayer::~LogFilePlayer()
{
    if (d) {
        d->stop();
    }
}

LogFilePlayer::LogFilePlayer(LogFilePlayer&& other) noexcept = default;

LogFilePlayer& LogFilePlayer::operator=(LogFilePlayer&& other) noexcept
{
    if (this != &other) {
        if (d) {
            d->stop();
        }
        d = std::move(other.d);
    }
    return *this;
}

void LogFilePlayer::play()
{
    d->play();
}

void LogFilePlayer::stop()
{
    d->stop();
}

void LogFilePlayer::seek(std::int32_t frame, FrameCallback callback)
{
    d->whilePaused([&] {
        if (frame < 0 || frame >= d->frameCount()) {
            return false;
        }
        d->currentFrame = frame - 1;
        if (!d->readNextFrame()) {
            return false;
        }
        d->lastTimestamp = d->currentEntry->timestamp;
        const FrameCallback& deliver = callback ? callback : d->frameCallback;
        deliver(frame, d->takeCurrentEntry());
        return true;
    });
}

// Read straight from the file, which the playback thread may read at the same time: neither the position nor a
// running playback is touched.
std::int32_t LogFilePlayer::getTotalPlayTime()
{
    if (d->frames.empty()) {
        return 0;
    }
    const std::optional<DataEntry> first = d->file->readEntry(d->frames.front());
    const std::optional<DataEntry> last = d->file->readEntry(d->frames.back());
    if (!first || !last) {
        return 0;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        saturatingDifference(last->timestamp, first->timestamp), 0, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t LogFilePlayer::getFrameCount() const
{
    return d->frameCount();
}

const std::vector<DataSource>& LogFilePlayer::getDataSources() const
{
    return d->dataSources;
}

const std::vector<PlayerBookmark>& LogFilePlayer::getBookmarks() const
{
    return d->bookmarks;
}

LogFileInterface& LogFilePlayer::getUnderlyingLogFile() const
{
    return *d->file;
}

void LogFilePlayer::setLoopPlayback(bool loop)
{
    d->loop = loop;
}

void LogFilePlayer::setPlaybackSpeedMultiplier(float speed)
{
    if (std::isfinite(speed) && speed > 0.0f) {
        d->speed = speed;
    }
}

void LogFilePlayer::addBookmark(std::int32_t entryId, const std::string& title, const std::string& comment)
{
    d->file->addBookmark({entryId, title, comment, {}});
    d->refreshBookmarks(entryId);
}

void LogFilePlayer::updateBookmark(std::int32_t entryId, const std::string& title, const std::string& comment)
{
    d->file->updateBookmark({entryId, title, comment, {}});
    d->refreshBookmarks(entryId);
}

void LogFilePlayer::removeBookmark(std::int32_t entryId)
{
    d->file->removeBookmark({entryId, {}, {}, {}});
    d->refreshBookmarks(entryId);
}

} // namespace CorvaneNerith::Logging::Playback
