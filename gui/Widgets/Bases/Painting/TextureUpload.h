#pragma once

#include <QImage>
#include <QMatrix4x4>
#include <QOpenGLFunctions>
#include <array>
#include <vector>

// Images into textures: how GL reads each pixel format, the upload itself, and the filter a draw is best given.
namespace CorvaneNerith::GUI::Widgets::Bases::Painting {

// How GL reads an image's pixels: directly where it can, otherwise after a conversion to straight 32-bit colour
// (premultiplied alpha is made straight, because the painter blends with source alpha). Packed 24-bit RGB is widened
// as well: the driver stores it in four bytes anyway, and Qt widens it several times faster than the driver does.
struct PixelReading
{
    GLenum format = GL_BGRA;
    int bytesPerPixel = 4;
    QImage::Format convertTo = QImage::Format_Invalid;
};

PixelReading getPixelReading(QImage::Format format);

// An image's pixels on their way into a texture. Images GL reads directly go as they lie, with the unpack layout that
// describes their rows; the others are converted a band of rows at a time, each band sent while it is still in the
// processor's cache rather than written out whole and read back.
class UploadPixels
{
public:
    explicit UploadPixels(const QImage& image);
    UploadPixels(const UploadPixels&) = delete;
    UploadPixels& operator=(const UploadPixels&) = delete;

    int getWidth() const { return image.width(); }
    int getHeight() const { return image.height(); }
    GLenum getFormat() const { return reading.format; }

    // Fills the texture bound to GL_TEXTURE_2D: replaces its storage, or only its pixels when the storage has this
    // size and was made for this pixel format.
    void upload(QOpenGLFunctions& gl, bool intoExistingStorage) const;

private:
    static constexpr int BandBytes = 256 * 1024;

    // QImage pads rows to 4 bytes, but images that wrap outside data may be packed tightly or padded otherwise.
    void describeRows();

    QImage image;
    PixelReading reading;
    const uchar* pixels = nullptr;
    int alignment = 1;
    int rowLength = 0;
    std::vector<uchar> packed;
};

// How an image's texture is filtered. GL samples with the magnification filter (nearest) where a texel covers at
// least a pixel and with the minification filter (linear) where it covers less, choosing per pixel.
enum class ImageFilter
{
    ByScale,
    Nearest,
    Linear,
};

void applyFilter(QOpenGLFunctions& gl, ImageFilter filter);
// Every texture the painter makes: filtered by scale until a draw names a filter, clamped at its edges. Applies to the
// bound texture.
void applyNewTextureParameters(QOpenGLFunctions& gl);
// The filter for an image placed by the matrix (from the unit square to clip space) in the viewport.
ImageFilter chooseFilter(
    const QMatrix4x4& placement, int imageWidth, int imageHeight, const std::array<GLint, 4>& viewport);

} // namespace CorvaneNerith::GUI::Widgets::Bases::Painting
