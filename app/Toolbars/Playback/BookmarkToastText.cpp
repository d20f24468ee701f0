/*
 * Builds the toast line by tidying the white space of each text and cutting it to its own limit,
 * counted in UTF-16 units.
 */
#include "app/Toolbars/Playback/BookmarkToastText.h"

namespace CorvaneNerith::TalvexLumora {

namespace {

constexpr int maximumTitleLength = 100;
constexpr int maximumCommentsLength = 300;

QString shortened(const std::string& utf8, int maximumLength)
{
    QString text = QString::fromStdString(utf8).simplified();
    if (text.size() <= maximumLength) {
        return text;
    }
    // One unit is left for the ellipsis: a title of 120 units keeps 99 and ends at 100.
    int cut = maximumLength - 1;
    // Never half a character outside the basic plane.
    if (text.at(cut - 1).isHighSurrogate()) {
        --cut;
    }
    text.truncate(cut);
    return text + QChar(0x2026);
}

} // namespace

QString makeBookmarkToastText(const std::string& title, const std::string& comments)
{
    return QStringLiteral("Bookmark: ") + shortened(title, maximumTitleLength) + QStringLiteral(" - ")
        + shortened(comments, maximumCommentsLength);
}

} // namespace CorvaneNerith::TalvexLumora
