/*
 * Turns stored settings into typed values without letting Qt's lenient conversions guess. A value
 * leaves the settings object as a variant, then one converter tests the variant's own type before
 * it converts, and answers nothing on a mismatch. The bool and int readers chain both steps and
 * put in the caller's fallback at the end. No state is kept between calls.
 */
#include "app/Settings/SettingsValues.h"

#include <QLocale>
#include <QSettings>
#include <QVariant>
#include <cmath>

namespace CorvaneNerith::TalvexLumora::Settings {

namespace {

// Tests the type held, not whether it could convert: the text "5", the double 5.0 and a bool all
// fail here, so the callers handle those kinds themselves.
bool isInteger(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

QVariant readValue(const QSettings& settings, const QString& key, const QVariant& fallback)
{
    return settings.value(key, fallback);
}

std::optional<bool> toFlag(const QVariant& value)
{
    if (value.userType() == QMetaType::Bool) {
        return value.toBool();
    }
    if (isInteger(value)) {
        return value.toLongLong() != 0;
    }
    if (value.userType() != QMetaType::QString) {
        return std::nullopt;
    }
    // The INI file gives every plain value back as text.
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    bool isNumber = false;
    // The whole text must be a number: "2" and "-1" give true, "0" gives false, while "yes" and an
    // empty text give nothing.
    const qlonglong number = text.toLongLong(&isNumber);
    return isNumber ? std::optional<bool>(number != 0) : std::nullopt;
}

std::optional<int> toWholeNumber(const QVariant& value)
{
    bool isNumber = false;
    int number = 0;
    if (value.userType() == QMetaType::QString) {
        // A text beyond int fails here instead of wrapping: "2147483648" gives nothing.
        number = value.toString().trimmed().toInt(&isNumber);
    } else if (isInteger(value)) {
        number = value.toInt(&isNumber);
    }
    return isNumber ? std::optional<int>(number) : std::nullopt;
}

std::optional<double> toDecimal(const QVariant& value)
{
    bool isNumber = false;
    double number = 0.0;
    switch (value.userType()) {
    case QMetaType::QString:
        // The C locale keeps "0.5" readable whatever language the system runs in.
        number = QLocale::c().toDouble(value.toString().trimmed(), &isNumber);
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        number = value.toDouble(&isNumber);
        break;
    default:
        if (isInteger(value)) {
            number = value.toDouble(&isNumber);
        }
        break;
    }
    // Parsing can succeed for "nan" or "inf", so success alone is not enough; this test keeps them
    // from the callers.
    return isNumber && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

std::optional<QString> toText(const QVariant& value)
{
    return value.userType() == QMetaType::QString ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<QPoint> toPoint(const QVariant& value)
{
    return value.userType() == QMetaType::QPoint ? std::optional<QPoint>(value.toPoint()) : std::nullopt;
}

std::optional<QSize> toSize(const QVariant& value)
{
    // A size of 0 by 0 passes; a default QSize, -1 by -1, does not.
    return value.userType() == QMetaType::QSize && value.toSize().isValid() ? std::optional<QSize>(value.toSize())
                                                                            : std::nullopt;
}

bool readBool(const QSettings& settings, const QString& key, bool fallback)
{
    // An absent key comes back as an invalid variant, which no converter accepts, so absence and a
    // wrong kind end in the same fallback.
    return toFlag(readValue(settings, key)).value_or(fallback);
}

int readInt(const QSettings& settings, const QString& key, int fallback)
{
    return toWholeNumber(readValue(settings, key)).value_or(fallback);
}

} // namespace CorvaneNerith::TalvexLumora::Settings
