#include "gui/Animations/Fade.h"

#include "gui/testing/EventLoopWait.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

using CorvaneNerith::GUI::Animations::Fade;
using CorvaneNerith::GUI::Testing::waitUntil;

namespace {

const int durationMs = 60;

double opacityOf(const QWidget& widget)
{
    return static_cast<QGraphicsOpacityEffect*>(widget.graphicsEffect())->opacity();
}

TEST(Fade, OpacitiesOutsideTheRangeClampTowardsTheirOwnEnd)
{
    const struct
    {
        float lower;
        float upper;
        float storedLower;
        float storedUpper;
    } cases[] = {
        {1.5f, -0.2f, 0.0f, 1.0f},
        {-0.5f, 1.5f, 0.0f, 1.0f},
        {0.3f, 0.8f, 0.3f, 0.8f},
        {1.0f, 0.0f, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        QWidget target;
        Fade made(&target, c.lower, c.upper, durationMs, true);
        EXPECT_EQ(made.getLowerOpacity(), c.storedLower) << c.lower;
        EXPECT_EQ(made.getUpperOpacity(), c.storedUpper) << c.upper;

        Fade set(&target, 0.0f, 1.0f, durationMs, true);
        set.setLowerOpacity(c.lower);
        set.setUpperOpacity(c.upper);
        EXPECT_EQ(set.getLowerOpacity(), c.storedLower) << c.lower;
        EXPECT_EQ(set.getUpperOpacity(), c.storedUpper) << c.upper;
    }
}

TEST(Fade, InstallsItsEffectAtTheUpperOpacityAndRemovesItWhenDestroyed)
{
    QWidget target;
    auto* earlier = new QGraphicsOpacityEffect();
    target.setGraphicsEffect(earlier);
    QPointer<QGraphicsOpacityEffect> earlierGuard(earlier);
    {
        Fade fade(&target, 0.0f, 0.7f, durationMs, true);
        EXPECT_TRUE(earlierGuard.isNull());
        ASSERT_NE(target.graphicsEffect(), nullptr);
        EXPECT_NEAR(opacityOf(target), 0.7, 1e-6);
        EXPECT_FALSE(fade.isFadedOut());
        EXPECT_EQ(fade.targetObject(), target.graphicsEffect());
        EXPECT_EQ(fade.propertyName(), QByteArray("opacity"));
        EXPECT_EQ(fade.duration(), durationMs);
    }
    EXPECT_EQ(target.graphicsEffect(), nullptr);
}

TEST(Fade, FadeOutAboveZeroStaysShownAndSignalsNothing)
{
    QWidget target;
    target.show();
    Fade fade(&target, 0.3f, 1.0f, durationMs, true);
    QSignalSpy hidden(&fade, &Fade::targetHidden);
    QSignalSpy finished(&fade, &Fade::fadeFinished);
    fade.fadeOut();
    ASSERT_TRUE(waitUntil([&] { return fade.state() == QAbstractAnimation::Stopped; }));
    EXPECT_TRUE(fade.isFadedOut());
    EXPECT_FALSE(target.isHidden());
    EXPECT_EQ(hidden.count(), 0);
    EXPECT_EQ(finished.count(), 0);
}

TEST(Fade, FadeOutToZeroHidesTheTargetBeforeItAnnouncesTheEnd)
{
    QWidget target;
    target.show();
    Fade fade(&target, 0.0f, 1.0f, durationMs, true);
    QStringList order;
    bool hiddenWhenAnnounced = false;
    QObject::connect(&fade, &Fade::targetHidden, [&] {
        order << "hidden";
        hiddenWhenAnnounced = target.isHidden();
    });
    QObject::connect(&fade, &Fade::fadeFinished, [&] { order << "finished"; });
    fade.fadeOut();
    ASSERT_TRUE(waitUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, QStringList({"hidden", "finished"}));
    EXPECT_TRUE(hiddenWhenAnnounced);
    EXPECT_TRUE(fade.isFadedOut());
}

TEST(Fade, FadeOutWithoutTheHideFlagOnlyAnnouncesTheEnd)
{
    QWidget target;
    target.show();
    Fade fade(&target, 0.0f, 1.0f, durationMs, false);
    QSignalSpy hidden(&fade, &Fade::targetHidden);
    QSignalSpy finished(&fade, &Fade::fadeFinished);
    fade.fadeOut();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(hidden.count(), 0);
    EXPECT_FALSE(target.isHidden());
}

TEST(Fade, FadeInInterruptingAFadeOutKeepsTheTargetShown)
{
    QWidget target;
    target.show();
    Fade fade(&target, 0.0f, 1.0f, 200, true);
    QSignalSpy hidden(&fade, &Fade::targetHidden);
    QSignalSpy finished(&fade, &Fade::fadeFinished);
    fade.fadeOut();
    QCoreApplication::processEvents();
    ASSERT_EQ(fade.state(), QAbstractAnimation::Running);
    fade.fadeIn();
    // The fade-in ends after the interrupted fade-out would have: any end of that one would have come by then.
    ASSERT_TRUE(waitUntil([&] { return fade.state() == QAbstractAnimation::Stopped; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(hidden.count(), 0);
    EXPECT_FALSE(target.isHidden());
    EXPECT_NEAR(opacityOf(target), 1.0, 1e-6);
}

TEST(Fade, FadeInShowsAHiddenTargetAndStartsFromTheLowerOpacity)
{
    QWidget target;
    target.show();
    Fade fade(&target, 0.0f, 0.8f, durationMs, true);
    QSignalSpy finished(&fade, &Fade::fadeFinished);
    fade.fadeOut();
    ASSERT_TRUE(waitUntil([&] { return target.isHidden(); }));
    finished.clear();

    fade.fadeIn();
    EXPECT_FALSE(target.isHidden());
    EXPECT_NEAR(opacityOf(target), 0.0, 1e-6);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_NEAR(opacityOf(target), 0.8, 1e-6);
    EXPECT_FALSE(fade.isFadedOut());
}

TEST(Fade, AnInterruptedFadeInFadesOutFromTheUpperOpacity)
{
    QWidget target;
    target.show();
    Fade fade(&target, 0.0f, 1.0f, durationMs, true);
    fade.fadeOut();
    ASSERT_TRUE(waitUntil([&] { return target.isHidden(); }));
    // Long enough that the check below comes well before the end.
    fade.setDuration(2000);
    fade.fadeIn();
    ASSERT_TRUE(waitUntil([&] { return opacityOf(target) > 0.0; }));
    ASSERT_LT(opacityOf(target), 0.9);
    fade.fadeOut();
    EXPECT_NEAR(opacityOf(target), 1.0, 1e-6);
}

} // namespace
