#pragma once

#include <QOpenGLFunctions>
#include <array>
#include <cstddef>

// How the painter's vertex buffers feed its shaders: positions at attribute 0, texture coordinates at 1.
namespace CorvaneNerith::GUI::Widgets::Bases::Painting {

constexpr GLuint PositionLocation = 0;
constexpr GLuint TextureCoordsLocation = 1;
// Two triangles per quad, whether a glyph or an image.
constexpr int VerticesPerQuad = 6;

struct TexturedVertex
{
    float x;
    float y;
    float u;
    float v;
};

inline const void* getTextureCoordsOffset()
{
    return reinterpret_cast<const void*>(offsetof(TexturedVertex, u));
}

// Images are drawn from a unit square placed by a matrix, so a draw uploads nothing but the texture. v = 0 is the
// image's top row, so images stand upright.
constexpr std::array<TexturedVertex, VerticesPerQuad> UnitQuad = {{
    {0.0f, 0.0f, 0.0f, 1.0f},
    {1.0f, 0.0f, 1.0f, 1.0f},
    {0.0f, 1.0f, 0.0f, 0.0f},
    {0.0f, 1.0f, 0.0f, 0.0f},
    {1.0f, 1.0f, 1.0f, 0.0f},
    {1.0f, 0.0f, 1.0f, 1.0f},
}};

} // namespace CorvaneNerith::GUI::Widgets::Bases::Painting
