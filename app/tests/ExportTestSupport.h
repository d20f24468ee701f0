#pragma once

#include "logging/LogFilePlayer_p.h"
#include "logging/SqliteLogFile.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <sys/resource.h>
#include <vector>

// What the tests of the long file operations (conversion and exports) share.
namespace CorvaneNerith::TalvexLumora::Testing {

// Watches for the progress dialog of a long operation (a QProgressDialog named "progress-dialog"), remembers how it
// looked when it was shown and, when asked to, presses its cancel button the way the operator would: on the first
// chance the operation gives events to run, or once delayMs have passed.
class ProgressDialogWatcher : public QObject
{
public:
    enum class Action
    {
        Watch,
        Cancel,
    };

    struct Look
    {
        QString label;
        int minimum = 0;
        int maximum = 0;
        Qt::WindowModality modality = Qt::NonModal;
        bool frameless = false;
        QVariant styleClass;
        QWidget* parent = nullptr;

        bool operator==(const Look& other) const
        {
            return label == other.label && minimum == other.minimum && maximum == other.maximum
                && modality == other.modality && frameless == other.frameless && styleClass == other.styleClass
                && parent == other.parent;
        }
        friend void PrintTo(const Look& look, std::ostream* out)
        {
            *out << '"' << look.label.toStdString() << "\" " << look.minimum << ".." << look.maximum << " modality "
                 << look.modality << (look.frameless ? " frameless" : " framed") << " class \""
                 << look.styleClass.toString().toStdString() << "\" parent " << look.parent;
        }
    };

    explicit ProgressDialogWatcher(Action action = Action::Watch, int delayMs = 0)
        : action(action)
        , delayMs(delayMs)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ProgressDialogWatcher() override { QCoreApplication::instance()->removeEventFilter(this); }

    std::optional<Look> look;
    int shown = 0;
    int cancelled = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QProgressDialog*>(watched);
        if (event->type() == QEvent::Show && dialog != nullptr
            && dialog->objectName() == QStringLiteral("progress-dialog")) {
            ++shown;
            if (!look) {
                look = Look {dialog->labelText(), dialog->minimum(), dialog->maximum(), dialog->windowModality(),
                    dialog->windowFlags().testFlag(Qt::FramelessWindowHint), dialog->property("class"),
                    dialog->parentWidget()};
            }
            if (action == Action::Cancel) {
                QTimer::singleShot(
                    delayMs, this, [this, target = QPointer<QProgressDialog>(dialog)] { press(target); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void press(QProgressDialog* dialog)
    {
        if (dialog == nullptr) {
            return;
        }
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (button->text() == QStringLiteral("Cancel")) {
                button->click();
                ++cancelled;
            }
        }
    }

    Action action;
    int delayMs;
};

// Files may grow only to the given size while it lives: a write beyond fails as on a full disk (the signal that
// would end the process is ignored meanwhile).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &previous);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous {};
    void (*previousHandler)(int) = nullptr;
};

// A recording as the program makes one: one sonar data source with its serial and model number and the given entries
// (type, time stamp, payload), created at createdMs.
struct RecordedEntry
{
    std::int32_t type = 0;
    std::int64_t timestamp = 0;
    std::vector<std::byte> payload;
};

inline void writeRecording(const std::string& path, const std::vector<RecordedEntry>& entries,
    std::int64_t createdMs = 1700000000123, std::int8_t compressionLevel = 0)
{
    using namespace CorvaneNerith::Logging;
    SqliteLogFile file(path, "Europe/Oslo", "Talvex Lumora", "2.3.0", compressionLevel, createdMs);
    DataSource source;
    source.type = CN_LogDataSourceType_Sonar;
    source.name = "Talvex Test";
    file.addDataSource(source);
    file.addDataSourceProperty(DataSourceProperty {source.dataSourceId, "serialNumber", std::int32_t {1234}});
    file.addDataSourceProperty(DataSourceProperty {source.dataSourceId, "modelNumber", std::int32_t {1042}});
    for (const RecordedEntry& recorded : entries) {
        DataEntry entry;
        entry.dataSourceId = source.dataSourceId;
        entry.type = recorded.type;
        entry.timestamp = recorded.timestamp;
        entry.payload = recorded.payload;
        file.logData(entry);
    }
}

// A player over the log file at path, as the program makes one, without a frame callback of its own.
inline std::unique_ptr<CorvaneNerith::Logging::Playback::LogFilePlayer> playerOf(const std::string& path)
{
    using namespace CorvaneNerith::Logging;
    return std::make_unique<Playback::LogFilePlayer>(std::make_unique<SqliteLogFile>(std::filesystem::path(path)),
        std::vector<CN_LogDataSourceType> {CN_LogDataSourceType_Sonar}, Playback::LogFilePlayer::FrameCallback(), false,
        500);
}

// The names of everything in a folder.
inline std::set<std::string> folderContents(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A failing export: the player and last frame it exports from frame 0 with files limited to sizeLimit bytes, and the
// message its error must carry.
struct ExportFailureCase
{
    const char* name;
    CorvaneNerith::Logging::Playback::LogFilePlayer& player;
    int last;
    rlim_t sizeLimit;
    std::string message;
};

// Runs each case through exportRange(player, last), which must throw Error with the case's message and leave the
// folder as it was.
template <typename Error, typename Export>
void expectFailuresLeaveNothing(
    const std::filesystem::path& folder, const std::vector<ExportFailureCase>& cases, Export&& exportRange)
{
    const std::set<std::string> before = folderContents(folder);
    for (const ExportFailureCase& c : cases) {
        try {
            FileSizeLimit limit(c.sizeLimit);
            exportRange(c.player, c.last);
            ADD_FAILURE() << c.name << ": exported";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), c.message) << c.name;
        }
        EXPECT_EQ(folderContents(folder), before) << c.name;
    }
}

} // namespace CorvaneNerith::TalvexLumora::Testing
