#include "app/Controller/RecordingWriter.h"

#include "logging/SqliteLogFile.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace CorvaneNerith::TalvexLumora {

namespace {

namespace Text {
const char* const nothingRecorded = "Nothing has been recorded yet.";
const char* const noSuchPing = "That ping is not part of this recording.";
const char* const markedPingLost = "The ping it marks could not be written: ";
const char* const recordingClosed = "The recording has ended.";
const char* const unknownFailure = "Unknown internal error";
const char* const notEncoded = "The ping could not be compressed for the log file.";
} // namespace Text

// An idle worker looks for new entries this often, because the channel thread wakes a worker only for a burst of
// entries: on a loaded machine, waking a thread can cost the waker the processor for milliseconds, and the sonar is
// fired only after the hand-over. At the sonar's ping rates entries wait at most this long before their encoding
// starts.
constexpr auto lookInterval = std::chrono::milliseconds(5);
constexpr std::size_t waitingForWakingWorker = 2;

// Entries waiting for a worker beyond which the workers have fallen behind: the next entries are compressed at zlib's
// fastest level (about twice as fast as its default, for a few percent more bytes) until the backlog is gone.
constexpr std::size_t waitingBeforeFastLevel = 2;
constexpr int fastestZlibLevel = 1;

// Compression is what takes the time, and it scales with cores; storing raw needs no help.
unsigned countWorkers(std::int8_t compressionLevel)
{
    if (compressionLevel == 0) {
        return 1;
    }
    return std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
}

// Background work yields to the threads it serves. Woken, it does not take the processor from the thread that woke it
// (the sonar's channel thread, which would otherwise wait for the scheduler in the middle of handing over a ping), and
// where processors are scarce the channel and GUI threads are served first; the queue absorbs the delay. Where the
// system refuses, the thread runs as it is.
void runInBackground()
{
    const sched_param parameters {};
    ::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &parameters);
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 5);
}

// The file system and file number of what is at path now.
std::optional<std::pair<std::uint64_t, std::uint64_t>> identityAt(const std::filesystem::path& path)
{
    struct stat status
    {
    };
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return std::make_pair(static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino));
}

} // namespace

struct RecordingWriter::BookmarkRequest
{
    std::int32_t pingNumber = 0;
    std::string title;
    std::string comment;
    std::promise<BookmarkResult> result;
};

struct RecordingWriter::Job
{
    std::uint64_t sequence = 0;
    Logging::DataEntry entry;
    // The ping's bytes as queued, before encoding.
    std::size_t messageBytes = 0;
    // Encoded, or a bookmark (which needs no encoding): the writer may take it.
    bool ready = false;
    // The payload did not encode; the entry cannot be written.
    bool unencodable = false;
    std::shared_ptr<BookmarkRequest> bookmark;
};

RecordingWriter::RecordingWriter(std::unique_ptr<Logging::SqliteLogFile> newFile, std::int8_t dataSourceId,
    FailureReport onFirstFailure, unsigned workerCount, std::size_t queueBytes)
    : file(std::move(newFile))
    , fileIdentity(identityAt(file->getFilePath()))
    , compressionLevel(file->getCompressionLevel())
    , dataSourceId(dataSourceId)
    , queueBytes(queueBytes)
    , onFirstFailure(std::move(onFirstFailure))
{
    try {
        writer = std::thread([this] { writeJobs(); });
        for (unsigned i = workerCount > 0 ? workerCount : countWorkers(compressionLevel); i > 0; --i) {
            workers.emplace_back([this] { encodeEntries(); });
        }
    } catch (...) {
        close();
        throw;
    }
}

RecordingWriter::~RecordingWriter()
{
    close();
}

bool RecordingWriter::append(std::int32_t type, const std::vector<std::byte>& message, std::int64_t timestamp)
{
    Job job;
    job.entry.dataSourceId = dataSourceId;
    job.entry.type = type;
    job.entry.timestamp = timestamp;
    // Copied before taking the lock, which the workers and the writer share.
    job.entry.payload = message;
    job.messageBytes = message.size();

    std::unique_lock<std::mutex> lock(mutex);
    room.wait(lock, [&] {
        return refusing
            || (queuedEntries < capacity && (queuedEntries == 0 || queuedBytes + job.messageBytes <= queueBytes));
    });
    if (refusing) {
        return false;
    }
    ++queuedEntries;
    queuedBytes += job.messageBytes;
    ++unencodedEntries;
    ++acceptedEntries;
    enqueue(std::move(job));
    // An idle worker looks for entries at intervals; only entries that come faster than that wake one at once.
    const bool wakeWorker = unencodedEntries >= waitingForWakingWorker && (workerLooking || waitingWorkers > 0);
    lock.unlock();
    if (wakeWorker) {
        toEncode.notify_one();
    }
    return true;
}

