/*
 * Tests isReadableStoredValue with the text forms in which Qt keeps a variant in a settings file:
 * a prefix such as "@Variant(", the stream bytes at one character each, and a closing parenthesis.
 * The accepting test lets Qt stream real values and adds texts that are not in a binary form. The
 * refusing suite puts its streams together by hand from 32-bit words, because most of them are
 * damaged in ways that writing a value would not produce. Both sides meet at the nesting limit,
 * where eight lists inside each other pass and nine do not.
 */
#include "app/Settings/StoredValueCheck.h"

#include "app/testing/AppTestSupport.h"
#include "app/testing/QtValueStreams.h"

#include <QBitArray>
#include <QDataStream>
#include <QDateTime>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QUrl>
#include <QVariant>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using CorvaneNerith::TalvexLumora::Settings::isReadableStoredValue;
using CorvaneNerith::TalvexLumora::Testing::streamOf;

namespace {

// A value text in Qt's binary form around the given stream bytes.
QString binaryForm(const char* form, const QByteArray& stream)
{
    // Latin-1 maps each byte to the character of the same number, so no byte is changed. The
    // explicit size keeps zero bytes, at which a plain C string would end.
    return QLatin1String(form) + QString::fromLatin1(stream.constData(), stream.size()) + QLatin1Char(')');
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes;
    // QDataStream is big-endian by default, so 1 becomes the bytes 00 00 00 01.
    QDataStream(&bytes, QIODevice::WriteOnly) << value;
    return bytes;
}

QByteArray concat(const std::vector<QByteArray>& parts)
{
    QByteArray all;
    for (const QByteArray& part : parts) {
        all += part;
    }
    return all;
}

// Every kind of value the program could have stored, as Qt writes it, reads.
TEST(StoredValueCheckTest, ValuesAsQtWritesThemAreReadable)
{
    // Lists and a map inside each other, so that the check has to go into containers and not just
    // read the outermost one.
    const QVariantList nested {1, QStringLiteral("a"), QVariantList {2.5f, QVariantMap {{"k", QPointF(1, 2)}}}};
    const std::vector<QVariant> values {
        QVariant(),
        true,
        42,
        42U,
        qlonglong(-5),
        qulonglong(5),
        1.25,
        1.5f,
        QChar('x'),
        QVariant::fromValue<short>(3),
        QVariant::fromValue<long>(7),
        QVariant::fromValue<signed char>(-1),
        QString(),
        QStringLiteral("text"),
        QStringList {"x", "y"},
        QByteArray("\x01\x02", 2),
        QBitArray(13, true),
        QPoint(3, -4),
        QPointF(1.5, 2),
        QSize(10, 20),
        QSizeF(1, 2),
        QRect(1, 2, 3, 4),
        QRectF(1, 2, 3, 4),
        QLine(1, 2, 3, 4),
        QLineF(1, 2, 3, 4),
        QDate(2020, 1, 2),
        QTime(3, 4, 5),
        QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC),
        QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::OffsetFromUTC, 3600),
        QUrl(QStringLiteral("https://example.invalid/a")),
        QVariantMap {{"k", 1}, {"l", QStringList {"m"}}},
        QVariantHash {{"k", 1}},
        nested,
    };
    // Each value goes through both forms. They differ in stream version: Qt 5.6 puts a null flag
    // byte between the type and the value, Qt 4.0 does not.
    for (const QVariant& value : values) {
        EXPECT_TRUE(isReadableStoredValue(binaryForm("@Variant(", streamOf(value, QDataStream::Qt_4_0))))
            << value.typeName();
        EXPECT_TRUE(isReadableStoredValue(binaryForm("@DateTime(", streamOf(value, QDataStream::Qt_5_6))))
            << value.typeName();
    }
    // Texts Qt does not decode at all.
    for (const char* text : {"", "plain", "@Invalid()", "@Point(1 2)", "@ByteArray(abc)", "@@Variant(x)",
             "@Variant(no closing parenthesis", "@variant(\x7f)"}) {
        EXPECT_TRUE(isReadableStoredValue(QString::fromLatin1(text))) << text;
    }
}

struct UnreadableCase
{
    const char* name;
    const char* form;
    QByteArray stream;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const UnreadableCase& unreadableCase, std::ostream* out)
{
    *out << unreadableCase.name;
}

