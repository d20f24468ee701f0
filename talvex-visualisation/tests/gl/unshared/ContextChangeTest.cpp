// Without shared contexts Qt gives an OpenGL widget a new context when it moves into another window, and the old
// one takes every texture, buffer and program with it. The display must start afresh in the new one.
#include "talvex-visualisation/FanDisplay.h"
#include "talvex-visualisation/tests/gl/GLTestSupport.h"

#include <QOpenGLContext>
#include <QPointer>
#include <gtest/gtest.h>

using namespace CorvaneNerith::Talvex::Visualisation;
using namespace CorvaneNerith::Talvex::Visualisation::Testing;

TEST(ContextChange, MovedIntoAnotherWindowTheDisplayDrawsTheSamePictureInItsNewContext)
{
    ASSERT_FALSE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    FanDisplay display;
    for (const auto feature :
        {FanDisplayOptions::RangeLabels, FanDisplayOptions::RangeArcs, FanDisplayOptions::SectorLines}) {
        display.setOverlayFeature(feature, false);
    }
    display.setPalette(FanDisplayOptions::Fire);
    display.setPaletteModifier(60);
    display.setDespeckleLevel(5);
    ASSERT_TRUE(showAndWait(display, 300, 200));
    display.newImageReceived(makeImage(64, 50, [](int beam, int line) { return (beam * 3 + line * 5) % 256; }));
    const QImage before = display.grabFramebuffer();
    const QPointer<QOpenGLContext> firstContext = display.context();

    QWidget window;
    display.setParent(&window);
    display.move(0, 0);
    display.show();
    ASSERT_TRUE(showAndWait(window, 300, 200));
    const QImage after = display.grabFramebuffer();
    EXPECT_TRUE(firstContext.isNull()) << "the first context has gone";
    EXPECT_EQ(after, before);
    display.setParent(nullptr);
}
