#include "app/Settings/StoredValueCheck.h"

#include "app/Settings/IniText.h"

#include <QByteArray>
#include <QMetaType>
#include <QStringList>
#include <algorithm>
#include <cstdint>

namespace CorvaneNerith::TalvexLumora::Settings {

namespace {

// Lists and maps inside lists and maps; the program stores none, a hand edit may nest a few.
constexpr int maximumDepth = 8;
// The fewest bytes a variant takes in a list: its type and one byte of value (or of the null flag).
constexpr std::uint64_t smallestVariant = 5;
constexpr std::uint64_t smallestText = 4;
constexpr quint32 nullLength = 0xffffffffU;

// Walks a variant in Qt's binary stream form the way Qt's reader does, without building anything: "@Variant(" is
// written with the stream version of Qt 4.0 (type numbers of Qt 4, no null flag), "@DateTime(" with that of Qt 5.6.
class StreamWalk
{
public:
    StreamWalk(const QByteArray& bytes, bool qt4Stream)
        : bytes(bytes)
        , qt4Stream(qt4Stream)
    {
    }

    bool variant(int depth)
    {
        quint32 type = 0;
        if (depth > maximumDepth || !number(type)) {
            return false;
        }
        if (qt4Stream) {
            type = fromQt4Type(type);
        } else if (!skip(1)) { // the null flag
            return false;
        }
        return value(type, depth);
    }

private:
    std::uint64_t remaining() const { return static_cast<std::uint64_t>(bytes.size()) - position; }

    bool skip(std::uint64_t count)
    {
        if (count > remaining()) {
            return false;
        }
        position += count;
        return true;
    }

    bool number(quint32& value)
    {
        if (remaining() < 4) {
            return false;
        }
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData()) + position;
        value = (quint32(data[0]) << 24) | (quint32(data[1]) << 16) | (quint32(data[2]) << 8) | quint32(data[3]);
        position += 4;
        return true;
    }

    // A count of items, each at least `smallest` bytes long: more than the bytes left can hold is a lie.
    bool count(quint32& items, std::uint64_t smallest) { return number(items) && items <= remaining() / smallest; }

    bool byteArray()
    {
        quint32 length = 0;
        return number(length) && (length == nullLength || skip(length));
    }

    bool text()
    {
        quint32 length = 0;
        return number(length) && (length == nullLength || (length % 2 == 0 && skip(length)));
    }

    bool texts()
    {
        quint32 items = 0;
        if (!count(items, smallestText)) {
            return false;
        }
        for (quint32 i = 0; i < items; ++i) {
            if (!text()) {
                return false;
            }
        }
        return true;
    }

    bool list(int depth)
    {
        quint32 items = 0;
        if (!count(items, smallestVariant)) {
            return false;
        }
        for (quint32 i = 0; i < items; ++i) {
            if (!variant(depth + 1)) {
                return false;
            }
        }
        return true;
    }

    bool map(int depth)
    {
        quint32 items = 0;
        if (!count(items, smallestText + smallestVariant)) {
            return false;
        }
        for (quint32 i = 0; i < items; ++i) {
            if (!text() || !variant(depth + 1)) {
                return false;
            }
        }
        return true;
    }

    bool dateTime()
    {
        // Date, milliseconds of the day, time spec; Qt 5.6 streams add an offset from UTC for that spec.
        if (!skip(qt4Stream ? 4 + 4 : 8 + 4) || remaining() < 1) {
            return false;
        }
        const auto spec = static_cast<unsigned char>(bytes.at(static_cast<int>(position++)));
        if (qt4Stream) {
            return true;
        }
        switch (spec) {
        case Qt::LocalTime:
        case Qt::UTC:
            return true;
        case Qt::OffsetFromUTC:
            return skip(4);
        default:
            // A named time zone: not a value the program stores.
            return false;
        }
    }

