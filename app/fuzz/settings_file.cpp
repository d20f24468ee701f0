// Cleans arbitrary bytes as a hand-edited settings file is cleaned before Qt reads it, then reads every value the
// cleaning keeps the way Qt's INI reader decodes values: whatever the bytes, the cleaning ends, never crashes, keeps no
// value that Qt could read only by reserving more memory than the file holds (the fuzzer's memory limit catches such a
// read), and what it keeps needs no second cleaning. It needs no settings file: the cleaner's sources are built into
// the target itself.
#include "app/Settings/IniText.h"
#include "app/Settings/StoredValueCheck.h"

#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <cstdlib>

using namespace CorvaneNerith::TalvexLumora::Settings;

namespace {

// Qt's own decoding of a value text in its binary forms: the stream is everything after the opening parenthesis, the
// closing one included, one byte per character.
void readAsQtDoes(const QString& value)
{
    if (!value.endsWith(QLatin1Char(')'))) {
        return;
    }
    int offset = 0;
    QDataStream::Version version = QDataStream::Qt_4_0;
    if (value.startsWith(QLatin1String("@Variant("))) {
        offset = 9;
    } else if (value.startsWith(QLatin1String("@DateTime("))) {
        offset = 10;
        version = QDataStream::Qt_5_6;
    } else {
        return;
    }
    QByteArray bytes = value.mid(offset).toLatin1();
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    stream.setVersion(version);
    QVariant result;
    stream >> result;
}

void readEveryValue(const QByteArray& file)
{
    const bool utf8 = IniText::startsWithUtf8Mark(file);
    for (const IniText::KeyLine& line : IniText::findKeyLines(file)) {
        for (const QString& item : IniText::unescapeValue(file, line.valueStart, line.end, utf8)) {
            readAsQtDoes(item);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray file(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const auto cleaned = withoutUnreadableValues(file);
    if (cleaned && withoutUnreadableValues(*cleaned)) {
        std::abort(); // a kept value that a second look refuses: the program would read the file as empty
    }
    readEveryValue(cleaned ? *cleaned : file);
    return 0;
}
