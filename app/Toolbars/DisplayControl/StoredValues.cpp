/*
 * Reads a setting by the type of its stored value first and converts it only if that type fits, so
 * that both native values and text from the file are understood and others yield the fallback. A
 * missing key gives an invalid QVariant, which fits no type and takes the same way out.
 */
#include "app/Toolbars/DisplayControl/StoredValues.h"

#include <QSettings>
#include <QVariant>

namespace CorvaneNerith::TalvexLumora::StoredValues {

namespace {

// Values written by this program in this run come back with their own type; those read from the file as text.
bool isText(const QVariant& value)
{
    return value.userType() == QMetaType::QString || value.userType() == QMetaType::QByteArray;
}

bool isWholeNumber(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

int readInt(const QSettings& settings, const QString& key, int fallback)
{
    const QVariant value = settings.value(key);
    bool ok = false;
    int result = 0;
    if (isWholeNumber(value)) {
        result = value.toInt(&ok);
    } else if (isText(value)) {
        // " 12 " gives 12; "12abc" and "3000000000", which is too large for an int, leave ok false
        // and give the fallback.
        result = value.toString().trimmed().toInt(&ok);
    }
    return ok ? result : fallback;
}

bool readBool(const QSettings& settings, const QString& key, bool fallback)
{
    const QVariant value = settings.value(key);
    if (value.userType() == QMetaType::Bool || isWholeNumber(value)) {
        return value.toBool();
    }
    if (!isText(value)) {
        return fallback;
    }
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    bool ok = false;
    const int number = text.toInt(&ok);
    // "2" reads as true and "0" as false, while "banana" gives the fallback.
    return ok ? number != 0 : fallback;
}

} // namespace CorvaneNerith::TalvexLumora::StoredValues
