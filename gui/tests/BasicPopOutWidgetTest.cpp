/*
 * Checks a panel that opens beside a control, from its placement and outline to its animated
 * showing and hiding and its docking. The fixture builds a fresh window, button and panel for each
 * of its tests, and toggling the button is what opens and closes the panel there. State changes
 * are checked at once, while final positions are awaited because the fade and slide take time.
 * Dragging a handle undocks the panel, and a double click on it docks the panel again. The last
 * two tests use windows of their own, one with no control and one with a plain widget as the
 * target.
 */
#include "gui/Widgets/Containers/BasicPopOutWidget.h"

#include "gui/Widgets/AddOns/FloatingWidgetHandle.h"
#include "gui/Widgets/Bases/PopOutWidgetControl.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "gui/testing/EventLoopWait.h"
#include "gui/testing/PointerEvents.h"

#include <QGraphicsOpacityEffect>
#include <QTest>
#include <gtest/gtest.h>

using namespace CorvaneNerith::GUI;
using Testing::dragBy;
using Testing::sendPointer;
using Testing::waitUntil;
using Widgets::AddOns::FloatingWidgetHandle;
using Widgets::Buttons::PopOutWidgetButton;
using Widgets::Containers::BasicPopOutWidget;
using Direction = BasicPopOutWidget::PopOutDirection;
using Hint = BasicPopOutWidget::AlignmentHint;

namespace {

// A shown 1000 × 800 window with a 40 × 40 pop-out button and its 200 × 300 panel, spacing 8.
class PopOutWindow : public ::testing::Test
{
protected:
    // Button and panel are children of the window, so the window deletes them and the tests never
    // do.
    void SetUp() override
    {
        window.resize(1000, 800);
        button = new PopOutWidgetButton(&window);
        button->setScalingMode(PopOutWidgetButton::NoScaling);
        button->setGeometry(10, 100, 40, 40);
        // The button ends at x 50 (10 + 40), and the spacing of 8 puts the docked panel at x 58.
        // AlignStart lines up the top edges at y 100, hence the (58, 100) that later tests wait
        // for.
        panel = new BasicPopOutWidget(button, BasicPopOutWidget::Right, BasicPopOutWidget::AlignStart, 8, &window);
        panel->resize(200, 300);
        window.show();
    }

    // The state is checked along with visibility because the widget is already visible while it is
    // still Showing.
    bool shown() const { return panel->getState() == BasicPopOutWidget::Shown && panel->isVisible(); }
    bool hidden() const { return panel->getState() == BasicPopOutWidget::Hidden && panel->isHidden(); }

    // Dragging is off until a handle is set, so a test calls this before it drags. The handle is a
    // child of the panel, which owns it, and it keeps the class name for its style in its "class"
    // property.
    FloatingWidgetHandle* addHandle()
    {
        auto* handle = new FloatingWidgetHandle(panel);
        handle->setGeometry(20, 0, 160, 10);
        panel->setDragHandle(handle);
        return handle;
    }

