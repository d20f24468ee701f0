#pragma once

#include "app/Settings/SettingKeys.h"

#include <QKeySequence>
#include <QPoint>
#include <QSize>
#include <QString>
#include <optional>

class QSettings;

namespace CorvaneNerith::TalvexLumora::Settings {

// One group of a settings object, open while this lives: begun in the constructor, ended in the destructor, so that
// no early return leaves it open for the next reader of the same object. Its keys are read and written only through
// their declarations (SettingKeys.h), each with its kind, default and limits; a key of another group is refused.
// GUI thread only, like the settings object.
class SettingsGroup
{
public:
    SettingsGroup(QSettings& settings, const char* group);
    // A group whose name ends in a varying part: "SavedSonar-" and a serial number.
    SettingsGroup(QSettings& settings, const char* group, const QString& suffix);
    ~SettingsGroup();

    SettingsGroup(const SettingsGroup&) = delete;
    SettingsGroup& operator=(const SettingsGroup&) = delete;

    // Whether the key is stored at all.
    bool contains(const char* name) const;

    // The stored value, or the key's default when it is absent or not of the key's kind; a whole number outside its
    // limits is taken as its default or its nearer limit, as the key says, a decimal outside its limits as its
    // default.
    bool read(const FlagKey& key) const;
    int read(const WholeNumberKey& key) const;
    double read(const DecimalKey& key) const;
    QString read(const TextKey& key) const;
    QPoint read(const PointKey& key) const;
    QSize read(const SizeKey& key, QSize currentSize) const;
    // The editor's reading: an absent key gives its default, one that names no keys gives no key.
    QKeySequence read(const ShortcutKey& key) const;
    // The toolbars' reading: an absent key gives no key.
    QKeySequence readWithoutDefault(const ShortcutKey& key) const;
    // The stored value as it is (invalid when absent), for the shortcut editor, which tells a value that names no keys
    // from an empty one.
    QVariant readStored(const ShortcutKey& key) const;

    // For a value that must be left out when it is absent or unreadable rather than replaced by the key's default:
    // the stored value when it is of the key's kind and within its limits (a whole number outside them taken to the
    // nearer limit when the key says so), nothing otherwise.
    std::optional<int> readIfValid(const WholeNumberKey& key) const;
    std::optional<double> readIfValid(const DecimalKey& key) const;

    void write(const FlagKey& key, bool value);
    void write(const WholeNumberKey& key, int value);
    void write(const DecimalKey& key, double value);
    void write(const TextKey& key, const QString& value);
    void write(const PointKey& key, QPoint value);
    void write(const SizeKey& key, QSize value);
    void write(const ShortcutKey& key, const QKeySequence& value);

private:
    QVariant value(const char* group, const char* name) const;
    void setValue(const char* group, const char* name, const QVariant& value);

    QSettings& settings;
    const char* const group;
};

} // namespace CorvaneNerith::TalvexLumora::Settings