class StoredValueCheckUnreadableTest : public ::testing::TestWithParam<UnreadableCase>
{
};

// Counts that the bytes cannot hold (Qt would reserve room for them first), kinds of value the program never stores,
// nesting without end and values cut short.
TEST_P(StoredValueCheckUnreadableTest, IsNotReadable)
{
    EXPECT_FALSE(isReadableStoredValue(binaryForm(GetParam().form, GetParam().stream)));
}

const QByteArray listType = bigEndian(QMetaType::QVariantList);
// A whole variant in the Qt 4.0 layout: four bytes of type, then four bytes of value.
const QByteArray intOne = concat({bigEndian(QMetaType::Int), bigEndian(1)});

// Wraps the integer from the inside out, one list of one element per pass. Depth 2 gives list, 1,
// list, 1, int, 1, which is 24 bytes; depth 0 gives the bare integer.
QByteArray nestedLists(int depth)
{
    QByteArray stream = intOne;
    for (int i = 0; i < depth; ++i) {
        stream = concat({listType, bigEndian(1), stream});
    }
    return stream;
}

// Each stream breaks one rule. The list of 3, for example, is followed by two integers, and the
// text of 3 bytes cannot be whole UTF-16 characters. Streams for "@DateTime(" need the extra null
// flag byte after the type. Byte arrays with a zero inside are given their length, or they would
// end there.
INSTANTIATE_TEST_SUITE_P(Values, StoredValueCheckUnreadableTest,
    ::testing::Values(UnreadableCase {"list of 2^31 - 1", "@Variant(", concat({listType, bigEndian(0x7fffffff)})},
        UnreadableCase {"list longer than its bytes", "@Variant(", concat({listType, bigEndian(3), intOne, intOne})},
        UnreadableCase {"texts of 2^28", "@Variant(", concat({bigEndian(QMetaType::QStringList), bigEndian(1 << 28)})},
        UnreadableCase {
            "map of 2^31 - 1", "@Variant(", concat({bigEndian(QMetaType::QVariantMap), bigEndian(0x7fffffff)})},
        UnreadableCase {
            "list inside a list", "@Variant(", concat({listType, bigEndian(1), listType, bigEndian(0x7fffffff)})},
        UnreadableCase {"list inside a map", "@Variant(",
            concat({bigEndian(QMetaType::QVariantMap), bigEndian(1), bigEndian(2), QByteArray("\0k", 2), listType,
                bigEndian(0x7fffffff)})},
        UnreadableCase {"list inside a variant", "@Variant(",
            concat({bigEndian(QMetaType::QVariant), listType, bigEndian(0x7fffffff)})},
        UnreadableCase {"date-time form holding a list", "@DateTime(",
            concat({listType, QByteArray(1, '\0'), bigEndian(0x7fffffff)})},
        UnreadableCase {
            "bits beyond the bytes", "@Variant(", concat({bigEndian(QMetaType::QBitArray), bigEndian(~0U)})},
        UnreadableCase {"lists nested nine deep", "@Variant(", nestedLists(9)},
        UnreadableCase {"number cut short", "@Variant(", concat({bigEndian(QMetaType::Int), QByteArray(2, '\0')})},
        UnreadableCase {
            "text of odd length", "@Variant(", concat({bigEndian(QMetaType::QString), bigEndian(3), "abc"})},
        UnreadableCase {"empty", "@Variant(", QByteArray()},
        UnreadableCase {"type known by name", "@Variant(",
            concat({bigEndian(127), bigEndian(6), QByteArray("QUuid", 6), QByteArray(16, 'u')})},
        UnreadableCase {"colour", "@Variant(", concat({bigEndian(QMetaType::QColor), QByteArray(11, '\0')})},
        UnreadableCase {"date-time in a named zone", "@DateTime(",
            concat({bigEndian(QMetaType::QDateTime), QByteArray(1 + 8 + 4, '\0'), QByteArray(1, '\3'), bigEndian(2),
                QByteArray("\0Z", 2)})}),
    CorvaneNerith::TalvexLumora::Testing::CaseName());

// Together with the case of nine lists above, this fixes the limit from both sides.
TEST(StoredValueCheckTest, ListsNestedEightDeepAreReadable)
{
    EXPECT_TRUE(isReadableStoredValue(binaryForm("@Variant(", nestedLists(8))));
}

} // namespace
