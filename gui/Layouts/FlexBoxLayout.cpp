#include "gui/Layouts/FlexBoxLayout.h"

#include <QWidget>
#include <algorithm>

namespace CorvaneNerith::GUI::Layouts {

namespace {

// A rectangle of exactly the size inside the cell, placed by the alignment; left and top win over the others.
QRect alignRect(const QRect& cell, const QSize& size, Qt::Alignment alignment)
{
    if (cell.size() == size) {
        return cell;
    }
    const int spareWidth = cell.width() - size.width();
    const int spareHeight = cell.height() - size.height();
    int x = cell.x();
    if (alignment & Qt::AlignLeft) {
        x = cell.x();
    } else if (alignment & Qt::AlignRight) {
        x = cell.x() + spareWidth;
    } else if (alignment & Qt::AlignHCenter) {
        x = cell.x() + spareWidth / 2;
    }
    int y = cell.y();
    if (alignment & Qt::AlignTop) {
        y = cell.y();
    } else if (alignment & Qt::AlignBottom) {
        y = cell.y() + spareHeight;
    } else if (alignment & Qt::AlignVCenter) {
        y = cell.y() + spareHeight / 2;
    }
    return QRect(QPoint(x, y), size);
}

} // namespace

class FlexBoxLayout::FlexBoxLayoutPrivate
{
public:
    Qt::Orientation orientation = Qt::Horizontal;
    int horizontalSpacing = 0;
    int verticalSpacing = 0;
    ItemLayoutType itemLayoutType = IndividualSize;
    Qt::Alignment itemAlignment;
    QList<QLayoutItem*> items;
    QRect cachedGeometry;
    bool dirty = true;

    QRect calculateLayout(const FlexBoxLayout* layout, const QRect& rect, bool apply)
    {
        if (apply && !dirty && !cachedGeometry.isNull()) {
            return cachedGeometry;
        }
        const QMargins margins = layout->contentsMargins();
        const QRect inner = rect.marginsRemoved(margins);
        cachedGeometry = calculateFlow(inner, apply).marginsAdded(margins);
        dirty = false;
        return cachedGeometry;
    }

private:
    QSize uniformCellSize() const
    {
        QSize largest(-1, -1);
        for (const QLayoutItem* item : items) {
            largest = largest.expandedTo(item->sizeHint());
        }
        return largest;
    }

