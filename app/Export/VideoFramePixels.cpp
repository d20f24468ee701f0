#include "app/Export/VideoFramePixels.h"

#include "gui/Widgets/Bases/FramebufferPixels.h"

#include <QSysInfo>
#include <cstdint>
#include <cstring>
#include <utility>

namespace CorvaneNerith::TalvexLumora::VideoFramePixels {

namespace FramebufferPixels = GUI::Widgets::Bases::FramebufferPixels;

namespace {

// One row of 0xffRRGGBB words to blue, green, red bytes: four pixels at a time as three words, which is what keeps a
// full-HD frame near a millisecond.
void packRow(const std::uint32_t* in, unsigned char* out, int width)
{
    int x = 0;
    for (; x + 4 <= width; x += 4, out += 12) {
        const std::uint32_t a = in[x] & 0xffffffu;
        const std::uint32_t b = in[x + 1] & 0xffffffu;
        const std::uint32_t c = in[x + 2] & 0xffffffu;
        const std::uint32_t d = in[x + 3] & 0xffffffu;
        const std::uint32_t first = a | (b << 24);
        const std::uint32_t second = (b >> 8) | (c << 16);
        const std::uint32_t third = (c >> 16) | (d << 8);
        // Three stores of their own: one copy of an array of the three stalls on reading back what was just written.
        std::memcpy(out, &first, 4);
        std::memcpy(out + 4, &second, 4);
        std::memcpy(out + 8, &third, 4);
    }
    for (; x < width; ++x, out += 3) {
        out[0] = static_cast<unsigned char>(in[x]);
        out[1] = static_cast<unsigned char>(in[x] >> 8);
        out[2] = static_cast<unsigned char>(in[x] >> 16);
    }
}

} // namespace

QImage toBgr888(const QImage& picture, QImage into)
{
    // The packing writes its words in little-endian order; elsewhere, and from other formats, Qt converts.
    if (picture.format() != QImage::Format_RGB32 || QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
        return picture.convertToFormat(QImage::Format_BGR888);
    }
    QImage packed = FramebufferPixels::imageToFill(std::move(into), picture.size(), QImage::Format_BGR888);
    if (packed.isNull()) {
        return packed;
    }
    packed.setDevicePixelRatio(picture.devicePixelRatio());
    for (int y = 0; y < picture.height(); ++y) {
        packRow(reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y)), packed.scanLine(y), picture.width());
    }
    return packed;
}

QImage rowsAsRgb32(const QImage& picture, int first, int count, QImage into)
{
    QImage band = FramebufferPixels::imageToFill(std::move(into), QSize(picture.width(), count), QImage::Format_RGB32);
    if (band.isNull()) {
        return band;
    }
    band.setDotsPerMeterX(picture.dotsPerMeterX());
    band.setDotsPerMeterY(picture.dotsPerMeterY());
    band.setDevicePixelRatio(picture.devicePixelRatio());
    for (int y = 0; y < count; ++y) {
        const unsigned char* in = picture.constScanLine(first + y);
        auto* out = reinterpret_cast<std::uint32_t*>(band.scanLine(y));
        for (int x = 0; x < picture.width(); ++x, in += 3) {
            out[x] = 0xff000000u | (std::uint32_t {in[2]} << 16) | (std::uint32_t {in[1]} << 8) | in[0];
        }
    }
    return band;
}

void putRows(const QImage& band, QImage& picture, int first)
{
    if (band.format() != QImage::Format_RGB32 || QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
        const QImage packed = band.convertToFormat(QImage::Format_BGR888);
        for (int y = 0; y < packed.height(); ++y) {
            std::memcpy(
                picture.scanLine(first + y), packed.constScanLine(y), static_cast<std::size_t>(picture.width()) * 3);
        }
        return;
    }
    for (int y = 0; y < band.height(); ++y) {
        packRow(
            reinterpret_cast<const std::uint32_t*>(band.constScanLine(y)), picture.scanLine(first + y), band.width());
    }
}

} // namespace CorvaneNerith::TalvexLumora::VideoFramePixels
