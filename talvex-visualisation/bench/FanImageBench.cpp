// One sonar image through the fan display, on a hidden 1920 × 1080 view: what each ping costs the operator's screen.
// Every frame ends with glFinish, so the driver's rendering is part of the time. The baseline draws the same bytes
// and the same mesh in the same context with nothing but a palette look-up: the least any fan display could do.
#include "core/Units/Metres.h"
#include "core/testing/SonarLikeData.h"
#include "gui/bench/BenchSupport.h"
#include "talvex-visualisation/FanDisplay.h"

#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

using namespace CorvaneNerith;
using namespace CorvaneNerith::Talvex;
using namespace CorvaneNerith::Talvex::Visualisation;

namespace {

constexpr int ViewWidth = 1920;
constexpr int ViewHeight = 1080;

class BenchFanDisplay : public FanDisplay
{
public:
    // Paints once with the context current and waits for the rendering, as a repaint of the shown widget would.
    void paintNow()
    {
        makeCurrent();
        paintGL();
        context()->functions()->glFinish();
        doneCurrent();
    }
    QOpenGLFunctions& gl() { return *this; }
};

const DataProcessing::Units::Distance::Metres& metres()
{
    static const DataProcessing::Units::Distance::Metres unit;
    return unit;
}

BenchFanDisplay* getDisplay(benchmark::State& state)
{
    static BenchFanDisplay* display = [] {
        auto* made = new BenchFanDisplay; // lives for the whole run
        made->resize(ViewWidth, ViewHeight);
        made->setDistanceUnit(&metres());
        made->grabFramebuffer(); // a hidden widget gets its context on its first grab
        return made;
    }();
    if (!display->isValid()) {
        state.SkipWithError("no OpenGL context (is DISPLAY set?)");
        return nullptr;
    }
    return display;
}

std::vector<std::int16_t> makeBearings(int beams)
{
    std::vector<std::int16_t> bearings(static_cast<std::size_t>(beams));
    for (int i = 0; i < beams; ++i) {
        bearings[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(-6500 + 13000 * i / (beams - 1));
    }
    return bearings;
}

// Two different pings of the size, so that every frame uploads new bytes.
std::vector<TalvexImage> makeImages(int beams, int lines)
{
    std::vector<TalvexImage> images;
    for (std::uint32_t seed : {1u, 2u}) {
        const std::vector<std::byte> ping
            = CorvaneNerith::Testing::makeSonarLikePing(static_cast<std::size_t>(beams) * lines, seed);
        std::vector<std::uint8_t> data(ping.size());
        for (std::size_t i = 0; i < ping.size(); ++i) {
            data[i] = static_cast<std::uint8_t>(ping[i]);
        }
        images.emplace_back(static_cast<std::uint16_t>(beams), static_cast<std::uint16_t>(lines), 20.0, 50.0, 750000.0,
            makeBearings(beams), std::move(data));
    }
    return images;
}

void setSizes(benchmark::State& state, int beams, int lines)
{
    state.SetLabel(std::to_string(beams) + " beams x " + std::to_string(lines) + " range lines");
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(beams) * lines);
}

// The display and two images of the benchmark's size (beams, range lines); no display without a context.
struct Run
{
    explicit Run(benchmark::State& state)
        : display(getDisplay(state))
        , beams(static_cast<int>(state.range(0)))
        , lines(static_cast<int>(state.range(1)))
        , images(makeImages(beams, lines))
    {
    }
    BenchFanDisplay* display;
    int beams;
    int lines;
    std::vector<TalvexImage> images;
};

void runFanImage(benchmark::State& state, int despeckle)
{
    const Run run(state);
    BenchFanDisplay* display = run.display;
    if (display == nullptr) {
        return;
    }
    const std::vector<TalvexImage>& images = run.images;
    display->setDespeckleLevel(despeckle);
    std::size_t next = 0;
    for (auto _ : state) {
        display->newImageReceived(images[next]);
        next ^= 1;
        display->paintNow();
    }
    display->setDespeckleLevel(0);
    setSizes(state, run.beams, run.lines);
}

void BM_FanImage(benchmark::State& state)
{
    runFanImage(state, 0);
}

void BM_FanImageDespeckle15(benchmark::State& state)
{
    runFanImage(state, 15);
}

// The CPU part of an image: checks, the copy and the automatic thresholds (no drawing).
void BM_FanImageIntake(benchmark::State& state)
{
    const Run run(state);
    if (run.display == nullptr) {
        return;
    }
    std::size_t next = 0;
    for (auto _ : state) {
        run.display->newImageReceived(run.images[next]);
        next ^= 1;
    }
    setSizes(state, run.beams, run.lines);
}

// The fan display's mesh: per gap between beams one triangle (apex, beam i, beam i + 1) of x, y, u, v vertices.
std::vector<float> makeMesh(const std::vector<std::int16_t>& bearings)
{
    const std::size_t beams = bearings.size();
    std::vector<float> mesh(12 * beams, 0.0f);
    auto angle = [&](std::size_t i) { return (90.0f - bearings[i] / 100.0f) * 0.017453292f; };
    for (std::size_t i = 0; i + 1 < beams; ++i) {
        const float u0 = static_cast<float>(i) / static_cast<float>(beams - 1);
        const float u1 = static_cast<float>(i + 1) / static_cast<float>(beams - 1);
        const float vertices[12] = {0, 0, u0, 0, std::cos(angle(i)), std::sin(angle(i)), u0, 1, std::cos(angle(i + 1)),
            std::sin(angle(i + 1)), u1, 1};
        std::copy(std::begin(vertices), std::end(vertices), mesh.begin() + static_cast<std::ptrdiff_t>(12 * i));
    }
    return mesh;
}

// The same bytes into a texture of their size and the same mesh drawn through a shader that only looks the sample up
// in a palette.
class Baseline
{
public:
    Baseline(BenchFanDisplay& display, int beams, int lines)
        : gl(display.gl())
        , beams(beams)
        , lines(lines)
    {
        program.addShaderFromSourceCode(QOpenGLShader::Vertex,
            "#version 120\n"
            "attribute vec4 aPosition; attribute vec2 aTextureCoords; uniform mat4 projection;"
            "varying vec2 textureCoords;"
            "void main() { gl_Position = projection * aPosition; textureCoords = aTextureCoords; }");
        program.addShaderFromSourceCode(QOpenGLShader::Fragment,
            "#version 120\n"
            "uniform sampler2D palettes; uniform sampler2D intensities; varying vec2 textureCoords;"
            "void main() { gl_FragColor = texture2D(palettes, vec2(texture2D(intensities, textureCoords).r, 0.5)); }");
        program.bindAttributeLocation("aPosition", 0);
        program.bindAttributeLocation("aTextureCoords", 1);
        program.link();

        gl.glGenTextures(2, textures);
        std::vector<std::uint8_t> ramp(256 * 4);
        for (std::size_t i = 0; i < ramp.size(); ++i) {
            ramp[i] = static_cast<std::uint8_t>(i / 4);
        }
        gl.glBindTexture(GL_TEXTURE_2D, textures[0]);
        setFilters();
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, ramp.data());
        gl.glBindTexture(GL_TEXTURE_2D, textures[1]);
        setFilters();
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl.glTexImage2D(
            GL_TEXTURE_2D, 0, 0x8229 /* R8 */, beams, lines, 0, 0x1903 /* RED */, GL_UNSIGNED_BYTE, nullptr);
        gl.glBindTexture(GL_TEXTURE_2D, 0);

