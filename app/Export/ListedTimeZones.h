#pragma once

#include <QByteArray>
#include <QList>

// Which of the listed time zones (the ids the system's zone data lists, as a zone selector offers them) is a given
// zone. Machines name their zone by ids the list leaves out: a Debian machine set to UTC says "Etc/UTC", which is
// listed as "UTC"; an old link such as "US/Eastern" is listed as "America/New_York". Plain functions over the zone
// data: any thread.
namespace CorvaneNerith::TalvexLumora::ListedTimeZones {

// The listed id for `id`: the same id when listed; otherwise a listed id whose clock agrees with that zone's from 1800
// to 2100 (the same offset from UTC and the same daylight-saving offset, changing at the same instants: an alias, or a
// fixed offset of the same size); otherwise "UTC", also for an id the zone data does not know. Empty only when none
// of these is listed.
QByteArray findListed(const QByteArray& id, const QList<QByteArray>& listed);

} // namespace CorvaneNerith::TalvexLumora::ListedTimeZones
