// The pixels of a video frame as the writer takes them: exactly what Qt's own conversion gives.
#include "app/Export/VideoFramePixels.h"

#include <QImage>
#include <cstring>
#include <gtest/gtest.h>

using CorvaneNerith::TalvexLumora::VideoFramePixels::putRows;
using CorvaneNerith::TalvexLumora::VideoFramePixels::rowsAsRgb32;
using CorvaneNerith::TalvexLumora::VideoFramePixels::toBgr888;

namespace {

// Every pixel different, with every channel value occurring, and an alpha byte that must not leak into the result.
QImage patterned(const QSize& size, QImage::Format format)
{
    QImage picture(size, format);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int i = y * size.width() + x;
            picture.setPixel(x, y,
                qRgba((i * 7) % 256, (i * 13 + 5) % 256, (i * 29 + 11) % 256,
                    format == QImage::Format_RGB32 ? 255 : 200));
        }
    }
    return picture;
}

TEST(VideoFramePixelsTest, SameBytesAsQtsConversion)
{
    const struct
    {
        const char* name;
        QSize size;
        QImage::Format format;
    } cases[] = {
        {"full HD", {1920, 1080}, QImage::Format_RGB32},
        // Rows whose width leaves one, two or three pixels after the last group of four.
        {"width 1", {1, 3}, QImage::Format_RGB32},
        {"width 5", {5, 2}, QImage::Format_RGB32},
        {"width 6", {6, 2}, QImage::Format_RGB32},
        {"width 7", {7, 2}, QImage::Format_RGB32},
        {"translucent", {9, 4}, QImage::Format_ARGB32_Premultiplied},
        {"empty", {0, 0}, QImage::Format_RGB32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = patterned(c.size, c.format);
        const QImage packed = toBgr888(picture);
        const QImage expected = picture.convertToFormat(QImage::Format_BGR888);
        ASSERT_EQ(packed.format(), expected.format());
        ASSERT_EQ(packed.size(), c.size);
        for (int y = 0; y < c.size.height(); ++y) {
            ASSERT_EQ(std::memcmp(packed.constScanLine(y), expected.constScanLine(y),
                          static_cast<std::size_t>(3 * c.size.width())),
                0)
                << "row " << y;
        }
    }
}

// A frame's memory is reused only when nothing else holds it: a frame still waiting to be written keeps its pixels.
TEST(VideoFramePixelsTest, ReusesOnlyAnUnsharedFrame)
{
    const QImage first = patterned({8, 2}, QImage::Format_RGB32);
    const QImage second = first.mirrored(true, false);

    QImage kept = toBgr888(first);
    const uchar* memory = kept.constBits();
    const QImage reused = toBgr888(second, std::move(kept));
    EXPECT_EQ(reused.constBits(), memory);
    EXPECT_EQ(reused, second.convertToFormat(QImage::Format_BGR888));

    const QImage held = reused;
    const QImage fresh = toBgr888(first, held);
    EXPECT_NE(fresh.constBits(), held.constBits());
    EXPECT_EQ(held, second.convertToFormat(QImage::Format_BGR888));
    EXPECT_EQ(fresh, first.convertToFormat(QImage::Format_BGR888));

    const QImage otherSize = toBgr888(patterned({4, 2}, QImage::Format_RGB32), toBgr888(first));
    EXPECT_EQ(otherSize.size(), QSize(4, 2));
}

// A band of a frame's rows taken out to be painted on and put back: the rows as Qt converts them, each way, the rest of
// the frame untouched, and the band's memory used again while nothing else holds it.
TEST(VideoFramePixelsTest, BandsOfRowsConvertAsQtConvertsThem)
{
    const QImage frame = patterned({7, 9}, QImage::Format_RGB32).convertToFormat(QImage::Format_BGR888);
    const QImage other = patterned({7, 9}, QImage::Format_RGB32).mirrored(true, true);
    const struct
    {
        const char* name;
        int first;
        int count;
    } cases[] = {{"top rows", 0, 3}, {"middle", 2, 4}, {"bottom row", 8, 1}, {"whole", 0, 9}, {"none", 4, 0}};
    QImage band;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uchar* memory = band.constBits();
        const bool sameSize = band.height() == c.count && c.count > 0;
        band = rowsAsRgb32(frame, c.first, c.count, std::move(band));
        EXPECT_EQ(band, frame.copy(0, c.first, 7, c.count).convertToFormat(QImage::Format_RGB32));
        if (sameSize) {
            EXPECT_EQ(band.constBits(), memory);
        }

        QImage painted = frame;
        const QImage newRows = other.copy(0, c.first, 7, c.count);
        putRows(newRows, painted, c.first);
        for (int y = 0; y < frame.height(); ++y) {
            const bool inBand = y >= c.first && y < c.first + c.count;
            const QImage expected = inBand ? newRows.copy(0, y - c.first, 7, 1).convertToFormat(QImage::Format_BGR888)
                                           : frame.copy(0, y, 7, 1);
            EXPECT_EQ(painted.copy(0, y, 7, 1), expected) << "row " << y;
        }
    }
    const QImage held = band;
    EXPECT_NE(rowsAsRgb32(frame, 0, 9, held).constBits(), held.constBits());
}

} // namespace
