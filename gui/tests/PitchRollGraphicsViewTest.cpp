/*
 * Sets roll and pitch on an artificial horizon and reads the outcome in three ways: from the
 * getters, from the rotation and position of the scene's items, and from rendered pixels. Roll
 * turns the lower three layers, and pitch shifts the face by an amount that grows with the view's
 * size, so showAt has to fix that size before positions or pixels are compared. A last test checks
 * that a mouse press on the view reaches its parent widget.
 */
#include "gui/Widgets/GraphicsViews/PitchRollGraphicsView.h"

#include "gui/testing/ImageProbe.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using CorvaneNerith::GUI::Testing::isColour;
using CorvaneNerith::GUI::Widgets::GraphicsViews::PitchRollGraphicsView;

namespace {

const QColor sky(0x3a, 0x8a, 0xd6);
const QColor ground(0x8a, 0x5a, 0x2e);

// The view's layers from the bottom up: back, face, ring, case.
QList<QGraphicsItem*> layers(const PitchRollGraphicsView& view)
{
    QList<QGraphicsItem*> items = view.scene()->items();
    // std::sort promises no order for equal keys, so the layer indices used below rely on the
    // items having different z values.
    std::sort(items.begin(), items.end(), [](QGraphicsItem* a, QGraphicsItem* b) { return a->zValue() < b->zValue(); });
    return items;
}

QGraphicsItem* face(const PitchRollGraphicsView& view)
{
    return layers(view).at(1);
}

void showAt(PitchRollGraphicsView& view, int size)
{
    // Without a frame the viewport can fill the whole widget, so a size of 240 means a 240 × 240
    // picture with its centre at (120, 120).
    view.setFrameShape(QFrame::NoFrame);
    view.resize(size, size);
    view.show();
}

QImage picture(PitchRollGraphicsView& view)
{
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.viewport()->render(&image);
    return image;
}

TEST(PitchRollGraphicsView, RollIsBoundedStoredInvertedAndTurnsTheMovingLayers)
{
    // Bounding comes before the sign change: 200 becomes 180, is stored as -180 and turns the
    // layers by 180. All cases share one view, so an earlier turn must not add to a later one.
    const struct
    {
        float roll;
        float stored;
        qreal rotation;
    } cases[] = {{30, -30, 30}, {200, -180, 180}, {180, -180, 180}, {-200, 180, -180}, {0, 0, 0}};
    PitchRollGraphicsView view;
    showAt(view, 240);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.roll);
        view.setRoll(c.roll);
        EXPECT_FLOAT_EQ(view.getRoll(), c.stored);
        const QList<QGraphicsItem*> items = layers(view);
        ASSERT_EQ(items.size(), 4);
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(items.at(i)->rotation(), c.rotation);
        }
        EXPECT_DOUBLE_EQ(items.at(3)->rotation(), 0.0) << "the bezel stays";
    }
}

TEST(PitchRollGraphicsView, PitchMovesTheFaceByItsChangeInProportionToTheSize)
{
    PitchRollGraphicsView view;
    showAt(view, 240);
    view.setPitch(25);
    EXPECT_FLOAT_EQ(view.getPitch(), 20);
    EXPECT_NEAR(face(view)->pos().x(), 0.0, 1e-4);
    // The pitch of 25 is bounded to 20, and at 240 pixels one unit of pitch is 1.7 pixels: 20 ×
    // 1.7 = 34. At 480 pixels the shift doubles to 68.
    EXPECT_NEAR(face(view)->pos().y(), 34.0, 1e-4);
    view.setPitch(20);
    EXPECT_NEAR(face(view)->pos().y(), 34.0, 1e-4) << "the same pitch again does not move the face further";

    view.resize(480, 480);
    EXPECT_NEAR(face(view)->pos().y(), 68.0, 1e-4);
    view.setPitch(-25);
    EXPECT_FLOAT_EQ(view.getPitch(), -20);
    EXPECT_NEAR(face(view)->pos().y(), -68.0, 1e-4);

    // With a roll the displacement turns with the face: (-sin r, cos r) × 1.7 × pitch.
    view.resize(240, 240);
    view.setPitch(10);
    view.setRoll(90);
    EXPECT_NEAR(face(view)->pos().x(), -17.0, 1e-4);
    EXPECT_NEAR(face(view)->pos().y(), 0.0, 1e-4);
}

TEST(PitchRollGraphicsView, ThePictureShowsTheHorizonTurnedAndShifted)
{
    // The level horizon runs through (120, 120). Pitch 20 lowers it by 34 pixels to y = 154, so y
    // = 140 is still sky and 160 is ground; roll 90 turns the sky to the right.
    const struct
    {
        float roll;
        float pitch;
        QPoint skyPoint;
        QPoint groundPoint;
    } cases[] = {
        {0, 0, {120, 100}, {120, 140}},
        {90, 0, {150, 90}, {90, 90}},
        {-90, 0, {90, 90}, {150, 90}},
        {0, 20, {120, 140}, {120, 160}},
        {0, -20, {120, 80}, {120, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "roll " << c.roll << " pitch " << c.pitch);
        PitchRollGraphicsView view;
        showAt(view, 240);
        view.setRoll(c.roll);
        view.setPitch(c.pitch);
        const QImage image = picture(view);
        EXPECT_TRUE(isColour(image.pixelColor(c.skyPoint), sky, 3))
            << image.pixelColor(c.skyPoint).name().toStdString();
        EXPECT_TRUE(isColour(image.pixelColor(c.groundPoint), ground, 3))
            << image.pixelColor(c.groundPoint).name().toStdString();
    }
}

// Counts the presses that reach it.
class Parent : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

TEST(PitchRollGraphicsView, MousePressesReachTheParent)
{
    Parent parent;
    parent.resize(300, 300);
    // The parent owns the view and deletes it.
    auto* view = new PitchRollGraphicsView(&parent);
    view->setGeometry(20, 20, 240, 240);
    parent.show();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 120));
    EXPECT_EQ(parent.presses, 1);
}

} // namespace
