#pragma once

#include "gui/GuiExport.h"

#include <QColor>
#include <QSize>
#include <memory>
#include <string>

class QFile;
class QPainter;
class QRectF;
class QWidget;

namespace CorvaneNerith::GUI::Widgets::Bases {

// Mix-in that gives a widget one recolourable SVG picture. The derived widget supplies the picture's default
// colours and calls renderSvg from its paint event. Destroyed only through the derived widget.
class CN_GUI_EXPORT SvgWidget
{
public:
    enum HorizontalAlignment : int
    {
        Left = 0,
        HorizontalCentre = 1,
        Right = 2,
    };
    enum VerticalAlignment : int
    {
        Top = 0,
        VerticalCentre = 1,
        Bottom = 2,
    };

    explicit SvgWidget(QWidget* target);
    // Load at construction; the picture takes its default colours at the first render, because the derived
    // widget that answers for them does not exist yet.
    SvgWidget(QWidget* target, QFile& file);
    SvgWidget(QWidget* target, QFile&& file);
    SvgWidget(const SvgWidget&) = delete;
    SvgWidget& operator=(const SvgWidget&) = delete;

    // Replaces the picture and its overrides. A file that cannot be opened is reported on the debug output and
    // the previous picture stays. The picture is coloured and parsed for drawing when it is first drawn or measured:
    // a widget is usually styled, and so coloured differently, between its loading and its first paint, and many are
    // never shown at all.
    void loadImage(QFile& file);
    void loadImage(QFile&& file);
    // The picture's own size; invalid before the first successful load.
    QSize getSvgSize() const;

    HorizontalAlignment getHorizontalAlignment() const;
    VerticalAlignment getVerticalAlignment() const;
    void setHorizontalAlignment(HorizontalAlignment alignment);
    void setVerticalAlignment(VerticalAlignment alignment);

    // Overrides for the element with the id, or the whole picture for an empty id. Ignored without a picture,
    // and not remembered for a later one.
    void setStrokeColour(const QColor& colour, const std::string& elementId);
    void setFillColour(const QColor& colour, const std::string& elementId);
    void setOpacity(float opacity, const std::string& elementId);
    void setStrokeOpacity(float opacity, const std::string& elementId);
    void setFillOpacity(float opacity, const std::string& elementId);

    // Gives the other widget a copy of this picture with its overrides and alignments (or removes its picture
    // when this widget has none).
    void applyTo(SvgWidget* other) const;

    // Draws the picture, keeping its proportions, into the rectangle at the alignments.
    void renderSvg(QPainter* painter, const QRectF& rectangle);

    virtual QColor getDefaultStrokeColour() const = 0;
    virtual QColor getDefaultFillColour() const = 0;

protected:
    ~SvgWidget();

private:
    class SvgWidgetPrivate;
    std::unique_ptr<SvgWidgetPrivate> d;
};

} // namespace CorvaneNerith::GUI::Widgets::Bases
