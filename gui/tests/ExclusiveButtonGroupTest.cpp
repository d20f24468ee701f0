#include "gui/Widgets/Buttons/ExclusiveButtonGroup.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <array>
#include <gtest/gtest.h>
#include <memory>

using CorvaneNerith::GUI::Widgets::Buttons::ExclusiveButtonGroup;

namespace {

class ThreeButtons : public ::testing::Test
{
protected:
    ThreeButtons()
    {
        for (auto& button : buttons) {
            button = std::make_unique<QPushButton>();
            button->setCheckable(true);
        }
        group = std::make_unique<ExclusiveButtonGroup>(
            std::initializer_list<QAbstractButton*> {buttons[0].get(), buttons[1].get(), buttons[2].get()});
    }

    QAbstractButton* changedTo(const QSignalSpy& spy, int index) const
    {
        return spy.at(index).at(0).value<QAbstractButton*>();
    }

    std::array<std::unique_ptr<QPushButton>, 3> buttons;
    std::unique_ptr<ExclusiveButtonGroup> group;
};

TEST_F(ThreeButtons, CheckingOneQuietlyUnchecksTheOthers)
{
    buttons[0]->setChecked(true);
    buttons[2]->setChecked(true);
    QSignalSpy changed(group.get(), &ExclusiveButtonGroup::currentButtonChanged);
    QSignalSpy firstToggled(buttons[0].get(), &QAbstractButton::toggled);
    QSignalSpy thirdToggled(buttons[2].get(), &QAbstractButton::toggled);

    buttons[1]->click();
    EXPECT_FALSE(buttons[0]->isChecked());
    EXPECT_TRUE(buttons[1]->isChecked());
    EXPECT_FALSE(buttons[2]->isChecked());
    EXPECT_EQ(firstToggled.count(), 0);
    EXPECT_EQ(thirdToggled.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changedTo(changed, 0), buttons[1].get());
    EXPECT_FALSE(buttons[0]->signalsBlocked());
}

TEST_F(ThreeButtons, UncheckingLeavesNoneSelectedUnlessASelectionIsRequired)
{
    EXPECT_TRUE(group->noSelectionIsAllowed());
    buttons[1]->click();
    QSignalSpy changed(group.get(), &ExclusiveButtonGroup::currentButtonChanged);
    buttons[1]->click();
    EXPECT_FALSE(buttons[1]->isChecked());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changedTo(changed, 0), nullptr);

    group->setAllowNoSelection(false);
    buttons[1]->click();
    changed.clear();
    QSignalSpy toggled(buttons[1].get(), &QAbstractButton::toggled);
    buttons[1]->click();
    EXPECT_TRUE(buttons[1]->isChecked());
    EXPECT_EQ(changed.count(), 0);
    // The click's own toggle reaches others; the group's re-check does not.
    EXPECT_EQ(toggled.count(), 1);
}

TEST_F(ThreeButtons, ButtonsCheckedBeforeJoiningStaySoUntilOneToggles)
{
    QPushButton fourth;
    QPushButton fifth;
    for (QPushButton* button : {&fourth, &fifth}) {
        button->setCheckable(true);
        button->setChecked(true);
        group->addButton(button);
    }
    EXPECT_TRUE(fourth.isChecked());
    EXPECT_TRUE(fifth.isChecked());
    buttons[0]->click();
    EXPECT_FALSE(fourth.isChecked());
    EXPECT_FALSE(fifth.isChecked());
}

TEST_F(ThreeButtons, AButtonAddedTwiceIsHandledOnce)
{
    group->addButton(buttons[0].get());
    group->addButton(nullptr);
    QSignalSpy changed(group.get(), &ExclusiveButtonGroup::currentButtonChanged);
    buttons[0]->click();
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ThreeButtons, RemovedAndDestroyedButtonsNoLongerTakePart)
{
    group->removeButton(buttons[2].get());
    group->removeButton(buttons[2].get());
    buttons[0]->click();
    QSignalSpy changed(group.get(), &ExclusiveButtonGroup::currentButtonChanged);
    buttons[2]->click();
    EXPECT_TRUE(buttons[0]->isChecked());
    EXPECT_EQ(changed.count(), 0);

    buttons[1].reset();
    buttons[0]->click();
    buttons[0]->click();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(buttons[0]->isChecked());
}

TEST_F(ThreeButtons, TogglesFromOutsideTheButtonsAreIgnored)
{
    QSignalSpy changed(group.get(), &ExclusiveButtonGroup::currentButtonChanged);
    QObject stranger;
    QObject::connect(&stranger, &QObject::objectNameChanged, group.get(),
        [&] { QMetaObject::invokeMethod(group.get(), "buttonToggled", Q_ARG(bool, true)); });
    stranger.setObjectName("x");
    EXPECT_EQ(changed.count(), 0);
}

} // namespace
