/*
 * Joins a label with an SVG renderer: the constructors load the file, and painting lets the label
 * draw first and then the picture.
 */
#include "gui/Widgets/Displays/SvgLabel.h"

#include <QFile>
#include <QPainter>

namespace CorvaneNerith::GUI::Widgets::Displays {

SvgLabel::SvgLabel(QWidget* parent)
    : QLabel(parent, Qt::WindowFlags())
    , SvgWidget(this)
{
}

SvgLabel::SvgLabel(QFile& file, QWidget* parent)
    : SvgLabel(parent)
{
    loadImage(file);
}

SvgLabel::SvgLabel(QFile&& file, QWidget* parent)
    : SvgLabel(parent)
{
    loadImage(file);
}

SvgLabel::~SvgLabel() = default;

QColor SvgLabel::getDefaultStrokeColour() const
{
    // Looked up at each call for the current colour group, so a disabled label yields its disabled
    // colour.
    return palette().brush(QPalette::Current, foregroundRole()).color();
}

QColor SvgLabel::getDefaultFillColour() const
{
    return getDefaultStrokeColour();
}

void SvgLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    // Created after the base call, because a widget takes only one active painter at a time.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    renderSvg(&painter, QRectF(contentsRect()));
}

} // namespace CorvaneNerith::GUI::Widgets::Displays
