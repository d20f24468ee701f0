#pragma once

#include "logging/LogRecords.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace CorvaneNerith::Logging {
class SqliteLogFile;
}

namespace CorvaneNerith::TalvexLumora {

// Writes a recording's pings into its log file off the sonar's channel thread, fast enough for 40 pings a second.
//
// Compressing a large ping takes longer than a ping period, so the channel thread only makes the entry and hands it
// to a bounded queue, without a system call; workers encode entries in parallel, and one writer appends them in the
// order they were accepted. Workers encode at the file's level while they keep up; when entries wait for them (a
// loaded machine), they encode at zlib's fastest level until they have caught up: every level decodes alike, so the
// file reads as before and only grows a little faster meanwhile. Only when the queue is full anyway does the channel
// thread wait (the sonar is fired later; nothing is lost). A program killed while recording loses at most the entries
// still queued: about a second of pings.
//
// Threads: append on the channel thread; everything else on the GUI thread. Closing writes every accepted entry,
// then completes and closes the file.
class RecordingWriter
{
public:
    // Entries queued at most: one second of pings at the fastest ping rate (40 Hz).
    static constexpr std::size_t capacity = 40;
    // Bytes of pings queued at most, whatever their number: a sonar's largest pings (tens of megabytes) would otherwise
    // hold gigabytes here. One ping is always taken, however large.
    static constexpr std::size_t byteCapacity = std::size_t {128} << 20;

    struct BookmarkResult
    {
        bool stored = false;
        // Why it was not stored.
        std::string reason;
    };

    // Called on the writer's thread with the file's reason when an entry cannot be written, for the first such entry
    // only.
    using FailureReport = std::function<void(const std::string& reason)>;

    struct CloseResult
    {
        // Entries that could not be written.
        std::size_t failures = 0;
        // The file alone holds everything written; otherwise the write-ahead journal beside it holds the rest (see
        // SqliteLogFile::complete).
        bool complete = true;
        // The file is still where it was made: neither it nor its folder was removed or replaced, nor its medium taken
        // away, while it was written. Only such a file was saved, whatever was written into it.
        bool present = true;
    };

    // Takes the new file (never null) and writes its entries against dataSourceId, encoded at the file's level (or a
    // faster one while the workers are behind). Workers: as many as compression can use on this machine, or the number
    // given (a test that needs the workers to fall behind whatever the machine). The queue holds at most queueBytes of
    // pings (a test's smaller bound).
    RecordingWriter(std::unique_ptr<Logging::SqliteLogFile> file, std::int8_t dataSourceId,
        FailureReport onFirstFailure, unsigned workerCount = 0, std::size_t queueBytes = byteCapacity);
    // Closes, as close does.
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    // Channel thread: queues an entry of the message, stamped with the given time, waiting while the queue is full.
    // False, queueing nothing, once entries are refused.
    bool append(std::int32_t type, const std::vector<std::byte>& message, std::int64_t timestamp);

    // The number of entries accepted so far: the entry id the last of them gets once written.
    std::int32_t getAcceptedCount() const;
    // The bytes of the pings accepted and not yet taken by the writer.
    std::size_t getQueuedBytes() const;

    // Marks the entry of the given accepted ping (1 for the first; what getAcceptedCount said when the operator asked
    // for the bookmark), once it is written: refused when no such ping was accepted or it could not be written. Waits
    // for the writer to reach the pings accepted so far (at most the queue's length).
    BookmarkResult addBookmark(std::int32_t pingNumber, const std::string& title, const std::string& comment);

    // From now on append refuses; an append waiting for room returns at once, without queueing.
    void refuseEntries();
    // Refuses entries, writes every accepted one, completes the file and closes it.
    CloseResult close();

private:
    struct Job;
    struct BookmarkRequest;

    void encodeEntries();
    // The zlib level for the next entry when that many more wait for a worker; none for the file's own.
    std::optional<int> chooseFasterLevel(std::size_t waiting) const;
    void writeJobs();
    void writeEntry(const Job& job);
    BookmarkResult writeBookmark(const BookmarkRequest& request);
    // Queues a job under the next sequence number. Under the lock.
    void enqueue(Job job);

    std::unique_ptr<Logging::SqliteLogFile> file;
    // The file system and file number of the file made, to tell it from anything found at its path later; none when
    // they could not be read.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> fileIdentity;
    const std::int8_t compressionLevel;
    const std::int8_t dataSourceId;
    const std::size_t queueBytes;
    FailureReport onFirstFailure;

    mutable std::mutex mutex;
    // Workers: another worker should look for entries, or the writer has ended.
    std::condition_variable toEncode;
    // The writer: the job at the front became ready, or entries are refused.
    std::condition_variable toWrite;
    // The channel thread: an entry left the queue, or entries are refused.
    std::condition_variable room;
    std::deque<Job> jobs;
    std::size_t queuedEntries = 0;
    std::size_t queuedBytes = 0;
    // Queued entries no worker has taken yet.
    std::size_t unencodedEntries = 0;
    // One idle worker looks for entries at intervals; the others wait until it takes one.
    bool workerLooking = false;
    unsigned waitingWorkers = 0;
    // Sequence numbers count accepted jobs from 1; the next job a worker takes.
    std::uint64_t nextSequence = 1;
    std::uint64_t nextToEncode = 1;
    std::int32_t acceptedEntries = 0;
    bool refusing = false;
    bool writerDone = false;

    // Accepted pings in a row that could not be written, for the same reason. The file numbers its entries without
    // gaps, so a ping's entry id is its number less the pings before it that were lost.
    struct LostPings
    {
        std::int32_t first = 0;
        std::int32_t last = 0;
        std::string reason;
    };

    // The writer's own: how many accepted pings it has handled, and which of them were lost.
    std::int32_t handledPings = 0;
    std::vector<LostPings> lostPings;
    std::size_t failures = 0;

    std::vector<std::thread> workers;
    std::thread writer;
    bool closed = false;
    CloseResult closeResult;
};

} // namespace CorvaneNerith::TalvexLumora
