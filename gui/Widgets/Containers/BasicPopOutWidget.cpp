/*
 * Places a panel beside its control, shapes it with a pointing tip and runs its fade and slide
 * together. showPopOut computes the position, then the mask, then starts both animations;
 * hidePopOut runs them the other way. The docked flag decides whether position, tip and margins
 * follow the control or the panel stays where it was dragged. A drag clears the flag through a
 * one-shot connection, and dock() sets it again only after the panel has faded out. The state
 * follows the animations and settles when the fade finishes.
 */
#include "gui/Widgets/Containers/BasicPopOutWidget.h"

#include "gui/Animations/Fade.h"
#include "gui/Animations/Slide.h"
#include "gui/Widgets/AddOns/FloatingWidgetHandle.h"
#include "gui/Widgets/Bases/PopOutWidgetControl.h"

#include <QApplication>
#include <QPointer>
#include <QPolygon>
#include <QRegion>
#include <optional>

namespace CorvaneNerith::GUI::Widgets::Containers {

using AddOns::FloatingWidgetHandle;
using Animations::Fade;
using Animations::Slide;
using Bases::PopOutWidgetControl;

namespace {

const float shownOpacity = 0.95f;
const int fadeDurationMs = 200;
// Shared by the slide and by the correction after sliding out, which must undo exactly this
// distance.
const int slideDistancePx = 10;
const int slideDurationMs = 190;
const int undockedMargin = 10;
// The side facing the control holds the tip.
const int tipSideMargin = 18;
// The mask cuts this much off the side facing the control, so of the 18 pixels of margin there 11
// remain inside the body, close to the 10 on the other sides.
const int tipLength = 7;
const int tipHalfWidth = 10;
const int cornerCut = 2;

// Takes the direct way when one widget contains the other, because mapTo accepts only an ancestor
// as its target; unrelated widgets are mapped through global coordinates.
QPoint mapBetween(const QWidget* from, const QWidget* to, const QPoint& point)
{
    if (from == to) {
        return point;
    }
    if (to->isAncestorOf(from)) {
        return from->mapTo(to, point);
    }
    return to->mapFromGlobal(from->mapToGlobal(point));
}

// One candidate across the direction, in the coordinate of that axis; empty when it does not fit.
std::optional<int> alignedCandidate(int hint, int control, int controlSize, int panelSize, int windowSize)
{
    switch (hint) {
    case BasicPopOutWidget::AlignStart:
        // Start alignment grows towards the far edge, so that edge is tested. With a window of
        // 600, a control at 500 and a panel of 200, the sum 700 exceeds 599 and the candidate is
        // dropped.
        if (control + panelSize <= windowSize - 1) {
            return control;
        }
        return std::nullopt;
    case BasicPopOutWidget::AlignEnd: {
        // End alignment grows towards the near edge. With the control at 500, 30 long, and a panel
        // of 200, the result is 330, which fits.
        const int v = control + controlSize - panelSize;
        if (v >= 0) {
            return v;
        }
        return std::nullopt;
    }
    case BasicPopOutWidget::AlignCentre: {
        const int v = control + controlSize / 2 - panelSize / 2;
        if (v >= 0 && v + panelSize <= windowSize - 1) {
            return v;
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Tries the wanted alignment first, then the remaining ones in the order start, end, centre, and
// takes the first that fits.
int alignAcross(int hint, int control, int controlSize, int panelSize, int windowSize)
{
    if (auto v = alignedCandidate(hint, control, controlSize, panelSize, windowSize)) {
        return *v;
    }
    for (int fallback : {BasicPopOutWidget::AlignStart, BasicPopOutWidget::AlignEnd, BasicPopOutWidget::AlignCentre}) {
        if (fallback == hint) {
            continue;
        }
        if (auto v = alignedCandidate(fallback, control, controlSize, panelSize, windowSize)) {
            return *v;
        }
    }
    // Fits nowhere: centred in the window rather than refused.
    return windowSize / 2 - panelSize / 2;
}

bool isHorizontal(BasicPopOutWidget::PopOutDirection direction)
{
    return direction == BasicPopOutWidget::Right || direction == BasicPopOutWidget::Left;
}

} // namespace

class BasicPopOutWidget::BasicPopOutWidgetPrivate
{
public:
    // Not owned, and may be null; a docked panel then has no place to open and showPopOut gives
    // up.
    PopOutWidgetControl* control = nullptr;
    std::unique_ptr<Fade> fade;
    std::unique_ptr<Slide> slide;
    PopOutDirection direction = Right;
    AlignmentHint hint = AlignStart;
    int spacing = 0;
    // While true, position, mask and margins follow the control; while false, showPopOut and
    // reposition leave the panel where it is.
    bool docked = true;
    // Becomes null by itself when the handle is destroyed, so the null tests before its use also
    // cover that case.
    QPointer<FloatingWidgetHandle> handle;
    QMetaObject::Connection undockOnDrag;
    // Holds the second half of a running dock(), waiting for the fade-out to hide the panel.
    QMetaObject::Connection redockWhenHidden;
    State state = Hidden;
};

BasicPopOutWidget::BasicPopOutWidget(
    PopOutWidgetControl* control, PopOutDirection direction, AlignmentHint hint, int spacing, QWidget* parent)
    : DraggableWidget(parent)
    , d(std::make_unique<BasicPopOutWidgetPrivate>())
{
    d->control = control;
    d->direction = direction;
    d->hint = hint;
    d->spacing = spacing;
    d->fade = std::make_unique<Fade>(this, 0.0f, shownOpacity, fadeDurationMs, true);
    // Runs 10 ms shorter than the fade, so the movement is planned to end before the panel has
    // faded out.
    d->slide = std::make_unique<Slide>(this, Slide::InMovingUp, slideDistancePx, slideDurationMs);
    // A panel opens only when asked, also when its parent is shown later.
    hide();
    setProperty("class", "inverted");
    disableDragging();
    applyDirectionMargins();
    if (control != nullptr) {
        control->setPopOutWidget(this);
    }
    // The outcome is read from the visibility, so one connection serves both fade directions.
    connect(d->fade.get(), &Fade::fadeFinished, this, [this] { d->state = isVisible() ? Shown : Hidden; });
    // The slide out leaves the panel lower; put it back so that it reappears where it was.
    connect(d->slide.get(), &QAbstractAnimation::finished, this, [this] {
        // Either state can hold here, depending on whether the fade has finished before the slide.
        if (d->state == Hiding || d->state == Hidden) {
            move(x(), y() - slideDistancePx);
        }
    });
}

BasicPopOutWidget::BasicPopOutWidget(
    PopOutWidgetControl* control, PopOutDirection direction, int spacing, QWidget* parent)
    : BasicPopOutWidget(control, direction, AlignStart, spacing, parent)
{
}

BasicPopOutWidget::~BasicPopOutWidget()
{
    disconnect(d->undockOnDrag);
    disconnect(d->redockWhenHidden);
    // The connections above go first because their lambdas use the private data; both animations
    // work on this widget and end while it still exists.
    d->slide.reset();
    d->fade.reset();
}

void BasicPopOutWidget::showPopOut()
{
    raise();
    if (d->docked) {
        if (d->control == nullptr) {
            return;
        }
        // Position comes before mask: the tip is found by mapping a point of the control into the
        // panel, which gives a wrong spot until the panel is in place.
        move(computeDockedPosition());
        applyMask();
    }
    d->slide->setDirection(Slide::InMovingUp);
    d->state = Showing;
    d->fade->fadeIn();
    d->slide->slide();
    if (d->docked) {
        // After the fade has shown the panel: a hidden widget takes no focus.
        setFocus();
    }
}

void BasicPopOutWidget::hidePopOut()
{
    d->slide->setDirection(Slide::OutMovingDown);
    d->state = Hiding;
    d->fade->fadeOut();
    d->slide->slide();
}

void BasicPopOutWidget::reposition()
{
    if (!d->docked) {
        return;
    }
    move(computeDockedPosition());
    applyMask();
}

void BasicPopOutWidget::setDragHandle(FloatingWidgetHandle* handle)
{
    // Setting the same handle again would otherwise connect dockWidget a second time.
    if (handle == d->handle) {
        return;
    }
    if (d->handle != nullptr) {
        disconnect(d->handle, &FloatingWidgetHandle::dockWidget, this, &BasicPopOutWidget::dock);
        d->handle->applyInactiveStyle();
    }
    d->handle = handle;
    DraggableWidget::setDragHandle(handle);
    if (handle == nullptr) {
        disableDragging();
        return;
    }
    enableDragging();
    connect(handle, &FloatingWidgetHandle::dockWidget, this, &BasicPopOutWidget::dock);
    // The new handle takes over the present docking state; only a docked panel needs to watch for
    // the drag that takes it off.
    if (!d->docked) {
        handle->applyActiveStyle();
    } else {
        handle->applyInactiveStyle();
        armUndockOnDrag();
    }
}

FloatingWidgetHandle* BasicPopOutWidget::getDragHandle() const
{
    return d->handle;
}

void BasicPopOutWidget::setPopOutDirection(PopOutDirection direction)
{
    d->direction = direction;
    // An undocked panel has no tip; it takes the direction's margins when it docks.
    if (d->docked) {
        applyDirectionMargins();
    }
}

BasicPopOutWidget::PopOutDirection BasicPopOutWidget::getPopOutDirection() const
{
    return d->direction;
}

void BasicPopOutWidget::setAlignmentHint(AlignmentHint hint)
{
    d->hint = hint;
}

BasicPopOutWidget::AlignmentHint BasicPopOutWidget::getAlignmentHint() const
{
    return d->hint;
}

int BasicPopOutWidget::getState() const
{
    return d->state;
}

bool BasicPopOutWidget::isDocked() const
{
    return d->docked;
}

PopOutWidgetControl* BasicPopOutWidget::getPopOutControl() const
{
    return d->control;
}

QPoint BasicPopOutWidget::computeDockedPosition() const
{
    QWidget* target = d->control != nullptr ? d->control->getTargetWidget() : nullptr;
    if (target == nullptr) {
        return QPoint(0, 0);
    }
    // The result must be in the coordinates that move() uses: the parent's if there is one,
    // otherwise those of the active window, and global ones when neither exists.
    const QWidget* reference = parentWidget() != nullptr ? parentWidget() : QApplication::activeWindow();
    const QPoint c = reference != nullptr ? mapBetween(target, reference, QPoint(0, 0)) : target->mapToGlobal(QPoint());
    const QSize window = reference != nullptr ? reference->size() : QSize(0, 0);
    const int cw = target->width();
    const int ch = target->height();
    const int pw = width();
    const int ph = height();
    const int s = d->spacing;

    QPoint base = c;
    // Sets the coordinate along the direction. For a control at (300, 100), 30 by 30, a panel 200
    // wide and a spacing of 5, Right gives x = 335 and Left gives x = 95.
    switch (d->direction) {
    case Right:
        base = QPoint(c.x() + cw + s, c.y());
        break;
    case Left:
        base = QPoint(c.x() - pw - s, c.y());
        break;
    case Above:
        base = QPoint(c.x(), c.y() - ph - s);
        break;
    case Below:
        base = QPoint(c.x(), c.y() + ch + s);
        break;
    }
    // The direction fixes one axis and the alignment the other. In the example a panel 150 high in
    // a window 400 high keeps y = 100 with AlignStart, since 250 is within 399.
    if (isHorizontal(d->direction)) {
        return QPoint(base.x(), alignAcross(d->hint, c.y(), ch, ph, window.height()));
    }
    return QPoint(alignAcross(d->hint, c.x(), cw, pw, window.width()), base.y());
}

void BasicPopOutWidget::dock()
{
    if (d->docked) {
        return;
    }
    // A second call during the fade-out replaces the waiting connection, so the docking step runs
    // once.
    disconnect(d->redockWhenHidden);
    d->redockWhenHidden = connect(d->fade.get(), &Fade::targetHidden, this, [this] {
        // Disconnected at once, or a later ordinary hide would also dock the panel and show it
        // again.
        disconnect(d->redockWhenHidden);
        // Must be set before showPopOut, which computes position and mask only for a docked panel.
        d->docked = true;
        if (d->handle != nullptr) {
            d->handle->applyInactiveStyle();
        }
        armUndockOnDrag();
        applyDirectionMargins();
        showPopOut();
    });
    hidePopOut();
}

void BasicPopOutWidget::undock()
{
    if (!d->docked) {
        return;
    }
    d->docked = false;
    // Without a tip each side gets the same margin; the position is untouched, so the panel comes
    // off where the drag began.
    setContentsMargins(undockedMargin, undockedMargin, undockedMargin, undockedMargin);
    if (d->handle != nullptr) {
        d->handle->applyActiveStyle();
    }
    clearMask();
}

void BasicPopOutWidget::applyDirectionMargins()
{
    const int m = undockedMargin;
    const int tip = tipSideMargin;
    switch (d->direction) {
    case Right:
        setContentsMargins(tip, m, m, m);
        break;
    case Left:
        setContentsMargins(m, m, tip, m);
        break;
    case Above:
        setContentsMargins(m, m, m, tip);
        break;
    case Below:
        setContentsMargins(m, tip, m, m);
        break;
    }
}

// Cuts the window shape to a body with clipped corners plus a triangular tip. The mask holds for
// one size and one position relative to the control, so showPopOut and reposition rebuild it after
// moving the panel.
void BasicPopOutWidget::applyMask()
{
    QWidget* target = d->control != nullptr ? d->control->getTargetWidget() : nullptr;
    if (target == nullptr) {
        return;
    }
    const int w = width();
    const int h = height();
    const int s = d->spacing;
    const int cw = target->width();
    const int ch = target->height();

    // The point s pixels beyond the control's edge on the panel's side; after placement it lies on the panel's
    // edge that faces the control.
    QPoint tipSource(cw / 2, ch / 2);
    // The body's left, top, right and bottom edges; the side facing the control is drawn in by the
    // tip's length.
    int l = 0;
    int tp = 0;
    int rr = w - 1;
    int bb = h - 1;
    switch (d->direction) {
    case Right:
        tipSource = QPoint(cw + s, ch / 2);
        l = tipLength;
        break;
    case Left:
        tipSource = QPoint(-s, ch / 2);
        rr = w - 1 - tipLength;
        break;
    case Above:
        tipSource = QPoint(cw / 2, -s);
        bb = h - 1 - tipLength;
        break;
    case Below:
        tipSource = QPoint(cw / 2, ch + s);
        tp = tipLength;
        break;
    }
    // For a control at x = 300, 30 wide, spacing 5 and a panel at x = 335, the source 35 maps to x
    // = 0, so the tip's base lies at x = 7, on the body's left edge.
    const QPoint t = mapBetween(target, this, tipSource);

    // Clockwise from the top-left corner, each corner cut and the tip inserted on the side facing the control.
    QPolygon outline;
    // The points run down the left side, along the bottom, up the right side and back along the
    // top. Each tip must list its points in that same sense, or the outline would cross itself and
    // the odd-even fill would leave gaps.
    outline << QPoint(l + cornerCut, tp) << QPoint(l, tp + cornerCut);
    if (d->direction == Right) {
        outline << QPoint(t.x() + tipLength, t.y() - tipHalfWidth) << t
                << QPoint(t.x() + tipLength, t.y() + tipHalfWidth);
    }
    outline << QPoint(l, bb - cornerCut) << QPoint(l + cornerCut, bb);
    if (d->direction == Above) {
        outline << QPoint(t.x() - tipHalfWidth, t.y() - tipLength) << t
                << QPoint(t.x() + tipHalfWidth, t.y() - tipLength);
    }
    outline << QPoint(rr - cornerCut, bb) << QPoint(rr, bb - cornerCut);
    if (d->direction == Left) {
        outline << QPoint(t.x() - tipLength, t.y() + tipHalfWidth) << t
                << QPoint(t.x() - tipLength, t.y() - tipHalfWidth);
    }
    outline << QPoint(rr, tp + cornerCut) << QPoint(rr - cornerCut, tp);
    if (d->direction == Below) {
        outline << QPoint(t.x() + tipHalfWidth, t.y() + tipLength) << t
                << QPoint(t.x() - tipHalfWidth, t.y() + tipLength);
    }
    setMask(QRegion(outline, Qt::OddEvenFill));
}

void BasicPopOutWidget::armUndockOnDrag()
{
    // Called again on every docking; dropping the former connection first keeps a single one
    // armed.
    disconnect(d->undockOnDrag);
    d->undockOnDrag = connect(this, &DraggableWidget::widgetMoveStarted, this, [this] {
        // One-shot: once the panel floats, further drags only move it.
        disconnect(d->undockOnDrag);
        undock();
    });
}

} // namespace CorvaneNerith::GUI::Widgets::Containers
