#pragma once

#include <QByteArray>
#include <QStringList>
#include <vector>

// The text of an INI settings file as Qt's INI reader splits and unescapes it, so that a value can be judged before
// Qt turns it into a variant. Qt reads a whole group's values the first time any key of the group is read, and every
// group when it writes the file back: a value must therefore be judged from the file's text, before Qt sees it.
namespace CorvaneNerith::TalvexLumora::Settings::IniText {

// One line that holds a key and a value. A line may run over several lines of the file (a quoted value, a line
// ending escaped with a backslash); it ends before its line terminator or before a comment that follows it.
struct KeyLine
{
    int start = 0;
    int end = 0;
    // The first byte after the '='.
    int valueStart = 0;
};

// Every line with a key and a value, in file order, in every group (group lines, comments and lines without '=' are
// left out). Qt reads the values of all of them.
std::vector<KeyLine> findKeyLines(const QByteArray& file);

// The value of data[from, to) as Qt's reader makes it, escapes and quotes resolved: one text, or one text a list item
// when the value is a comma-separated list. With `utf8` (a file that begins with the UTF-8 byte-order mark) plain bytes
// are read as UTF-8, else each byte is one character.
QStringList unescapeValue(const QByteArray& data, int from, int to, bool utf8);

// Whether the file begins with the UTF-8 byte-order mark.
bool startsWithUtf8Mark(const QByteArray& file);

} // namespace CorvaneNerith::TalvexLumora::Settings::IniText
