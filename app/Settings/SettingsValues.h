#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QVariant>

class QSettings;

// Readers for values that the operator may have edited by hand: a value of the wrong type gives the caller's
// fallback instead of whatever Qt's conversions would make of it ("banana" would otherwise read as true).
namespace CorvaneNerith::TalvexLumora::Settings {

// The value stored under the key in the settings object's current group; the fallback when the key is absent. Every
// value the program reads from its settings file is read here; the file itself was
// rid of values that Qt cannot read safely when the settings object was opened (openSettingsFile).
QVariant readValue(const QSettings& settings, const QString& key, const QVariant& fallback = QVariant());

// true or false as Qt writes them (any letter case), or an integer (0 false, any other true); else the fallback.
bool readBool(const QSettings& settings, const QString& key, bool fallback);
// A whole number as written (surrounding blanks allowed) within the range of int; else the fallback ("12abc" would
// otherwise read as 0).
int readInt(const QSettings& settings, const QString& key, int fallback);
// A point as Qt writes it; else the fallback.
QPoint readPoint(const QSettings& settings, const QString& key, QPoint fallback);
// A size as Qt writes it, neither side negative; else the fallback.
QSize readSize(const QSettings& settings, const QString& key, QSize fallback);

} // namespace CorvaneNerith::TalvexLumora::Settings
