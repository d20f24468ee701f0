#pragma once

#include <QOpenGLTexture>

namespace CorvaneNerith::Talvex::Visualisation::Palettes {

// A palette as a texture: the fan shader looks a colour up at the clamped intensity (across) and at the palette's
// row (down). Its texture belongs to the context current at initialisePalette; it is used on the GUI thread only.
class AbstractPalette : public QOpenGLTexture
{
public:
    AbstractPalette();
    virtual ~AbstractPalette();

    AbstractPalette(const AbstractPalette&) = delete;
    AbstractPalette& operator=(const AbstractPalette&) = delete;

    // Creates the texture: nearest for minification, linear for magnification, clamped to the edges, RGBA 8-bit.
    virtual void initialisePalette();
    // Binds it to the texture unit; the active unit stays as it was.
    virtual void bindPalette(int unit);
};

} // namespace CorvaneNerith::Talvex::Visualisation::Palettes
