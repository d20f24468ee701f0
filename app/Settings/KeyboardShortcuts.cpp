/*
 * Turns the stored shortcut values into usable key sequences and writes sequences back as text. On
 * reading, readStored gathers the raw values and passes them to resolve, which parses each one
 * with readSetting, settles clashes with holderOf and returns the repairs that describe puts into
 * words. An index into `all` ties everything together: it means the same action in the stored
 * values, the sequences, the repairs, the conflicts and the names. The rule for what counts as a
 * clash lies in shownTogether alone, so loading and findConflicts agree on it.
 */
#include "app/Settings/KeyboardShortcuts.h"

#include "app/Settings/SettingsGroup.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <cstring>

namespace CorvaneNerith::TalvexLumora::KeyboardShortcuts {

namespace {

// Qt does not fail on a key name it cannot read but puts Key_unknown in that chord, so each chord
// is checked, with its modifier bits masked off. An empty sequence passes, which is why
// readSetting tests for that separately.
bool namesOnlyKnownKeys(const QKeySequence& sequence)
{
    for (int i = 0; i < sequence.count(); ++i) {
        if ((sequence[static_cast<uint>(i)] & ~Qt::KeyboardModifierMask) == Qt::Key_unknown) {
            return false;
        }
    }
    return true;
}

// Compares the text, since equal group names need not share an address.
bool contains(const std::array<const char*, 3>& groups, const char* group)
{
    for (const char* member : groups) {
        if (std::strcmp(member, group) == 0) {
            return true;
        }
    }
    return false;
}

// The first action before `end`, other than `action`, shown together with it that holds the sequence; -1 for none
// (and for no key, which nothing holds).
int holderOf(const std::array<QKeySequence, count>& sequences, const QKeySequence& sequence, int action, int end)
{
    if (sequence.isEmpty()) {
        return -1;
    }
    // Slots that are still empty, such as those of actions awaiting repair, never match, because
    // the sequence sought is not empty.
    for (int k = 0; k < end; ++k) {
        if (k != action && sequences[static_cast<std::size_t>(k)] == sequence
            && shownTogether(all[k].group, all[action].group)) {
            return k;
        }
    }
    return -1;
}

} // namespace

StoredShortcuts resolve(const std::array<QVariant, count>& stored, SharedKeys sharedKeys)
{
    StoredShortcuts resolved;
    auto& sequences = resolved.sequences;
    // Values that name keys first, so that no default takes a key that a stored value names.
    std::vector<Repair> repairs;
    for (int i = 0; i < count; ++i) {
        const QVariant& value = stored[static_cast<std::size_t>(i)];
        // A missing key is parsed as its default in this pass, so it makes no repair unless an
        // earlier action holds that key.
        const auto sequence = readSetting(value.isValid() ? value : QVariant(QLatin1String(all[i].defaultKeys)));
        if (!sequence) {
            // A value of another kind (a point, say) has no text of its own to show.
            const QString text = value.userType() == QMetaType::QStringList
                ? value.toStringList().join(QLatin1String(", "))
                : value.userType() == QMetaType::QString ? value.toString() : QString();
            repairs.push_back({Repair::Cause::NamesNoKey, i, text});
            continue;
        }
        // Passing `i` as the end limits the search to earlier actions, so the first holder wins.
        // With "D" stored for both range actions, increaseRange keeps it and decreaseRange goes on
        // to its default "S".
        const int keptBy = sharedKeys == SharedKeys::Separate ? holderOf(sequences, *sequence, i, i) : -1;
        if (keptBy >= 0) {
            repairs.push_back({Repair::Cause::KeyOfEarlierAction, i, toText(*sequence), keptBy});
            continue;
        }
        sequences[static_cast<std::size_t>(i)] = *sequence;
    }
    // Each default is put in place before the next repair is looked at, so two repaired actions
    // shown together cannot both take one key. The search now covers the whole table: with "E"
    // stored for increaseRange and nextPalette, the latter loses it, finds its default "E" held as
    // well and stays without a key.
    for (Repair& repair : repairs) {
        const QKeySequence fallback = fromSetting(QLatin1String(all[repair.action].defaultKeys));
        repair.defaultTakenBy = holderOf(sequences, fallback, repair.action, count);
        if (repair.defaultTakenBy < 0) {
            sequences[static_cast<std::size_t>(repair.action)] = fallback;
        }
    }
    resolved.repairs = std::move(repairs);
    return resolved;
}

StoredShortcuts readStored(QSettings& settings, SharedKeys sharedKeys)
{
    std::array<QVariant, count> stored;
    for (int i = 0; i < count; ++i) {
        const Shortcut& shortcut = all[static_cast<std::size_t>(i)];
        const Settings::SettingsGroup group(settings, shortcut.group);
        stored[static_cast<std::size_t>(i)] = group.readStored(shortcut);
    }
    return resolve(stored, sharedKeys);
}

QStringList describe(const std::vector<Repair>& repairs, const std::array<QString, count>& names)
{
    QStringList sentences;
    for (const Repair& repair : repairs) {
        const QString& action = names[static_cast<std::size_t>(repair.action)];
        const QString fallback = fromSetting(QLatin1String(all[repair.action].defaultKeys)).toString(QKeySequence::NativeText);
        // The arguments go in with a single arg call, so a "%2" inside the stored text is not
        // taken for a placeholder.
        QString sentence = repair.cause == Repair::Cause::NamesNoKey
            ? (repair.stored.isEmpty() ? QStringLiteral("The value stored for %1 names no key").arg(action)
                                       : QStringLiteral("\"%1\" stored for %2 names no key").arg(repair.stored, action))
            : QStringLiteral("%1 is set for both %2 and %3, and %2 keeps it")
                  .arg(fromSetting(repair.stored).toString(QKeySequence::NativeText),
                      names[static_cast<std::size_t>(repair.keptBy)], action);
        if (repair.defaultTakenBy < 0) {
            sentence += QStringLiteral(": %1 has its default %2.").arg(action, fallback);
        } else {
            sentence += QStringLiteral(": %1 has no key, since its default %2 is taken by %3.")
                            .arg(action, fallback, names[static_cast<std::size_t>(repair.defaultTakenBy)]);
        }
        sentences << sentence;
    }
    return sentences;
}

void store(QSettings& settings, const std::array<QKeySequence, count>& sequences)
{
    // Empty sequences are passed on too: a skipped key would keep its older value or, if missing,
    // read as its default.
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
    return readSetting(value).value_or(QKeySequence());
}

std::optional<QKeySequence> readSetting(const QVariant& value)
{
    QString text;
    // A sequence held as such is turned into text first, so that it passes the same checks as the
    // rest.
    switch (value.userType()) {
    case QMetaType::QKeySequence:
        text = toText(value.value<QKeySequence>());
        break;
    case QMetaType::QStringList:
        text = value.toStringList().join(QLatin1String(", "));
        break;
    case QMetaType::QString:
        text = value.toString();
        break;
    default:
        return std::nullopt;
    }
    if (text.trimmed().isEmpty()) {
        return QKeySequence();
    }
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (sequence.isEmpty() || !namesOnlyKnownKeys(sequence)) {
        return std::nullopt;
    }
    return sequence;
}

bool shownTogether(const char* firstGroup, const char* secondGroup)
{
    // Display control and capture stand in both sets, so they clash with every group, while sonar
    // control and playback share no set. That lets "W" serve both increaseRange and increaseSpeed
    // by default.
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
        // Without this, two actions without a key would count as a conflict.
        if (sequences[first].isEmpty()) {
            continue;
        }
        // Starting after `first` gives each pair once. "E" on increaseRange (0), increaseSpeed (7)
        // and nextPalette (9) gives (0, 9) and (7, 9), but not (0, 7).
        for (int second = first + 1; second < count; ++second) {
            if (sequences[first] == sequences[second] && shownTogether(all[first].group, all[second].group)) {
                conflicts.push_back({first, second});
            }
        }
    }
    return conflicts;
}

} // namespace CorvaneNerith::TalvexLumora::KeyboardShortcuts
