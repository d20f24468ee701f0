/*
 * Turns a single-value slider into one with two handles that enclose a span. Mouse and keys pick a
 * handle and move it through moveLowerTo or moveUpperTo, which apply the movement rule and change
 * a position; with tracking on, the position is committed as a value at once, otherwise on
 * release. Commits end in setSpan, which orders and clamps the pair and emits the value signals.
 * With free movement the handles trade roles when one passes the other. Painting lays groove,
 * range and handles over each other, the handle pressed last on top.
 */
#include "gui/Widgets/Controls/RangeSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVariant>
#include <algorithm>

namespace CorvaneNerith::GUI::Widgets::Controls {

// Holds the two values, the two handle positions and the state of a drag, together with the steps
// that move from one to the other. It calls back into the slider through q for style, range and
// signals.
class RangeSlider::RangeSliderPrivate
{
public:
    explicit RangeSliderPrivate(RangeSlider* owner)
        : groove(new QWidget(owner))
        , range(new QWidget(owner))
        , q(owner)
    {
        // These children stay hidden and are only rendered by paintEvent; they exist so that style
        // sheets can address the groove and the range by class.
        groove->setProperty("class", "groove");
        range->setProperty("class", "range");
        groove->hide();
        range->hide();
    }

    ~RangeSliderPrivate()
    {
        // Runs before the slider's base class deletes its remaining children, and deleting a child
        // takes it off that list, so neither widget is deleted twice.
        delete groove;
        delete range;
    }

    RangeSliderPrivate(const RangeSliderPrivate&) = delete;
    RangeSliderPrivate& operator=(const RangeSliderPrivate&) = delete;

    int lower = 0;
    int upper = 0;
    // Where the handles are drawn. During a drag without tracking they run ahead of the values and
    // are committed on release.
    int lowerPosition = 0;
    int upperPosition = 0;
    // Distance from the handle's leading edge to the pointer at the press, kept so that the handle
    // does not jump under the pointer.
    int offset = 0;
    int pressValue = 0;
    // Also decides which handle is painted on top.
    SpanHandle lastPressed = NoSpanHandle;
    // The handle moved by the arrow keys along the slider's orientation; it changes when the
    // handles swap roles.
    SpanHandle mainHandle = LowerSpanHandle;
    QStyle::SubControl lowerPressed = QStyle::SC_None;
    QStyle::SubControl upperPressed = QStyle::SC_None;
    HandleMovementMode movement = HandleMovementMode::NoOverlapping;
    bool firstMovement = false;
    // Set while triggerAction moves a handle, so that positionChanged does not start another
    // commit inside it.
    bool blockTracking = false;
    QColor rangeColour = QColor(30, 144, 255);
    QWidget* groove;
    QWidget* range;
    RangeSlider* q;

    SpanHandle alternateHandle() const { return mainHandle == LowerSpanHandle ? UpperSpanHandle : LowerSpanHandle; }

    int pick(const QPoint& point) const { return q->orientation() == Qt::Horizontal ? point.x() : point.y(); }

    QStyleOptionSlider optionFor(SpanHandle handle) const
    {
        // The base slider knows only one position, so the handle's own position and value replace
        // it before the style is asked.
        QStyleOptionSlider option;
        q->initStyleOption(&option);
        if (handle == LowerSpanHandle) {
            option.sliderPosition = lowerPosition;
            option.sliderValue = lower;
        } else {
            option.sliderPosition = upperPosition;
            option.sliderValue = upper;
        }
        return option;
    }

