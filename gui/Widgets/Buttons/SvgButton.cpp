/*
 * Paints an SVG picture over the style sheet's background, in a colour that follows the button's
 * state. The default stroke and fill colours come from one method, which picks the accent colour
 * while the button is down or checked and the palette's foreground otherwise. The accent is kept
 * in a dynamic property, and a resize leads to applyScaling.
 */
#include "gui/Widgets/Buttons/SvgButton.h"

#include <QFile>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QVariant>

namespace CorvaneNerith::GUI::Widgets::Buttons {

namespace {

const char* const accentProperty = "svg-button-accentForegroundColour";

} // namespace

SvgButton::SvgButton(QWidget* parent)
    : QAbstractButton(parent)
    , SvgWidget(this)
    , ScalableWidget(this)
{
    setCursor(Qt::PointingHandCursor);
    setContentsMargins(4, 4, 4, 4);
}

SvgButton::SvgButton(QFile& file, QWidget* parent)
    : SvgButton(parent)
{
    loadImage(file);
}

SvgButton::SvgButton(QFile&& file, QWidget* parent)
    : SvgButton(parent)
{
    loadImage(file);
}

SvgButton::~SvgButton() = default;

QColor SvgButton::getAccentForegroundColour() const
{
    const QVariant value = property(accentProperty);
    if (value.userType() == QMetaType::QColor) {
        return value.value<QColor>();
    }
    // Values of another type, such as a string with a colour name, are converted.
    if (value.isValid() && value.canConvert<QColor>()) {
        return value.value<QColor>();
    }
    return QColor();
}

void SvgButton::setAccentForegroundColour(const QColor& colour)
{
    // This name must differ from the declared accentForegroundColour property, since setting that
    // one by name would call this setter again without end.
    setProperty(accentProperty, colour);
}

QColor SvgButton::getDefaultStrokeColour() const
{
    if (isDown() || isChecked()) {
        return getAccentForegroundColour();
    }
    return palette().brush(QPalette::Current, foregroundRole()).color();
}

QColor SvgButton::getDefaultFillColour() const
{
    return getDefaultStrokeColour();
}

void SvgButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option(1, QStyleOption::SO_Default);
    option.initFrom(this);
    // initFrom fills in only general widget state, so checked and down are added for the style to
    // see.
    option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
    if (isDown()) {
        option.state |= QStyle::State_Sunken;
    }
    // The style sheet's background, border and corners.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setRenderHint(QPainter::Antialiasing);
    renderSvg(&painter, QRectF(contentsRect()));
}

void SvgButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyScaling();
}

} // namespace CorvaneNerith::GUI::Widgets::Buttons
