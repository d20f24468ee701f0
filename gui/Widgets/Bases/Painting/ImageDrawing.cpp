/*
 * Draws an image as one textured quad. Depending on the cache mode, drawImage takes its entry from
 * a cache ordered by last use or refills the single streaming texture, and drawImageEntry draws
 * whichever entry came back. The list, its index by key and the byte total describe the same
 * cached textures and must change together. A null entry means there is no texture, and nothing is
 * drawn.
 */
#include "gui/Widgets/Bases/OpenGLWidget.h"
#include "gui/Widgets/Bases/Painting/GlStateGuards.h"
#include "gui/Widgets/Bases/Painting/OpenGLWidgetPainterPrivate.h"

#include <array>

namespace CorvaneNerith::GUI::Widgets::Bases {

using namespace Painting;

void OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::drawImage(
    float x, float y, float w, float h, const QImage& image, bool raw)
{
    if (!imageProgramReady || image.isNull()) {
        return;
    }
    // An open text run keeps its program, vertex arrays and blending in place, so it has to end
    // before the image sets its own.
    endTextRun();
    auto* entry = imageCacheMode == NoCache ? streamImage(image, x, y, w, h) : findOrCacheImage(image, x, y, w, h);
    if (entry != nullptr) {
        drawImageEntry(*entry, raw);
    }
}

OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::ImageCacheEntry*
OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::findOrCacheImage(
    const QImage& image, float x, float y, float w, float h)
{
    // Qt gives an image a new key when its pixels change, so an altered image is uploaded afresh
    // and its former entry ages out.
    const qint64 key = image.cacheKey();
    const auto found = imageCacheIndex.find(key);
    if (found != imageCacheIndex.end()) {
        // Splicing moves the list node without copying it, so the iterator held in the index stays
        // valid.
        imageCache.splice(imageCache.begin(), imageCache, found->second);
        return &imageCache.front();
    }
    const GLuint texture = uploadTexture(image);
    // A failed upload leaves no entry behind, so the next draw tries again.
    if (texture == 0) {
        return nullptr;
    }
    imageCache.push_front(
        {key, texture, image.width(), image.height(), !image.hasAlphaChannel(), ImageFilter::ByScale, x, y, w, h});
    imageCacheIndex.emplace(key, imageCache.begin());
    imageCacheBytes += imageCache.front().getBytes();
    // Keeping one entry protects the image just added, even if it alone exceeds the byte limit,
    // and with it the pointer returned below.
    evictBeyondLimits(1);
    return &imageCache.front();
}

OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::ImageCacheEntry*
OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::streamImage(const QImage& image, float x, float y, float w, float h)
{
    if (!fitsTexture(image)) {
        return nullptr;
    }
    const UploadPixels pixels(image);
    ImageCacheEntry& entry = streamEntry;
    const bool fresh = entry.texture == 0;
    if (fresh) {
        glGenTextures(1, &entry.texture);
    }
    // The parameters and the upload act on the bound texture, and a fresh name becomes a 2D
    // texture only with its first bind.
    TextureOnUnitZero binding(*this, entry.texture);
    if (fresh) {
        applyNewTextureParameters(*this);
        entry.filter = ImageFilter::ByScale;
    }
    // The driver picks the storage's layout by the format the pixels first came in; refilling it in another format
    // would convert every pixel.
    const bool sameStorage = !fresh && pixels.getWidth() == entry.width && pixels.getHeight() == entry.height
        && pixels.getFormat() == streamFormat;
    pixels.upload(*this, sameStorage);
    // The entry takes the new size and format only now, because the comparison above needs those
    // of the previous upload.
    entry.key = image.cacheKey();
    entry.width = pixels.getWidth();
    entry.height = pixels.getHeight();
    entry.opaque = !image.hasAlphaChannel();
    streamFormat = pixels.getFormat();
    entry.x = x;
    entry.y = y;
    entry.w = w;
    entry.h = h;
    return &entry;
}

void OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::evictBeyondLimits(std::size_t keep)
{
    while (imageCache.size() > keep && (imageCache.size() > maxCachedImages || imageCacheBytes > maxCachedImageBytes)) {
        // This refers into the list's last node, so its texture, size and key must all be used
        // before pop_back destroys it.
        const ImageCacheEntry& oldest = imageCache.back();
        glDeleteTextures(1, &oldest.texture);
        imageCacheBytes -= oldest.getBytes();
        imageCacheIndex.erase(oldest.key);
        imageCache.pop_back();
    }
}

void OpenGLWidgetPainter::OpenGLWidgetPainterPrivate::drawImageEntry(ImageCacheEntry& entry, bool raw)
{
    QMatrix4x4 matrix;
    if (!raw) {
        matrix = widget.getCurrentProjection();
    }
    // The scale reaches the vertices first, then the move. With y = 10 and h = 4, a vertex at
    // height 0 lands on 6 and one at 1 lands on 10.
    matrix.translate(entry.x, entry.y - entry.h);
    matrix.scale(entry.w, entry.h);
    std::array<GLint, 4> viewport {};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    const ImageFilter filter = chooseFilter(matrix, entry.width, entry.height, viewport);

    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    imageProgram.bind();
    enableTexturedVertices();
    {
        TextureOnUnitZero binding(*this, entry.texture);
        // The filter is stored in the texture object, so the entry remembers it and GL is told
        // only of a change, while the texture is bound.
        if (filter != entry.filter) {
            applyFilter(*this, filter);
            entry.filter = filter;
        }
        glUniform1i(imageTexture, 0);
        glUniformMatrix4fv(imageProjection, 1, GL_FALSE, matrix.constData());
        Blending blending(*this, !entry.opaque);
        glDrawArrays(GL_TRIANGLES, 0, VerticesPerQuad);
    }
    glDisableVertexAttribArray(TextureCoordsLocation);
    glDisableVertexAttribArray(PositionLocation);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    imageProgram.release();
}

} // namespace CorvaneNerith::GUI::Widgets::Bases
