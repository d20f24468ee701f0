/*
 * Completes log files left with a journal beside them, working on a separate thread so that the
 * GUI thread does not wait. The constructor starts search, which takes its candidates from
 * findLeftBesideJournal, folds in each journal and queues report with the names completed. The
 * atomic stop flag is how the destructor ends that loop early.
 */
#include "app/Application/LeftoverRecordings.h"

#include "app/Application/Notices.h"
#include "logging/SqliteLogFile.h"

#include <QMetaObject>
#include <algorithm>
#include <system_error>

namespace CorvaneNerith::TalvexLumora {

namespace {

namespace fs = std::filesystem;

const char* const logFileExtension = ".talvex";
// A write-ahead journal, which a recorder killed at any moment leaves, and a rollback journal, which one killed while
// it switched journals leaves.
const char* const journalSuffixes[] = {"-wal", "-journal"};
// Names listed in the toast; the rest are counted.
constexpr int namesShown = 5;

bool endsWith(const std::string& text, const std::string& end)
{
    // The strict comparison rejects a name that is nothing but the ending, so ".talvex-wal" alone
    // does not count.
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

LeftoverRecordings::LeftoverRecordings(const fs::path& folder, QObject* parent)
    : QObject(parent)
{
    // The folder is captured by value, as the caller's reference may be gone while the thread
    // still runs.
    searcher = std::thread([this, folder] { search(folder); });
}

LeftoverRecordings::~LeftoverRecordings()
{
    // Set before the join, so that the loop in search breaks at its next file; destroying a thread
    // still joinable would terminate the program.
    stopping = true;
    searcher.join();
}

std::vector<fs::path> LeftoverRecordings::findLeftBesideJournal(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // With the error code overloads a failure ends the loop instead of throwing on the thread;
    // names read until then are kept.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        names.push_back(entry->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> files;
    for (const std::string& name : names) {
        for (const std::string suffix : journalSuffixes) {
            if (!endsWith(name, logFileExtension + suffix)) {
                continue;
            }
            // "a.talvex-wal" has 12 characters and its suffix 4, which leaves "a.talvex"; a
            // journal without that file is skipped.
            std::string file = name.substr(0, name.size() - suffix.size());
            if (std::binary_search(names.begin(), names.end(), file)) {
                files.push_back(std::move(file));
            }
        }
    }
    // Once for a file with both journals beside it.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    std::vector<fs::path> found;
    for (const std::string& file : files) {
        found.push_back(folder / file);
    }
    return found;
}

QString LeftoverRecordings::describeCompleted(const QStringList& names)
{
    if (names.isEmpty()) {
        return {};
    }
    QString text = QStringLiteral("Recordings that had been cut short are complete now: ")
        + names.mid(0, namesShown).join(QStringLiteral(", "));
    // Seven names give the first five, then " and 2 more".
    if (names.size() > namesShown) {
        text += QStringLiteral(" and %1 more").arg(names.size() - namesShown);
    }
    return text + QLatin1Char('.');
}

void LeftoverRecordings::search(const fs::path& folder)
{
    QStringList completed;
    for (const fs::path& file : findLeftBesideJournal(folder)) {
        if (stopping) {
            break;
        }
        if (Logging::SqliteLogFile::foldInLeftoverJournal(file) == Logging::SqliteLogFile::LeftoverJournal::Folded) {
            completed.push_back(QString::fromStdString(file.filename().string()));
        }
    }
    // Dropped when this object has gone meanwhile.
    QMetaObject::invokeMethod(
        this, [this, completed] { report(completed); }, Qt::QueuedConnection);
}

void LeftoverRecordings::report(const QStringList& completed)
{
    if (!completed.isEmpty()) {
        Notices::showToast(Notices::Toast::Info, describeCompleted(completed), Notices::untilClosed);
    }
    // Emitted for an empty list too, so a receiver learns that the search has ended.
    Q_EMIT finished(completed);
}

} // namespace CorvaneNerith::TalvexLumora
