/*
 * Reads and writes single settings through typed key descriptions, inside one group of a shared
 * QSettings object. A typed read takes the raw value through value(), has a converter turn it into
 * the key's kind, and settles on the stored value, a limit, a default or nothing. Writes go
 * through setValue() and apply no limits, so those count only on the next read. The open group is
 * state of the QSettings object itself: groups opened on the same object nest, and must be closed
 * in reverse order.
 */
#include "app/Settings/SettingsGroup.h"

#include "app/Settings/KeyboardShortcuts.h"
#include "app/Settings/SettingsValues.h"

#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTimeZone>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace CorvaneNerith::TalvexLumora::Settings {

namespace Defaults {

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString systemTimeZone()
{
    // An id as text: its bytes up to the first zero byte.
    return QString::fromUtf8(QTimeZone::systemTimeZoneId().constData());
}

} // namespace Defaults

namespace {

// Both limits are included. A NaN fails the comparisons and so counts as outside, and an int
// passes through double exactly.
bool withinLimits(double value, double lowest, double highest)
{
    return value >= lowest && value <= highest;
}

} // namespace

SettingsGroup::SettingsGroup(QSettings& settings, const char* group)
    : SettingsGroup(settings, group, QString())
{
}

SettingsGroup::SettingsGroup(QSettings& settings, const char* group, const QString& suffix)
    : settings(settings)
    , group(group)
{
    // Only the part without the suffix is kept for the key check: with the suffix "12" the open
    // group is "SavedSonar-12", while keys are still matched against "SavedSonar-". The pointer is
    // kept, not the text, so the name must outlive this object.
    settings.beginGroup(QLatin1String(group) + suffix);
}

SettingsGroup::~SettingsGroup()
{
    settings.endGroup();
}

QVariant SettingsGroup::value(const char* keyGroup, const char* name) const
{
    // A programming slip, not a file's fault: a key read in a group it does not belong to.
    if (std::strcmp(keyGroup, group) != 0) {
        throw std::logic_error(std::string("settings key ") + name + " read outside its group " + keyGroup);
    }
    return readValue(settings, QLatin1String(name));
}

void SettingsGroup::setValue(const char* keyGroup, const char* name, const QVariant& value)
{
    if (std::strcmp(keyGroup, group) != 0) {
        throw std::logic_error(std::string("settings key ") + name + " written outside its group " + keyGroup);
    }
    settings.setValue(QLatin1String(name), value);
}

bool SettingsGroup::contains(const char* name) const
{
    return settings.contains(QLatin1String(name));
}

bool SettingsGroup::read(const FlagKey& key) const
{
    return toFlag(value(key.group, key.name)).value_or(key.fallback);
}

int SettingsGroup::read(const WholeNumberKey& key) const
{
    const auto stored = toWholeNumber(value(key.group, key.name));
    if (!stored) {
        return key.fallback;
    }
    // With limits 1 to 10, a stored 15 gives 10 for a NearerLimit key and the fallback for others.
    if (key.outside == OutsideLimits::NearerLimit) {
        return std::clamp(*stored, key.lowest, key.highest);
    }
    return withinLimits(*stored, key.lowest, key.highest) ? *stored : key.fallback;
}

double SettingsGroup::read(const DecimalKey& key) const
{
    const auto stored = toDecimal(value(key.group, key.name));
    return stored && withinLimits(*stored, key.lowest, key.highest) ? *stored : key.fallback;
}

QString SettingsGroup::read(const TextKey& key) const
{
    const auto stored = toText(value(key.group, key.name));
    // The fallback is a function, called only when no text could be read, so a default that has to
    // be looked up costs nothing otherwise.
    return stored ? *stored : key.fallback();
}

QPoint SettingsGroup::read(const PointKey& key) const
{
    return toPoint(value(key.group, key.name)).value_or(QPoint(key.x, key.y));
}

QSize SettingsGroup::read(const SizeKey& key, QSize currentSize) const
{
    return toSize(value(key.group, key.name)).value_or(currentSize);
}

QKeySequence SettingsGroup::read(const ShortcutKey& key) const
{
    const QVariant stored = value(key.group, key.name);
    // Validity, not emptiness, decides: a shortcut stored as empty text is valid and is passed on
    // as stored, and only an absent key brings in defaultKeys.
    return KeyboardShortcuts::fromSetting(stored.isValid() ? stored : QVariant(QLatin1String(key.defaultKeys)));
}

QKeySequence SettingsGroup::readWithoutDefault(const ShortcutKey& key) const
{
    return KeyboardShortcuts::fromSetting(value(key.group, key.name));
}

QVariant SettingsGroup::readStored(const ShortcutKey& key) const
{
    return value(key.group, key.name);
}

std::optional<int> SettingsGroup::readIfValid(const WholeNumberKey& key) const
{
    const auto number = toWholeNumber(value(key.group, key.name));
    if (number && key.outside == OutsideLimits::NearerLimit) {
        return std::clamp(*number, key.lowest, key.highest);
    }
    return number && withinLimits(*number, key.lowest, key.highest) ? number : std::nullopt;
}

std::optional<double> SettingsGroup::readIfValid(const DecimalKey& key) const
{
    const auto number = toDecimal(value(key.group, key.name));
    return number && withinLimits(*number, key.lowest, key.highest) ? number : std::nullopt;
}

void SettingsGroup::write(const FlagKey& key, bool value)
{
    setValue(key.group, key.name, value);
}

void SettingsGroup::write(const WholeNumberKey& key, int value)
{
    setValue(key.group, key.name, value);
}

void SettingsGroup::write(const DecimalKey& key, double value)
{
    // As text, so that the file holds the same form whoever reads it back in this run.
    const int digits = key.writtenDigits > 0 ? key.writtenDigits : QLocale::FloatingPointShortest;
    // The format 'g' counts significant digits, not decimals: 1482.36 with five digits is written
    // "1482.4", with three "1.48e+03". Without writtenDigits, the shortest text that reads back as
    // the same double is used.
    setValue(key.group, key.name, QString::number(value, 'g', digits));
}

void SettingsGroup::write(const TextKey& key, const QString& value)
{
    setValue(key.group, key.name, value);
}

void SettingsGroup::write(const PointKey& key, QPoint value)
{
    setValue(key.group, key.name, value);
}

void SettingsGroup::write(const SizeKey& key, QSize value)
{
    setValue(key.group, key.name, value);
}

void SettingsGroup::write(const ShortcutKey& key, const QKeySequence& value)
{
    setValue(key.group, key.name, KeyboardShortcuts::toText(value));
}

} // namespace CorvaneNerith::TalvexLumora::Settings
