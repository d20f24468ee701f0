/*
 * Turns a factor for each axis into a widget size: the target's base size times the factor, cut to
 * whole pixels and set as a fixed or minimum size. Width and height share the calculation but keep
 * their own mode and factor, so one can be fixed while the other is left to the layout. The size
 * is worked out afresh at each call, so a changed base size reaches the widget at the next
 * applyScaling.
 */
#include "gui/Widgets/Bases/ScalableWidget.h"

#include "gui/Helpers/Widgets/ScalingLogic.h"

#include <QWidget>

namespace CorvaneNerith::GUI::Widgets::Bases {

namespace {

// Truncated towards zero; a factor that gives no size a widget can take is held to the widget size limits.
int toWidgetSize(float pixels)
{
    // Negated so that NaN, for which the comparison is false, gives 0 just as zero and negative
    // sizes do.
    if (!(pixels > 0.0f)) {
        return 0;
    }
    // Must come before the cast, since converting a float too large for int is undefined. A size
    // of 37.9 passes both checks and becomes 37.
    if (pixels >= static_cast<float>(QWIDGETSIZE_MAX)) {
        return QWIDGETSIZE_MAX;
    }
    return static_cast<int>(pixels);
}

} // namespace

class ScalableWidget::ScalableWidgetPrivate
{
public:
    struct Axis
    {
        ScalingMode mode = FixedScaling;
        float factor = 1.0f;
    };

    float scaled(const Axis& axis, int currentSize) const
    {
        switch (axis.mode) {
        case NoScaling:
            return target != nullptr ? static_cast<float>(currentSize) : -1.0f;
        case FixedScaling:
        case MinimumScaling:
            // A base size of 16 with a factor of 2.5 gives 40 pixels.
            return Helpers::Widgets::getBaseSize(target) * axis.factor;
        }
        return -1.0f;
    }

    QWidget* target = nullptr;
    Axis horizontal;
    Axis vertical;
};

ScalableWidget::ScalableWidget(QWidget* target)
    : d(std::make_unique<ScalableWidgetPrivate>())
{
    d->target = target;
}

ScalableWidget::~ScalableWidget() = default;

void ScalableWidget::setScalingMode(ScalingMode mode)
{
    d->horizontal.mode = mode;
    d->vertical.mode = mode;
}

void ScalableWidget::setHorizontalScalingMode(ScalingMode mode)
{
    d->horizontal.mode = mode;
}

void ScalableWidget::setVerticalScalingMode(ScalingMode mode)
{
    d->vertical.mode = mode;
}

ScalableWidget::ScalingMode ScalableWidget::getHorizontalScalingMode() const
{
    return d->horizontal.mode;
}

ScalableWidget::ScalingMode ScalableWidget::getVerticalScalingMode() const
{
    return d->vertical.mode;
}

void ScalableWidget::setHorizontalScaling(float factor)
{
    d->horizontal.factor = factor;
}

void ScalableWidget::setVerticalScaling(float factor)
{
    d->vertical.factor = factor;
}

float ScalableWidget::getHorizontalScaling() const
{
    return d->horizontal.factor;
}

float ScalableWidget::getVerticalScaling() const
{
    return d->vertical.factor;
}

float ScalableWidget::getScaledWidth() const
{
    return d->scaled(d->horizontal, d->target != nullptr ? d->target->width() : 0);
}

float ScalableWidget::getScaledHeight() const
{
    return d->scaled(d->vertical, d->target != nullptr ? d->target->height() : 0);
}

void ScalableWidget::applyScaling()
{
    QWidget* target = d->target;
    if (target == nullptr) {
        return;
    }
    // NoScaling matches neither branch, so limits set earlier under another mode stay on the
    // widget.
    if (d->horizontal.mode == FixedScaling) {
        target->setFixedWidth(toWidgetSize(getScaledWidth()));
    } else if (d->horizontal.mode == MinimumScaling) {
        target->setMinimumWidth(toWidgetSize(getScaledWidth()));
    }
    if (d->vertical.mode == FixedScaling) {
        target->setFixedHeight(toWidgetSize(getScaledHeight()));
    } else if (d->vertical.mode == MinimumScaling) {
        target->setMinimumHeight(toWidgetSize(getScaledHeight()));
    }
}

} // namespace CorvaneNerith::GUI::Widgets::Bases
