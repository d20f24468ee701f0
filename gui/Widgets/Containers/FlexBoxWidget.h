#pragma once

#include "gui/GuiExport.h"

#include <QScrollArea>
#include <memory>

namespace CorvaneNerith::GUI::Layouts {
class FlexBoxLayout;
}

namespace CorvaneNerith::GUI::Widgets::Containers {

// Scroll area around one container laid out by a FlexBoxLayout. The container is kept as large as the wrapped
// items need at the viewport's size, so that they scroll when they do not fit.
class CN_GUI_EXPORT FlexBoxWidget : public QScrollArea
{
    Q_OBJECT

public:
    // What the scroll area's minimum size hint takes from its contents.
    enum MinimumSizePolicy : int
    {
        NoMinimumSize = 0,
        MinimumWidth = 1,
        MinimumHeight = 2,
        MinimumWidthAndHeight = 3,
    };

    explicit FlexBoxWidget(QWidget* parent = nullptr);
    ~FlexBoxWidget() override;

    void addWidget(QWidget* widget);
    void insertWidget(int index, QWidget* widget);
    // Deletes the widget at the index, if there is one.
    void removeWidget(int index);
    // Deletes every widget.
    void clear();
    int count() const;
    Layouts::FlexBoxLayout* getFlexBoxLayout() const;

    MinimumSizePolicy getMinimumSizePolicy() const;
    void setMinimumSizePolicy(MinimumSizePolicy policy);

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class FlexBoxWidgetPrivate;
    std::unique_ptr<FlexBoxWidgetPrivate> d;
};

} // namespace CorvaneNerith::GUI::Widgets::Containers
