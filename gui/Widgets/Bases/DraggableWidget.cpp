/*
 * Turns mouse events into moves of the widget. They come from its own handlers or, once a handle
 * is set, from the event filter on that handle, and both routes feed the same press, move and
 * release. A press records an anchor; each move derives a target from it, limits the target to the
 * parent less the margins and then by the group's other members, and shifts the anchor; the
 * release ends the drag.
 */
#include "gui/Widgets/Bases/DraggableWidget.h"

#include "gui/Widgets/Bases/DraggableWidgetGroup.h"

#include <QMouseEvent>
#include <QPointer>
#include <algorithm>

namespace CorvaneNerith::GUI::Widgets::Bases {

class DraggableWidget::DraggableWidgetPrivate
{
public:
    explicit DraggableWidgetPrivate(DraggableWidget* widget)
        : q(widget)
    {
    }

    QWidget* cursorHolder() const { return handle != nullptr ? handle.data() : q; }

    void applyIdleCursor() const { cursorHolder()->setCursor(dragDisabled ? Qt::ArrowCursor : Qt::OpenHandCursor); }

    // These three return true when the event served the drag. On false the handlers pass it to
    // QFrame, and the event filter lets the handle have it.
    bool press(QMouseEvent* event, QWidget* holder);
    bool release(QWidget* holder);
    bool move(QMouseEvent* event);
    QPoint limitedByGroup(const QPoint& proposed) const;

