#include "talvex-visualisation/Palettes/AbstractPalette.h"

namespace CorvaneNerith::Talvex::Visualisation::Palettes {

AbstractPalette::AbstractPalette()
    : QOpenGLTexture(QOpenGLTexture::Target2D)
{
}

AbstractPalette::~AbstractPalette() = default;

void AbstractPalette::initialisePalette()
{
    // A texture left from a context that has gone cannot be reused; a new one starts from scratch.
    if (isCreated()) {
        destroy();
    }
    create();
    setMinificationFilter(QOpenGLTexture::Nearest);
    setMagnificationFilter(QOpenGLTexture::Linear);
    setWrapMode(QOpenGLTexture::ClampToEdge);
    setFormat(QOpenGLTexture::RGBA8_UNorm);
}

void AbstractPalette::bindPalette(int unit)
{
    bind(static_cast<uint>(unit), QOpenGLTexture::ResetTextureUnit);
}

} // namespace CorvaneNerith::Talvex::Visualisation::Palettes
