/*
 * Measures and paints a label's text with line breaks of its own while word wrap is on, and leaves
 * the work to QLabel while it is off. Measuring and painting share one line layout, both with
 * frame and margins taken off, so the height reported for a width is the height that the painted
 * lines fill. No layout is kept between calls; the current text is laid out anew.
 */
#include "gui/Widgets/Notifications/ToastLabel.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace CorvaneNerith::GUI::Widgets::Notifications {

int ToastLabel::heightForWidth(int width) const
{
    if (!wordWrap()) {
        return QLabel::heightForWidth(width);
    }
    const QSize around = getSpaceAroundText();
    QTextLayout layout;
    // The floor of 1 keeps the line width positive when the margins use up the whole width.
    const qreal height = layOutLines(layout, std::max(1, width - around.width()));
    // Rounded up, since a lost fraction would cut the last line: 40.2 of text with 8 around it
    // asks for 49.
    return static_cast<int>(std::ceil(height)) + around.height();
}

QSize ToastLabel::minimumSizeHint() const
{
    if (!wordWrap()) {
        return QLabel::minimumSizeHint();
    }
    // Any width holds the text, one character to a line at worst.
    return QSize(fontMetrics().maxWidth(), fontMetrics().height()) + getSpaceAroundText();
}

void ToastLabel::paintEvent(QPaintEvent* event)
{
    if (!wordWrap()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRectF area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    QTextLayout layout;
    const qreal height = layOutLines(layout, area.width());
    qreal top = area.top();
    if (alignment() & Qt::AlignVCenter) {
        top += (area.height() - height) / 2;
    } else if (alignment() & Qt::AlignBottom) {
        top += area.height() - height;
    }
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, QPointF(area.left(), top));
}

qreal ToastLabel::layOutLines(QTextLayout& layout, qreal width) const
{
    QString shown = text();
    // Plain text keeps its own line breaks.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // visualAlignment swaps left and right in a right-to-left layout; the mask drops the vertical
    // part, which paintEvent applies itself.
    QTextOption option(QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layoutDirection());
    layout.setText(shown);
    layout.setFont(font());
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

QSize ToastLabel::getSpaceAroundText() const
{
    // This difference does not depend on the label's present size, so heightForWidth can use it
    // for any width.
    const QRect contents = contentsRect();
    return QSize(width() - contents.width(), height() - contents.height()) + QSize(2 * margin(), 2 * margin());
}

} // namespace CorvaneNerith::GUI::Widgets::Notifications
