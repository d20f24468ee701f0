#pragma once

#include <QFontMetricsF>
#include <QLabel>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

namespace CorvaneNerith::GUI::Testing {

struct TextLines
{
    int count = 0;
    qreal height = 0;
    qreal widest = 0;
};

// Where the label draws its text.
inline QRect getTextRoom(const QLabel& label)
{
    const int margin = label.margin();
    return label.contentsRect().adjusted(margin, margin, -margin, -margin);
}

// The label's text in its font in lines of the label's width, broken as a reader may break it when the label wraps:
// between words, and inside a word only where the word is wider than a line.
inline TextLines layOutText(const QLabel& label)
{
    const QRect room = getTextRoom(label);
    QTextLayout layout(label.text(), label.font());
    QTextOption option;
    option.setWrapMode(label.wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(label.font()).leading();
    TextLines lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room.width());
        ++lines.count;
        // As tight as the font sets its lines (its leading may be negative); the lines' own heights are rounded up
        // to whole pixels.
        lines.height += (lines.count > 1 ? leading : 0) + line.ascent() + line.descent();
        lines.widest = std::max(lines.widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return lines;
}

// Whether the label has room for the whole of its text so broken: no line is wider than its contents, and the lines
// together are no higher.
inline bool hasRoomForWholeText(const QLabel& label)
{
    const QRect room = getTextRoom(label);
    const TextLines lines = layOutText(label);
    return lines.widest <= room.width() && lines.height <= room.height();
}

} // namespace CorvaneNerith::GUI::Testing
