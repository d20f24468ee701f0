#pragma once

#include <QOpenGLFunctions>
#include <cstdint>

namespace CorvaneNerith::Talvex::Visualisation {

// The single-channel 8-bit texture that holds one image's samples: column i is beam i, row 0 the nearest range
// line. Its storage is kept while the size and format stay, so that an image of the usual size costs one sub-image
// upload. Every call needs a context current that shares with the one the texture was made in.
class IntensityTexture
{
public:
    // R8 needs OpenGL 3.0 or ARB_texture_rg; LUMINANCE8 serves everywhere else (the shader reads .r either way).
    enum class Format
    {
        R8,
        Luminance8,
    };
    static Format chooseFormat(int majorVersion, bool hasTextureRg);
    // The format for the current context.
    static Format chooseFormatForCurrentContext();

    IntensityTexture() = default;
    IntensityTexture(const IntensityTexture&) = delete;
    IntensityTexture& operator=(const IntensityTexture&) = delete;

    // Uploads width × height bytes (rows of exactly `width` bytes, whatever the width): a new texture when there is
    // none or its size or format differs, else into the storage it has.
    void upload(QOpenGLFunctions& gl, int width, int height, const std::uint8_t* bytes, Format format);
    // Binds to the unit and makes unit 0 active again.
    void bind(QOpenGLFunctions& gl, int unit) const;
    void release(QOpenGLFunctions& gl, int unit) const;
    void destroy(QOpenGLFunctions& gl);

    bool isCreated() const { return id != 0; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    Format getFormat() const { return format; }
    // How many times storage was (re)made: stays put while images keep their size.
    int getAllocationCount() const { return allocations; }

private:
    GLuint id = 0;
    int width = 0;
    int height = 0;
    Format format = Format::R8;
    int allocations = 0;
};

} // namespace CorvaneNerith::Talvex::Visualisation