    // Items follow one another along the orientation, a new line (row or column) starting when the next item no
    // longer fits; the first item of a line is placed even when it is too long. Rows go left to right and top to
    // bottom, columns top to bottom and left to right. Worked out in flow coordinates, x along a line and y across
    // the lines: the widget's own for rows, swapped for columns.
    QRect calculateFlow(const QRect& rect, bool apply) const
    {
        const bool rows = orientation == Qt::Horizontal;
        // Swapping the axes is its own inverse: the same calls map into flow coordinates and back.
        const auto swapped = [rows](const auto& value) { return rows ? value : value.transposed(); };
        const int spacingAlong = rows ? horizontalSpacing : verticalSpacing;
        const int spacingAcross = rows ? verticalSpacing : horizontalSpacing;
        const QPoint start = swapped(rect.topLeft());
        const QSize area = swapped(rect.size());

        QRect result(rect.topLeft(), QSize(0, 0));
        int along = start.x();
        int across = start.y();
        int lineThickness = 0;
        const QSize uniform = itemLayoutType == UniformSize ? uniformCellSize() : QSize();
        for (QLayoutItem* item : items) {
            const QSize hint = item->sizeHint();
            const QSize cell = itemLayoutType == UniformSize ? uniform : hint;
            const QSize flowCell = swapped(cell);
            int itemAlong = along;
            if (along + flowCell.width() > start.x() + area.width() - 1 && lineThickness != 0) {
                across += lineThickness + spacingAcross;
                lineThickness = 0;
                itemAlong = start.x();
            }
            along = itemAlong + flowCell.width() + spacingAlong;
            const QRect itemRect = alignRect(QRect(swapped(QPoint(itemAlong, across)), cell), hint, itemAlignment);
            result = result.united(itemRect);
            if (apply) {
                item->setGeometry(itemRect);
            }
            lineThickness = std::max(lineThickness, flowCell.height());
        }
        return result;
    }
};

FlexBoxLayout::FlexBoxLayout(QWidget* parent, Qt::Orientation orientation, int horizontalSpacing, int verticalSpacing,
    ItemLayoutType itemLayoutType, Qt::Alignment itemAlignment)
    : FlexBoxLayout(orientation, horizontalSpacing, verticalSpacing, itemLayoutType, itemAlignment)
{
    // Installed only once the private part exists: installing may already ask for a layout pass.
    if (parent) {
        parent->setLayout(this);
    }
}

FlexBoxLayout::FlexBoxLayout(Qt::Orientation orientation, int horizontalSpacing, int verticalSpacing,
    ItemLayoutType itemLayoutType, Qt::Alignment itemAlignment)
    : d(std::make_unique<FlexBoxLayoutPrivate>())
{
    d->orientation = orientation;
    d->horizontalSpacing = horizontalSpacing;
    d->verticalSpacing = verticalSpacing;
    d->itemLayoutType = itemLayoutType;
    d->itemAlignment = itemAlignment;
}

FlexBoxLayout::~FlexBoxLayout()
{
    while (!d->items.isEmpty()) {
        delete d->items.takeFirst();
    }
}

int FlexBoxLayout::getHorizontalSpacing() const
{
    return d->horizontalSpacing;
}

int FlexBoxLayout::getVerticalSpacing() const
{
    return d->verticalSpacing;
}

Qt::Orientation FlexBoxLayout::getOrientation() const
{
    return d->orientation;
}

FlexBoxLayout::ItemLayoutType FlexBoxLayout::getItemLayoutType() const
{
    return d->itemLayoutType;
}

Qt::Alignment FlexBoxLayout::getItemAlignment() const
{
    return d->itemAlignment;
}

void FlexBoxLayout::setHorizontalSpacing(int spacing)
{
    d->horizontalSpacing = spacing;
    invalidate();
}

void FlexBoxLayout::setVerticalSpacing(int spacing)
{
    d->verticalSpacing = spacing;
    invalidate();
}

void FlexBoxLayout::setOrientation(Qt::Orientation orientation)
{
    d->orientation = orientation;
    invalidate();
}

void FlexBoxLayout::setItemLayoutType(ItemLayoutType type)
{
    d->itemLayoutType = type;
    invalidate();
}

void FlexBoxLayout::setItemAlignment(Qt::Alignment alignment)
{
    d->itemAlignment = alignment;
    invalidate();
}

void FlexBoxLayout::insertItem(int index, QLayoutItem* item)
{
    d->items.insert(std::clamp(index, 0, static_cast<int>(d->items.size())), item);
    invalidate();
}

void FlexBoxLayout::insertWidget(int index, QWidget* widget)
{
    if (!widget) {
        return;
    }
    addWidget(widget);
    if (QLayoutItem* item = d->items.isEmpty() ? nullptr : d->items.takeLast()) {
        insertItem(index, item);
    }
}

QSize FlexBoxLayout::calculateRequiredSize(const QSize& size) const
{
    return d->calculateLayout(this, QRect(QPoint(0, 0), size), false).size();
}

void FlexBoxLayout::invalidate()
{
    QLayout::invalidate();
    d->dirty = true;
}

void FlexBoxLayout::addItem(QLayoutItem* item)
{
    d->items.append(item);
    invalidate();
}

Qt::Orientations FlexBoxLayout::expandingDirections() const
{
    return d->orientation == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal;
}

QSize FlexBoxLayout::minimumSize() const
{
    QSize largest(-1, -1);
    for (const QLayoutItem* item : d->items) {
        largest = largest.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return largest + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlexBoxLayout::setGeometry(const QRect& rect)
{
    // A new rectangle after a finished pass asks Qt for a fresh pass, which comes back here dirty.
    if (rect != geometry() && !d->dirty) {
        invalidate();
        return;
    }
    d->calculateLayout(this, rect, true);
    QLayout::setGeometry(rect);
}

QLayoutItem* FlexBoxLayout::itemAt(int index) const
{
    return index >= 0 && index < d->items.size() ? d->items.at(index) : nullptr;
}

QLayoutItem* FlexBoxLayout::takeAt(int index)
{
    if (index < 0 || index >= d->items.size()) {
        return nullptr;
    }
    QLayoutItem* item = d->items.takeAt(index);
    invalidate();
    return item;
}

int FlexBoxLayout::count() const
{
    return d->items.size();
}

QSize FlexBoxLayout::sizeHint() const
{
    return minimumSize();
}

} // namespace CorvaneNerith::GUI::Layouts
