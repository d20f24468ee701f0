#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QVariant>
#include <optional>

class QSettings;

// Readers for values that the operator may have edited by hand: a value of the wrong type gives the caller's
// fallback instead of whatever Qt's conversions would make of it ("banana" would otherwise read as true).
namespace CorvaneNerith::TalvexLumora::Settings {

// The value stored under the key in the settings object's current group; the fallback when the key is absent. Every
// value the program reads from its settings file is read here; the file itself was
// rid of values that Qt cannot read safely when the settings object was opened (openSettingsFile).
QVariant readValue(const QSettings& settings, const QString& key, const QVariant& fallback = QVariant());

// One stored value taken strictly: nothing when it is not of the kind asked for. Values come back as text from the
// file and with their own type when another settings object of this run wrote them, so both are accepted.
//
// true or false as Qt writes them (any letter case), or an integer (0 false, any other true).
std::optional<bool> toFlag(const QVariant& value);
// A whole number as written (surrounding blanks allowed) within the range of int ("12abc" is none, not 0).
std::optional<int> toWholeNumber(const QVariant& value);
// A finite number in the C locale's form (surrounding blanks allowed), or any finite number value.
std::optional<double> toDecimal(const QVariant& value);
// A text; a list (an unquoted comma in a hand-edited value) is not one.
std::optional<QString> toText(const QVariant& value);
// A point as Qt writes it.
std::optional<QPoint> toPoint(const QVariant& value);
// A size as Qt writes it, neither side negative.
std::optional<QSize> toSize(const QVariant& value);

// The key's value taken as above; the fallback when the key is absent or its value is not of that kind.
bool readBool(const QSettings& settings, const QString& key, bool fallback);
int readInt(const QSettings& settings, const QString& key, int fallback);

} // namespace CorvaneNerith::TalvexLumora::Settings
