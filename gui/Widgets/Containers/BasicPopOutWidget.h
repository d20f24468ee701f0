#pragma once

#include "gui/GuiExport.h"
#include "gui/Widgets/Bases/DraggableWidget.h"

#include <QPoint>
#include <memory>

namespace CorvaneNerith::GUI::Widgets::Bases {
class PopOutWidgetControl;
}

namespace CorvaneNerith::GUI::Widgets::AddOns {
class FloatingWidgetHandle;
}

namespace CorvaneNerith::GUI::Widgets::Containers {

// A panel of controls that opens beside the control that calls it up, with a tip pointing at the control, and
// fades and slides in and out. Dragged by its handle it comes off and floats over the window until a double
// click on the handle docks it again.
class CN_GUI_EXPORT BasicPopOutWidget : public Bases::DraggableWidget
{
    Q_OBJECT

public:
    // Where the panel opens relative to its control.
    enum PopOutDirection : int
    {
        Right = 0,
        Left = 1,
        Above = 2,
        Below = 3,
    };
    // Which edges of panel and control line up across the direction.
    enum AlignmentHint : int
    {
        AlignEnd = 0, // bottom edges beside the control, right edges above or below it
        AlignCentre = 1,
        AlignStart = 2, // top edges beside the control, left edges above or below it
    };
    enum State : int
    {
        Hidden = 0,
        Shown = 1,
        Showing = 2,
        Hiding = 3,
    };

    BasicPopOutWidget(Bases::PopOutWidgetControl* control, PopOutDirection direction, AlignmentHint hint, int spacing,
        QWidget* parent = nullptr);
    BasicPopOutWidget(
        Bases::PopOutWidgetControl* control, PopOutDirection direction, int spacing, QWidget* parent = nullptr);
    ~BasicPopOutWidget() override;

    // A docked panel without a control cannot be shown.
    void showPopOut();
    void hidePopOut();

    // While docked: back beside the control, for callers whose layout changed.
    void reposition();

    // The handle drags the panel; dragging a docked panel undocks it, a double click on the handle docks it
    // again. Null stops dragging.
    void setDragHandle(AddOns::FloatingWidgetHandle* handle);
    AddOns::FloatingWidgetHandle* getDragHandle() const;

    void setPopOutDirection(PopOutDirection direction);
    PopOutDirection getPopOutDirection() const;
    void setAlignmentHint(AlignmentHint hint);
    AlignmentHint getAlignmentHint() const;

    // A State value.
    int getState() const;
    bool isDocked() const;
    Bases::PopOutWidgetControl* getPopOutControl() const;

    // Where a docked panel opens, in its parent's coordinates (the active window's when it has no parent).
    QPoint computeDockedPosition() const;

public slots:
    void dock();
    void undock();

private:
    void applyDirectionMargins();
    void applyMask();
    void armUndockOnDrag();

    class BasicPopOutWidgetPrivate;
    std::unique_ptr<BasicPopOutWidgetPrivate> d;
};

} // namespace CorvaneNerith::GUI::Widgets::Containers
