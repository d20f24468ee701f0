#include "gui/Widgets/Bases/Painting/TextureUpload.h"

#include "gui/Widgets/Bases/Painting/GlStateGuards.h"

#include <algorithm>
#include <cmath>

namespace CorvaneNerith::GUI::Widgets::Bases::Painting {

PixelReading getPixelReading(QImage::Format format)
{
    // 32-bit ARGB lies in memory as B, G, R, A on little-endian machines and as A, R, G, B elsewhere.
    constexpr bool LittleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return LittleEndian ? PixelReading {GL_BGRA, 4, QImage::Format_Invalid}
                            : PixelReading {GL_RGBA, 4, QImage::Format_RGBA8888};
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBX8888:
        return {GL_RGBA, 4, QImage::Format_Invalid};
    case QImage::Format_RGBA8888_Premultiplied:
        return {GL_RGBA, 4, QImage::Format_RGBA8888};
    case QImage::Format_RGB888:
        return LittleEndian ? PixelReading {GL_BGRA, 4, QImage::Format_RGB32}
                            : PixelReading {GL_RGBA, 4, QImage::Format_RGBX8888};
    case QImage::Format_Grayscale8:
        return {GL_LUMINANCE, 1, QImage::Format_Invalid};
    default:
        return LittleEndian ? PixelReading {GL_BGRA, 4, QImage::Format_ARGB32}
                            : PixelReading {GL_RGBA, 4, QImage::Format_RGBA8888};
    }
}

UploadPixels::UploadPixels(const QImage& image)
    : image(image)
    , reading(getPixelReading(image.format()))
{
    if (reading.convertTo != QImage::Format_Invalid && image.colorCount() > 0) {
        // A band of an indexed image would lose its colour table.
        this->image = image.convertToFormat(reading.convertTo);
        reading.convertTo = QImage::Format_Invalid;
    }
    pixels = this->image.constBits();
    if (reading.convertTo == QImage::Format_Invalid) {
        describeRows();
    }
}

void UploadPixels::upload(QOpenGLFunctions& gl, bool intoExistingStorage) const
{
    const int width = getWidth();
    const int height = getHeight();
    if (reading.convertTo == QImage::Format_Invalid) {
        UnpackLayout layout(gl, alignment, rowLength);
        if (intoExistingStorage) {
            gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, reading.format, GL_UNSIGNED_BYTE, pixels);
        } else {
            gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, reading.format, GL_UNSIGNED_BYTE, pixels);
        }
        return;
    }
    // Converted rows are 4-byte pixels, which keeps every row aligned to 4 bytes.
    UnpackLayout layout(gl, 4, 0);
    if (!intoExistingStorage) {
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, reading.format, GL_UNSIGNED_BYTE, nullptr);
    }
    const int bandRows = std::max(1, BandBytes / (width * reading.bytesPerPixel));
    for (int top = 0; top < height; top += bandRows) {
        const int rows = std::min(bandRows, height - top);
        const QImage band(image.constScanLine(top), width, rows, image.bytesPerLine(), image.format());
        const QImage converted = band.convertToFormat(reading.convertTo);
        gl.glTexSubImage2D(
            GL_TEXTURE_2D, 0, 0, top, width, rows, reading.format, GL_UNSIGNED_BYTE, converted.constBits());
    }
}

void UploadPixels::describeRows()
{
    const int rowBytes = getWidth() * reading.bytesPerPixel;
    const int stride = static_cast<int>(image.bytesPerLine());
    if (stride == rowBytes) {
        return;
    }
    for (int candidate : {2, 4, 8}) {
        if (stride == (rowBytes + candidate - 1) / candidate * candidate) {
            alignment = candidate;
            return;
        }
    }
    if (stride % reading.bytesPerPixel == 0) {
        rowLength = stride / reading.bytesPerPixel;
        return;
    }
    packed.resize(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(getHeight()));
    for (int row = 0; row < getHeight(); ++row) {
        std::copy_n(image.constScanLine(row), rowBytes,
            packed.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(rowBytes));
    }
    pixels = packed.data();
}

void applyFilter(QOpenGLFunctions& gl, ImageFilter filter)
{
    const GLint minification = filter == ImageFilter::Nearest ? GL_NEAREST : GL_LINEAR;
    const GLint magnification = filter == ImageFilter::Linear ? GL_LINEAR : GL_NEAREST;
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minification);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnification);
}

void applyNewTextureParameters(QOpenGLFunctions& gl)
{
    applyFilter(gl, ImageFilter::ByScale);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// When the image lies along the pixel axes its scale is the same everywhere, so GL's choice is known beforehand:
// naming that filter for both cases spares the rasteriser the choice at every pixel, and nearest is far cheaper than
// linear. At one texel per pixel the choice hangs on rounding, and the two filters agree only where pixel centres fall
// on texel centres: there the picture is drawn nearest, elsewhere (and for turned or perspective images) GL chooses.
ImageFilter chooseFilter(
    const QMatrix4x4& placement, int imageWidth, int imageHeight, const std::array<GLint, 4>& viewport)
{
    constexpr double OneToOne = 1e-5;
    constexpr double OnPixelEdge = 1e-3;
    const double w = placement(3, 3);
    if (placement(3, 0) != 0.0f || placement(3, 1) != 0.0f || w == 0.0 || imageWidth <= 0 || imageHeight <= 0) {
        return ImageFilter::ByScale;
    }
    // From the unit square to pixels: clip space spans the viewport.
    const double halfWidth = 0.5 * viewport[2] / w;
    const double halfHeight = 0.5 * viewport[3] / w;
    // Pixels moved per texel along the image's rows and along its columns.
    const double rowX = placement(0, 0) * halfWidth / imageWidth;
    const double rowY = placement(1, 0) * halfHeight / imageWidth;
    const double columnX = placement(0, 1) * halfWidth / imageHeight;
    const double columnY = placement(1, 1) * halfHeight / imageHeight;
    double rowScale = 0.0;
    double columnScale = 0.0;
    if (rowY == 0.0 && columnX == 0.0) {
        rowScale = std::abs(rowX);
        columnScale = std::abs(columnY);
    } else if (rowX == 0.0 && columnY == 0.0) {
        rowScale = std::abs(rowY);
        columnScale = std::abs(columnX);
    } else {
        return ImageFilter::ByScale;
    }
    const double smaller = std::min(rowScale, columnScale);
    if (smaller < 1.0 - OneToOne) {
        return ImageFilter::Linear;
    }
    if (smaller > 1.0 + OneToOne) {
        return ImageFilter::Nearest;
    }
    const auto onPixelEdge = [](double pixel) { return std::abs(pixel - std::round(pixel)) <= OnPixelEdge; };
    const double cornerX = viewport[0] + (placement(0, 3) / w + 1.0) * 0.5 * viewport[2];
    const double cornerY = viewport[1] + (placement(1, 3) / w + 1.0) * 0.5 * viewport[3];
    const bool oneToOne = std::max(rowScale, columnScale) <= 1.0 + OneToOne;
    return oneToOne && onPixelEdge(cornerX) && onPixelEdge(cornerY) ? ImageFilter::Nearest : ImageFilter::ByScale;
}

} // namespace CorvaneNerith::GUI::Widgets::Bases::Painting
