#include "gui/Widgets/Bases/FramebufferPixels.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CN_PACK_WITH_SSSE3 1
#endif

namespace CorvaneNerith::GUI::Widgets::Bases::FramebufferPixels {

namespace {

#ifdef CN_PACK_WITH_SSSE3
// Four pixels at a time by one byte shuffle: a full-HD frame in a fraction of a millisecond, where byte by byte takes
// more than one. Each 16-byte store carries four spare bytes, which the next store overwrites: it stops six pixels
// before the end of the row. Returns the pixels packed.
__attribute__((target("ssse3"))) int packWithShuffles(const unsigned char* rgba, unsigned char* bgr, int width)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int x = 0;
    for (; x + 6 <= width; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + 4 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr + 3 * x), _mm_shuffle_epi8(pixels, order));
    }
    return x;
}

const bool shufflesAvailable = __builtin_cpu_supports("ssse3");
#endif

} // namespace

QImage imageToFill(QImage reusable, QSize size, QImage::Format format)
{
    QImage image = std::move(reusable);
    if (!image.isDetached() || image.size() != size || image.format() != format) {
        image = QImage(size, format);
    }
    // The last other holder may have let go on another thread: what it read of the pixels comes before the release of
    // its reference, and so before what is written here.
    std::atomic_thread_fence(std::memory_order_acquire);
    return image;
}

void packRgbaRowAsBgr(const unsigned char* rgba, unsigned char* bgr, int width)
{
    int x = 0;
#ifdef CN_PACK_WITH_SSSE3
    if (shufflesAvailable) {
        x = packWithShuffles(rgba, bgr, width);
    }
#endif
    for (; x < width; ++x) {
        bgr[3 * x] = rgba[4 * x + 2];
        bgr[3 * x + 1] = rgba[4 * x + 1];
        bgr[3 * x + 2] = rgba[4 * x];
    }
}

} // namespace CorvaneNerith::GUI::Widgets::Bases::FramebufferPixels
