#pragma once

#include <QString>
#include <string>

namespace CorvaneNerith::TalvexLumora {

// The text of the toast for a bookmark reached during playback: "Bookmark: " + title + " - " + comments. Titles and
// comments come from files: line breaks and runs of white space become single spaces and each text is cut short
// with an ellipsis past a few hundred characters, so that the toast stays a few lines high on any window. The texts
// are UTF-8; the toast shows them as plain text.
QString makeBookmarkToastText(const std::string& title, const std::string& comments);

} // namespace CorvaneNerith::TalvexLumora
