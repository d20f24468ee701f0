#pragma once

#include "gui/GuiExport.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <memory>
#include <string>

class SvgIconEngine;

namespace CorvaneNerith::GUI::Helpers::Svg {

// Makes QIcons that draw a recolourable SVG file in the theme's label colour. Overrides apply to icons handed
// out afterwards; icons handed out before keep what they had.
class CN_GUI_EXPORT SvgIcon
{
public:
    explicit SvgIcon(const QString& fileName);
    SvgIcon(const SvgIcon& other);
    SvgIcon& operator=(const SvgIcon& other);
    ~SvgIcon();

    SvgIcon& setStrokeColour(const QColor& colour, const std::string& elementId);
    SvgIcon& setFillColour(const QColor& colour, const std::string& elementId);
    SvgIcon& setOpacity(float opacity, const std::string& elementId);
    SvgIcon& setStrokeOpacity(float opacity, const std::string& elementId);
    SvgIcon& setFillOpacity(float opacity, const std::string& elementId);

    QIcon getIcon() const;
    operator QIcon() const;

private:
    std::unique_ptr<SvgIconEngine> engine;
};

// An icon of the file in the theme's label colour; null when the file cannot be opened.
CN_GUI_EXPORT QIcon createSvgIcon(const QString& fileName);

} // namespace CorvaneNerith::GUI::Helpers::Svg