std::int32_t RecordingWriter::getAcceptedCount() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return acceptedEntries;
}

std::size_t RecordingWriter::getQueuedBytes() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return queuedBytes;
}

RecordingWriter::BookmarkResult RecordingWriter::addBookmark(
    std::int32_t pingNumber, const std::string& title, const std::string& comment)
{
    auto request = std::make_shared<BookmarkRequest>();
    request->pingNumber = pingNumber;
    request->title = title;
    request->comment = comment;
    std::future<BookmarkResult> result = request->result.get_future();
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (writerDone) {
            return {false, Text::recordingClosed};
        }
        if (pingNumber < 1) {
            return {false, Text::nothingRecorded};
        }
        if (pingNumber > acceptedEntries) {
            return {false, Text::noSuchPing};
        }
        // Behind every entry accepted so far: the writer takes it once the last of them is written.
        Job job;
        job.ready = true;
        job.bookmark = std::move(request);
        enqueue(std::move(job));
    }
    toWrite.notify_one();
    return result.get();
}

void RecordingWriter::refuseEntries()
{
    const std::lock_guard<std::mutex> lock(mutex);
    refusing = true;
    room.notify_all();
    toWrite.notify_one();
    // The last entries are encoded without waiting for the next look.
    toEncode.notify_all();
}

