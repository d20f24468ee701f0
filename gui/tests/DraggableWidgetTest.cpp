/*
 * Checks dragging a child widget inside its parent, the group that keeps its members apart, and
 * the handle that can take over the drag. Simulated pointer events press, move and release on the
 * widget or its handle, and the resulting position shows which limits were applied: the parent's
 * edges less the margins, then the other visible group members less the spacing. The group tests
 * also cover membership and lifetime, since widgets and groups refer to each other and either may
 * be destroyed first.
 */
#include "gui/Widgets/Bases/DraggableWidget.h"

#include "gui/Widgets/AddOns/FloatingWidgetHandle.h"
#include "gui/Widgets/Bases/DraggableWidgetGroup.h"
#include "gui/testing/PointerEvents.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace CorvaneNerith::GUI;
using Testing::dragBy;
using Testing::sendPointer;
using Widgets::AddOns::FloatingWidgetHandle;
using Widgets::Bases::DraggableWidget;
using Widgets::Bases::DraggableWidgetGroup;

namespace {

// A shown 500 × 400 parent; widgets are dragged by events carrying global pointer positions.
class DragArea : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.resize(500, 400);
        parent.show();
    }

    // The parent is already shown, and Qt does not show children added after that by itself, hence
    // the explicit show. The parent owns the widget, though a test may delete it sooner.
    DraggableWidget* makeWidget(const QRect& geometry)
    {
        auto* widget = new DraggableWidget(&parent);
        widget->setGeometry(geometry);
        widget->show();
        return widget;
    }

    // Grabs the widget at its centre and moves the pointer by the given steps.
    static void drag(DraggableWidget* widget, std::initializer_list<QPoint> moves)
    {
        dragBy(widget, widget->mapToGlobal(widget->rect().center()), moves);
    }

    QWidget parent;
};

TEST_F(DragArea, FollowsThePointerAndStaysInsideTheZoneMargins)
{
    DraggableWidget* widget = makeWidget({200, 200, 100, 50});
    drag(widget, {{15, -20}});
    EXPECT_EQ(widget->pos(), QPoint(215, 180));

    // The far limits are 500 - 6 - 100 = 394 and 400 - 6 - 50 = 344; the near ones are the margin
    // itself.
    widget->setDragZoneMargins(6);
    drag(widget, {{1000, 1000}});
    EXPECT_EQ(widget->pos(), QPoint(394, 344));
    drag(widget, {{-1000, -1000}});
    EXPECT_EQ(widget->pos(), QPoint(6, 6));
}

TEST_F(DragArea, AWidgetHeldAtALimitFollowsAgainOnlyWhenThePointerComesBack)
{
    DraggableWidget* widget = makeWidget({0, 100, 100, 50});
    // Pointer positions are computed from this fixed point. Had the drag added up single steps
    // from the held position, the second move would end at 0 + 70 = 70 and not at 30.
    const QPoint grab = widget->mapToGlobal(QPoint(50, 25));
    sendPointer(widget, QEvent::MouseButtonPress, grab);
    sendPointer(widget, QEvent::MouseMove, grab + QPoint(-40, 0));
    EXPECT_EQ(widget->pos(), QPoint(0, 100));
    // Back to where it was grabbed, then beyond: it moves only by what lies beyond.
    sendPointer(widget, QEvent::MouseMove, grab + QPoint(30, 0));
    EXPECT_EQ(widget->pos(), QPoint(30, 100));
    sendPointer(widget, QEvent::MouseButtonRelease, grab + QPoint(30, 0), Qt::LeftButton, Qt::NoButton);
}

TEST_F(DragArea, ALargerWidgetThanTheZoneEndsAgainstTheRightAndBottomLimits)
{
    DraggableWidget* widget = makeWidget({0, 0, 600, 450});
    // One pixel of movement is enough to apply the limits. The right and bottom ones win over the
    // left and top: 500 - 600 = -100 and 400 - 450 = -50.
    drag(widget, {{1, 1}});
    EXPECT_EQ(widget->pos(), QPoint(-100, -50));
}

TEST_F(DragArea, AnnouncesTheStartOnceAndTheEndAtEveryRelease)
{
    DraggableWidget* widget = makeWidget({100, 100, 100, 50});
    QSignalSpy started(widget, &DraggableWidget::widgetMoveStarted);
    QSignalSpy finished(widget, &DraggableWidget::widgetMoveFinished);
    // A press and release without a move: the end is announced although no start was, so listeners
    // cannot count on the two coming in pairs.
    drag(widget, {});
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(finished.count(), 1);
    // Three moves within one press give a single start. The counts below include the earlier
    // drags.
    drag(widget, {{5, 0}, {5, 0}, {5, 0}});
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 2);
    drag(widget, {{5, 0}});
    EXPECT_EQ(started.count(), 2);
}

