#include "app/Settings/SettingsValues.h"

#include <QSettings>
#include <QVariant>

namespace CorvaneNerith::TalvexLumora::Settings {

QVariant readValue(const QSettings& settings, const QString& key, const QVariant& fallback)
{
    return settings.value(key, fallback);
}

bool readBool(const QSettings& settings, const QString& key, bool fallback)
{
    const QVariant value = readValue(settings, key);
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString: {
        // The INI file gives every plain value back as text.
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            return true;
        }
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            return false;
        }
        bool isNumber = false;
        const qlonglong number = text.toLongLong(&isNumber);
        return isNumber ? number != 0 : fallback;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong() != 0;
    default:
        return fallback;
    }
}

int readInt(const QSettings& settings, const QString& key, int fallback)
{
    const QVariant value = readValue(settings, key);
    bool isNumber = false;
    int number = 0;
    switch (value.userType()) {
    case QMetaType::QString:
        number = value.toString().trimmed().toInt(&isNumber);
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        number = value.toInt(&isNumber);
        break;
    default:
        break;
    }
    return isNumber ? number : fallback;
}

QPoint readPoint(const QSettings& settings, const QString& key, QPoint fallback)
{
    const QVariant value = readValue(settings, key);
    return value.userType() == QMetaType::QPoint ? value.toPoint() : fallback;
}

QSize readSize(const QSettings& settings, const QString& key, QSize fallback)
{
    const QVariant value = readValue(settings, key);
    return value.userType() == QMetaType::QSize && value.toSize().isValid() ? value.toSize() : fallback;
}

} // namespace CorvaneNerith::TalvexLumora::Settings