RecordingWriter::CloseResult RecordingWriter::close()
{
    if (closed) {
        return closeResult;
    }
    refuseEntries();
    // The writer ends once every accepted job is written; the workers once the writer has ended.
    if (writer.joinable()) {
        writer.join();
    } else {
        const std::lock_guard<std::mutex> lock(mutex);
        writerDone = true;
        toEncode.notify_all();
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    closeResult.failures = failures;
    bool complete = false;
    try {
        complete = file->complete();
    } catch (...) {
        // Not known to be complete; closing tries once more.
    }
    const std::filesystem::path path = file->getFilePath();
    const std::filesystem::path journal = path.string() + "-wal";
    file.reset();
    // Closing completes the file where it can, removing the journal.
    std::error_code error;
    closeResult.complete = complete || !std::filesystem::exists(journal, error);
    // A file written after its folder was removed, or its medium taken away, is written into nothing: its journal is
    // gone with it, so the journal's absence says nothing of the file.
    const auto identityNow = identityAt(path);
    closeResult.present = identityNow.has_value() && (!fileIdentity || identityNow == fileIdentity);
    closed = true;
    return closeResult;
}

void RecordingWriter::enqueue(Job job)
{
    job.sequence = nextSequence++;
    jobs.push_back(std::move(job));
}

void RecordingWriter::encodeEntries()
{
    runInBackground();
    std::unique_lock<std::mutex> lock(mutex);
    // The next job no worker has taken yet, passing over bookmarks and jobs the writer took.
    const auto findJobToEncode = [this]() -> Job* {
        if (jobs.empty()) {
            return nullptr;
        }
        nextToEncode = std::max(nextToEncode, jobs.front().sequence);
        while (nextToEncode < nextSequence) {
            Job& job = jobs[nextToEncode - jobs.front().sequence];
            if (!job.ready) {
                return &job;
            }
            ++nextToEncode;
        }
        return nullptr;
    };
    while (true) {
        Job* job = findJobToEncode();
        if (job == nullptr) {
            if (writerDone) {
                return;
            }
            if (!workerLooking) {
                workerLooking = true;
                toEncode.wait_for(lock, lookInterval);
                workerLooking = false;
            } else {
                ++waitingWorkers;
                toEncode.wait(lock);
                --waitingWorkers;
            }
            continue;
        }
        ++nextToEncode;
        --unencodedEntries;
        const std::optional<int> fasterLevel = chooseFasterLevel(unencodedEntries);
        // Another worker takes over looking, or takes the next entry at once.
        const bool wakeAnother = waitingWorkers > 0 || (workerLooking && unencodedEntries > 0);
        const std::uint64_t sequence = job->sequence;
        std::vector<std::byte> payload = std::move(job->entry.payload);
        lock.unlock();
        if (wakeAnother) {
            toEncode.notify_one();
        }

        // In the form the file stores, by the file's own encoder.
        std::optional<std::vector<std::byte>> encoded;
        try {
            encoded = fasterLevel
                ? Logging::SqliteLogFile::encodePayloadAtZlibLevel(std::move(payload), compressionLevel, *fasterLevel)
                : Logging::SqliteLogFile::encodePayload(std::move(payload), compressionLevel);
        } catch (...) {
            // Out of memory for the encoded form: the entry is reported as not written.
        }

        lock.lock();
        // Still queued: the writer takes only jobs that are ready.
        Job& same = jobs[sequence - jobs.front().sequence];
        same.unencodable = !encoded.has_value();
        if (encoded) {
            same.entry.payload = std::move(*encoded);
        }
        same.ready = true;
        // Only the job at the front lets the writer go on.
        const bool front = &same == &jobs.front();
        lock.unlock();
        if (front) {
            toWrite.notify_one();
        }
        lock.lock();
    }
}

std::optional<int> RecordingWriter::chooseFasterLevel(std::size_t waiting) const
{
    // Raw files store without encoding; a level outside zlib's ones stores without compression already.
    const bool slowerThanFastest = compressionLevel == -1 || compressionLevel > fastestZlibLevel;
    if (!slowerThanFastest || compressionLevel > 9 || waiting <= waitingBeforeFastLevel) {
        return std::nullopt;
    }
    return fastestZlibLevel;
}

void RecordingWriter::writeJobs()
{
    runInBackground();
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
        toWrite.wait(lock, [this] { return (!jobs.empty() && jobs.front().ready) || (refusing && jobs.empty()); });
        if (jobs.empty()) {
            break;
        }
        Job job = std::move(jobs.front());
        jobs.pop_front();
        const bool entry = job.bookmark == nullptr;
        if (entry) {
            --queuedEntries;
            queuedBytes -= job.messageBytes;
        }
        lock.unlock();
        if (entry) {
            room.notify_one();
        }

        if (job.bookmark != nullptr) {
            job.bookmark->result.set_value(writeBookmark(*job.bookmark));
        } else {
            writeEntry(job);
        }

        lock.lock();
    }
    writerDone = true;
    toEncode.notify_all();
}

void RecordingWriter::writeEntry(const Job& job)
{
    std::string reason = Text::notEncoded;
    bool written = false;
    try {
        if (!job.unencodable) {
            written = file->logEncodedData(job.entry, compressionLevel);
            reason = written ? std::string() : file->getLastError();
        }
    } catch (const std::exception& failure) {
        reason = failure.what();
    } catch (...) {
        reason.clear();
    }
    const std::int32_t ping = ++handledPings;
    if (written) {
        return;
    }
    if (reason.empty()) {
        reason = Text::unknownFailure;
    }
    if (!lostPings.empty() && lostPings.back().last == ping - 1 && lostPings.back().reason == reason) {
        lostPings.back().last = ping;
    } else {
        lostPings.push_back({ping, ping, reason});
    }
    if (failures++ == 0 && onFirstFailure) {
        onFirstFailure(reason);
    }
}

RecordingWriter::BookmarkResult RecordingWriter::writeBookmark(const BookmarkRequest& request)
{
    // Every accepted ping up to the marked one has been handled: the request was queued behind them.
    std::int32_t entryId = request.pingNumber;
    for (const LostPings& lost : lostPings) {
        if (lost.first > request.pingNumber) {
            break;
        }
        if (request.pingNumber <= lost.last) {
            return {false, Text::markedPingLost + lost.reason};
        }
        entryId -= lost.last - lost.first + 1;
    }
    try {
        if (file->addBookmark({entryId, request.title, request.comment, {}})) {
            return {true, {}};
        }
        const std::string reason = file->getLastError();
        return {false, reason.empty() ? Text::unknownFailure : reason};
    } catch (const std::exception& failure) {
        return {false, failure.what()};
    }
}

} // namespace CorvaneNerith::TalvexLumora
