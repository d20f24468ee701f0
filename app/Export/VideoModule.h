#pragma once

#include <cstddef>
#include <cstdint>

// What the video export needs of OpenCV's video library, behind a module of its own that the program loads on its
// first video export: the library brings some two hundred and forty shared libraries with it, and binding them all
// would more than double every start of the program. Program and module are built from this header; nothing but plain
// types and a class of virtual functions crosses it, and no exception.
namespace CorvaneNerith::TalvexLumora::VideoModule {

// Raised whenever what crosses this header changes; the program loads no module of another version.
constexpr int interfaceVersion = 1;
// The module's one exported function: `const Functions* talvexLumoraVideoModule()`.
constexpr const char* entryPointName = "talvexLumoraVideoModule";

// One Motion JPEG AVI being written. Made by the module, deleted by the program through the virtual destructor, which
// closes the file if close was not called.
class FrameWriter
{
public:
    virtual ~FrameWriter() = default;
    // pixels: width x height as opened, three bytes a pixel in blue, green, red order, bytesPerLine apart. False when
    // the frame could not be encoded; the writer tells nothing of failed file writes.
    virtual bool write(const unsigned char* pixels, std::size_t bytesPerLine) noexcept = 0;
    // Finishes the file; the video is readable only afterwards.
    virtual void close() noexcept = 0;
};

struct Functions
{
    int version;
    // A writer of a new video at path (UTF-8), or null when it cannot be made.
    FrameWriter* (*openWriter)(
        const char* path, std::int32_t fourCC, double framesPerSecond, int width, int height) noexcept;
    // The frame count that the video at path gives when read, or -1 when it cannot be read.
    std::int64_t (*countFrames)(const char* path) noexcept;
};

using EntryPoint = const Functions* (*)();

} // namespace CorvaneNerith::TalvexLumora::VideoModule
