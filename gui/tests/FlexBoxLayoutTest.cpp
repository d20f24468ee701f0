#include "gui/Layouts/FlexBoxLayout.h"

#include "gui/Helpers/GuiFunctions/GuiFunctions.h"
#include "gui/Widgets/Containers/FlexBoxWidget.h"

#include <QBoxLayout>
#include <QPointer>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

using CorvaneNerith::GUI::Helpers::GuiFunctions::clearLayout;
using CorvaneNerith::GUI::Helpers::GuiFunctions::destroyLayout;
using CorvaneNerith::GUI::Layouts::FlexBoxLayout;
using CorvaneNerith::GUI::Widgets::Containers::FlexBoxWidget;

namespace {

// A widget of one fixed size.
class Box : public QWidget
{
public:
    explicit Box(QSize size, QWidget* parent = nullptr)
        : QWidget(parent)
        , size(size)
    {
        setFixedSize(size);
    }
    QSize sizeHint() const override { return size; }
    QSize minimumSizeHint() const override { return size; }

private:
    QSize size;
};

struct LayoutCase
{
    const char* name;
    Qt::Orientation orientation;
    FlexBoxLayout::ItemLayoutType type;
    Qt::Alignment alignment;
    int horizontalSpacing;
    int verticalSpacing;
    int margin;
    QSize area;
    std::vector<QSize> items;
    std::vector<QRect> expected;
};

TEST(FlexBoxLayout, PlacesItemsInWrappingRowsOrColumns)
{
    const Qt::Alignment topLeft = Qt::AlignLeft | Qt::AlignTop;
    const LayoutCase cases[] = {
        {"second row after two items", Qt::Horizontal, FlexBoxLayout::IndividualSize, topLeft, 10, 5, 0, {250, 200},
            {{100, 30}, {100, 30}, {100, 30}}, {{0, 0, 100, 30}, {110, 0, 100, 30}, {0, 35, 100, 30}}},
        {"an item must end a pixel before the edge", Qt::Horizontal, FlexBoxLayout::IndividualSize, topLeft, 0, 0, 0,
            {200, 100}, {{100, 20}, {100, 20}}, {{0, 0, 100, 20}, {0, 20, 100, 20}}},
        {"a too wide item still takes an empty row", Qt::Horizontal, FlexBoxLayout::IndividualSize, topLeft, 4, 4, 0,
            {200, 100}, {{300, 20}, {50, 10}}, {{0, 0, 300, 20}, {0, 24, 50, 10}}},
        {"a row is as high as its highest item", Qt::Horizontal, FlexBoxLayout::IndividualSize, topLeft, 0, 0, 0,
            {150, 100}, {{50, 10}, {50, 40}, {100, 10}}, {{0, 0, 50, 10}, {50, 0, 50, 40}, {0, 40, 100, 10}}},
        {"uniform cells centre smaller items", Qt::Horizontal, FlexBoxLayout::UniformSize,
            Qt::AlignHCenter | Qt::AlignVCenter, 0, 0, 0, {400, 100}, {{50, 20}, {80, 40}},
            {{15, 10, 50, 20}, {80, 0, 80, 40}}},
        {"right and bottom alignment", Qt::Horizontal, FlexBoxLayout::UniformSize, Qt::AlignRight | Qt::AlignBottom, 0,
            0, 0, {400, 100}, {{50, 20}, {80, 40}}, {{30, 20, 50, 20}, {80, 0, 80, 40}}},
        {"left and top win over right and bottom", Qt::Horizontal, FlexBoxLayout::UniformSize,
            Qt::AlignLeft | Qt::AlignRight | Qt::AlignTop | Qt::AlignBottom, 0, 0, 0, {400, 100}, {{50, 20}, {80, 40}},
            {{0, 0, 50, 20}, {80, 0, 80, 40}}},
        {"odd spare space rounds toward the start", Qt::Horizontal, FlexBoxLayout::UniformSize, Qt::AlignCenter, 0, 0,
            0, {400, 100}, {{50, 21}, {81, 40}}, {{15, 9, 50, 21}, {81, 0, 81, 40}}},
        {"columns wrap at the bottom edge", Qt::Vertical, FlexBoxLayout::IndividualSize, topLeft, 7, 10, 0, {300, 250},
            {{30, 100}, {40, 100}, {30, 100}}, {{0, 0, 30, 100}, {0, 110, 40, 100}, {47, 0, 30, 100}}},
        {"contents margins move everything in", Qt::Horizontal, FlexBoxLayout::IndividualSize, topLeft, 10, 5, 5,
            {260, 200}, {{100, 30}, {100, 30}, {100, 30}}, {{5, 5, 100, 30}, {115, 5, 100, 30}, {5, 40, 100, 30}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlexBoxLayout layout(c.orientation, c.horizontalSpacing, c.verticalSpacing, c.type, c.alignment);
        layout.setContentsMargins(c.margin, c.margin, c.margin, c.margin);
        std::vector<QSpacerItem*> items;
        for (const QSize& size : c.items) {
            items.push_back(new QSpacerItem(size.width(), size.height(), QSizePolicy::Fixed, QSizePolicy::Fixed));
            layout.addItem(items.back());
        }
        layout.setGeometry(QRect(QPoint(0, 0), c.area));
        ASSERT_EQ(items.size(), c.expected.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i]->geometry(), c.expected[i]) << "item " << i;
        }
    }
}

TEST(FlexBoxLayout, SizesOfEmptyAndFilledLayouts)
{
    FlexBoxLayout layout(Qt::Horizontal, 10, 5, FlexBoxLayout::IndividualSize, Qt::AlignLeft | Qt::AlignTop);
    layout.setContentsMargins(2, 3, 4, 5);
    EXPECT_EQ(layout.minimumSize(), QSize(-1 + 6, -1 + 8));
    EXPECT_EQ(layout.sizeHint(), layout.minimumSize());
    EXPECT_EQ(layout.calculateRequiredSize(QSize(250, 200)), QSize(6, 8)) << "the margins around nothing";

    layout.setContentsMargins(0, 0, 0, 0);
    EXPECT_EQ(layout.calculateRequiredSize(QSize(250, 200)), QSize(0, 0));
    for (int i = 0; i < 3; ++i) {
        layout.addItem(new QSpacerItem(100, 30 + i, QSizePolicy::Fixed, QSizePolicy::Fixed));
    }
    EXPECT_EQ(layout.calculateRequiredSize(QSize(250, 200)), QSize(210, 31 + 5 + 32));
    EXPECT_EQ(layout.calculateRequiredSize(QSize(400, 200)), QSize(320, 32));
    EXPECT_EQ(layout.minimumSize(), QSize(100, 32));
    EXPECT_EQ(layout.expandingDirections(), Qt::Vertical);
    layout.setOrientation(Qt::Vertical);
    EXPECT_EQ(layout.expandingDirections(), Qt::Horizontal);
}

TEST(FlexBoxLayout, TakingAndInsertingItemsByIndex)
{
    QWidget parent;
    auto* layout
        = new FlexBoxLayout(&parent, Qt::Horizontal, 0, 0, FlexBoxLayout::IndividualSize, Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(parent.layout(), layout);
    auto* a = new Box({10, 10});
    auto* b = new Box({20, 10});
    layout->addWidget(a);
    layout->addWidget(b);
    EXPECT_EQ(layout->takeAt(-1), nullptr);
    EXPECT_EQ(layout->takeAt(layout->count()), nullptr);
    EXPECT_EQ(layout->itemAt(-1), nullptr);
    EXPECT_EQ(layout->itemAt(2), nullptr);
    EXPECT_EQ(layout->count(), 2);

    auto* first = new Box({30, 10});
    layout->insertWidget(0, first);
    EXPECT_EQ(first->parentWidget(), &parent);
    auto* last = new Box({40, 10});
    layout->insertWidget(99, last);
    auto* front = new QSpacerItem(1, 1);
    layout->insertItem(-5, front);
    ASSERT_EQ(layout->count(), 5);
    EXPECT_EQ(layout->itemAt(0), front);
    EXPECT_EQ(layout->itemAt(1)->widget(), first);
    EXPECT_EQ(layout->itemAt(2)->widget(), a);
    EXPECT_EQ(layout->itemAt(3)->widget(), b);
    EXPECT_EQ(layout->itemAt(4)->widget(), last);

    QLayoutItem* taken = layout->takeAt(0);
    EXPECT_EQ(taken, front);
    delete taken;
    EXPECT_EQ(layout->count(), 4);
}

TEST(FlexBoxLayout, ReflowsItsWidgetsWhenTheirParentIsResized)
{
    QWidget parent;
    auto* layout = new FlexBoxLayout(&parent, Qt::Horizontal, 10, 10, FlexBoxLayout::IndividualSize, Qt::AlignLeft);
    layout->setContentsMargins(0, 0, 0, 0);
    std::vector<Box*> boxes;
    for (int i = 0; i < 3; ++i) {
        boxes.push_back(new Box({100, 30}));
        layout->addWidget(boxes.back());
    }
    parent.resize(250, 200);
    parent.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes[2]->pos() == QPoint(0, 40); }, 5000)) << boxes[2]->pos().y();
    parent.resize(400, 200);
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes[2]->pos() == QPoint(220, 0); }, 5000));
    layout->setHorizontalSpacing(100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes[2]->pos() == QPoint(0, 40); }, 5000));
    EXPECT_EQ(boxes[1]->pos(), QPoint(200, 0));
}

