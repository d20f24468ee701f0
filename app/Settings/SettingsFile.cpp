#include "app/Settings/SettingsFile.h"

#include "app/Application/ApplicationIdentity.h"
#include "app/Application/WholeFileWriting.h"
#include "app/Settings/IniText.h"
#include "app/Settings/StoredValueCheck.h"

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

// A settings object writes its changes when the event it posts to itself arrives; while writes are held that event
// is kept back and the object waits for the release.
class WriteHold : public QObject
{
public:
    explicit WriteHold(QSettings& settings)
        : QObject(&settings)
    {
        settings.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        HeldWrites& writes = heldWrites();
        if (event->type() != QEvent::UpdateRequest || !writes.held) {
            return false;
        }
        auto* settings = static_cast<QSettings*>(watched);
        if (!writes.waiting.contains(settings)) {
            writes.waiting.append(settings);
        }
        return true;
    }
};

std::unique_ptr<QSettings> makeSettings()
{
    auto settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
        QString::fromUtf8(Identity::organisationName), QString::fromUtf8(Identity::applicationName));
    new WriteHold(*settings);
    return settings;
}

bool isReadableLine(const QByteArray& file, const IniText::KeyLine& line, bool utf8)
{
    const QStringList items = IniText::unescapeValue(file, line.valueStart, line.end, utf8);
    return std::all_of(items.begin(), items.end(), isReadableStoredValue);
}

} // namespace

std::optional<QByteArray> withoutUnreadableValues(const QByteArray& file)
{
    const bool utf8 = IniText::startsWithUtf8Mark(file);
    QByteArray kept;
    int copied = 0;
    bool removed = false;
    for (const IniText::KeyLine& line : IniText::findKeyLines(file)) {
        if (isReadableLine(file, line, utf8)) {
            continue;
        }
        removed = true;
        kept += file.mid(copied, line.start - copied);
        // The line goes with its terminator; a comment that followed it on the same line stays as a line of its own.
        copied = line.end;
        if (copied < file.size() && file.at(copied) == '\r') {
            ++copied;
        }
        if (copied < file.size() && file.at(copied) == '\n') {
            ++copied;
        }
    }
    if (!removed) {
        return std::nullopt;
    }
    kept += file.mid(copied);
    return kept;
}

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
        return std::make_unique<QSettings>(QString(), QSettings::IniFormat);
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
            settings->sync();
        }
    }
}

void writeUnlessHeld(QSettings& settings)
{
    if (!heldWrites().held) {
        settings.sync();
    }
}

} // namespace CorvaneNerith::TalvexLumora::Settings
