#include "app/Settings/SettingsFile.h"

#include "app/Application/ApplicationIdentity.h"
#include "app/Application/WholeFileWriting.h"
#include "app/Settings/SettingsWriteFailure.h"
#include "app/Settings/StoredValueCheck.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QList>
#include <QPointer>
#include <algorithm>
#include <utility>

namespace CorvaneNerith::TalvexLumora::Settings {

namespace {

struct HeldWrites
{
    bool held = false;
    // Objects whose own write came while writes were held.
    QList<QPointer<QSettings>> waiting;
};

HeldWrites& heldWrites()
{
    static HeldWrites writes;
    return writes;
}

// Every settings object of the program. It writes its changes when the event it posts to itself arrives; while
// writes are held that event is kept back and the object waits for the release. After each write it looks whether
// the file took it, so that the operator learns of a file that cannot be written.
class FileSettings : public QSettings
{
public:
    FileSettings()
        : QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromUtf8(Identity::organisationName),
            QString::fromUtf8(Identity::applicationName))
    {
    }

    // Stands for the file at path, which cannot be written in this run for the cause given: it reads as empty, keeps
    // changes in memory and never writes them anywhere.
    FileSettings(const QString& unwritablePath, WriteFailure::Cause cause)
        : QSettings(QString(), QSettings::IniFormat)
        , unwritablePath(unwritablePath)
        , cause(std::move(cause))
    {
    }

    // What a going object still holds is written by Qt at once, writes held or not: its write request, still on its
    // way, is taken here, so that the write is checked while that is still possible. An object without changes
    // writes nothing (it might otherwise write what others hold into a file still to be mended).
    ~FileSettings() override
    {
        QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest);
    }

    FileSettings(const FileSettings&) = delete;
    FileSettings& operator=(const FileSettings&) = delete;

    void write()
    {
        if (!unwritablePath.isEmpty()) {
            // It started empty: whatever it holds was changed in this run.
            if (!allKeys().isEmpty()) {
                WriteFailure::tell(unwritablePath, cause);
            }
            return;
        }
        sync();
        if (status() == QSettings::AccessError) {
            WriteFailure::tell(fileName());
        }
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest) {
            return QSettings::event(event);
        }
        HeldWrites& writes = heldWrites();
        if (writes.held) {
            if (!writes.waiting.contains(this)) {
                writes.waiting.append(this);
            }
        } else {
            write();
        }
        return true;
    }

private:
    const QString unwritablePath;
    const WriteFailure::Cause cause;
};

std::unique_ptr<QSettings> makeSettings()
{
    return std::make_unique<FileSettings>();
}

void write(QSettings& settings)
{
    if (auto* file = dynamic_cast<FileSettings*>(&settings)) {
        file->write();
    } else {
        settings.sync();
    }
}

} // namespace

std::unique_ptr<QSettings> openSettingsFile()
{
    // Qt only splits the file into its groups here; it reads a group's values when one of them is first asked for.
    auto settings = makeSettings();
    const QString path = settings->fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return settings; // missing or unreadable: Qt reads it as empty
    }
    const auto cleaned = withoutUnreadableValues(file.readAll());
    file.close();
    if (!cleaned) {
        return settings;
    }
    // Gone before the file changes; the next settings object reads the file again, its size having changed.
    settings.reset();
    if (withoutUnreadableValues(*cleaned) || !writeWholeFile(path, *cleaned)) {
        // The file cannot be mended (a read-only folder, a full disk): for this run it counts as unreadable, and
        // every reader gets its defaults.
        return std::make_unique<FileSettings>(path, WriteFailure::findCause(path));
    }
    return makeSettings();
}

void holdWrites()
{
    heldWrites().held = true;
}

void releaseWrites()
{
    HeldWrites& writes = heldWrites();
    writes.held = false;
    const QList<QPointer<QSettings>> waiting = std::exchange(writes.waiting, {});
    for (const QPointer<QSettings>& settings : waiting) {
        if (settings != nullptr) {
            write(*settings);
        }
    }
}

void writeUnlessHeld(QSettings& settings)
{
    if (!heldWrites().held) {
        write(settings);
    }
}

} // namespace CorvaneNerith::TalvexLumora::Settings
