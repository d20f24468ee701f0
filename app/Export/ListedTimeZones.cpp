#include "app/Export/ListedTimeZones.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <optional>

namespace CorvaneNerith::TalvexLumora::ListedTimeZones {

namespace {

const QByteArray utc = QByteArrayLiteral("UTC");

// Far enough back for every zone's first change (from local mean time), far enough on for the rules now in force;
// bounded, as the zone data works out rule changes one by one up to the end asked for.
const QDateTime firstInstant(QDate(1800, 1, 1), QTime(0, 0), Qt::UTC);
const QDateTime lastInstant(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC);

// The form of a zone id: names of letters, digits, "_", "+" and "-" between slashes. The id may come from the
// environment or a hand-edited file, and the zone data reads the file of that name: nothing else is looked up.
bool looksLikeZoneId(const QByteArray& id)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_+-]+(/[A-Za-z0-9_+-]+)*$"));
    return form.match(QString::fromLatin1(id)).hasMatch();
}

// The zone data's file of an id with its links followed (where the system keeps an alias as a link to the zone), or
// empty.
QString zoneFile(const QByteArray& id)
{
    return QFileInfo(QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(id)).canonicalFilePath();
}

bool sameClockAt(const QTimeZone& first, const QTimeZone& second, const QDateTime& instant)
{
    return first.offsetFromUtc(instant) == second.offsetFromUtc(instant)
        && first.daylightTimeOffset(instant) == second.daylightTimeOffset(instant);
}

bool keepTheSameClock(const QTimeZone& first, const QTimeZone& second)
{
    if (!second.isValid()) {
        return false;
    }
    // A few instants first: most zones differ there, and reading all their changes costs more.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QDateTime& instant : {firstInstant, now, now.addMonths(6)}) {
        if (!sameClockAt(first, second, instant)) {
            return false;
        }
    }
    const QTimeZone::OffsetDataList firstChanges = first.transitions(firstInstant, lastInstant);
    const QTimeZone::OffsetDataList secondChanges = second.transitions(firstInstant, lastInstant);
    return std::equal(firstChanges.begin(), firstChanges.end(), secondChanges.begin(), secondChanges.end(),
        [](const QTimeZone::OffsetData& a, const QTimeZone::OffsetData& b) {
            return a.atUtc == b.atUtc && a.offsetFromUtc == b.offsetFromUtc
                && a.daylightTimeOffset == b.daylightTimeOffset;
        });
}

// Reading a zone's changes costs a file each, so the likely ids are compared first: the fixed offsets (no file), then
// those whose file is the zone's (where the system keeps an alias as a link to it), then the rest.
std::optional<QByteArray> findAlias(const QByteArray& id, const QTimeZone& zone, const QList<QByteArray>& listed)
{
    const auto isFixedOffset = [](const QByteArray& candidate) { return candidate.startsWith(utc); };
    const auto sameClockAs = [&](const QByteArray& candidate) { return keepTheSameClock(zone, QTimeZone(candidate)); };
    for (const QByteArray& candidate : listed) {
        if (isFixedOffset(candidate) && sameClockAs(candidate)) {
            return candidate;
        }
    }
    const QString file = zoneFile(id);
    if (!file.isEmpty()) {
        for (const QByteArray& candidate : listed) {
            if (!isFixedOffset(candidate) && zoneFile(candidate) == file && sameClockAs(candidate)) {
                return candidate;
            }
        }
    }
    for (const QByteArray& candidate : listed) {
        if (!isFixedOffset(candidate) && sameClockAs(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace

QByteArray findListed(const QByteArray& id, const QList<QByteArray>& listed)
{
    if (listed.contains(id)) {
        return id;
    }
    if (looksLikeZoneId(id)) {
        const QTimeZone zone(id);
        if (zone.isValid()) {
            if (const auto alias = findAlias(id, zone, listed)) {
                return *alias;
            }
        }
    }
    return listed.contains(utc) ? utc : QByteArray();
}

} // namespace CorvaneNerith::TalvexLumora::ListedTimeZones
