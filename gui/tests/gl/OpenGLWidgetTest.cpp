/*
 * Checks the GL view widget from two sides: its transform state, read back through getters on
 * widgets that stay hidden, and its GL life cycle, judged by rendering and comparing pixels. The
 * life-cycle tests show the widget in a window, move it to another one or destroy it while
 * WarningRecorder listens for Qt's messages. The recorder's list is shared and emptied by each new
 * recorder, so one has to exist before the GL work it is to watch. The last test covers grabbing
 * into a caller's image, where both the pixels and the reuse of the memory matter.
 */
#include "gui/tests/gl/GLTestWidget.h"

#include <QOpenGLContext>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace CorvaneNerith;
using namespace CorvaneNerith::GUI::Testing;

namespace {

// One row of the transform table: the calls to make on a new widget, the values its getters must
// then report, and one point with the place the projection must map it to. A point left as {} is
// the origin, which stays put because those rows set no translation.
struct ProjectionCase
{
    const char* name;
    std::function<void(OpenGLWidget&)> transform;
    float rotation;
    Vec3<float> scale;
    Vec3<float> translation;
    QPointF point;
    QPointF mapped;
};

::testing::AssertionResult near(const QPointF& actual, const QPointF& expected)
{
    // The matrix holds floats while the expected points are doubles, so a value such as 0.6 is met
    // only approximately. A NaN coordinate fails, because comparisons with NaN are false.
    if (std::abs(actual.x() - expected.x()) < 1e-5 && std::abs(actual.y() - expected.y()) < 1e-5) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.x() << ", " << actual.y() << ") instead of (" << expected.x()
                                         << ", " << expected.y() << ")";
}

} // namespace

// The view transform needs no GL context: the widget is never shown here.
TEST(OpenGLWidget, ProjectionFollowsRotationThenScaleThenTranslation)
{
    const std::vector<ProjectionCase> cases = {
        {"new widget: identity although its scale is zero", [](OpenGLWidget&) {}, 0.0f, {0, 0, 0}, {0, 0, 0},
            {0.3, -0.7}, {0.3, -0.7}},
        {"first rotation takes the zero scale into effect", [](OpenGLWidget& w) { w.rotate(10, false); }, 10.0f,
            {0, 0, 0}, {0, 0, 0}, {0.3, -0.7}, {0, 0}},
        {"first translation maps every point onto it", [](OpenGLWidget& w) { w.translate(0.5f, 0.25f, 0, true); }, 0.0f,
            {0, 0, 0}, {0.5f, 0.25f, 0}, {0.3, -0.7}, {0.5, 0.25}},
        {"relative scale multiplies",
            [](OpenGLWidget& w) {
                w.scale(3, 3, 1, true);
                w.scale(2, 2, 1, false);
            },
            0.0f, {6, 6, 1}, {0, 0, 0}, {0.1, -0.2}, {0.6, -1.2}},
        {"relative translation adds",
            [](OpenGLWidget& w) {
                w.scale(1, 1, 1, true);
                w.translate(0.5f, 0, 0, true);
                w.translate(0.25f, -1, 0, false);
            },
            0.0f, {1, 1, 1}, {0.75f, -1, 0}, {0.1, 0.2}, {0.85, -0.8}},
        {"rotated, then scaled, then translated",
            [](OpenGLWidget& w) {
                // The point (1, 0) turns to (0, 1), the x factor 2 leaves it there, and the
                // translation gives (0.5, 1). Scaling before rotating would end at (0.5, 2).
                w.rotate(90, true);
                w.scale(2, 1, 1, true);
                w.translate(0.5f, 0, 0, true);
            },
            90.0f, {2, 1, 1}, {0.5f, 0, 0}, {1, 0}, {0.5, 1}},
        {"scale stretches after the rotation",
            [](OpenGLWidget& w) {
                // Here (0, 1) turns to (-1, 0) and is stretched by the x factor 2. With the order
                // swapped the y factor 3 would apply and give (-3, 0).
                w.rotate(90, true);
                w.scale(2, 3, 1, true);
            },
            90.0f, {2, 3, 1}, {0, 0, 0}, {0, 1}, {-2, 0}},
        {"absolute -10 is 350", [](OpenGLWidget& w) { w.rotate(-10, true); }, 350.0f, {0, 0, 0}, {0, 0, 0}, {}, {}},
        {"absolute 370 is 10", [](OpenGLWidget& w) { w.rotate(370, true); }, 10.0f, {0, 0, 0}, {0, 0, 0}, {}, {}},
        {"absolute 360 stays", [](OpenGLWidget& w) { w.rotate(360, true); }, 360.0f, {0, 0, 0}, {0, 0, 0}, {}, {}},
        {"350 plus 20 is 10",
            [](OpenGLWidget& w) {
                w.rotate(350, true);
                w.rotate(20, false);
            },
            10.0f, {0, 0, 0}, {0, 0, 0}, {}, {}},
        {"0 minus 30 is 330", [](OpenGLWidget& w) { w.rotate(-30, false); }, 330.0f, {0, 0, 0}, {0, 0, 0}, {}, {}},
        {"one correction only: absolute 800 is 440", [](OpenGLWidget& w) { w.rotate(800, true); }, 440.0f, {0, 0, 0},
            {0, 0, 0}, {}, {}},
    };
    for (const ProjectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new widget for each row, since relative calls build on the state that earlier calls
        // left.
        GLTestWidget widget;
        c.transform(widget);
        // Angles are corrected by a single turn: -10 + 360 = 350, 350 + 20 - 360 = 10, but 800 -
        // 360 = 440. Exactly 360 is left alone.
        EXPECT_FLOAT_EQ(widget.getCurrentRotation(), c.rotation);
        EXPECT_EQ(widget.getCurrentScale(), c.scale);
        EXPECT_EQ(widget.getCurrentTranslation(), c.translation);
        EXPECT_TRUE(near(widget.getCurrentProjection().map(c.point), c.mapped));
    }
}