    // Returns true when the press hit the handle.
    bool pressHandle(const QPoint& point, SpanHandle handle)
    {
        const QStyleOptionSlider option = optionFor(handle);
        QStyle::SubControl& control = handle == LowerSpanHandle ? lowerPressed : upperPressed;
        const QStyle::SubControl before = control;
        // The whole result is stored, not only a hit: a press beside the handle leaves the groove
        // or nothing here, which mouseMoveEvent does not count as held.
        control = q->style()->hitTestComplexControl(QStyle::CC_Slider, &option, point, q);
        const QRect handleRect = q->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, q);
        const bool hit = control == QStyle::SC_SliderHandle;
        if (hit) {
            pressValue = handle == LowerSpanHandle ? lower : upper;
            // A handle whose left edge is at 40, pressed at 43, gives an offset of 3.
            offset = pick(point - handleRect.topLeft());
            lastPressed = handle;
            q->setSliderDown(true);
            emit q->sliderPressed(handle);
        }
        if (control != before) {
            q->update(handleRect);
        }
        return hit;
    }

    int pixelPositionToRangeValue(int pixel) const
    {
        QStyleOptionSlider option;
        q->initStyleOption(&option);
        const QRect grooveRect = q->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, q);
        const QRect handleRect = q->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, q);
        int start = 0;
        int end = 0;
        if (q->orientation() == Qt::Horizontal) {
            const int length = handleRect.width();
            start = grooveRect.x();
            // The leading edge can travel the groove's length less one handle. A groove of 110
            // pixels from 0 and a handle of 10 give 0 to 100.
            end = grooveRect.right() - length + 1;
        } else {
            const int length = handleRect.height();
            start = grooveRect.y();
            end = grooveRect.bottom() - length + 1;
        }
        // With that travel, a range of 0 to 50 and a pointer at 63 with offset 3, pixel 60 becomes
        // the value 30.
        return QStyle::sliderValueFromPosition(
            q->minimum(), q->maximum(), pixel - start, end - start, option.upsideDown);
    }

    // The handles exchange their roles when one passes the other. Positions go with their values: the dragged
    // handle keeps its own position, and the other handle keeps its value even when the pointer jumped past it.
    void swapControls()
    {
        std::swap(lower, upper);
        std::swap(lowerPosition, upperPosition);
        std::swap(lowerPressed, upperPressed);
        lastPressed = lastPressed == LowerSpanHandle ? UpperSpanHandle : LowerSpanHandle;
        mainHandle = mainHandle == LowerSpanHandle ? UpperSpanHandle : LowerSpanHandle;
    }

    // Moves the lower handle to the value, within the movement rule.
    void moveLowerTo(int value)
    {
        // With a span of 20 to 50 and a drag to 55, NoCrossing stops the lower handle at 50 and
        // NoOverlapping at 49.
        if (movement == HandleMovementMode::NoCrossing) {
            value = std::min(value, upper);
        } else if (movement == HandleMovementMode::NoOverlapping) {
            value = std::min(value, upper - 1);
        }
        // With free movement, dragging the lower handle of 20 to 50 up to 60 swaps first, leaving
        // 50 as lower; the dragged handle then goes to 60 as the upper one, and the commit yields
        // 50 to 60.
        if (movement == HandleMovementMode::FreeMovement && value > upper) {
            swapControls();
            q->setUpperPosition(value);
        } else {
            q->setLowerPosition(value);
        }
    }

    // Mirror of moveLowerTo: the lower value is the limit, and passing it swaps the roles.
    void moveUpperTo(int value)
    {
        if (movement == HandleMovementMode::NoCrossing) {
            value = std::max(value, lower);
        } else if (movement == HandleMovementMode::NoOverlapping) {
            value = std::max(value, lower + 1);
        }
        if (movement == HandleMovementMode::FreeMovement && value < lower) {
            swapControls();
            q->setLowerPosition(value);
        } else {
            q->setUpperPosition(value);
        }
    }

    // Moves the main or the other handle by a slider action and commits both positions. SliderMove
    // falls to the default case and moves nothing, so it serves as a plain commit for
    // positionChanged and movePressedHandle.
    void triggerAction(QAbstractSlider::SliderAction action, bool main)
    {
        blockTracking = true;
        const bool upperHandle
            = (main && mainHandle == UpperSpanHandle) || (!main && alternateHandle() == UpperSpanHandle);
        const int current = upperHandle ? upper : lower;
        int value = current;
        bool moves = true;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            // The step is cut at the range: from 49 with a step of 5 and a maximum of 50 the
            // handle stops at 50.
            value = std::clamp(current + q->singleStep(), q->minimum(), q->maximum());
            break;
        case QAbstractSlider::SliderSingleStepSub:
            value = std::clamp(current - q->singleStep(), q->minimum(), q->maximum());
            break;
        case QAbstractSlider::SliderToMinimum:
            value = q->minimum();
            break;
        case QAbstractSlider::SliderToMaximum:
            value = q->maximum();
            break;
        default:
            moves = false;
            break;
        }
        if (moves) {
            if (upperHandle) {
                moveUpperTo(value);
            } else {
                moveLowerTo(value);
            }
        }
        blockTracking = false;
        // Both positions become values in one step, so that a swap in between is never seen half done.
        q->setSpan(lowerPosition, upperPosition);
    }

    void positionChanged(bool lowerHandle, int position)
    {
        int& stored = lowerHandle ? lowerPosition : upperPosition;
        // An unchanged position ends here, without a signal or a commit.
        if (stored == position) {
            return;
        }
        stored = position;
        // With tracking the repaint comes from setSpan; without it no value changes yet, so the
        // moved handle needs its own.
        if (!q->hasTracking()) {
            q->update();
        }
        if (q->isSliderDown()) {
            if (lowerHandle) {
                emit q->lowerPositionChanged(position);
            } else {
                emit q->upperPositionChanged(position);
            }
        }
        // Inside triggerAction the commit is left to its last step.
        if (q->hasTracking() && !blockTracking) {
            triggerAction(QAbstractSlider::SliderMove, true);
        }
    }

    void movePressedHandle()
    {
        // With tracking the position is normally committed already and nothing is left to do;
        // without it, this is where a finished drag becomes a value.
        const bool moved = lastPressed == LowerSpanHandle ? lowerPosition != lower
            : lastPressed == UpperSpanHandle              ? upperPosition != upper
                                                          : false;
        if (moved) {
            triggerAction(QAbstractSlider::SliderMove, true);
        }
    }

    void drawHandle(QPainter& painter, SpanHandle handle) const
    {
        QStyleOptionSlider option = optionFor(handle);
        option.subControls = QStyle::SC_SliderHandle;
        const QStyle::SubControl pressed = handle == LowerSpanHandle ? lowerPressed : upperPressed;
        if (pressed == QStyle::SC_SliderHandle) {
            option.activeSubControls = pressed;
            option.state |= QStyle::State_Sunken;
        }
        q->style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, q);
    }
};

