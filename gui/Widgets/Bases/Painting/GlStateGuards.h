#pragma once

#include <QOpenGLFunctions>

// The painter leaves the caller's GL state as it found it: each guard sets one piece of state for a draw and puts the
// caller's back when it goes.
namespace CorvaneNerith::GUI::Widgets::Bases::Painting {

// The caller's blending, as it was. Text and images with alpha blend with source alpha, lines do not touch it.
// Opaque images are drawn with blending off: with a source alpha of 1 the blend would give the source unchanged, and
// the rasteriser then need not read the destination at all.
class Blending
{
public:
    Blending(QOpenGLFunctions& gl, bool byAlpha);
    ~Blending();
    Blending(const Blending&) = delete;
    Blending& operator=(const Blending&) = delete;

private:
    QOpenGLFunctions& gl;
    bool byAlpha;
    GLboolean wasEnabled = GL_FALSE;
    GLint sourceRgb = GL_ONE;
    GLint destinationRgb = GL_ZERO;
    GLint sourceAlpha = GL_ONE;
    GLint destinationAlpha = GL_ZERO;
};

// Binds a texture to unit 0 and puts back the caller's active unit and its unit-0 texture afterwards.
class TextureOnUnitZero
{
public:
    TextureOnUnitZero(QOpenGLFunctions& gl, GLuint texture);
    ~TextureOnUnitZero();
    TextureOnUnitZero(const TextureOnUnitZero&) = delete;
    TextureOnUnitZero& operator=(const TextureOnUnitZero&) = delete;

private:
    QOpenGLFunctions& gl;
    GLint previousUnit = GL_TEXTURE0;
    GLint previousTexture = 0;
};

// Describes an image's rows to GL as they really lie in memory. QImage pads rows to 4 bytes, but images that wrap
// outside data may be packed tightly; a wrong alignment would shear every row of a width that is not a multiple of 4.
class UnpackLayout
{
public:
    UnpackLayout(QOpenGLFunctions& gl, int alignment, int rowLength);
    ~UnpackLayout();
    UnpackLayout(const UnpackLayout&) = delete;
    UnpackLayout& operator=(const UnpackLayout&) = delete;

private:
    QOpenGLFunctions& gl;
    GLint previousAlignment = 4;
    GLint previousRowLength = 0;
};

} // namespace CorvaneNerith::GUI::Widgets::Bases::Painting
