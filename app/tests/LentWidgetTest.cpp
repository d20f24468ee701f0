// The owner of a widget lent to another parent: destroyed once, whichever of owner and parent goes first.
#include "app/Application/LentWidget.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

using namespace CorvaneNerith::TalvexLumora;

namespace {

// Counts its destructions, so that a second delete shows as a count of two (AddressSanitizer stops at it first).
class CountedWidget : public QWidget
{
public:
    explicit CountedWidget(int& destroyed, QWidget* parent = nullptr)
        : QWidget(parent)
        , destroyed(destroyed)
    {
    }
    ~CountedWidget() override { ++destroyed; }

private:
    int& destroyed;
};

TEST(LentWidgetTest, TheWidgetGoesWithItsOwner)
{
    int destroyed = 0;
    QWidget parent;
    {
        LentWidget<CountedWidget> owner(new CountedWidget(destroyed, &parent));
        EXPECT_EQ(owner->parentWidget(), &parent);
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(parent.children().isEmpty());
}

TEST(LentWidgetTest, AWidgetItsParentDestroyedFirstIsNotDeletedAgain)
{
    int destroyed = 0;
    {
        LentWidget<CountedWidget> owner;
        {
            QWidget parent;
            owner.reset(new CountedWidget(destroyed, &parent));
        }
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(owner.get(), nullptr);
        EXPECT_TRUE(owner == nullptr);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(LentWidgetTest, AMoveHandsTheWidgetOver)
{
    int destroyed = 0;
    auto* widget = new CountedWidget(destroyed);
    LentWidget<CountedWidget> first(widget);
    {
        LentWidget<CountedWidget> second(std::move(first));
        EXPECT_EQ(first.get(), nullptr);
        EXPECT_EQ(second.get(), widget);
        {
            const LentWidget<CountedWidget> emptied(std::move(first));
        }
        EXPECT_EQ(destroyed, 0) << "the moved-from owner deleted what it gave away";
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(LentWidgetTest, AssigningDeletesTheWidgetHeldBefore)
{
    int firstDestroyed = 0;
    int secondDestroyed = 0;
    auto* second = new CountedWidget(secondDestroyed);
    {
        LentWidget<CountedWidget> owner(new CountedWidget(firstDestroyed));
        LentWidget<CountedWidget> other(second);
        owner = std::move(other);
        EXPECT_EQ(firstDestroyed, 1);
        EXPECT_EQ(secondDestroyed, 0);
        EXPECT_EQ(owner.get(), second);
        EXPECT_EQ(other.get(), nullptr);

        LentWidget<CountedWidget>& same = owner;
        owner = std::move(same);
        EXPECT_EQ(owner.get(), second) << "a move onto itself keeps the widget";
    }
    EXPECT_EQ(secondDestroyed, 1);
}

// A replacement takes the place of the widget held, which goes; the same widget again stays; nothing deletes it.
TEST(LentWidgetTest, ResetDeletesOnlyTheWidgetReplaced)
{
    int firstDestroyed = 0;
    int secondDestroyed = 0;
    auto* second = new CountedWidget(secondDestroyed);
    LentWidget<CountedWidget> owner(new CountedWidget(firstDestroyed));
    owner.reset(second);
    EXPECT_EQ(firstDestroyed, 1);
    owner.reset(second);
    EXPECT_EQ(secondDestroyed, 0);
    EXPECT_EQ(owner.get(), second);
    owner.reset();
    EXPECT_EQ(secondDestroyed, 1);
    EXPECT_EQ(owner.get(), nullptr);
}

} // namespace
