#pragma once

#include "gui/GuiExport.h"

#include <QIconEngine>
#include <memory>
#include <string>

class SvgIconEnginePrivate;

// An icon engine that draws a recolourable SVG picture in the current style's label colour, so that icons of
// tool buttons, menus and item views follow the colour theme. One picture serves every size, mode and state.
// Owns a hidden widget: create, paint and destroy on the GUI thread only.
class CN_GUI_EXPORT SvgIconEngine : public QIconEngine
{
public:
    SvgIconEngine();
    ~SvgIconEngine() override;

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    // Replaces the picture and drops its overrides; a file that cannot be opened removes the picture.
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    void virtual_hook(int id, void* data) override;

    // Ignored without a picture.
    void setStrokeColour(const QColor& colour, const std::string& elementId);
    void setFillColour(const QColor& colour, const std::string& elementId);
    void setOpacity(float opacity, const std::string& elementId);
    void setStrokeOpacity(float opacity, const std::string& elementId);
    void setFillOpacity(float opacity, const std::string& elementId);

private:
    std::unique_ptr<SvgIconEnginePrivate> d;
};
