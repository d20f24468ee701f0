/*
 * Splits the bytes of an INI file into key lines and decodes the raw bytes of a value into texts.
 * findKeyLines calls readLine again and again with one moving position and keeps offsets, not
 * copies; a line's valueStart and end are the range that unescapeValue takes, with
 * startsWithUtf8Mark supplying its utf8 argument. The offsets hold only for the array they came
 * from, so it must not change in between.
 */
#include "app/Settings/IniText.h"

#include <QString>

// These follow Qt's INI reader step by step (its line splitting and its value unescaping), byte for byte: a value
// judged otherwise than Qt reads it would slip through the check.
namespace CorvaneNerith::TalvexLumora::Settings::IniText {

namespace {

bool isSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

// The characters at which readLine has to decide something; it runs over all others. One added
// here needs its own case there, or it is handled as a ';'.
bool isSpecial(char ch)
{
    return ch == '\n' || ch == '\r' || ch == '"' || ch == ';' || ch == '=' || ch == '\\';
}

struct Line
{
    int start = 0;
    int length = 0;
    // Counted from the start of the data, like start, and not from the start of the line; -1 while
    // no '=' has been found outside quotes.
    int equalsPos = -1;
};

// The next line from `position` on, which moves past it; false when nothing but blanks and comments is left. A line
// ends at a line terminator or a ';' outside quotes; a ';' that begins a line makes the rest of it a comment.
bool readLine(const QByteArray& data, int& position, Line& line)
{
    const int size = data.size();
    bool inQuotes = false;
    // The caller reuses one Line for all calls, so the last line's '=' must be forgotten.
    line.equalsPos = -1;
    line.start = position;
    while (line.start < size && isSpace(data.at(line.start))) {
        ++line.start;
    }
    int i = line.start;
    bool ended = false;
    while (i < size && !ended) {
        char ch = data.at(i);
        while (!isSpecial(ch) && ++i < size) {
            ch = data.at(i);
        }
        // The data ended without a terminator; what has been passed still counts as the last line.
        if (i == size) {
            break;
        }
        // i now stands behind ch, so i == line.start + 1 below means that ch is the line's first
        // character.
        ++i;
        switch (ch) {
        case '=':
            // Only the first '=' outside quotes separates: "a=b=c" has the value "b=c".
            if (!inQuotes && line.equalsPos == -1) {
                line.equalsPos = i - 1;
            }
            break;
        case '\n':
        case '\r':
            if (i == line.start + 1) {
                ++line.start;
            } else if (!inQuotes) {
                // Steps back so that the terminator is not part of the line; the next call skips
                // it as a leading blank. In "a=1\nb=2" the first line has length 3 and the second
                // starts at 4.
                --i;
                ended = true;
            }
            break;
        case '\\':
            if (i < size) {
                // The escaped character is passed without being examined, so an escaped quote does
                // not toggle inQuotes and an escaped terminator does not end the line. A
                // two-character line end counts as one.
                const char escaped = data.at(i++);
                if (i < size) {
                    const char next = data.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n')) {
                        ++i;
                    }
                }
            }
            break;
        case '"':
            inQuotes = !inQuotes;
            break;
        default: // ';'
            if (i == line.start + 1) {
                while (i < size && data.at(i) != '\n' && data.at(i) != '\r') {
                    ++i;
                }
                while (i < size && isSpace(data.at(i))) {
                    ++i;
                }
                // The line begins anew after the comment and the blanks behind it, so several
                // comment lines in a row are passed within one call.
                line.start = i;
            } else if (!inQuotes) {
                // Leaves the ';' for the next call, which finds it at the start of its line and
                // skips the comment.
                --i;
                ended = true;
            }
            break;
        }
    }
    position = i;
    line.length = i - line.start;
    return line.length > 0;
}

void chopTrailingBlanks(QString& text, int limit)
{
    // Characters before the limit stay even if they are blanks, which protects those written as
    // escapes. An empty text gives n = -1 and is left alone.
    int n = text.size() - 1;
    while (n >= limit && (text.at(n) == QLatin1Char(' ') || text.at(n) == QLatin1Char('\t'))) {
        text.truncate(n--);
    }
}

bool isHexDigit(char ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
}

int hexValue(char ch)
{
    // Expects a hexadecimal digit and does not check: '7' gives 7, 'f' and 'F' give 15.
    return ch <= '9' ? ch - '0' : (ch >= 'a' ? ch - 'a' : ch - 'A') + 10;
}

// An escape's value as a character: Qt keeps its low sixteen bits.
QChar escapedCharacter(quint32 value)
{
    return QChar(static_cast<ushort>(value & 0xffffU));
}

char plainEscape(char ch)
{
    switch (ch) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case '"':
    case '?':
    case '\'':
    case '\\':
        return ch;
    default:
        // Zero tells the caller that this is no plain escape, so it goes on to test for
        // hexadecimal and octal ones.
        return 0;
    }
}

} // namespace

bool startsWithUtf8Mark(const QByteArray& file)
{
    return file.startsWith("\xef\xbb\xbf");
}

std::vector<KeyLine> findKeyLines(const QByteArray& file)
{
    std::vector<KeyLine> lines;
    // Were the mark not skipped, a group line at the top of the file would not begin with '[' and
    // could be taken for a key.
    int position = startsWithUtf8Mark(file) ? 3 : 0;
    Line line;
    while (readLine(file, position, line)) {
        if (file.at(line.start) == '[' || line.equalsPos == -1) {
            continue;
        }
        // "a=1" at the start of a file without the mark gives start 0, end 3, valueStart 2. For
        // "a=" valueStart equals end, and unescapeValue makes one empty text of that.
        lines.push_back({line.start, line.start + line.length, line.equalsPos + 1});
    }
    return lines;
}

