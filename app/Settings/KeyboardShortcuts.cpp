#include "app/Settings/KeyboardShortcuts.h"

#include "app/Settings/SettingsGroup.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <cstring>

namespace CorvaneNerith::TalvexLumora::KeyboardShortcuts {

namespace {

bool namesOnlyKnownKeys(const QKeySequence& sequence)
{
    for (int i = 0; i < sequence.count(); ++i) {
        if ((sequence[static_cast<uint>(i)] & ~Qt::KeyboardModifierMask) == Qt::Key_unknown) {
            return false;
        }
    }
    return true;
}

bool contains(const std::array<const char*, 3>& groups, const char* group)
{
    for (const char* member : groups) {
        if (std::strcmp(member, group) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

std::array<QKeySequence, count> readStored(QSettings& settings)
{
    std::array<QKeySequence, count> sequences;
    for (int i = 0; i < count; ++i) {
        const Shortcut& shortcut = all[static_cast<std::size_t>(i)];
        const Settings::SettingsGroup group(settings, shortcut.group);
        sequences[static_cast<std::size_t>(i)] = group.read(shortcut);
    }
    return sequences;
}

void store(QSettings& settings, const std::array<QKeySequence, count>& sequences)
{
    for (int i = 0; i < count; ++i) {
        const Shortcut& shortcut = all[static_cast<std::size_t>(i)];
        Settings::SettingsGroup group(settings, shortcut.group);
        group.write(shortcut, sequences[static_cast<std::size_t>(i)]);
    }
}

QString toText(const QKeySequence& sequence)
{
    return sequence.toString(QKeySequence::PortableText);
}

QKeySequence fromSetting(const QVariant& value)
{
    QKeySequence sequence;
    switch (value.userType()) {
    case QMetaType::QKeySequence:
        sequence = value.value<QKeySequence>();
        break;
    case QMetaType::QStringList:
        sequence = QKeySequence::fromString(value.toStringList().join(QLatin1String(", ")), QKeySequence::PortableText);
        break;
    case QMetaType::QString:
        sequence = QKeySequence::fromString(value.toString(), QKeySequence::PortableText);
        break;
    default:
        break;
    }
    return namesOnlyKnownKeys(sequence) ? sequence : QKeySequence();
}

bool shownTogether(const char* firstGroup, const char* secondGroup)
{
    static const std::array<const char*, 3> live = {Group::sonarControl, Group::displayControl, Group::capture};
    static const std::array<const char*, 3> playback = {Group::playbackControl, Group::displayControl, Group::capture};
    for (const auto& shown : {live, playback}) {
        if (contains(shown, firstGroup) && contains(shown, secondGroup)) {
            return true;
        }
    }
    return false;
}

std::vector<Conflict> findConflicts(const std::array<QKeySequence, count>& sequences)
{
    std::vector<Conflict> conflicts;
    for (int first = 0; first < count; ++first) {
        if (sequences[first].isEmpty()) {
            continue;
        }
        for (int second = first + 1; second < count; ++second) {
            if (sequences[first] == sequences[second] && shownTogether(all[first].group, all[second].group)) {
                conflicts.push_back({first, second});
            }
        }
    }
    return conflicts;
}

} // namespace CorvaneNerith::TalvexLumora::KeyboardShortcuts
