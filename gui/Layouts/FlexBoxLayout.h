#pragma once

#include "gui/GuiExport.h"

#include <QLayout>
#include <QList>
#include <memory>

namespace CorvaneNerith::GUI::Layouts {

// Places its items one after the other along its orientation and starts a new row (horizontal) or column
// (vertical) when the next item no longer fits. Cells take each item's size hint, or with UniformSize the
// largest width and height of all items; an item smaller than its cell sits in it by the item alignment.
class CN_GUI_EXPORT FlexBoxLayout : public QLayout
{
public:
    enum ItemLayoutType : int
    {
        IndividualSize = 0,
        UniformSize = 1,
    };

    FlexBoxLayout(QWidget* parent, Qt::Orientation orientation, int horizontalSpacing, int verticalSpacing,
        ItemLayoutType itemLayoutType, Qt::Alignment itemAlignment);
    FlexBoxLayout(Qt::Orientation orientation, int horizontalSpacing, int verticalSpacing,
        ItemLayoutType itemLayoutType, Qt::Alignment itemAlignment);
    ~FlexBoxLayout() override;

    int getHorizontalSpacing() const;
    int getVerticalSpacing() const;
    Qt::Orientation getOrientation() const;
    ItemLayoutType getItemLayoutType() const;
    Qt::Alignment getItemAlignment() const;
    void setHorizontalSpacing(int spacing);
    void setVerticalSpacing(int spacing);
    void setOrientation(Qt::Orientation orientation);
    void setItemLayoutType(ItemLayoutType type);
    void setItemAlignment(Qt::Alignment alignment);

    // An index below 0 inserts at the front, one at or past the end appends.
    void insertItem(int index, QLayoutItem* item);
    void insertWidget(int index, QWidget* widget);

    // The size the items need when laid out in a rectangle of that size at the origin.
    QSize calculateRequiredSize(const QSize& size) const;

    void invalidate() override;
    void addItem(QLayoutItem* item) override;
    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;

private:
    class FlexBoxLayoutPrivate;
    std::unique_ptr<FlexBoxLayoutPrivate> d;
};

} // namespace CorvaneNerith::GUI::Layouts