TEST(OpenGLWidget, ProjectionIsRebuiltOnlyAfterATransformCall)
{
    GLTestWidget widget;
    widget.scale(2, 2, 1, true);
    const QMatrix4x4& first = widget.getCurrentProjection();
    // The getter hands out a reference, so the value is copied as well: a rebuild in the same
    // storage would change what first refers to, and only the copy still shows the old matrix.
    const QMatrix4x4 copy = first;
    EXPECT_EQ(&widget.getCurrentProjection(), &first);
    EXPECT_EQ(widget.getCurrentProjection(), copy);

    widget.translate(0.5f, 0, 0, false);
    EXPECT_NE(widget.getCurrentProjection(), copy);
    EXPECT_TRUE(near(widget.getCurrentProjection().map(QPointF(0, 0)), QPointF(0.5, 0)));
}

TEST(OpenGLWidget, RunsInAStrictOpenGL21Context)
{
    auto widget = makeShownWidget(64, 64);
    ASSERT_TRUE(widget);
    widget->makeCurrent();
    const QSurfaceFormat format = widget->context()->format();
    EXPECT_EQ(std::make_pair(format.majorVersion(), format.minorVersion()), std::make_pair(2, 1));
    const auto* language = reinterpret_cast<const char*>(widget->gl().glGetString(GL_SHADING_LANGUAGE_VERSION));
    // Fatal, because glGetString returns null on failure and a std::string must not be built from
    // null.
    ASSERT_NE(language, nullptr);
    // Vendor text may follow the version number, so only the first four characters are compared.
    EXPECT_EQ(std::string(language).substr(0, 4), "1.20");
    widget->doneCurrent();
}

namespace {

// Collects Qt's warnings: GL objects freed without their context, or shaders that fail, only show up there.
class WarningRecorder
{
public:
    WarningRecorder()
    {
        // Drops what an earlier recorder left behind. The list is static because a Qt message
        // handler is a plain function pointer, with no object to store into.
        messages().clear();
        previous = qInstallMessageHandler(&WarningRecorder::record);
    }
    ~WarningRecorder() { qInstallMessageHandler(previous); }
    static std::vector<std::string>& messages()
    {
        static std::vector<std::string> recorded;
        return recorded;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        // Keeps warnings, critical and fatal messages. Nothing is passed on to the previous
        // handler while a recorder is installed.
        if (type != QtDebugMsg && type != QtInfoMsg) {
            messages().push_back(message.toStdString());
        }
    }
    QtMessageHandler previous = nullptr;
};

} // namespace