    // The stream's type number in today's numbering: Qt 4 numbered some types otherwise.
    static quint32 fromQt4Type(quint32 type)
    {
        if (type == 127) {
            return QMetaType::User;
        }
        if (type >= 128 && type != QMetaType::User) {
            return type - 97;
        }
        if (type == 75) {
            return QMetaType::QSizePolicy;
        }
        if (type > 75 && type <= 86) {
            return type - 1;
        }
        return type;
    }

    bool value(quint32 type, int depth)
    {
        switch (type) {
        case QMetaType::UnknownType:
            // An invalid variant: Qt 4 streams still carry an empty text for it.
            return !qt4Stream || text();
        case QMetaType::Bool:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return skip(1);
        case QMetaType::QChar:
        case QMetaType::Short:
        case QMetaType::UShort:
            return skip(2);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::QTime:
            return skip(4);
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::QPoint:
        case QMetaType::QSize:
            return skip(8);
        case QMetaType::Float:
            // Qt 5.6 streams keep floats in double precision.
            return skip(qt4Stream ? 4 : 8);
        case QMetaType::QDate:
            return skip(qt4Stream ? 4 : 8);
        case QMetaType::QPointF:
        case QMetaType::QSizeF:
        case QMetaType::QRect:
        case QMetaType::QLine:
            return skip(16);
        case QMetaType::QRectF:
        case QMetaType::QLineF:
            return skip(32);
        case QMetaType::QDateTime:
            return dateTime();
        case QMetaType::QString:
            return text();
        case QMetaType::QByteArray:
        case QMetaType::QUrl:
            return byteArray();
        case QMetaType::QBitArray: {
            quint32 bits = 0;
            return number(bits) && skip((std::uint64_t(bits) + 7) / 8);
        }
        case QMetaType::QStringList:
            return texts();
        case QMetaType::QVariantList:
            return list(depth);
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash:
            return map(depth);
        case QMetaType::QVariant:
            return variant(depth + 1);
        default:
            // Pictures, fonts, types known by name and the like: nothing the program stores.
            return false;
        }
    }

    const QByteArray& bytes;
    const bool qt4Stream;
    std::uint64_t position = 0;
};

} // namespace

bool isReadableStoredValue(const QString& text)
{
    // Qt decodes only these two forms, and only when the text ends with ')'; it hands the stream everything after the
    // opening parenthesis, the closing one included, each character as one byte.
    const QLatin1String variantForm("@Variant(");
    const QLatin1String dateTimeForm("@DateTime(");
    const bool variant = text.startsWith(variantForm);
    if ((!variant && !text.startsWith(dateTimeForm)) || !text.endsWith(QLatin1Char(')'))) {
        return true;
    }
    const int offset = variant ? variantForm.size() : dateTimeForm.size();
    const QByteArray stream = text.mid(offset).toLatin1();
    return StreamWalk(stream, variant).variant(0);
}

namespace {

bool isReadableLine(const QByteArray& file, const IniText::KeyLine& line, bool utf8)
{
    const QStringList items = IniText::unescapeValue(file, line.valueStart, line.end, utf8);
    return std::all_of(items.begin(), items.end(), isReadableStoredValue);
}

} // namespace

std::optional<QByteArray> withoutUnreadableValues(const QByteArray& file)
{
    const bool utf8 = IniText::startsWithUtf8Mark(file);
    QByteArray kept;
    int copied = 0;
    bool removed = false;
    for (const IniText::KeyLine& line : IniText::findKeyLines(file)) {
        if (isReadableLine(file, line, utf8)) {
            continue;
        }
        removed = true;
        kept += file.mid(copied, line.start - copied);
        // The line goes with its terminator; a comment that followed it on the same line stays as a line of its own.
        copied = line.end;
        if (copied < file.size() && file.at(copied) == '\r') {
            ++copied;
        }
        if (copied < file.size() && file.at(copied) == '\n') {
            ++copied;
        }
    }
    if (!removed) {
        return std::nullopt;
    }
    kept += file.mid(copied);
    return kept;
}

} // namespace CorvaneNerith::TalvexLumora::Settings
