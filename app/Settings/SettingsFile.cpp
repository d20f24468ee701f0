#include "app/Settings/SettingsFile.h"

#include "app/Application/ApplicationIdentity.h"
#include "app/Application/WholeFileWriting.h"
#include "app/Settings/IniText.h"
#include "app/Settings/StoredValueCheck.h"

#include <QFile>
#include <algorithm>

namespace CorvaneNerith::TalvexLumora::Settings {

namespace {

std::unique_ptr<QSettings> makeSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
        QString::fromUtf8(Identity::organisationName), QString::fromUtf8(Identity::applicationName));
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

} // namespace CorvaneNerith::TalvexLumora::Settings
