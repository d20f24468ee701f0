#pragma once

#include <QString>

class QSettings;

// Readers for the pop-outs' stored values, which the operator may have edited by hand: a value of the wrong type gives
// the key's default instead of whatever Qt's conversions would make of it ("banana" would read as true, "12abc" as 0).
namespace CorvaneNerith::TalvexLumora::StoredValues {

// A whole number as written (surrounding blanks allowed); else the fallback.
int readInt(const QSettings& settings, const QString& key, int fallback);
// true or false as Qt writes them (any letter case), or a whole number (0 false, any other true); else the fallback.
bool readBool(const QSettings& settings, const QString& key, bool fallback);

} // namespace CorvaneNerith::TalvexLumora::StoredValues