TEST_F(DragArea, OnlyTheLeftButtonDragsAndOnlyWhileEnabled)
{
    DraggableWidget* widget = makeWidget({100, 100, 100, 50});
    EXPECT_EQ(widget->cursor().shape(), Qt::OpenHandCursor);
    const QPoint grab = widget->mapToGlobal(QPoint(10, 10));
    sendPointer(widget, QEvent::MouseButtonPress, grab, Qt::RightButton, Qt::RightButton);
    // A move event names no button of its own; the held one is passed in the last argument.
    sendPointer(widget, QEvent::MouseMove, grab + QPoint(20, 20), Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(widget->pos(), QPoint(100, 100));
    sendPointer(widget, QEvent::MouseButtonRelease, grab + QPoint(20, 20), Qt::RightButton, Qt::NoButton);

    widget->disableDragging();
    EXPECT_FALSE(widget->draggingIsEnabled());
    EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor);
    drag(widget, {{20, 20}});
    EXPECT_EQ(widget->pos(), QPoint(100, 100));

    widget->enableDragging();
    EXPECT_EQ(widget->cursor().shape(), Qt::OpenHandCursor);
    sendPointer(widget, QEvent::MouseButtonPress, grab);
    // The closed hand appears on the press itself, before any movement.
    EXPECT_EQ(widget->cursor().shape(), Qt::ClosedHandCursor);
    sendPointer(widget, QEvent::MouseButtonRelease, grab, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(widget->cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(DragArea, AHandleTakesTheDragOverFromTheBody)
{
    DraggableWidget* widget = makeWidget({100, 100, 100, 50});
    auto* handle = new FloatingWidgetHandle(widget);
    handle->setGeometry(0, 0, 100, 10);
    handle->show();
    widget->setDragHandle(handle);
    EXPECT_EQ(widget->getDragHandle(), handle);
    // The open hand marks the part that can be grabbed, so it passes from the body to the handle.
    EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(handle->cursor().shape(), Qt::OpenHandCursor);

    drag(widget, {{30, 0}});
    EXPECT_EQ(widget->pos(), QPoint(100, 100));
    dragBy(handle, handle->mapToGlobal(QPoint(5, 5)), {{30, 10}});
    EXPECT_EQ(widget->pos(), QPoint(130, 110));

    // Disabling and enabling act on whichever part currently takes the drag, here the handle.
    widget->disableDragging();
    EXPECT_EQ(handle->cursor().shape(), Qt::ArrowCursor);
    widget->enableDragging();

    // Null gives the drag back to the body and also resets the former handle's cursor.
    widget->setDragHandle(nullptr);
    EXPECT_EQ(handle->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(widget->cursor().shape(), Qt::OpenHandCursor);
    drag(widget, {{-30, 0}});
    EXPECT_EQ(widget->pos(), QPoint(100, 110));
}

TEST_F(DragArea, MarginsReadBackInQtsOrder)
{
    DraggableWidget* widget = makeWidget({0, 0, 10, 10});
    // Four numbers are read as top, right, bottom, left, while QMargins starts at the left: 1, 2,
    // 3, 4 becomes (4, 1, 2, 3). Two numbers are vertical, then horizontal. A QMargins is taken as
    // it is.
    widget->setDragZoneMargins(1, 2, 3, 4);
    EXPECT_EQ(widget->getDragZoneMargins(), QMargins(4, 1, 2, 3));
    widget->setDragZoneMargins(5, 7);
    EXPECT_EQ(widget->getDragZoneMargins(), QMargins(7, 5, 7, 5));
    widget->setDragZoneMargins(QMargins(1, 2, 3, 4));
    EXPECT_EQ(widget->getDragZoneMargins(), QMargins(1, 2, 3, 4));
}

// Adds a group with spacing 6 and one member to bump into, covering columns 200 to 299 and rows 0
// to 49.
class GroupDrag : public DragArea
{
protected:
    void SetUp() override
    {
        // Must come first, so that the parent is shown before a member is made in it.
        DragArea::SetUp();
        other = makeWidget({200, 0, 100, 50});
        group.setSpacing(6);
        group.add(other);
    }

    DraggableWidget* other = nullptr;
    // As a member of the derived class it is destroyed before the parent, so the widgets outlive
    // their group here.
    DraggableWidgetGroup group;
};

TEST_F(GroupDrag, StopsAtTheSpacingFromAnotherMember)
{
    // Moving right ends at 200 - 6 - 100 = 94. Moving left ends at 299 + 6 = 305, which leaves
    // columns 300 to 304 free.
    const struct
    {
        int startX;
        int moveX;
        int endX;
    } cases[] = {
        // Moving right, s free pixels stay before the member's left edge (column 193 is the last one used).
        {0, 400, 94},
        // Moving left, the left edge stops s - 1 pixels after the member's right edge.
        {400, -400, 305},
        // Short of the limit nothing holds the widget back.
        {0, 50, 50},
    };
    for (const auto& c : cases) {
        DraggableWidget* widget = makeWidget({c.startX, 0, 100, 50});
        group.add(widget);
        drag(widget, {{c.moveX, 0}});
        EXPECT_EQ(widget->pos(), QPoint(c.endX, 0)) << c.startX << " by " << c.moveX;
        // Left in place, this widget would be an obstacle for the next case. Its destruction also
        // takes it out of the group.
        delete widget;
    }
}

TEST_F(GroupDrag, StopsAboveAndBelowAnotherMember)
{
    DraggableWidget* widget = makeWidget({200, 300, 100, 50});
    group.add(widget);
    drag(widget, {{0, -400}});
    // The member's last row is 49, and 49 + 6 = 55.
    EXPECT_EQ(widget->pos(), QPoint(200, 55));

    other->move(200, 300);
    // The columns overlap only in part, 220 to 319 against 200 to 299, and that is enough to be
    // stopped: 300 - 6 - 50 = 244.
    widget->move(220, 0);
    drag(widget, {{0, 400}});
    EXPECT_EQ(widget->pos(), QPoint(220, 244));
}

TEST_F(GroupDrag, HiddenOrTooCloseMembersSetNoLimit)
{
    DraggableWidget* widget = makeWidget({0, 0, 100, 50});
    group.add(widget);
    // With the member visible this drag would stop at 94; hidden, it lets the widget move on top
    // of it.
    other->hide();
    drag(widget, {{150, 0}});
    EXPECT_EQ(widget->pos(), QPoint(150, 0));

    other->show();
    // Its right edge at column 195 lies inside the member grown by s - 1.
    widget->move(96, 0);
    // A widget that starts within the spacing is let through, so it cannot get stuck there: 96 +
    // 50 = 146.
    drag(widget, {{50, 0}});
    EXPECT_EQ(widget->pos(), QPoint(146, 0));
}

TEST_F(GroupDrag, MembersThatLeftTheGroupSetNoLimit)
{
    DraggableWidget* widget = makeWidget({0, 0, 100, 50});
    group.add(widget);
    // Leaving clears the link on both sides: the member no longer limits the drag and no longer
    // names a group.
    group.remove(other);
    EXPECT_EQ(other->getGroup(), nullptr);
    drag(widget, {{150, 0}});
    EXPECT_EQ(widget->pos(), QPoint(150, 0));
}

TEST(DraggableWidgetGroup, AddsOnceAndHandsItsMarginsToMembers)
{
    DraggableWidget first;
    DraggableWidget second;
    DraggableWidgetGroup group;
    group.setZoneMargins(1, 2, 3, 4);
    group.add(&first);
    // Adding a member again or adding null changes nothing, so the size stays 1.
    group.add(&first);
    group.add(nullptr);
    EXPECT_EQ(group.getMembers().size(), 1u);
    EXPECT_EQ(first.getGroup(), &group);
    EXPECT_EQ(first.getDragZoneMargins(), QMargins(4, 1, 2, 3));
    EXPECT_EQ(group.getZoneMargins(), QMargins(4, 1, 2, 3));

    // The Qt form only changes what later members get.
    group.setZoneMargins(QMargins(9, 9, 9, 9));
    EXPECT_EQ(first.getDragZoneMargins(), QMargins(4, 1, 2, 3));
    group.add(&second);
    EXPECT_EQ(second.getDragZoneMargins(), QMargins(9, 9, 9, 9));

    // Unlike the QMargins form, the number forms also update the widgets already in the group.
    group.setZoneMargins(6);
    EXPECT_EQ(first.getDragZoneMargins(), QMargins(6, 6, 6, 6));
    EXPECT_EQ(second.getDragZoneMargins(), QMargins(6, 6, 6, 6));
    group.setZoneMargins(2, 3);
    EXPECT_EQ(first.getDragZoneMargins(), QMargins(3, 2, 3, 2));
}

TEST(DraggableWidgetGroup, EitherSideMayGoFirst)
{
    // Held by pointers so that the test can choose the order of destruction.
    auto group = std::make_unique<DraggableWidgetGroup>();
    auto first = std::make_unique<DraggableWidget>();
    DraggableWidget second;
    group->add(first.get());
    group->add(&second);
    // A destroyed widget must leave the list, or the group would keep a dangling pointer.
    first.reset();
    ASSERT_EQ(group->getMembers().size(), 1u);
    EXPECT_EQ(group->getMembers().front(), &second);
    // The other way round, a destroyed group must clear the pointer its members hold to it.
    group.reset();
    EXPECT_EQ(second.getGroup(), nullptr);
}

TEST(DraggableWidgetGroup, AWidgetAddedToAnotherGroupLeavesTheFirst)
{
    DraggableWidgetGroup first;
    DraggableWidgetGroup second;
    {
        DraggableWidget widget;
        first.add(&widget);
        // A widget belongs to one group at a time, so joining the second takes it out of the
        // first.
        second.add(&widget);
        EXPECT_TRUE(first.getMembers().empty());
        EXPECT_EQ(widget.getGroup(), &second);
    }
    EXPECT_TRUE(second.getMembers().empty());
}

TEST(DraggableWidgetGroup, MovesTakeTheMembersAlong)
{
    DraggableWidget a;
    DraggableWidget b;
    // The list form keeps duplicates, unlike add, so the first widget is counted twice.
    DraggableWidgetGroup listed {&a, &b, &a};
    EXPECT_EQ(listed.getMembers().size(), 3u);
    listed.setSpacing(6);
    listed.setZoneMargins(6);

    // A move takes the members and points them at the new group, but spacing and margins stay
    // behind and start from zero.
    DraggableWidgetGroup moved(std::move(listed));
    EXPECT_TRUE(listed.getMembers().empty());
    EXPECT_EQ(a.getGroup(), &moved);
    EXPECT_EQ(moved.getSpacing(), 0);
    EXPECT_EQ(moved.getZoneMargins(), QMargins());

    DraggableWidget c;
    DraggableWidgetGroup assigned;
    assigned.add(&c);
    assigned.setSpacing(4);
    // The target lets go of its former member, takes over the moved ones and keeps its own spacing
    // of 4.
    assigned = std::move(moved);
    EXPECT_EQ(c.getGroup(), nullptr);
    EXPECT_EQ(b.getGroup(), &assigned);
    EXPECT_EQ(assigned.getSpacing(), 4);
    // Removing drops both entries of the widget that was listed twice, which leaves one member.
    assigned.remove(&a);
    EXPECT_EQ(assigned.getMembers(), std::vector<DraggableWidget*>({&b}));
}

TEST(FloatingWidgetHandle, DoubleClickWithTheLeftButtonAsksToDock)
{
    FloatingWidgetHandle handle;
    EXPECT_EQ(handle.objectName(), "handle");
    EXPECT_EQ(handle.minimumSize(), QSize(8, 8));
    EXPECT_EQ(handle.property("class").toString(), "widgetHandleInactive");
    QSignalSpy dock(&handle, &FloatingWidgetHandle::dockWidget);
    // Tried first, so that the zero count shows the other button is ignored.
    QTest::mouseDClick(&handle, Qt::RightButton);
    EXPECT_EQ(dock.count(), 0);
    QTest::mouseDClick(&handle, Qt::LeftButton);
    EXPECT_EQ(dock.count(), 1);
}

TEST(FloatingWidgetHandle, StyleSwitchesAreSeenByTheStyleSheet)
{
    QWidget window;
    // The rules select by the "class" property. Qt does not apply a style sheet anew when a
    // property changes, so switching the style has to refresh it, and the colours reveal whether
    // that happened.
    window.setStyleSheet(".widgetHandleActive { background-color: #00ff00; }"
                         ".widgetHandleInactive { background-color: #ff0000; }");
    auto* handle = new FloatingWidgetHandle(&window);
    handle->resize(20, 20);
    window.show();
    // grab() paints the widget on the spot, so the colour can be read without waiting for a
    // repaint.
    const auto colourAtCentre = [&] { return handle->grab().toImage().pixelColor(10, 10); };
    EXPECT_EQ(colourAtCentre(), QColor("#ff0000"));
    handle->applyActiveStyle();
    EXPECT_EQ(handle->property("class").toString(), "widgetHandleActive");
    EXPECT_EQ(colourAtCentre(), QColor("#00ff00"));
    handle->applyInactiveStyle();
    EXPECT_EQ(colourAtCentre(), QColor("#ff0000"));
}

} // namespace