    DraggableWidget* q;
    bool pressed = false;
    // Global pointer position of the press, shifted by every distance the widget actually moved.
    QPoint anchor;
    bool moveNotAnnounced = true;
    bool dragDisabled = false;
    // Becomes null by itself if the handle is deleted, after which the widget is dragged by its
    // body again.
    QPointer<QWidget> handle;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int left = 0;
    // Not owned; the destructor takes the widget out of it.
    DraggableWidgetGroup* group = nullptr;
};

bool DraggableWidget::DraggableWidgetPrivate::press(QMouseEvent* event, QWidget* holder)
{
    if (event->button() != Qt::LeftButton || dragDisabled) {
        return false;
    }
    holder->setCursor(Qt::ClosedHandCursor);
    pressed = true;
    // Global, because the widget moves under the pointer and local positions would shift along
    // with it.
    anchor = event->screenPos().toPoint();
    return true;
}

bool DraggableWidget::DraggableWidgetPrivate::release(QWidget* holder)
{
    if (!pressed || dragDisabled) {
        return false;
    }
    holder->setCursor(Qt::OpenHandCursor);
    pressed = false;
    moveNotAnnounced = true;
    emit q->widgetMoveFinished();
    return true;
}

bool DraggableWidget::DraggableWidgetPrivate::move(QMouseEvent* event)
{
    if (!pressed || dragDisabled) {
        return false;
    }
    const QPoint pointer = event->screenPos().toPoint();
    const QPoint current = q->pos();
    QPoint target = current + pointer - anchor;
    // A widget without a parent moves without limits.
    if (const QWidget* parent = q->parentWidget()) {
        const int w = q->width();
        const int h = q->height();
        // Left and top first: a widget larger than the zone ends up against the right or bottom limit.
        if (target.x() < left) {
            target.setX(left);
        } else if (target.x() + w > parent->width() - right) {
            // With a parent 400 wide, a right margin of 10 and a widget 100 wide, x stops at 400 -
            // 10 - 100 = 290.
            target.setX(parent->width() - right - w);
        }
        if (target.y() < top) {
            target.setY(top);
        } else if (target.y() + h > parent->height() - bottom) {
            target.setY(parent->height() - bottom - h);
        }
        if (group != nullptr) {
            target = limitedByGroup(target);
        }
    }
    // Shifting by the distance really moved keeps the grip under the pointer. From x 100, pressed
    // at 500 and pulled to 530, the target is 130; if a limit holds it at 110, the anchor becomes
    // 510, and the widget turns back only once the pointer is left of 510.
    anchor += target - current;
    q->move(target);
    // The first move event of a drag announces it, after the move, even if the limits left the
    // widget in place.
    if (moveNotAnnounced) {
        moveNotAnnounced = false;
        emit q->widgetMoveStarted();
    }
    return true;
}

// Needs a group, which move checks. Looks at each axis separately and shortens the step towards
// members in the way.
QPoint DraggableWidget::DraggableWidgetPrivate::limitedByGroup(const QPoint& proposed) const
{
    const QRect current = q->geometry();
    const int cl = current.left();
    const int ct = current.top();
    const int cr = current.right();
    const int cb = current.bottom();
    const int w = current.width();
    const int h = current.height();
    // QRect counts its right and bottom edges as the last pixel inside, hence the - 1 to match.
    const int pr = proposed.x() + w - 1;
    const int pb = proposed.y() + h - 1;
    const int s = group->getSpacing();
    QPoint result = proposed;
    for (DraggableWidget* member : group->getMembers()) {
        if (member == q || member == nullptr || !member->isVisible()) {
            continue;
        }
        const QRect m = member->geometry();
        // The member's rectangle widened by the spacing: a member at x 300 with spacing 10 gives L
        // = 290.
        const int L = m.left() - s;
        const int R = m.right() + s;
        const int T = m.top() - s;
        const int B = m.bottom() + s;
        // A widget that is already too close may move freely, so that it can get away.
        if (current.intersects(QRect(QPoint(L + 1, T + 1), QPoint(R - 1, B - 1)))) {
            continue;
        }
        // Judged from the present position: only a member level with the widget's rows can stop a
        // sideways step, and only one sharing its columns an upward or downward one.
        const bool besideRows = T < cb && B > ct;
        const bool besideColumns = L < cr && R > cl;
        if (pr > cr) {
            if (besideRows && L >= cr && pr > L) {
                // With L = 290 and a width of 50, x stops at 240: the widget ends at pixel 289 and
                // 10 pixels stay free before 300. Taking the minimum lets the nearest member win
                // in whatever order they come.
                result.setX(std::min(result.x(), L - w));
                // L >= cr already rules out besideColumns, so this member could not limit the
                // vertical step.
                continue;
            }
        } else if (besideRows && R <= cl && R > proposed.x()) {
            result.setX(std::max(result.x(), R));
        }
        if (proposed.y() > ct) {
            if (besideColumns && T >= cb && pb > T) {
                result.setY(std::min(result.y(), T - h));
            }
        } else if (besideColumns && B <= ct && B > proposed.y()) {
            result.setY(std::max(result.y(), B));
        }
    }
    return result;
}

DraggableWidget::DraggableWidget(QWidget* parent)
    : QFrame(parent)
    , d(std::make_unique<DraggableWidgetPrivate>(this))
{
    setCursor(Qt::OpenHandCursor);
}

DraggableWidget::~DraggableWidget()
{
    // Leaves the group while d still exists, so that no pointer to a destroyed widget stays among
    // the members.
    if (d->group != nullptr) {
        d->group->remove(this);
    }
}

void DraggableWidget::setDragHandle(QWidget* handle)
{
    if (handle == d->handle) {
        return;
    }
    if (d->handle != nullptr) {
        d->handle->removeEventFilter(this);
        d->handle->setCursor(Qt::ArrowCursor);
    }
    d->handle = handle;
    if (handle != nullptr) {
        handle->installEventFilter(this);
        // The body no longer starts drags, so it loses the hand cursor; with a null handle,
        // applyIdleCursor below gives it back.
        setCursor(Qt::ArrowCursor);
    }
    d->applyIdleCursor();
}

QWidget* DraggableWidget::getDragHandle() const
{
    return d->handle;
}

void DraggableWidget::disableDragging()
{
    d->dragDisabled = true;
    d->applyIdleCursor();
}

void DraggableWidget::enableDragging()
{
    d->dragDisabled = false;
    d->applyIdleCursor();
}

bool DraggableWidget::draggingIsEnabled() const
{
    return !d->dragDisabled;
}

void DraggableWidget::setDragZoneMargins(int top, int right, int bottom, int left)
{
    d->top = top;
    d->right = right;
    d->bottom = bottom;
    d->left = left;
}

void DraggableWidget::setDragZoneMargins(int margin)
{
    setDragZoneMargins(margin, margin, margin, margin);
}

void DraggableWidget::setDragZoneMargins(int vertical, int horizontal)
{
    setDragZoneMargins(vertical, horizontal, vertical, horizontal);
}

void DraggableWidget::setDragZoneMargins(const QMargins& margins)
{
    setDragZoneMargins(margins.top(), margins.right(), margins.bottom(), margins.left());
}

QMargins DraggableWidget::getDragZoneMargins() const
{
    // QMargins takes left, top, right, bottom, unlike the four-value setter.
    return QMargins(d->left, d->top, d->right, d->bottom);
}

DraggableWidgetGroup* DraggableWidget::getGroup() const
{
    return d->group;
}

void DraggableWidget::setGroup(DraggableWidgetGroup* group)
{
    // Records the pointer only. The group, as the friend that may call this, must keep its member
    // list in step.
    d->group = group;
}

bool DraggableWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->handle && watched != nullptr) {
        QWidget* holder = d->handle;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            return d->press(static_cast<QMouseEvent*>(event), holder);
        case QEvent::MouseMove:
            return d->move(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            return d->release(holder);
        // Other events still reach the handle, so a FloatingWidgetHandle gets its double click.
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void DraggableWidget::mousePressEvent(QMouseEvent* event)
{
    // Returning without QFrame leaves the event accepted, so a press on the body does not travel
    // on to the parent.
    if (d->handle != nullptr) {
        return;
    }
    if (!d->press(event, this)) {
        QFrame::mousePressEvent(event);
    }
}

void DraggableWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (d->handle != nullptr) {
        return;
    }
    if (!d->release(this)) {
        QFrame::mouseReleaseEvent(event);
    }
}

void DraggableWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (d->handle != nullptr) {
        return;
    }
    if (!d->move(event)) {
        QFrame::mouseMoveEvent(event);
    }
}

} // namespace CorvaneNerith::GUI::Widgets::Bases
