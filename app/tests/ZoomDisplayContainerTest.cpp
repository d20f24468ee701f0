#include "app/Overlays/ZoomDisplayContainer.h"

#include "app/tests/DisplayControlTestSupport.h"
#include "gui/Widgets/Buttons/SvgButton.h"
#include "gui/testing/EventLoopWait.h"
#include "gui/testing/SoftwareRenderer.h"
#include "talvex-visualisation/FanDisplay.h"
#include "talvex-visualisation/ZoomDisplay.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::DisplayControlTesting;
using CorvaneNerith::GUI::Testing::waitUntil;
using CorvaneNerith::GUI::Widgets::Buttons::SvgButton;
using CorvaneNerith::Talvex::Visualisation::FanDisplay;
using CorvaneNerith::Talvex::Visualisation::ZoomDisplay;

namespace {

// A shown fan display and a shown zoom panel, as the main window has them; either can be destroyed first.
class ZoomDisplayContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        display->resize(400, 300);
        display->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(display.get()));
        ASSERT_TRUE(showPanel(*container));
    }

    void host()
    {
        container->setZoomDisplay(display->getZoomDisplay());
        ASSERT_EQ(container->getZoomDisplay(), display->getZoomDisplay());
        ASSERT_TRUE(waitUntil([this] { return container->getZoomDisplay()->isVisible(); }));
    }

    void click(const char* button) { QTest::mouseClick(&part<SvgButton>(*container, button), Qt::LeftButton); }

    std::unique_ptr<FanDisplay> display = std::make_unique<FanDisplay>();
    std::unique_ptr<ZoomDisplayContainer> container = std::make_unique<ZoomDisplayContainer>();
};

TEST_F(ZoomDisplayContainerTest, WithoutAViewThereIsNoneAndTheButtonsDoNothing)
{
    EXPECT_EQ(container->objectName(), "zoomDisplay");
    EXPECT_EQ(container->size(), QSize(406, 350));
    EXPECT_EQ(container->getZoomDisplay(), nullptr);
    click("zoomIn");
    click("reset");
    EXPECT_EQ(display->getZoomDisplay()->getZoomLevelIndex(), 0);
    EXPECT_EQ(display->getZoomDisplay()->parent(), nullptr);
}

TEST_F(ZoomDisplayContainerTest, HostsTheViewInPlaceOfThePlaceholderAndItsButtonsZoomIt)
{
    host();
    ZoomDisplay* zoom = container->getZoomDisplay();
    EXPECT_EQ(zoom->parent(), container.get());
    EXPECT_EQ(zoom->size(), QSize(350, 350));
    EXPECT_EQ(zoom->geometry().right(), container->width() - 1);
    EXPECT_TRUE(container->findChildren<QWidget*>("zoomDisplay").isEmpty()) << "the placeholder is gone";

    // The magnification counts the fan display's pixels: a fan unit spans the level times as many in the view.
    display->grabFramebuffer();
    auto magnification = [&] {
        return zoom->getCurrentScale().x * static_cast<float>(zoom->width())
            / (display->getCurrentScale().x * static_cast<float>(display->width()));
    };
    EXPECT_FLOAT_EQ(magnification(), 4.0f);
    for (int i = 0; i < 10; ++i) {
        click("zoomIn");
    }
    EXPECT_EQ(zoom->getZoomLevelIndex(), 9);
    EXPECT_FLOAT_EQ(magnification(), 10.0f);
    click("zoomOut");
    EXPECT_EQ(zoom->getZoomLevelIndex(), 8);
    zoom->pan(0.3f, 0.2f, false);
    click("reset");
    EXPECT_EQ(zoom->getZoomLevelIndex(), 0);
    EXPECT_FLOAT_EQ(magnification(), 4.0f);
    // Looking a quarter of the range up the centre line again.
    const QPointF centre = zoom->getCurrentProjection().inverted().map(QPointF(0, 0));
    EXPECT_NEAR(centre.x(), 0.0, 1e-5);
    EXPECT_NEAR(centre.y(), 0.25, 1e-5);
}

