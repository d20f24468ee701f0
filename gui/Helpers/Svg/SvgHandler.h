#pragma once

#include "gui/GuiExport.h"

#include <QByteArray>
#include <QColor>
#include <memory>
#include <string>

class QFile;

namespace CorvaneNerith::GUI::Helpers::Svg {

// The text of one SVG file with colour and opacity overrides, for the whole document (empty id) or for the one
// element carrying an id. Recolouring replaces the values of stroke, fill and opacity attributes that elements
// already carry; it never adds or removes an attribute and never touches style attributes or CSS. It runs only
// in getSource, and only after something changed.
class CN_GUI_EXPORT SvgHandler
{
public:
    // Throws SvgFileError when the file cannot be opened. The content is not examined.
    explicit SvgHandler(QFile& file);
    explicit SvgHandler(QFile&& file);
    SvgHandler(const SvgHandler& other);
    SvgHandler(SvgHandler&& other) noexcept;
    SvgHandler& operator=(const SvgHandler&) = delete;
    SvgHandler& operator=(SvgHandler&&) = delete;
    ~SvgHandler();

    void setStrokeColour(const QColor& colour, const std::string& elementId);
    void setFillColour(const QColor& colour, const std::string& elementId);
    // Opacities are held to [0, 1].
    void setOpacity(float opacity, const std::string& elementId);
    void setStrokeOpacity(float opacity, const std::string& elementId);
    void setFillOpacity(float opacity, const std::string& elementId);

    // The recoloured text, with the two colours as the document's default stroke and fill (invalid: not written).
    QByteArray getSource(QColor defaultStroke, QColor defaultFill);
    // Whether the next getSource with the same defaults would give a different text than the last one.
    bool sourceChanged() const;

private:
    class SvgHandlerPrivate;
    std::unique_ptr<SvgHandlerPrivate> d;
};

} // namespace CorvaneNerith::GUI::Helpers::Svg