        const std::vector<float> mesh = makeMesh(makeBearings(beams));
        buffer.create();
        buffer.bind();
        buffer.allocate(mesh.data(), static_cast<int>(mesh.size() * sizeof(float)));
        buffer.release();
    }
    ~Baseline()
    {
        gl.glDeleteTextures(2, textures);
        buffer.destroy();
    }

    void drawFrame(const std::vector<std::uint8_t>& bytes, const QMatrix4x4& projection)
    {
        gl.glClear(GL_COLOR_BUFFER_BIT);
        gl.glActiveTexture(GL_TEXTURE1);
        gl.glBindTexture(GL_TEXTURE_2D, textures[1]);
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, beams, lines, 0x1903, GL_UNSIGNED_BYTE, bytes.data());
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glBindTexture(GL_TEXTURE_2D, textures[0]);
        program.bind();
        program.setUniformValue("palettes", 0);
        program.setUniformValue("intensities", 1);
        program.setUniformValue("projection", projection);
        buffer.bind();
        program.enableAttributeArray(0);
        program.setAttributeBuffer(0, GL_FLOAT, 0, 2, 16);
        program.enableAttributeArray(1);
        program.setAttributeBuffer(1, GL_FLOAT, 8, 2, 16);
        gl.glDrawArrays(GL_TRIANGLES, 0, 3 * (beams - 1));
        program.disableAttributeArray(0);
        program.disableAttributeArray(1);
        buffer.release();
        program.release();
        gl.glFinish();
    }

private:
    void setFilters()
    {
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    QOpenGLFunctions& gl;
    int beams;
    int lines;
    QOpenGLShaderProgram program;
    GLuint textures[2] = {0, 0};
    QOpenGLBuffer buffer {QOpenGLBuffer::VertexBuffer};
};

void BM_FanImage_Baseline(benchmark::State& state)
{
    const Run run(state);
    BenchFanDisplay* display = run.display;
    if (display == nullptr) {
        return;
    }
    const int beams = run.beams;
    const int lines = run.lines;
    const std::vector<TalvexImage>& images = run.images;
    // The fan display's own fit for this fan, so that both cover the same pixels.
    display->newImageReceived(images[0]);
    display->paintNow();
    const QMatrix4x4 projection = display->getCurrentProjection();
    display->makeCurrent();
    {
        Baseline baseline(*display, beams, lines);
        std::size_t next = 0;
        for (auto _ : state) {
            baseline.drawFrame(images[next].getData(), projection);
            next ^= 1;
        }
    }
    display->doneCurrent();
    setSizes(state, beams, lines);
}

void sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Args({256, 500})->Args({512, 1000})->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_FanImage)->Apply(sizes);
BENCHMARK(BM_FanImage_Baseline)->Apply(sizes);
BENCHMARK(BM_FanImageDespeckle15)->Apply(sizes);
BENCHMARK(BM_FanImageIntake)->Apply(sizes);
