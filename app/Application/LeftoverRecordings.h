#pragma once

#include <QObject>
#include <QStringList>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace CorvaneNerith::TalvexLumora {

// At start-up: the recordings in the log folder that a program which ended without closing them (killed, a power cut,
// its display lost) left beside their write-ahead journal ("-wal"), or beside the rollback journal ("-journal") of a
// change it was in the middle of, are made whole by themselves, so that an operator who copies a file alone takes
// every entry along and one who may only read can open it; the operator is told which files were completed. A file that
// another program (another instance of this one) is still recording, a file that may not be written and anything that
// is not a log file are left as they are.
//
// The folder is searched on a thread of its own, so that neither the first paint nor the window waits for it;
// hundreds of files cost one reading of the folder, and only files with a journal beside them are opened. The result
// comes back to the GUI thread as an info toast naming the files (none when there were none) and as finished.
class LeftoverRecordings : public QObject
{
    Q_OBJECT

public:
    // Starts searching folder; a missing or unreadable folder has nothing to complete.
    explicit LeftoverRecordings(const std::filesystem::path& folder, QObject* parent = nullptr);
    // Lets the search end after the file it is completing, and waits for that.
    ~LeftoverRecordings() override;
    LeftoverRecordings(const LeftoverRecordings&) = delete;
    LeftoverRecordings& operator=(const LeftoverRecordings&) = delete;

    // The log files in folder with a journal beside them, by name.
    static std::vector<std::filesystem::path> findLeftBesideJournal(const std::filesystem::path& folder);
    // The toast's text for the names of the files completed; at most a few are named, then how many more.
    static QString describeCompleted(const QStringList& names);

signals:
    // GUI thread: the search has ended, with the names of the files it completed.
    void finished(const QStringList& completed);

private:
    void search(const std::filesystem::path& folder);
    void report(const QStringList& completed);

    std::atomic<bool> stopping {false};
    std::thread searcher;
};

} // namespace CorvaneNerith::TalvexLumora
