/*
 * Holds one image's samples in a single-channel GL texture that the drawing code samples. A format
 * is chosen for the current context, upload then fills the existing storage or makes new storage,
 * and bind and release put the texture on a unit and take it off again. The stored id, size and
 * format are shared by these steps: they decide which way upload goes, and an id of 0 means there
 * is no texture.
 */
#include "talvex-visualisation/IntensityTexture.h"

#include <QOpenGLContext>

#ifndef GL_R8
#define GL_R8 0x8229
#endif
#ifndef GL_RED
#define GL_RED 0x1903
#endif
#ifndef GL_LUMINANCE8
#define GL_LUMINANCE8 0x8040
#endif

namespace CorvaneNerith::Talvex::Visualisation {

namespace {

GLint internalFormatOf(IntensityTexture::Format format)
{
    return format == IntensityTexture::Format::R8 ? GL_R8 : GL_LUMINANCE8;
}

GLenum pixelFormatOf(IntensityTexture::Format format)
{
    return format == IntensityTexture::Format::R8 ? GL_RED : GL_LUMINANCE;
}

} // namespace

IntensityTexture::Format IntensityTexture::chooseFormat(int majorVersion, bool hasTextureRg)
{
    // Version 2.1 with the extension gives R8, without it Luminance8; from 3.0 on the extension no
    // longer matters.
    return majorVersion >= 3 || hasTextureRg ? Format::R8 : Format::Luminance8;
}

IntensityTexture::Format IntensityTexture::chooseFormatForCurrentContext()
{
    const QOpenGLContext* context = QOpenGLContext::currentContext();
    // With no context there is nothing to query, so the answer is the format that needs neither
    // the version nor the extension.
    if (context == nullptr) {
        return Format::Luminance8;
    }
    return chooseFormat(context->format().majorVersion(), context->hasExtension("GL_ARB_texture_rg"));
}

void IntensityTexture::upload(
    QOpenGLFunctions& gl, int newWidth, int newHeight, const std::uint8_t* bytes, Format newFormat)
{
    // Rows are packed: without alignment 1, a beam count that is not a multiple of four would skew every row.
    GLint previousAlignment = 4;
    gl.glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // All three must match because glTexSubImage2D cannot resize or reformat storage: going from
    // 256 × 500 to 256 × 501 takes the other branch, which keeps the id and specifies the image
    // anew.
    if (id != 0 && newWidth == width && newHeight == height && newFormat == format) {
        gl.glBindTexture(GL_TEXTURE_2D, id);
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, pixelFormatOf(format), GL_UNSIGNED_BYTE, bytes);
    } else {
        if (id == 0) {
            gl.glGenTextures(1, &id);
        }
        width = newWidth;
        height = newHeight;
        format = newFormat;
        gl.glBindTexture(GL_TEXTURE_2D, id);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // The de-speckle near beam 0 must not reach the last beam, nor the apex the far range.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, internalFormatOf(format), width, height, 0, pixelFormatOf(format),
            GL_UNSIGNED_BYTE, bytes);
        ++allocations;
    }
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    // The alignment belongs to the context, not the texture, so other uploads there would
    // otherwise inherit 1.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
}

void IntensityTexture::bind(QOpenGLFunctions& gl, int unit) const
{
    gl.glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    gl.glBindTexture(GL_TEXTURE_2D, id);
    gl.glActiveTexture(GL_TEXTURE0);
}

void IntensityTexture::release(QOpenGLFunctions& gl, int unit) const
{
    gl.glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    gl.glActiveTexture(GL_TEXTURE0);
}

void IntensityTexture::destroy(QOpenGLFunctions& gl)
{
    if (id != 0) {
        gl.glDeleteTextures(1, &id);
    }
    // A zero id makes a second call do nothing in GL and sends the next upload to the allocating
    // branch; the allocation count runs on.
    id = 0;
    width = 0;
    height = 0;
}

} // namespace CorvaneNerith::Talvex::Visualisation
