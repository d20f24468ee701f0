#pragma once

#include "gui/GuiExport.h"

#include <QFrame>

namespace CorvaneNerith::GUI::Widgets::AddOns {

// The grip a floating panel is dragged by. A double click asks the panel to go back where it belongs.
class CN_GUI_EXPORT FloatingWidgetHandle : public QFrame
{
    Q_OBJECT

public:
    explicit FloatingWidgetHandle(QWidget* parent = nullptr);
    ~FloatingWidgetHandle() override;

public slots:
    void applyActiveStyle();
    void applyInactiveStyle();

signals:
    // A double click with the left button.
    void dockWidget();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void applyStyleClass(const char* styleClass);
};

} // namespace CorvaneNerith::GUI::Widgets::AddOns