TEST(FlexBoxWidget, ScrollsWhenTheItemsNeedMoreHeightThanItShows)
{
    FlexBoxWidget widget;
    EXPECT_EQ(widget.getMinimumSizePolicy(), FlexBoxWidget::MinimumWidthAndHeight);
    EXPECT_EQ(widget.widget()->property("class").toString(), QString("flexBoxLayoutContainer"));
    for (int i = 0; i < 10; ++i) {
        widget.addWidget(new Box({100, 50}));
    }
    EXPECT_EQ(widget.count(), 10);
    widget.resize(230, 120);
    widget.show();
    QScrollBar* bar = widget.verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 5000));
    EXPECT_GT(bar->maximum(), 0);
    const QSize withBar = widget.minimumSizeHint();

    // Tall enough for every row: the bar goes and the hint loses its width again.
    widget.resize(230, 400);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }, 5000));
    const QSize withoutBar = widget.minimumSizeHint();
    EXPECT_EQ(withBar.width() - withoutBar.width(), bar->sizeHint().width() + 4);

    widget.setMinimumSizePolicy(FlexBoxWidget::NoMinimumSize);
    EXPECT_LT(widget.minimumSizeHint().width(), withoutBar.width());
}

TEST(FlexBoxWidget, RemovingAndClearingDeleteTheWidgets)
{
    FlexBoxWidget widget;
    std::vector<QPointer<QWidget>> boxes;
    for (int i = 0; i < 5; ++i) {
        boxes.emplace_back(new Box({20, 20}));
        widget.addWidget(boxes.back());
    }
    auto* inserted = new Box({20, 20});
    widget.insertWidget(0, inserted);
    EXPECT_EQ(widget.getFlexBoxLayout()->itemAt(0)->widget(), inserted);
    widget.removeWidget(0);
    widget.removeWidget(-1);
    widget.removeWidget(17);
    EXPECT_EQ(widget.count(), 5);
    widget.removeWidget(2);
    EXPECT_TRUE(boxes[2].isNull());
    EXPECT_EQ(widget.count(), 4);
    widget.clear();
    EXPECT_EQ(widget.count(), 0);
    for (const auto& box : boxes) {
        EXPECT_TRUE(box.isNull());
    }
}

