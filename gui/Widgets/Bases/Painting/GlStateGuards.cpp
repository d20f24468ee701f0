/*
 * Changes a piece of GL state in each constructor and puts the caller's value back in the
 * destructor: blending, the texture on unit 0, and how pixel rows are unpacked. The saved values
 * live in the guard, the state itself in GL. Guards over the same state must therefore end in the
 * reverse order of their making, and in the context they began in.
 */
#include "gui/Widgets/Bases/Painting/GlStateGuards.h"

namespace CorvaneNerith::GUI::Widgets::Bases::Painting {

Blending::Blending(QOpenGLFunctions& gl, bool byAlpha)
    : gl(gl)
    , byAlpha(byAlpha)
{
    wasEnabled = gl.glIsEnabled(GL_BLEND);
    if (!byAlpha) {
        if (wasEnabled) {
            gl.glDisable(GL_BLEND);
        }
        return;
    }
    // Colour and alpha factors are read separately because the caller may have set them apart, and
    // glBlendFunc below overwrites both pairs.
    gl.glGetIntegerv(GL_BLEND_SRC_RGB, &sourceRgb);
    gl.glGetIntegerv(GL_BLEND_DST_RGB, &destinationRgb);
    gl.glGetIntegerv(GL_BLEND_SRC_ALPHA, &sourceAlpha);
    gl.glGetIntegerv(GL_BLEND_DST_ALPHA, &destinationAlpha);
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

Blending::~Blending()
{
    if (!byAlpha) {
        if (wasEnabled) {
            gl.glEnable(GL_BLEND);
        }
        return;
    }
    gl.glBlendFuncSeparate(static_cast<GLenum>(sourceRgb), static_cast<GLenum>(destinationRgb),
        static_cast<GLenum>(sourceAlpha), static_cast<GLenum>(destinationAlpha));
    if (!wasEnabled) {
        gl.glDisable(GL_BLEND);
    }
}

TextureOnUnitZero::TextureOnUnitZero(QOpenGLFunctions& gl, GLuint texture)
    : gl(gl)
{
    // The active unit is read before the switch and the binding after it: GL_TEXTURE_BINDING_2D
    // answers for whichever unit is active.
    gl.glGetIntegerv(GL_ACTIVE_TEXTURE, &previousUnit);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
}

TextureOnUnitZero::~TextureOnUnitZero()
{
    // The bind goes to the active unit, so unit 0 must get its texture back before the caller's
    // unit returns.
    gl.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    gl.glActiveTexture(static_cast<GLenum>(previousUnit));
}

UnpackLayout::UnpackLayout(QOpenGLFunctions& gl, int alignment, int rowLength)
    : gl(gl)
{
    gl.glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    gl.glGetIntegerv(GL_UNPACK_ROW_LENGTH, &previousRowLength);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
}

UnpackLayout::~UnpackLayout()
{
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, previousRowLength);
}

} // namespace CorvaneNerith::GUI::Widgets::Bases::Painting