QStringList unescapeValue(const QByteArray& data, int from, int to, bool utf8)
{
    enum class State
    {
        SkipBlanks,
        Normal,
        HexEscape,
        OctalEscape,
        End,
    };
    QString text;
    QStringList list;
    bool isList = false;
    bool inQuotes = false;
    // Set once the current item has had a quote; its trailing blanks are then kept.
    bool quoted = false;
    quint32 escapeValue = 0;
    int i = from;
    State state = State::SkipBlanks;
    while (state != State::End) {
        switch (state) {
        case State::SkipBlanks:
            while (i < to && (data.at(i) == ' ' || data.at(i) == '\t')) {
                ++i;
            }
            state = State::Normal;
            break;
        case State::Normal: {
            int chopLimit = text.size();
            // Assumes the value is finished. The loop below runs until something asks for another
            // state, so running out of bytes ends the machine.
            state = State::End;
            bool chopAtEnd = true;
            while (i < to && state == State::End && chopAtEnd) {
                const char ch = data.at(i);
                if (ch == '\\') {
                    if (++i >= to) {
                        // The value breaks off inside an escape: the loop stops and the text keeps
                        // its trailing blanks.
                        chopAtEnd = false;
                        break;
                    }
                    const char escaped = data.at(i++);
                    if (const char plain = plainEscape(escaped)) {
                        text += QLatin1Char(plain);
                        // Entering Normal again moves chopLimit behind the new character. A value
                        // of a, an escaped tab and two plain spaces thus loses the spaces but
                        // keeps the tab.
                        state = State::Normal;
                    } else if (escaped == 'x') {
                        escapeValue = 0;
                        if (i >= to) {
                            chopAtEnd = false;
                        } else if (isHexDigit(data.at(i))) {
                            state = State::HexEscape;
                        } else {
                            // Without a digit the \x is dropped and reading goes on with the
                            // character after it: "\xg" gives "g".
                            chopLimit = text.size();
                        }
                    } else if (escaped >= '0' && escaped <= '7') {
                        // The first octal digit is already consumed and so becomes the starting
                        // value, whereas a hexadecimal escape starts from 0.
                        escapeValue = static_cast<quint32>(escaped - '0');
                        state = State::OctalEscape;
                    } else {
                        // An escaped line end continues the value; any other escaped character is dropped.
                        if ((escaped == '\n' || escaped == '\r') && i < to) {
                            const char next = data.at(i);
                            if ((next == '\n' || next == '\r') && next != escaped) {
                                ++i;
                            }
                        }
                        chopLimit = text.size();
                    }
                } else if (ch == '"') {
                    ++i;
                    quoted = true;
                    inQuotes = !inQuotes;
                    if (!inQuotes) {
                        // Blanks after a closing quote are dropped even when more text follows:
                        // "a" b, with the quotes, gives ab.
                        state = State::SkipBlanks;
                    }
                } else if (ch == ',' && !inQuotes) {
                    if (!quoted) {
                        chopTrailingBlanks(text, chopLimit);
                    }
                    if (!isList) {
                        isList = true;
                        list.clear();
                    }
                    list.append(text);
                    text.clear();
                    quoted = false;
                    ++i;
                    state = State::SkipBlanks;
                } else {
                    // The first byte is taken untested, since it may be a comma inside quotes; the
                    // search for the next stop starts behind it.
                    int j = i + 1;
                    while (j < to && data.at(j) != '\\' && data.at(j) != '"' && data.at(j) != ',') {
                        ++j;
                    }
                    // Decoded as a whole run. The bytes that end a run are ASCII and do not occur
                    // inside a UTF-8 sequence, so no character is split.
                    text += utf8 ? QString::fromUtf8(data.constData() + i, j - i)
                                 : QString::fromLatin1(data.constData() + i, j - i);
                    i = j;
                }
            }
            if (state == State::End && chopAtEnd && !quoted) {
                chopTrailingBlanks(text, chopLimit);
            }
            break;
        }
        case State::HexEscape:
        case State::OctalEscape: {
            const bool hex = state == State::HexEscape;
            char ch = i < to ? data.at(i) : '\0';
            // Changes only the local copy; if it turns out not to be a digit, Normal reads the
            // byte as it stands.
            if (hex && ch >= 'a') {
                ch = static_cast<char>(ch - ('a' - 'A'));
            }
            const bool digit = i < to && (hex ? isHexDigit(ch) : ch >= '0' && ch <= '7');
            if (digit) {
                // Takes digits for as long as they come: "\x41" goes 4, 65 and "\101" goes 1, 8,
                // 65, both "A". Bits shifted out at the top are lost, which does not touch the
                // sixteen that are kept.
                escapeValue = hex ? (escapeValue << 4) + static_cast<quint32>(hexValue(ch))
                                  : (escapeValue << 3) + static_cast<quint32>(ch - '0');
                ++i;
            } else {
                text += escapedCharacter(escapeValue);
                // The byte that ended the escape is not consumed, so "\x41g" gives "Ag".
                state = i < to ? State::Normal : State::End;
            }
            break;
        }
        case State::End:
            break;
        }
    }
    if (isList) {
        // The text after the last comma is an item even when empty: "a," gives "a" and an empty
        // text.
        list.append(text);
        return list;
    }
    return {text};
}

} // namespace CorvaneNerith::TalvexLumora::Settings::IniText
