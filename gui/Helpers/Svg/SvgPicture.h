#pragma once

#include "gui/Helpers/Svg/SvgHandler.h"

#include <QByteArray>
#include <QSvgRenderer>
#include <memory>
#include <string>

class QColor;
class QFile;

namespace CorvaneNerith::GUI::Helpers::Svg {

// One recolourable SVG picture and the renderer that draws it, as the toolkit's SVG widgets and icons hold them.
// Parsing a picture costs far more than drawing it: the renderer takes a text only when it differs from the one it
// holds, so repainting an unchanged picture only draws.
class SvgPicture
{
public:
    SvgPicture();
    ~SvgPicture();
    SvgPicture(const SvgPicture&) = delete;
    SvgPicture& operator=(const SvgPicture&) = delete;

    // Replaces the picture and its overrides. A file that cannot be opened is reported on the debug output, the
    // picture stays as it was and the answer is false.
    bool load(QFile& file);
    // Takes over a copy of the other's picture and overrides, or no picture when it has none. The renderer keeps
    // what it holds until the next prepareRenderer.
    void copyFrom(const SvgPicture& other);
    void clear();

    bool hasPicture() const;
    // Sets one override through the handler's setter; ignored without a picture. True while the picture has
    // changes that the renderer has not taken yet.
    template <typename Value>
    bool setOverride(void (SvgHandler::*setter)(Value, const std::string&), Value value, const std::string& elementId)
    {
        if (!handler) {
            return false;
        }
        (handler.get()->*setter)(value, elementId);
        return handler->sourceChanged();
    }

    // The renderer holding the picture in these default colours. Needs a picture.
    QSvgRenderer& prepareRenderer(const QColor& defaultStroke, const QColor& defaultFill);
    // The renderer as the last prepareRenderer left it.
    const QSvgRenderer& getRenderer() const;

private:
    std::unique_ptr<SvgHandler> handler;
    QSvgRenderer renderer;
    QByteArray rendererSource;
    bool rendererLoaded = false;
};

} // namespace CorvaneNerith::GUI::Helpers::Svg
