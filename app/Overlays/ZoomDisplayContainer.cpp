/*
 * Hosts a zoom view made elsewhere in the place of a form placeholder and connects three buttons
 * to it. The placeholder pointer doubles as the state: once a view has replaced the placeholder it
 * is null, and further views are turned away. Separately, the pointer entering or leaving the
 * panel runs a slide and a fade together on the button column. A double click only emits a signal;
 * hiding is left to whoever receives it.
 */
#include "app/Overlays/ZoomDisplayContainer.h"

#include "gui/Animations/Fade.h"
#include "gui/Animations/Slide.h"
#include "talvex-visualisation/ZoomDisplay.h"
#include "ui_ZoomDisplayContainer.h"

#include <QFile>
#include <QLayoutItem>
#include <QMouseEvent>

namespace CorvaneNerith::TalvexLumora {

namespace {

using GUI::Animations::Fade;
using GUI::Animations::Slide;
using GUI::Widgets::Bases::ScalableWidget;
using Talvex::Visualisation::ZoomDisplay;

constexpr int viewSide = 350;
constexpr int animationMs = 150;
constexpr int slideDistancePx = 46;

} // namespace

ZoomDisplayContainer::ZoomDisplayContainer()
    : DraggableWidget(nullptr)
    , ui(std::make_unique<Ui_ZoomDisplayContainer>())
{
    ui->setupUi(this);
    // Kept in a QPointer, which turns null when the placeholder is deleted; setZoomDisplay relies
    // on that to tell whether the place is still free.
    placeholder = ui->zoomDisplay;
    for (auto* button : {ui->zoomIn, ui->zoomOut, ui->reset}) {
        button->setScalingMode(ScalableWidget::NoScaling);
    }
    setObjectName(QStringLiteral("zoomDisplay"));
    fade = std::make_unique<Fade>(ui->controls, 0.0f, 1.0f, animationMs, false);
    slide = std::make_unique<Slide>(ui->controls, Slide::OutMovingRight, slideDistancePx, animationMs);
    // The pointer has not entered yet, so the column starts faded out.
    fade->fadeOut();
    ui->zoomIn->loadImage(QFile(QStringLiteral(":/corvane-icons/Display-Controls/ZoomIn.svg")));
    ui->zoomOut->loadImage(QFile(QStringLiteral(":/corvane-icons/Display-Controls/ZoomOut.svg")));
    ui->reset->loadImage(QFile(QStringLiteral(":/corvane-icons/General/Reset.svg")));
    ui->zoomIn->setToolTip(QStringLiteral("Zoom in"));
    ui->zoomOut->setToolTip(QStringLiteral("Zoom out"));
    ui->reset->setToolTip(QStringLiteral("Reset pan and zoom"));
}

// The animations go before the column they animate, which Qt deletes with the panel after this body.
ZoomDisplayContainer::~ZoomDisplayContainer() = default;

void ZoomDisplayContainer::setZoomDisplay(ZoomDisplay* zoomDisplay)
{
    if (zoomDisplay == nullptr || placeholder.isNull()) {
        return;
    }
    zoomDisplay->resize(viewSide, viewSide);
    // The search is recursive because the placeholder may sit in a nested layout. A null result
    // means it was not found; the placeholder then stays, and a later call can still succeed.
    QLayoutItem* replaced = layout()->replaceWidget(placeholder, zoomDisplay, Qt::FindChildrenRecursively);
    if (replaced == nullptr) {
        return;
    }
    // replaceWidget hands the old layout item to the caller. Deleting the item does not delete its
    // widget, so the placeholder goes separately.
    delete replaced;
    // From here on ui->zoomDisplay points to a deleted widget; use the zoomDisplay member instead.
    delete placeholder.data();
    this->zoomDisplay = zoomDisplay;
    // Comes after the assignment because the connections are made to the member.
    setUpControls();
}

ZoomDisplay* ZoomDisplayContainer::getZoomDisplay() const
{
    return zoomDisplay.data();
}

void ZoomDisplayContainer::setUpControls()
{
    // Qt drops these connections when the view is destroyed, so the buttons then simply do
    // nothing.
    connect(ui->zoomIn, &QAbstractButton::clicked, zoomDisplay, &ZoomDisplay::zoomIn);
    connect(ui->zoomOut, &QAbstractButton::clicked, zoomDisplay, &ZoomDisplay::zoomOut);
    connect(ui->reset, &QAbstractButton::clicked, zoomDisplay, &ZoomDisplay::reset);
}

void ZoomDisplayContainer::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Accepting keeps the double click from travelling on to a parent widget.
    event->accept();
    Q_EMIT requestHide();
}

void ZoomDisplayContainer::enterEvent(QEvent* event)
{
    DraggableWidget::enterEvent(event);
    // Into the panel's bottom-left corner, from 46 pixels to the right of it.
    ui->controls->move(0, height() - ui->controls->height());
    // One Slide object serves both ways, so the direction must be set before each start.
    slide->setDirection(Slide::InMovingLeft);
    slide->slide();
    fade->fadeIn();
}

void ZoomDisplayContainer::leaveEvent(QEvent* event)
{
    DraggableWidget::leaveEvent(event);
    slide->setDirection(Slide::OutMovingRight);
    slide->slide();
    fade->fadeOut();
}

} // namespace CorvaneNerith::TalvexLumora
