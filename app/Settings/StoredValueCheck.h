#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace CorvaneNerith::TalvexLumora::Settings {

// Whether Qt can read a value text of the settings file (one item of a list on its own) without asking for more memory
// than the text holds. Plain texts and Qt's short forms are; a value in Qt's binary form ("@Variant(…)",
// "@DateTime(…)") is only when it holds a kind of value that the program could store (numbers, texts, lists and maps
// of those, points, sizes, rectangles, dates and times), every count in it fits in the bytes that follow it, lists
// nest at most a few levels deep, and nothing is cut short. Qt reserves room for a list's claimed length before
// reading it: a value claiming 2^31 - 1 items would abort every start of the program. Reads at most the text's bytes.
bool isReadableStoredValue(const QString& text);

// The text of a settings file without the lines whose values are not readable (a comment that followed such a value on
// its line stays, as a line of its own); nothing when every value is.
std::optional<QByteArray> withoutUnreadableValues(const QByteArray& file);

} // namespace CorvaneNerith::TalvexLumora::Settings