TEST(OpenGLWidget, NewContextReplacesThePainterAndRunsInitialiseAgain)
{
    WarningRecorder warnings;
    std::vector<int> fontIndices;
    QWidget firstWindow;
    auto* widget = new GLTestWidget(&firstWindow);
    // Set before the widget is shown, so that the first initialisation already runs it. The
    // captured vector is declared before the windows and therefore outlives them.
    widget->onInitialise = [&](GLTestWidget&, OpenGLWidgetPainter& painter) {
        fontIndices.push_back(painter.addFont(QFont("DejaVu Sans", 20), Qt::yellow));
        painter.setFont(fontIndices.back());
    };
    ASSERT_TRUE(showInWindow(firstWindow, *widget, {200, 100}));
    const auto drawLabel
        = [](GLTestWidget&, OpenGLWidgetPainter& painter) { painter.drawText(0, 0, 0, "Range", 0x14, true); };
    const QImage before = widget->render(drawLabel);
    ASSERT_EQ(widget->initialiseCount, 1);
    // Two blank pictures would be equal too, so the comparison at the end means something only if
    // the text left lit pixels.
    ASSERT_FALSE(litBounds(before).isEmpty());

    // Moving the view into another window gives it a new context.
    QWidget secondWindow;
    ASSERT_TRUE(showInWindow(secondWindow, *widget, {200, 100}));
    const QImage after = widget->render(drawLabel);

    EXPECT_EQ(widget->initialiseCount, 2);
    // The new painter starts with its single default atlas, so the font is registered anew under the same index.
    EXPECT_EQ(fontIndices, (std::vector<int> {1, 1}));
    EXPECT_EQ(after, before);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(warnings.messages().empty()) << warnings.messages().front();
}

TEST(OpenGLWidget, DestroyingAShownViewFreesItsPainterInItsContext)
{
    WarningRecorder warnings;
    {
        // The inner block destroys the widget while the recorder is still installed, so that
        // messages from the clean-up are in the list before it is checked.
        auto widget = makeShownWidget(100, 100);
        ASSERT_TRUE(widget);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        widget->render([&](GLTestWidget&, OpenGLWidgetPainter& painter) {
            painter.drawImage(-1, 1, image, true);
            painter.drawText(0, 0, 0, "x", 0, true);
        });
    }
    EXPECT_TRUE(warnings.messages().empty()) << warnings.messages().front();
}

// The grab in three-byte blue, green, red order, as the video export takes it from a hidden view: the same pixels, top
// row first, as Qt's grab converted, on the first call (which makes the frame buffer) and on later ones, which read it
// themselves a band of rows at a time. Odd sizes leave a short last band and a row end that is not a multiple of four
// pixels. A picture is drawn into again only when nothing else holds it.
TEST(OpenGLWidget, GrabInBgrOrderIsTheGrabConverted)
{
    // Rows of 97 x 3 = 291 and 5 x 3 = 15 bytes are padded to 292 and 16 in a QImage, whereas 256
    // x 3 = 768 needs no padding.
    for (const QSize size : {QSize(97, 131), QSize(256, 64), QSize(5, 3)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        QImage pattern(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // The channels change at different rates in x and y, so that swapped channels,
                // flipped pictures and shifted rows show up as differences.
                pattern.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 13 + x * 3) % 256, (x * y) % 256));
            }
        }
        GLTestWidget widget;
        widget.resize(size);
        widget.onPaint = [&](GLTestWidget&, OpenGLWidgetPainter& painter) {
            painter.setImageCacheMode(OpenGLWidgetPainter::NoCache);
            painter.drawImage(-1, 1, pattern, true);
        };
        const QImage expected = pattern.convertToFormat(QImage::Format_BGR888);

        const QImage first = widget.grabFramebufferBgr888();
        EXPECT_EQ(widget.grabFramebuffer().convertToFormat(QImage::Format_BGR888), expected);
        QImage later = widget.grabFramebufferBgr888();
        EXPECT_EQ(first, expected);
        EXPECT_EQ(later, expected);

        const uchar* memory = later.constBits();
        // Moving leaves the argument as the only holder of the pixels, so the same memory must
        // come back. The address is read with constBits because bits() may detach and copy.
        const QImage reused = widget.grabFramebufferBgr888(std::move(later));
        EXPECT_EQ(reused.constBits(), memory);
        EXPECT_EQ(reused, expected);
        // This time reused keeps its hold on the picture, so the grab has to go into other memory
        // and leave reused as it was.
        const QImage fresh = widget.grabFramebufferBgr888(reused);
        EXPECT_NE(fresh.constBits(), reused.constBits());
        EXPECT_EQ(fresh, expected);
    }
}
