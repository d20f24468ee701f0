/*
 * Wraps a flex box layout in a resizable container inside a scroll area and keeps the container's
 * minimum size in step with the wrapped items. Layout and style changes reach event(), which
 * measures the items at the viewport's size; whatever exceeds the viewport can be scrolled.
 * minimumSizeHint reports the contents' needs upwards, cut down by the policy and enlarged for
 * visible scroll bars.
 */
#include "gui/Widgets/Containers/FlexBoxWidget.h"

#include "gui/Layouts/FlexBoxLayout.h"

#include <QEvent>
#include <QScrollBar>
#include <QVariant>

namespace CorvaneNerith::GUI::Widgets::Containers {

class FlexBoxWidget::FlexBoxWidgetPrivate
{
public:
    // Belongs to the container once setLayout has been called, so it is not deleted here.
    Layouts::FlexBoxLayout* layout = nullptr;
    MinimumSizePolicy minimumSizePolicy = MinimumWidthAndHeight;
};

FlexBoxWidget::FlexBoxWidget(QWidget* parent)
    : QScrollArea(parent)
    , d(std::make_unique<FlexBoxWidgetPrivate>())
{
    d->layout = new Layouts::FlexBoxLayout(
        Qt::Horizontal, 0, 0, Layouts::FlexBoxLayout::IndividualSize, Qt::AlignLeft | Qt::AlignTop);

    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lets the container grow with the viewport; its minimum size, set in event(), is what makes
    // the bars appear.
    setWidgetResizable(true);
    setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);

    auto* container = new QWidget(this);
    container->setProperty("class", "flexBoxLayoutContainer");
    container->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    container->setAutoFillBackground(false);
    container->setContentsMargins(0, 0, 0, 0);
    container->setLayout(d->layout);
    setWidget(container);
    d->layout->setContentsMargins(0, 0, 0, 0);

    horizontalScrollBar()->installEventFilter(this);
    verticalScrollBar()->installEventFilter(this);
}

FlexBoxWidget::~FlexBoxWidget() = default;

void FlexBoxWidget::addWidget(QWidget* widget)
{
    d->layout->addWidget(widget);
}

void FlexBoxWidget::insertWidget(int index, QWidget* widget)
{
    d->layout->insertWidget(index, widget);
}

void FlexBoxWidget::removeWidget(int index)
{
    // takeAt hands the item over to the caller, so both the item and its widget are deleted here;
    // an item without a widget gives null, which delete accepts.
    QLayoutItem* item = d->layout->takeAt(index);
    if (!item) {
        return;
    }
    delete item->widget();
    delete item;
}

void FlexBoxWidget::clear()
{
    // Index 0 is taken each time because the following items move up.
    while (d->layout->count() > 0) {
        removeWidget(0);
    }
}

int FlexBoxWidget::count() const
{
    return d->layout->count();
}

Layouts::FlexBoxLayout* FlexBoxWidget::getFlexBoxLayout() const
{
    return d->layout;
}

FlexBoxWidget::MinimumSizePolicy FlexBoxWidget::getMinimumSizePolicy() const
{
    return d->minimumSizePolicy;
}

void FlexBoxWidget::setMinimumSizePolicy(MinimumSizePolicy policy)
{
    if (policy != d->minimumSizePolicy) {
        d->minimumSizePolicy = policy;
        updateGeometry();
    }
}

bool FlexBoxWidget::event(QEvent* event)
{
    // The container needs as much room as the items take when wrapped at the viewport's size; anything beyond
    // the viewport scrolls.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::LayoutRequest) {
        if (QWidget* container = widget()) {
            // Wrapping depends on the width on offer: items that share a row in a wide viewport
            // need more rows, and so more height, in a narrow one.
            container->setMinimumSize(d->layout->calculateRequiredSize(viewport()->size()));
        }
        updateGeometry();
    }
    return QScrollArea::event(event);
}

bool FlexBoxWidget::eventFilter(QObject* watched, QEvent* event)
{
    // A scroll bar that appears or goes changes the room the contents need.
    if ((watched == horizontalScrollBar() || watched == verticalScrollBar())
        && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        updateGeometry();
    }
    return QObject::eventFilter(watched, event);
}

QSize FlexBoxWidget::minimumSizeHint() const
{
    const QSize base = QScrollArea::minimumSizeHint();
    QSize contents = widget() ? widget()->minimumSizeHint() : QSize(0, 0);
    // The policy drops the axes it does not cover before the scroll bars are added, so a visible
    // bar counts under every policy.
    if (d->minimumSizePolicy == NoMinimumSize || d->minimumSizePolicy == MinimumHeight) {
        contents.setWidth(0);
    }
    if (d->minimumSizePolicy == NoMinimumSize || d->minimumSizePolicy == MinimumWidth) {
        contents.setHeight(0);
    }
    if (horizontalScrollBar()->isVisible()) {
        contents.rheight() += horizontalScrollBar()->sizeHint().height() + 4;
    }
    if (verticalScrollBar()->isVisible()) {
        contents.rwidth() += verticalScrollBar()->sizeHint().width() + 4;
    }
    const QMargins margins = viewportMargins();
    contents += QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    // The larger value wins on each axis. With MinimumWidth, contents of 200 by 120 become 200 by
    // 0; a visible vertical bar 16 wide makes that 220 by 0, and a base hint of 76 by 76 gives 220
    // by 76.
    return contents.expandedTo(base);
}

void FlexBoxWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (QWidget* container = widget()) {
        // A new viewport size can change the wrapping, so the container's geometry is marked as
        // out of date.
        container->updateGeometry();
    }
}

} // namespace CorvaneNerith::GUI::Widgets::Containers
