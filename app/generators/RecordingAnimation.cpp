// Draws the recording mark of the recording-time overlay, a red dot that pulses once a second, as an animated GIF.
// Run at build time, so that the repository holds this source rather than an opaque picture.
//
//   recording-animation <output folder>      writes gifs/recording.gif below the folder
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace {

constexpr int side = 16;
constexpr int frameCount = 10;
constexpr int frameDelayCs = 10; // 10 frames of 100 ms: one pulse a second
constexpr int colourCount = 16; // index 0 is transparent, 1-15 go from dark to bright red
constexpr int minimumCodeSize = 4; // 16 colours
constexpr double pi = 3.14159265358979323846;

using Bytes = std::vector<std::uint8_t>;

void putWord(Bytes& out, int value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// LZW codes packed from the least significant bit, as GIF wants them.
class CodeWriter
{
public:
    void put(int code, int width)
    {
        for (int bit = 0; bit < width; ++bit) {
            current |= ((code >> bit) & 1) << filled;
            if (++filled == 8) {
                bytes.push_back(static_cast<std::uint8_t>(current));
                current = 0;
                filled = 0;
            }
        }
    }
    Bytes finish()
    {
        if (filled > 0) {
            bytes.push_back(static_cast<std::uint8_t>(current));
        }
        return bytes;
    }

private:
    Bytes bytes;
    int current = 0;
    int filled = 0;
};

// Every pixel as a literal code, with a clear code often enough that the decoder's table never grows past the
// first code width: simple, valid, and small enough for a 16 × 16 picture.
Bytes encodePixels(const Bytes& pixels)
{
    const int clearCode = 1 << minimumCodeSize;
    const int endCode = clearCode + 1;
    const int width = minimumCodeSize + 1;
    const int literalsPerClear = (1 << minimumCodeSize) - 4;
    CodeWriter writer;
    int sinceClear = literalsPerClear;
    for (const std::uint8_t pixel : pixels) {
        if (sinceClear == literalsPerClear) {
            writer.put(clearCode, width);
            sinceClear = 0;
        }
        writer.put(pixel, width);
        ++sinceClear;
    }
    writer.put(endCode, width);
    return writer.finish();
}

// The disc of a frame: its size and brightness follow the pulse.
Bytes drawFrame(int frame)
{
    const double pulse = 0.5 + 0.5 * std::cos(2.0 * pi * frame / frameCount);
    const double radius = 5.0 + 1.5 * pulse;
    const auto colour = static_cast<std::uint8_t>(1 + std::lround(pulse * (colourCount - 2)));
    Bytes pixels(side * side, 0);
    const double centre = (side - 1) / 2.0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (std::hypot(x - centre, y - centre) <= radius) {
                pixels[y * side + x] = colour;
            }
        }
    }
    return pixels;
}

Bytes makeAnimation()
{
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    putWord(out, side);
    putWord(out, side);
    out.push_back(0xB3); // global colour table of 16 entries, 8 bits per primary
    out.push_back(0); // background: the transparent index
    out.push_back(0); // square pixels
    for (int index = 0; index < colourCount; ++index) {
        const double level = index == 0 ? 0.0 : (index - 1) / double(colourCount - 2);
        out.push_back(static_cast<std::uint8_t>(std::lround(90 + level * 165)));
        out.push_back(static_cast<std::uint8_t>(std::lround(level * 40)));
        out.push_back(static_cast<std::uint8_t>(std::lround(level * 40)));
    }
    // Loop for ever.
    const Bytes loop = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01, 0, 0, 0};
    out.insert(out.end(), loop.begin(), loop.end());
    for (int frame = 0; frame < frameCount; ++frame) {
        // Each frame clears to the background before the next, with index 0 transparent.
        out.insert(out.end(), {0x21, 0xF9, 0x04, 0x09});
        putWord(out, frameDelayCs);
        out.insert(out.end(), {0x00, 0x00});
        out.push_back(0x2C);
        putWord(out, 0);
        putWord(out, 0);
        putWord(out, side);
        putWord(out, side);
        out.push_back(0x00);
        out.push_back(minimumCodeSize);
        const Bytes data = encodePixels(drawFrame(frame));
        for (std::size_t at = 0; at < data.size(); at += 255) {
            const std::size_t length = std::min<std::size_t>(255, data.size() - at);
            out.push_back(static_cast<std::uint8_t>(length));
            out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                data.begin() + static_cast<std::ptrdiff_t>(at + length));
        }
        out.push_back(0x00);
    }
    out.push_back(0x3B);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "gifs";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "could not make %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    const Bytes animation = makeAnimation();
    std::ofstream file(folder / "recording.gif", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(animation.data()), static_cast<std::streamsize>(animation.size()));
    return file.good() ? 0 : 1;
}
