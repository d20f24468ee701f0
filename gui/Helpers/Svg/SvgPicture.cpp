/*
 * Joins a handler, which produces the text, with a renderer, which draws it. Loading, copying and
 * clearing touch the handler alone; prepareRenderer brings the renderer up to date.
 */
#include "gui/Helpers/Svg/SvgPicture.h"

#include "gui/Helpers/Svg/SvgFileError.h"

#include <QDebug>
#include <QFile>

namespace CorvaneNerith::GUI::Helpers::Svg {

SvgPicture::SvgPicture() = default;

SvgPicture::~SvgPicture() = default;

bool SvgPicture::load(QFile& file)
{
    try {
        // The new handler is complete before it is assigned, so an exception leaves the old one in
        // place.
        handler = std::make_unique<SvgHandler>(file);
        return true;
    } catch (const SvgFileError& error) {
        qDebug().noquote() << error.what() << file.fileName();
        return false;
    }
}

void SvgPicture::copyFrom(const SvgPicture& other)
{
    handler = other.handler ? std::make_unique<SvgHandler>(*other.handler) : nullptr;
}

void SvgPicture::clear()
{
    handler.reset();
}

bool SvgPicture::hasPicture() const
{
    return handler != nullptr;
}

QSvgRenderer& SvgPicture::prepareRenderer(const QColor& defaultStroke, const QColor& defaultFill)
{
    const QByteArray source = handler->getSource(defaultStroke, defaultFill);
    // The sharing test is quick and covers an unchanged picture; the bytes are compared only when
    // the buffers differ, as after a reload of the same file.
    if (!rendererLoaded || (!source.isSharedWith(rendererSource) && source != rendererSource)) {
        renderer.load(source);
        rendererSource = source;
        rendererLoaded = true;
    }
    return renderer;
}

const QSvgRenderer& SvgPicture::getRenderer() const
{
    return renderer;
}

} // namespace CorvaneNerith::GUI::Helpers::Svg