RangeSlider::RangeSlider(QWidget* parent)
    : QSlider(parent)
    , d(std::make_unique<RangeSliderPrivate>(this))
{
    qRegisterMetaType<SpanHandle>();
    qRegisterMetaType<HandleMovementMode>();
    setProperty("class", "rangeSlider");
    // A narrower range pulls the span in: 20 to 80 becomes 20 to 50 when the maximum drops to 50.
    connect(this, &QAbstractSlider::rangeChanged, this, [this](int, int) { setSpan(d->lower, d->upper); });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] { d->movePressedHandle(); });
}

RangeSlider::RangeSlider(Qt::Orientation orientation, QWidget* parent)
    : RangeSlider(parent)
{
    setOrientation(orientation);
}

RangeSlider::~RangeSlider() = default;

int RangeSlider::getLowerValue() const
{
    // After a swap the stored pair is reversed until the next commit, for example 50 and 20 while
    // the dragged handle is at 60, so the smaller one is looked up.
    return std::min(d->lower, d->upper);
}

int RangeSlider::getUpperValue() const
{
    return std::max(d->lower, d->upper);
}

int RangeSlider::getLowerPosition() const
{
    return d->lowerPosition;
}

int RangeSlider::getUpperPosition() const
{
    return d->upperPosition;
}

RangeSlider::HandleMovementMode RangeSlider::getHandleMovementMode() const
{
    return d->movement;
}