    QWidget window;
    PopOutWidgetButton* button = nullptr;
    BasicPopOutWidget* panel = nullptr;
};

TEST_F(PopOutWindow, OpensBesideItsControlAtTheFirstAlignmentThatFits)
{
    // The panel is 200 wide and the button 40 by 40. Left of x 900 gives 900 - 8 - 200 = 692, and
    // AlignEnd gives 400 + 40 - 300 = 140. Above y 700 gives 700 - 8 - 300 = 392, centred at 400 +
    // 20 - 100 = 320. In the two Below rows the hinted alignment leaves the window (900 + 200 >
    // 1000, and 50 - 200 < 0), so the opposite edges line up.
    const struct
    {
        Direction direction;
        Hint hint;
        QPoint control;
        int panelHeight;
        QPoint expected;
    } cases[] = {
        {BasicPopOutWidget::Right, BasicPopOutWidget::AlignStart, {10, 100}, 300, {58, 100}},
        // The top edges cannot line up (600 + 300 > 799): the bottom edges do.
        {BasicPopOutWidget::Right, BasicPopOutWidget::AlignStart, {10, 600}, 300, {58, 340}},
        // Centred would start above the window: the top edges line up instead.
        {BasicPopOutWidget::Right, BasicPopOutWidget::AlignCentre, {10, 0}, 300, {58, 0}},
        // Fits no alignment: centred in the window.
        {BasicPopOutWidget::Right, BasicPopOutWidget::AlignStart, {10, 100}, 790, {58, 5}},
        {BasicPopOutWidget::Left, BasicPopOutWidget::AlignEnd, {900, 400}, 300, {692, 140}},
        {BasicPopOutWidget::Above, BasicPopOutWidget::AlignCentre, {400, 700}, 300, {320, 392}},
        {BasicPopOutWidget::Below, BasicPopOutWidget::AlignStart, {900, 10}, 300, {740, 58}},
        {BasicPopOutWidget::Below, BasicPopOutWidget::AlignEnd, {10, 10}, 300, {10, 58}},
    };
    for (const auto& c : cases) {
        button->move(c.control);
        panel->resize(200, c.panelHeight);
        panel->setPopOutDirection(c.direction);
        panel->setAlignmentHint(c.hint);
        // The panel is still hidden here, so it is placed without a slide and its position can be
        // read straight away.
        panel->reposition();
        EXPECT_EQ(panel->pos(), c.expected)
            << c.direction << "/" << c.hint << " at " << c.control.x() << "," << c.control.y();
    }
}

TEST_F(PopOutWindow, TheSideFacingTheControlHoldsTheTip)
{
    // Margins are in the order left, top, right, bottom. The side facing the control has 18
    // instead of 10, and the extra strip holds the tip, so a point in that strip is inside the
    // mask only near the middle of the button.
    const struct
    {
        Direction direction;
        QPoint control;
        QMargins margins;
        QPoint inTip;
        QPoint besideTip;
    } cases[] = {
        {BasicPopOutWidget::Right, {10, 100}, {18, 10, 10, 10}, {3, 20}, {3, 60}},
        {BasicPopOutWidget::Left, {900, 100}, {10, 10, 18, 10}, {196, 20}, {196, 60}},
        {BasicPopOutWidget::Above, {400, 700}, {10, 10, 10, 18}, {100, 296}, {150, 296}},
        {BasicPopOutWidget::Below, {400, 10}, {10, 18, 10, 10}, {100, 3}, {150, 3}},
    };
    for (const auto& c : cases) {
        button->move(c.control);
        panel->setPopOutDirection(c.direction);
        // The hint fixes where the tip falls: with AlignStart it is at y 20, half the button's
        // height, and with AlignCentre at x 100, half the panel's width.
        panel->setAlignmentHint(c.direction == BasicPopOutWidget::Above || c.direction == BasicPopOutWidget::Below
                ? BasicPopOutWidget::AlignCentre
                : BasicPopOutWidget::AlignStart);
        panel->reposition();
        EXPECT_EQ(panel->contentsMargins(), c.margins) << c.direction;
        const QRegion mask = panel->mask();
        EXPECT_TRUE(mask.contains(c.inTip)) << c.direction;
        EXPECT_FALSE(mask.contains(c.besideTip)) << c.direction;
        EXPECT_TRUE(mask.contains(QPoint(100, 150))) << c.direction;
        // Cut corners.
        EXPECT_FALSE(mask.contains(QPoint(0, 0))) << c.direction;
        // The last pixel of a 200 by 300 panel is (199, 299), as coordinates count from 0.
        EXPECT_FALSE(mask.contains(QPoint(199, 299))) << c.direction;
    }
}

TEST_F(PopOutWindow, TheButtonOpensAndClosesThePanelWithAFadeAndASlide)
{
    EXPECT_TRUE(hidden());
    button->setChecked(true);
    EXPECT_EQ(panel->getState(), BasicPopOutWidget::Showing);
    EXPECT_FALSE(panel->isHidden());
    // It rises into place from 10 pixels below.
    EXPECT_EQ(panel->pos(), QPoint(58, 110));
    // Fade and slide need not end together, so both the state and the place are awaited.
    ASSERT_TRUE(waitUntil([&] { return shown() && panel->pos() == QPoint(58, 100); }));
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(panel->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    // A fully shown panel stays slightly see-through, at 0.95 and not 1.
    EXPECT_NEAR(effect->opacity(), 0.95, 1e-6);

    button->setChecked(false);
    EXPECT_EQ(panel->getState(), BasicPopOutWidget::Hiding);
    ASSERT_TRUE(waitUntil([&] { return hidden(); }));
    // Back at its place, hidden, once the sink has ended.
    EXPECT_TRUE(waitUntil([&] { return panel->pos() == QPoint(58, 100); }));
    EXPECT_NEAR(effect->opacity(), 0.0, 1e-6);
}

TEST_F(PopOutWindow, CheckingAgainWhileItFadesOutBringsItBack)
{
    button->setChecked(true);
    ASSERT_TRUE(waitUntil([&] { return shown(); }));
    button->setChecked(false);
    ASSERT_EQ(panel->getState(), BasicPopOutWidget::Hiding);
    // No event loop has run since the uncheck, so the fade-out has started but cannot have ended.
    // The panel has to turn from Hiding to Showing without passing through Hidden, and still end
    // at its exact place.
    button->setChecked(true);
    EXPECT_EQ(panel->getState(), BasicPopOutWidget::Showing);
    EXPECT_TRUE(waitUntil([&] { return shown() && panel->pos() == QPoint(58, 100); }));
}

TEST_F(PopOutWindow, DraggingUndocksAndADoubleClickDocksItBesideItsButton)
{
    FloatingWidgetHandle* handle = addHandle();
    EXPECT_TRUE(panel->draggingIsEnabled());
    EXPECT_EQ(handle->property("class").toString(), "widgetHandleInactive");
    button->setChecked(true);
    ASSERT_TRUE(waitUntil([&] { return shown() && panel->pos() == QPoint(58, 100); }));
    EXPECT_FALSE(panel->mask().isEmpty());

    // The handle carries the whole panel along: (58, 100) moved by (100, 50) is (158, 150).
    dragBy(handle, handle->mapToGlobal(QPoint(5, 5)), {{100, 50}});
    EXPECT_FALSE(panel->isDocked());
    EXPECT_EQ(panel->pos(), QPoint(158, 150));
    // An undocked panel has no tip, so the wider side shrinks back to 10 and the mask is dropped.
    EXPECT_EQ(panel->contentsMargins(), QMargins(10, 10, 10, 10));
    EXPECT_TRUE(panel->mask().isEmpty());
    EXPECT_EQ(handle->property("class").toString(), "widgetHandleActive");

    // Closed and opened again, an undocked panel stays where it was put.
    button->setChecked(false);
    ASSERT_TRUE(waitUntil([&] { return hidden() && panel->pos() == QPoint(158, 150); }));
    button->setChecked(true);
    ASSERT_TRUE(waitUntil([&] { return shown() && panel->pos() == QPoint(158, 150); }));

    QTest::mouseDClick(handle, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(panel->getState(), BasicPopOutWidget::Hiding);
    // Docking first hides the panel where it is and then opens it beside the button. This single
    // wait covers the whole sequence.
    ASSERT_TRUE(waitUntil([&] { return panel->isDocked() && shown() && panel->pos() == QPoint(58, 100); }));
    EXPECT_EQ(panel->contentsMargins(), QMargins(18, 10, 10, 10));
    EXPECT_FALSE(panel->mask().isEmpty());
    EXPECT_EQ(handle->property("class").toString(), "widgetHandleInactive");
    // The hiding inside docking must not uncheck the button, or button and panel would disagree
    // about being open.
    EXPECT_TRUE(button->isChecked());

    // Docked again, the next drag undocks it again.
    dragBy(handle, handle->mapToGlobal(QPoint(5, 5)), {{10, 0}});
    EXPECT_FALSE(panel->isDocked());
}

TEST_F(PopOutWindow, DockingADockedPanelAndUndockingAnUndockedOneDoNothing)
{
    FloatingWidgetHandle* handle = addHandle();
    button->setChecked(true);
    ASSERT_TRUE(waitUntil([&] { return shown(); }));
    panel->dock();
    // Docking starts by hiding, so a state that is still Shown proves that nothing was started.
    EXPECT_EQ(panel->getState(), BasicPopOutWidget::Shown);

    panel->undock();
    const QPoint place = panel->pos();
    EXPECT_EQ(handle->property("class").toString(), "widgetHandleActive");
    // The inactive style serves as a marker: a second undock that did any work would set the
    // active style again.
    handle->applyInactiveStyle();
    panel->undock();
    EXPECT_EQ(handle->property("class").toString(), "widgetHandleInactive");
    EXPECT_EQ(panel->pos(), place);
    // Undocked, a new direction waits for the next docking.
    panel->setPopOutDirection(BasicPopOutWidget::Left);
    EXPECT_EQ(panel->contentsMargins(), QMargins(10, 10, 10, 10));
    panel->reposition();
    EXPECT_EQ(panel->pos(), place);
}

TEST_F(PopOutWindow, AHandleGivenToAnUndockedPanelShowsItIsActive)
{
    // Undocking works on a hidden panel without a handle; a handle set later takes its style from
    // the panel's current state.
    panel->undock();
    FloatingWidgetHandle* handle = addHandle();
    EXPECT_EQ(handle->property("class").toString(), "widgetHandleActive");
    auto* replacement = new FloatingWidgetHandle(panel);
    // The replaced handle remains a child of the panel, so it is still valid below. Its double
    // click must no longer reach the panel.
    panel->setDragHandle(replacement);
    EXPECT_EQ(handle->property("class").toString(), "widgetHandleInactive");
    QTest::mouseDClick(handle, Qt::LeftButton);
    EXPECT_EQ(panel->getState(), BasicPopOutWidget::Hidden);
    // Null is accepted and turns dragging off.
    panel->setDragHandle(nullptr);
    EXPECT_FALSE(panel->draggingIsEnabled());
}

TEST(BasicPopOutWidget, WithoutAControlItCannotBeShownDocked)
{
    QWidget window;
    window.resize(400, 300);
    auto* panel = new BasicPopOutWidget(nullptr, BasicPopOutWidget::Below, 8, &window);
    window.show();
    EXPECT_EQ(panel->getPopOutControl(), nullptr);
    EXPECT_EQ(panel->getAlignmentHint(), BasicPopOutWidget::AlignStart);
    EXPECT_EQ(panel->property("class").toString(), "inverted");
    EXPECT_FALSE(panel->draggingIsEnabled());
    // Moved off the origin first, so that the (0, 0) after reposition is seen to be a real move.
    panel->move(50, 50);
    panel->showPopOut();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(panel->getState(), BasicPopOutWidget::Hidden);
    panel->reposition();
    EXPECT_EQ(panel->pos(), QPoint(0, 0));
    EXPECT_TRUE(panel->mask().isEmpty());
}

TEST(PopOutWidgetControl, AnyWidgetCanCallAPanelUp)
{
    QWidget window;
    window.resize(600, 400);
    auto* target = new QWidget(&window);
    target->setGeometry(300, 300, 50, 20);
    Widgets::Bases::PopOutWidgetControl control(*target);
    EXPECT_EQ(control.getTargetWidget(), target);
    // No panel is attached yet, so this toggle has nothing to open and must simply be survived.
    control.handleToggled(true);
    // Constructing the panel with a control also registers it there, which the next check reads
    // back.
    auto* panel = new BasicPopOutWidget(&control, BasicPopOutWidget::Above, BasicPopOutWidget::AlignEnd, 4, &window);
    panel->resize(100, 80);
    EXPECT_EQ(control.getPopOutWidget(), panel);
    window.show();
    control.handleToggled(true);
    EXPECT_TRUE(waitUntil([&] { return panel->getState() == BasicPopOutWidget::Shown; }));
    // AlignEnd lines up the right edges: 300 + 50 - 100 = 250. Above with spacing 4 gives 300 - 4
    // - 80 = 216.
    EXPECT_EQ(panel->pos(), QPoint(250, 216));
    control.handleToggled(false);
    EXPECT_TRUE(waitUntil([&] { return panel->getState() == BasicPopOutWidget::Hidden; }));
}

} // namespace
