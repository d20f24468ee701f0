#pragma once

#include "gui/GuiExport.h"

#include <QFrame>
#include <QMargins>
#include <memory>

class QMouseEvent;

namespace CorvaneNerith::GUI::Widgets::Bases {

class DraggableWidgetGroup;

// A frame that follows the pointer while the left button is held on it, or on its drag handle. It stays inside
// its parent less the drag-zone margins, and keeps the group's spacing from the group's other visible members.
// Subclasses that handle mouse events pass them on to keep the dragging.
class CN_GUI_EXPORT DraggableWidget : public QFrame
{
    Q_OBJECT

public:
    explicit DraggableWidget(QWidget* parent = nullptr);
    ~DraggableWidget() override;

    // Drags by this child instead of by the whole widget; null drags by the widget again. Presses on the body
    // then do nothing.
    void setDragHandle(QWidget* handle);
    QWidget* getDragHandle() const;

    void disableDragging();
    void enableDragging();
    bool draggingIsEnabled() const;

    // Bands along the parent's edges that the widget may not enter. Note the order: top, right, bottom, left.
    void setDragZoneMargins(int top, int right, int bottom, int left);
    void setDragZoneMargins(int margin);
    void setDragZoneMargins(int vertical, int horizontal);
    void setDragZoneMargins(const QMargins& margins);
    QMargins getDragZoneMargins() const;

    // The group the widget belongs to, or null.
    DraggableWidgetGroup* getGroup() const;

signals:
    // After the first movement of a drag.
    void widgetMoveStarted();
    // At the release that ends a press, whether or not the widget moved.
    void widgetMoveFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    friend class DraggableWidgetGroup;
    void setGroup(DraggableWidgetGroup* group);

    class DraggableWidgetPrivate;
    std::unique_ptr<DraggableWidgetPrivate> d;
};

} // namespace CorvaneNerith::GUI::Widgets::Bases
