#pragma once

#include "gui/GuiExport.h"
#include "gui/Widgets/Bases/ScalableWidget.h"
#include "gui/Widgets/Bases/SvgWidget.h"

#include <QAbstractButton>
#include <QColor>

class QFile;

namespace CorvaneNerith::GUI::Widgets::Buttons {

// Icon button: the picture takes the palette's foreground colour, and the accent foreground colour while the
// button is down or checked. Sized in base units on every resize unless its scaling mode is none.
class CN_GUI_EXPORT SvgButton : public QAbstractButton, public Bases::SvgWidget, public Bases::ScalableWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor accentForegroundColour READ getAccentForegroundColour WRITE setAccentForegroundColour)

public:
    explicit SvgButton(QWidget* parent = nullptr);
    explicit SvgButton(QFile& file, QWidget* parent = nullptr);
    explicit SvgButton(QFile&& file, QWidget* parent = nullptr);
    ~SvgButton() override;

    // Invalid while nothing (the style sheet, as a rule) has set it.
    QColor getAccentForegroundColour() const;
    void setAccentForegroundColour(const QColor& colour);

    QColor getDefaultStrokeColour() const override;
    QColor getDefaultFillColour() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace CorvaneNerith::GUI::Widgets::Buttons