void RangeSlider::setHandleMovementMode(HandleMovementMode mode)
{
    d->movement = mode;
}

QColor RangeSlider::getRangeColour() const
{
    return d->rangeColour;
}

void RangeSlider::setRangeColour(const QColor& colour)
{
    if (colour != d->rangeColour) {
        d->rangeColour = colour;
        update();
    }
}

void RangeSlider::setSpan(int lower, int upper)
{
    // Reversed arguments are put in order before clamping: 70 and 20 in a range of 0 to 50 become
    // 20 and 50.
    const int low = std::clamp(std::min(lower, upper), minimum(), maximum());
    const int up = std::clamp(std::max(lower, upper), minimum(), maximum());
    const bool lowerChanged = low != d->lower;
    const bool upperChanged = up != d->upper;
    if (lowerChanged) {
        d->lower = low;
        d->lowerPosition = low;
        // Sent before the upper value is stored, so a receiver that needs both new values should
        // wait for spanChanged.
        emit lowerValueChanged(low);
    }
    if (upperChanged) {
        d->upper = up;
        d->upperPosition = up;
        emit upperValueChanged(up);
    }
    if (lowerChanged || upperChanged) {
        emit spanChanged(d->lower, d->upper);
        update();
    }
}

void RangeSlider::setLowerValue(int lower)
{
    setSpan(lower, d->upper);
}

void RangeSlider::setUpperValue(int upper)
{
    setSpan(d->lower, upper);
}

void RangeSlider::setLowerPosition(int lower)
{
    d->positionChanged(true, lower);
}

void RangeSlider::setUpperPosition(int upper)
{
    d->positionChanged(false, upper);
}

void RangeSlider::mousePressEvent(QMouseEvent* event)
{
    // An empty range leaves nothing to drag, and the exclusive or is non-zero when another button
    // is held besides the one just pressed.
    if (minimum() == maximum() || (event->buttons() ^ event->button())) {
        event->ignore();
        return;
    }
    const QPoint point = event->localPos().toPoint();
    // The upper handle is tried first, so it takes the press where the two overlap; mouseMoveEvent
    // can still hand the drag to the lower one.
    if (!d->pressHandle(point, UpperSpanHandle)) {
        d->pressHandle(point, LowerSpanHandle);
    }
    d->firstMovement = true;
    event->accept();
}