// Taking a second view would delete the first, which its fan display still draws into.
TEST_F(ZoomDisplayContainerTest, ALaterViewIsIgnoredAndNothingIsDeleted)
{
    host();
    ZoomDisplay* first = container->getZoomDisplay();
    FanDisplay other;
    QPointer<ZoomDisplay> second = other.getZoomDisplay();
    container->setZoomDisplay(second);
    container->setZoomDisplay(nullptr);
    EXPECT_EQ(container->getZoomDisplay(), first);
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(second->parent(), nullptr);
    click("zoomIn");
    EXPECT_EQ(first->getZoomLevelIndex(), 1);
    EXPECT_EQ(second->getZoomLevelIndex(), 0);
}

TEST_F(ZoomDisplayContainerTest, EachDoubleClickOnTheViewOrThePanelAsksOnceToHide)
{
    host();
    QSignalSpy hide(container.get(), &ZoomDisplayContainer::requestHide);
    QTest::mouseDClick(container->getZoomDisplay(), Qt::LeftButton, Qt::NoModifier, QPoint(175, 175));
    EXPECT_EQ(hide.count(), 1);
    QTest::mouseDClick(container.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(hide.count(), 2);
    // The buttons take their own.
    QTest::mouseDClick(&part<SvgButton>(*container, "zoomIn"), Qt::LeftButton);
    EXPECT_EQ(hide.count(), 2);
}

// Transparent until the pointer comes over the panel; in, the column ends in the bottom-left corner, fully opaque;
// out, it ends 46 pixels to the right, transparent again.
TEST_F(ZoomDisplayContainerTest, ButtonColumnSlidesAndFadesInWhileThePointerIsOverThePanel)
{
    host();
    auto& column = part<QWidget>(*container, "controls");
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(column.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(waitUntil([effect] { return effect->opacity() == 0.0; }));

    const QPoint inside(200, 100);
    QEnterEvent enter(inside, container->mapTo(container->window(), inside), container->mapToGlobal(inside));
    QCoreApplication::sendEvent(container.get(), &enter);
    EXPECT_TRUE(waitUntil([&] { return effect->opacity() == 1.0 && column.pos() == QPoint(0, 350 - column.height()); }))
        << effect->opacity() << " at " << column.x();

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(container.get(), &leave);
    EXPECT_TRUE(waitUntil([&] {
        return effect->opacity() == 0.0 && column.pos() == QPoint(46, 350 - column.height());
    })) << effect->opacity()
        << " at " << column.x();
    EXPECT_TRUE(column.isVisible()) << "faded, not hidden";
}

// The panel owns the view and the fan display only refers to it: whichever goes first, the view is destroyed exactly
// once (run under AddressSanitizer too), and a view that outlives its display still takes its buttons.
class ZoomViewLifetimeTest : public ZoomDisplayContainerTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ZoomViewLifetimeTest, ViewIsDestroyedExactlyOnceWhicheverGoesFirst)
{
    const bool displayFirst = GetParam();
    host();
    if (displayFirst && CorvaneNerith::GUI::Testing::isMesaSoftwareRenderer(*display)) {
        GTEST_SKIP() << CorvaneNerith::GUI::Testing::softwareRendererTeardownFault;
    }
    QPointer<ZoomDisplay> zoom = container->getZoomDisplay();
    int destructions = 0;
    QObject::connect(zoom, &QObject::destroyed, [&destructions] { ++destructions; });
    display->grabFramebuffer();
    zoom->grabFramebuffer();

    if (displayFirst) {
        display.reset();
        ASSERT_FALSE(zoom.isNull()) << "the panel still owns it";
        EXPECT_EQ(destructions, 0);
        click("zoomIn");
        click("zoomOut");
        click("reset");
        zoom->grabFramebuffer();
        container.reset();
    } else {
        container.reset();
        EXPECT_TRUE(zoom.isNull());
        EXPECT_EQ(display->getZoomDisplay(), nullptr);
        display->grabFramebuffer();
        display.reset();
    }
    EXPECT_TRUE(zoom.isNull());
    EXPECT_EQ(destructions, 1);
}

INSTANTIATE_TEST_SUITE_P(Orders, ZoomViewLifetimeTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "DisplayFirst" : "PanelFirst"; });

} // namespace
