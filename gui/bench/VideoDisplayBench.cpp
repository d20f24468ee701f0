// A full-HD camera frame shown by the video display, against the least any display of a new frame on this view costs:
// the upload of the same pixels into a texture that already has their size, and one bare textured quad that covers the
// same view. Under a software rasteriser the frame's cost is shading every pixel of the view, which both pay; the
// difference is the display's own overhead (clearing, placing the frame, the crosshair). Both end with glFinish, so
// the driver's work is timed.
//
// Goals: a frame at most 1.3 times its baseline, and a 1080p frame within 33 ms on two cores (run under
// taskset -c 0,1).
#include "gui/Widgets/Displays/VideoDisplay.h"
#include "gui/bench/BenchSupport.h"

#include <QImage>
#include <QOpenGLShaderProgram>
#include <array>
#include <benchmark/benchmark.h>

using CorvaneNerith::GUI::Bench::runEventsUntil;
using CorvaneNerith::GUI::Widgets::Displays::VideoDisplay;

namespace {

constexpr int FrameWidth = 1920;
constexpr int FrameHeight = 1080;

class BenchDisplay : public VideoDisplay
{
public:
    // One frame as Qt would paint it, with the context current.
    void paintFrame()
    {
        paintGL();
        glFinish();
    }
    QOpenGLFunctions& gl() { return *this; }
};

// One shown display for the whole run, at the view size the benchmark's second argument gives (16:9), with its
// context current.
BenchDisplay* getDisplay(benchmark::State& state)
{
    static BenchDisplay* display = [] {
        auto* created = new BenchDisplay;
        created->show();
        return created;
    }();
    const QSize size(static_cast<int>(state.range(1)), static_cast<int>(state.range(1)) * 9 / 16);
    display->resize(size);
    if (!runEventsUntil([&] { return display->isValid() && display->size() == size; })) {
        state.SkipWithError("no OpenGL view of the size asked for (is DISPLAY set?)");
        return nullptr;
    }
    display->makeCurrent();
    return display;
}

// A gradient with some texture, in the camera's pixel format.
QImage makeFrame(QImage::Format format)
{
    QImage frame(FrameWidth, FrameHeight, QImage::Format_RGB32);
    for (int y = 0; y < FrameHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = 0; x < FrameWidth; ++x) {
            row[x] = qRgb(x * 255 / FrameWidth, y * 255 / FrameHeight, (x ^ y) & 0xFF);
        }
    }
    return frame.convertToFormat(format);
}

// Frames as 32-bit RGB and as packed 24-bit RGB, shown in views of 640, 1280 and 1920 pixels' width.
void addCases(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"rgb888", "view"});
    for (int format : {0, 1}) {
        for (int view : {640, 1280, 1920}) {
            benchmark->Args({format, view});
        }
    }
}

QImage::Format formatOf(const benchmark::State& state)
{
    return state.range(0) == 0 ? QImage::Format_RGB32 : QImage::Format_RGB888;
}

void BM_VideoDisplayFrame_1920x1080(benchmark::State& state)
{
    BenchDisplay* display = getDisplay(state);
    if (display == nullptr) {
        return;
    }
    display->setCrosshairStyle(VideoDisplay::Medium);
    const QImage frame = makeFrame(formatOf(state));
    for (auto _ : state) {
        display->showFrame(frame);
        display->paintFrame();
    }
    state.SetBytesProcessed(state.iterations() * frame.sizeInBytes());
}
BENCHMARK(BM_VideoDisplayFrame_1920x1080)->Apply(addCases)->Unit(benchmark::kMillisecond)->UseRealTime();

// The quad's program: the texture's colour at each pixel, nothing else.
constexpr const char* BareVertexShader = R"(#version 120
attribute vec2 position;
varying vec2 coordinates;
void main()
{
    coordinates = vec2(position.x + 1.0, 1.0 - position.y) * 0.5;
    gl_Position = vec4(position, 0.0, 1.0);
})";
constexpr const char* BareFragmentShader = R"(#version 120
uniform sampler2D frame;
varying vec2 coordinates;
void main()
{
    gl_FragColor = texture2D(frame, coordinates);
})";

void BM_VideoDisplayFrame_1920x1080_Baseline(benchmark::State& state)
{
    BenchDisplay* display = getDisplay(state);
    if (display == nullptr) {
        return;
    }
    QOpenGLFunctions& gl = display->gl();
    QOpenGLShaderProgram program;
    if (!program.addShaderFromSourceCode(QOpenGLShader::Vertex, BareVertexShader)
        || !program.addShaderFromSourceCode(QOpenGLShader::Fragment, BareFragmentShader) || !program.link()) {
        state.SkipWithError("the bare quad's program does not build");
        return;
    }
    const QImage frame = makeFrame(formatOf(state));
    const GLenum format = frame.format() == QImage::Format_RGB32 ? GL_BGRA : GL_RGB;
    GLint previousAlignment = 4;
    gl.glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Storage made once, in the frame's own layout, as the display keeps its texture from frame to frame; filtered
    // as the view needs it: nearest at one texel per pixel, linear where the frame shrinks.
    GLuint texture = 0;
    gl.glGenTextures(1, &texture);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, FrameWidth, FrameHeight, 0, format, GL_UNSIGNED_BYTE, nullptr);
    const GLint filter = display->width() == FrameWidth ? GL_NEAREST : GL_LINEAR;
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The whole view: the 16:9 frame fills the 16:9 view.
    const std::array<GLfloat, 8> quad = {-1, -1, 1, -1, -1, 1, 1, 1};
    program.bind();
    program.setUniformValue("frame", 0);
    const int position = program.attributeLocation("position");
    program.enableAttributeArray(position);
    program.setAttributeArray(position, GL_FLOAT, quad.data(), 2);
    for (auto _ : state) {
        gl.glTexSubImage2D(
            GL_TEXTURE_2D, 0, 0, 0, FrameWidth, FrameHeight, format, GL_UNSIGNED_BYTE, frame.constBits());
        gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl.glFinish();
    }
    program.disableAttributeArray(position);
    program.release();
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    gl.glDeleteTextures(1, &texture);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
    state.SetBytesProcessed(state.iterations() * frame.sizeInBytes());
}
BENCHMARK(BM_VideoDisplayFrame_1920x1080_Baseline)->Apply(addCases)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
