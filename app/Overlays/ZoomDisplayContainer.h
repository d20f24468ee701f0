#pragma once

#include "gui/Widgets/Bases/DraggableWidget.h"

#include <QPointer>
#include <memory>

class Ui_ZoomDisplayContainer;

namespace CorvaneNerith::GUI::Animations {
class Fade;
class Slide;
} // namespace CorvaneNerith::GUI::Animations

namespace CorvaneNerith::Talvex::Visualisation {
class ZoomDisplay;
}

namespace CorvaneNerith::TalvexLumora {

// The draggable overlay panel (406 × 350, object name "zoomDisplay") that shows the fan display's zoom view, with a
// column of zoom-in, zoom-out and reset buttons that slides and fades in while the pointer is over the panel. A double
// click on the panel asks for it to be switched off.
//
// Ownership: the panel owns the zoom view once it hosts it, so the view lives exactly as long as the panel; the fan
// display only refers to it and never deletes a view that has a parent, so whichever of the two goes first the view
// is destroyed once. GUI thread only.
class ZoomDisplayContainer : public GUI::Widgets::Bases::DraggableWidget
{
    Q_OBJECT

public:
    ZoomDisplayContainer();
    ~ZoomDisplayContainer() override;

    ZoomDisplayContainer(const ZoomDisplayContainer&) = delete;
    ZoomDisplayContainer& operator=(const ZoomDisplayContainer&) = delete;

    // Hosts the view in the place kept for it (350 × 350), becoming its Qt parent, and connects the buttons to it.
    // Only the first view is taken: a later call, or a null view, changes nothing, so the view in use is never
    // deleted from here.
    void setZoomDisplay(Talvex::Visualisation::ZoomDisplay* zoomDisplay);
    // The hosted view; null before one is set (or after something else destroyed it).
    Talvex::Visualisation::ZoomDisplay* getZoomDisplay() const;

signals:
    void requestHide();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setUpControls();

    std::unique_ptr<Ui_ZoomDisplayContainer> ui;
    std::unique_ptr<GUI::Animations::Fade> fade;
    std::unique_ptr<GUI::Animations::Slide> slide;
    // The widget in the view's place: the placeholder until a view is set.
    QPointer<QWidget> placeholder;
    QPointer<Talvex::Visualisation::ZoomDisplay> zoomDisplay;
};

} // namespace CorvaneNerith::TalvexLumora
