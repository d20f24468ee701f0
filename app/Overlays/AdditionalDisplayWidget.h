#pragma once

#include "gui/Widgets/Bases/DraggableWidget.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

class QLabel;

namespace CorvaneNerith::GUI::Animations {
class Fade;
}

namespace CorvaneNerith::TalvexLumora {

// The base of the overlay displays that float over the fan display: a panel that the operator drags, resizes from
// its bottom-right corner (never below what its contents need), and switches off with a double click (the manager
// answers requestHide). It fades in and out in 200 ms.
//
// A display never shrinks by itself: when a new value needs more room, it grows to fit (growToFit).
// A display that shows a sonar's or a log file's values shows none of them once the next sonar or log file begins
// (clearReadings): exactly what it showed when it was built. GUI thread only.
class AdditionalDisplayWidget : public GUI::Widgets::Bases::DraggableWidget
{
    Q_OBJECT

public:
    // The square at the bottom-right corner that resizes the display, in pixels.
    static constexpr int resizeCornerSize = 16;
    static constexpr int fadeDurationMs = 200;

    explicit AdditionalDisplayWidget(QWidget* parent = nullptr);
    ~AdditionalDisplayWidget() override;

    AdditionalDisplayWidget(const AdditionalDisplayWidget&) = delete;
    AdditionalDisplayWidget& operator=(const AdditionalDisplayWidget&) = delete;

    // Whether the display is shown or fading in: false once a fade-out has started, so that a display on its way out
    // counts as switched off.
    bool isShownOnParent() const;

signals:
    void requestHide();

public slots:
    // true: shown at once and faded in; false: faded out, then hidden.
    void setWidgetVisibility(bool visible);
    // Another sonar or log file begins: no value of the one before stays. Every label kept by keepFormTexts shows its
    // text of then again; the size stays.
    virtual void clearReadings();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    // Widens (and heightens) the display to its contents when they need more room than it has; true when it grew.
    bool growToFit();
    // The texts of every label now are those of no value yet: called once the form is built.
    void keepFormTexts();

private:
    bool isInResizeCorner(const QPoint& position) const;

    std::unique_ptr<GUI::Animations::Fade> fade;
    bool inResizeZone = false;
    bool resizing = false;
    bool fadingOut = false;
    int lastMouseX = 0;
    int lastMouseY = 0;
    std::vector<std::pair<QPointer<QLabel>, QString>> formTexts;
};

} // namespace CorvaneNerith::TalvexLumora
