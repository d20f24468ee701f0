/*
 * Keeps a list of draggable widgets in step with the group pointer held by the widgets themselves.
 * Joining takes a widget out of its former group, and removal, destruction or reassignment of the
 * group clears the pointers of the widgets it lets go. The list does not own them, yet its loops
 * dereference its entries, so a widget must be removed before it is destroyed. Spacing is only
 * stored for readers, while margins are passed on to members.
 */
#include "gui/Widgets/Bases/DraggableWidgetGroup.h"

#include "core/Algorithms.h"
#include "gui/Widgets/Bases/DraggableWidget.h"

#include <algorithm>

namespace CorvaneNerith::GUI::Widgets::Bases {

class DraggableWidgetGroup::DraggableWidgetGroupPrivate
{
public:
    std::vector<DraggableWidget*> members;
    int spacing = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int left = 0;
};

DraggableWidgetGroup::DraggableWidgetGroup()
    : d(std::make_unique<DraggableWidgetGroupPrivate>())
{
}

DraggableWidgetGroup::DraggableWidgetGroup(std::initializer_list<DraggableWidget*> widgets)
    : DraggableWidgetGroup()
{
    // The delegated constructor has already created d, so the list can be filled here.
    for (DraggableWidget* widget : widgets) {
        if (widget == nullptr) {
            continue;
        }
        if (widget->getGroup() != nullptr && widget->getGroup() != this) {
            widget->getGroup()->remove(widget);
        }
        d->members.push_back(widget);
        widget->setGroup(this);
    }
}

DraggableWidgetGroup::~DraggableWidgetGroup()
{
    releaseMembers();
}

DraggableWidgetGroup::DraggableWidgetGroup(DraggableWidgetGroup&& other) noexcept
    : DraggableWidgetGroup()
{
    takeMembersFrom(other);
}

DraggableWidgetGroup& DraggableWidgetGroup::operator=(DraggableWidgetGroup&& other) noexcept
{
    // Without this test, self-assignment would release the members before taking them over.
    if (&other != this) {
        releaseMembers();
        takeMembersFrom(other);
    }
    return *this;
}

void DraggableWidgetGroup::takeMembersFrom(DraggableWidgetGroup& other)
{
    d->members = std::move(other.d->members);
    // A moved-from vector has unspecified contents; clearing it guarantees that the source no
    // longer lists these widgets.
    other.d->members.clear();
    // The widgets still point at the source group until this loop redirects them.
    for (DraggableWidget* member : d->members) {
        member->setGroup(this);
    }
}

void DraggableWidgetGroup::releaseMembers()
{
    if (d == nullptr) {
        return;
    }
    for (DraggableWidget* member : d->members) {
        member->setGroup(nullptr);
    }
    d->members.clear();
}

void DraggableWidgetGroup::add(DraggableWidget* widget)
{
    // Checking the list first keeps a repeated add from moving the widget to the end.
    if (widget == nullptr || Algorithms::contains(d->members, widget)) {
        return;
    }
    // A widget left in another group would leave that group pointing at it once it is destroyed.
    if (widget->getGroup() != nullptr) {
        widget->getGroup()->remove(widget);
    }
    d->members.push_back(widget);
    // This must follow the removal above, which sets the widget's group to null.
    widget->setGroup(this);
    widget->setDragZoneMargins(d->top, d->right, d->bottom, d->left);
}

void DraggableWidgetGroup::remove(DraggableWidget* widget)
{
    // A widget of another group is left untouched, so its group pointer is not cleared by mistake.
    if (widget == nullptr || !Algorithms::contains(d->members, widget)) {
        return;
    }
    widget->setGroup(nullptr);
    d->members.erase(std::remove(d->members.begin(), d->members.end(), widget), d->members.end());
}

// The reference is to the live list, so a loop that adds or removes members needs its own copy.
const std::vector<DraggableWidget*>& DraggableWidgetGroup::getMembers() const
{
    return d->members;
}

void DraggableWidgetGroup::setSpacing(int spacing)
{
    d->spacing = spacing;
}

int DraggableWidgetGroup::getSpacing() const
{
    return d->spacing;
}

void DraggableWidgetGroup::setZoneMargins(int top, int right, int bottom, int left)
{
    d->top = top;
    d->right = right;
    d->bottom = bottom;
    d->left = left;
    for (DraggableWidget* member : d->members) {
        member->setDragZoneMargins(top, right, bottom, left);
    }
}

void DraggableWidgetGroup::setZoneMargins(int margin)
{
    setZoneMargins(margin, margin, margin, margin);
}

void DraggableWidgetGroup::setZoneMargins(int vertical, int horizontal)
{
    // For example, (4, 10) gives 4 at top and bottom and 10 at right and left.
    setZoneMargins(vertical, horizontal, vertical, horizontal);
}

void DraggableWidgetGroup::setZoneMargins(const QMargins& margins)
{
    d->top = margins.top();
    d->right = margins.right();
    d->bottom = margins.bottom();
    d->left = margins.left();
}

QMargins DraggableWidgetGroup::getZoneMargins() const
{
    // QMargins takes left first: top 1, right 2, bottom 3, left 4 become QMargins(4, 1, 2, 3).
    return QMargins(d->left, d->top, d->right, d->bottom);
}

} // namespace CorvaneNerith::GUI::Widgets::Bases