TEST(GuiFunctions, ClearingALayoutDeletesItsWidgetsAndNestedLayouts)
{
    QWidget parent;
    auto* outer = new QVBoxLayout(&parent);
    auto* nested = new QHBoxLayout();
    QPointer<QWidget> inNested1 = new QWidget(&parent);
    QPointer<QWidget> inNested2 = new QWidget(&parent);
    nested->addWidget(inNested1);
    nested->addWidget(inNested2);
    outer->addLayout(nested);
    QPointer<QWidget> direct = new QWidget(&parent);
    outer->addWidget(direct);
    outer->addSpacing(10);
    QPointer<QLayout> nestedGuard = nested;

    clearLayout(outer);
    EXPECT_EQ(outer->count(), 0);
    EXPECT_TRUE(inNested1.isNull());
    EXPECT_TRUE(inNested2.isNull());
    EXPECT_TRUE(direct.isNull());
    EXPECT_TRUE(nestedGuard.isNull());
    EXPECT_EQ(parent.layout(), outer);

    QPointer<QLayout> outerGuard = outer;
    outer->addWidget(new QWidget(&parent));
    destroyLayout(outer);
    EXPECT_TRUE(outerGuard.isNull());
    EXPECT_EQ(parent.layout(), nullptr);
    EXPECT_TRUE(parent.findChildren<QWidget*>().isEmpty());

    clearLayout(nullptr);
    destroyLayout(nullptr);
}

} // namespace