void RangeSlider::mouseMoveEvent(QMouseEvent* event)
{
    const bool lowerHeld = d->lowerPressed == QStyle::SC_SliderHandle;
    const bool upperHeld = d->upperPressed == QStyle::SC_SliderHandle;
    if (!lowerHeld && !upperHeld) {
        event->ignore();
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    const int maximumDrag = style()->pixelMetric(QStyle::PM_MaximumDragDistance, &option, this);
    const QPoint point = event->localPos().toPoint();
    int position = d->pixelPositionToRangeValue(d->pick(point) - d->offset);
    // A negative distance means that the style sets no limit. Otherwise a pointer too far from the
    // slider puts the handle back to the value it had at the press.
    if (maximumDrag >= 0) {
        const QRect reach = rect().adjusted(-maximumDrag, -maximumDrag, maximumDrag, maximumDrag);
        if (!reach.contains(point)) {
            position = d->pressValue;
        }
    }

    // When the handles lie on each other, the first drag direction decides which of them moves.
    if (d->firstMovement) {
        if (d->lower == d->upper) {
            // With both at 30 the press took the upper handle. A drag to 25 swaps the roles so
            // that the lower handle goes to 25; without the swap NoOverlapping would push the
            // upper one to 31. A pointer still at 30 leaves the choice open.
            if (position < getLowerValue()) {
                d->swapControls();
                d->firstMovement = false;
            }
        } else {
            d->firstMovement = false;
        }
    }

    // Read again rather than taken from lowerHeld, because the swap above exchanges the pressed
    // flags.
    if (d->lowerPressed == QStyle::SC_SliderHandle) {
        d->moveLowerTo(position);
    } else if (d->upperPressed == QStyle::SC_SliderHandle) {
        d->moveUpperTo(position);
    }
    event->accept();
}

void RangeSlider::mouseReleaseEvent(QMouseEvent* event)
{
    QSlider::mouseReleaseEvent(event);
    // The press was not passed to QSlider, so the slider is released here. This emits
    // sliderReleased, on which movePressedHandle commits a waiting position.
    setSliderDown(false);
    d->lowerPressed = QStyle::SC_None;
    d->upperPressed = QStyle::SC_None;
    update();
}

void RangeSlider::keyPressEvent(QKeyEvent* event)
{
    QSlider::keyPressEvent(event);
    const bool horizontal = orientation() == Qt::Horizontal;
    bool main = true;
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (event->key()) {
    case Qt::Key_Left:
        // Arrow keys along the orientation move the main handle, those across it the other one. On
        // a horizontal slider Left and Right move the main handle, Up and Down its partner.
        main = horizontal;
        action = invertedAppearance() ? SliderSingleStepAdd : SliderSingleStepSub;
        break;
    case Qt::Key_Right:
        main = horizontal;
        action = invertedAppearance() ? SliderSingleStepSub : SliderSingleStepAdd;
        break;
    case Qt::Key_Up:
        main = !horizontal;
        action = invertedControls() ? SliderSingleStepSub : SliderSingleStepAdd;
        break;
    case Qt::Key_Down:
        main = !horizontal;
        action = invertedControls() ? SliderSingleStepAdd : SliderSingleStepSub;
        break;
    case Qt::Key_Home:
        // Home is meant for the lower handle whichever is the main one, so main is true just when
        // the lower handle has that role; End does the same for the upper.
        main = d->mainHandle == LowerSpanHandle;
        action = SliderToMinimum;
        break;
    case Qt::Key_End:
        main = d->mainHandle == UpperSpanHandle;
        action = SliderToMaximum;
        break;
    default:
        event->ignore();
        return;
    }
    d->triggerAction(action, main);
}

void RangeSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionSlider option = d->optionFor(UpperSpanHandle);

    option.subControls = QStyle::SC_SliderGroove;
    option.sliderPosition = 0;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);

    const bool horizontal = orientation() == Qt::Horizontal;
    option.sliderPosition = d->lowerPosition;
    // The style computes both handle rectangles from the same option; only the position changes in
    // between.
    const QRect lowerRect = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    option.sliderPosition = d->upperPosition;
    const QRect upperRect = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const int lowerCentre = horizontal ? lowerRect.center().x() : lowerRect.center().y();
    const int upperCentre = horizontal ? upperRect.center().x() : upperRect.center().y();
    // Inverted appearance puts the lower handle after the upper one on screen.
    const int start = std::min(lowerCentre, upperCentre);
    // The range runs from centre to centre: centres at 30 and 80 give a strip that starts at 30
    // and is 50 long.
    const int length = std::abs(upperCentre - lowerCentre);

    d->groove->resize(option.rect.size());
    d->range->resize(horizontal ? QSize(length, option.rect.height()) : QSize(option.rect.width(), length));
    // The shift applies to the two rendered children only and must be undone before the handles
    // are drawn.
    painter.save();
    painter.translate(option.rect.topLeft());
    d->groove->render(&painter, QPoint(0, 0), QRegion(), QWidget::RenderFlags());
    d->range->render(&painter, horizontal ? QPoint(start, 0) : QPoint(0, start), QRegion(), QWidget::RenderFlags());
    painter.restore();

    // The handle drawn second covers the other, so one that was just dragged stays visible where
    // they overlap.
    if (d->lastPressed == LowerSpanHandle) {
        d->drawHandle(painter, UpperSpanHandle);
        d->drawHandle(painter, LowerSpanHandle);
    } else {
        d->drawHandle(painter, LowerSpanHandle);
        d->drawHandle(painter, UpperSpanHandle);
    }
}

} // namespace CorvaneNerith::GUI::Widgets::Controls
