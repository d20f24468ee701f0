#pragma once

#include "gui/GuiExport.h"

#include <QMargins>
#include <initializer_list>
#include <memory>
#include <vector>

namespace CorvaneNerith::GUI::Widgets::Bases {

class DraggableWidget;

// Draggable widgets that keep a spacing from one another while one of them is dragged. A widget belongs to at
// most one group; the group does not own its members, and either may be destroyed first.
class CN_GUI_EXPORT DraggableWidgetGroup
{
public:
    DraggableWidgetGroup();
    // The members keep their own zone margins.
    DraggableWidgetGroup(std::initializer_list<DraggableWidget*> widgets);
    ~DraggableWidgetGroup();
    // Takes the members over; the new group's spacing and margins start at 0, the source is left empty.
    DraggableWidgetGroup(DraggableWidgetGroup&& other) noexcept;
    // Releases this group's members, takes the other's over and keeps this group's spacing and margins.
    DraggableWidgetGroup& operator=(DraggableWidgetGroup&& other) noexcept;
    DraggableWidgetGroup(const DraggableWidgetGroup&) = delete;
    DraggableWidgetGroup& operator=(const DraggableWidgetGroup&) = delete;

    // A widget already listed is left alone; a new member takes the group's zone margins.
    void add(DraggableWidget* widget);
    void remove(DraggableWidget* widget);
    // In order of addition.
    const std::vector<DraggableWidget*>& getMembers() const;

    void setSpacing(int spacing);
    int getSpacing() const;

    // Given to every current member and kept for later ones (top, right, bottom, left).
    void setZoneMargins(int top, int right, int bottom, int left);
    void setZoneMargins(int margin);
    void setZoneMargins(int vertical, int horizontal);
    // Kept for members added later only; the current members keep theirs.
    void setZoneMargins(const QMargins& margins);
    QMargins getZoneMargins() const;

private:
    void takeMembersFrom(DraggableWidgetGroup& other);
    void releaseMembers();

    class DraggableWidgetGroupPrivate;
    std::unique_ptr<DraggableWidgetGroupPrivate> d;
};

} // namespace CorvaneNerith::GUI::Widgets::Bases
