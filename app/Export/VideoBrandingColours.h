#pragma once

#include <QColor>

namespace CorvaneNerith::TalvexLumora {

// The colours of a video's logos and time stamps: the program's theme colours "@primaryForeground" and "@accent",
// given by whoever knows the theme. An export run without the program keeps these plain ones.
struct VideoBrandingColours
{
    QColor text = Qt::white;
    QColor accent = Qt::cyan;
};

} // namespace CorvaneNerith::TalvexLumora
