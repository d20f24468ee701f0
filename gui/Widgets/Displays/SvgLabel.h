#pragma once

#include "gui/GuiExport.h"
#include "gui/Widgets/Bases/SvgWidget.h"

#include <QColor>
#include <QLabel>

class QFile;

namespace CorvaneNerith::GUI::Widgets::Displays {

// A label that draws an SVG picture, over its own text and frame, in the label's foreground colour.
class CN_GUI_EXPORT SvgLabel : public QLabel, public Bases::SvgWidget
{
    Q_OBJECT

public:
    explicit SvgLabel(QWidget* parent = nullptr);
    explicit SvgLabel(QFile& file, QWidget* parent = nullptr);
    explicit SvgLabel(QFile&& file, QWidget* parent = nullptr);
    ~SvgLabel() override;

    QColor getDefaultStrokeColour() const override;
    QColor getDefaultFillColour() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace CorvaneNerith::GUI::Widgets::Displays
