/*
 * Checks icons built from an SVG file by the pixels they render. Their base colour is that of a
 * QLabel in the application style sheet, which the fixture sets to red for each test. Overrides on
 * an SvgIcon show in icons taken from it afterwards, not in those already handed out.
 */
#include "gui/Helpers/Svg/SvgIcon.h"

#include "gui/testing/ImageProbe.h"
#include "gui/testing/TemporarySvg.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

using CorvaneNerith::GUI::Helpers::Svg::createSvgIcon;
using CorvaneNerith::GUI::Helpers::Svg::SvgIcon;
using CorvaneNerith::GUI::Testing::isColour;
using CorvaneNerith::GUI::Testing::opaqueBounds;
using CorvaneNerith::GUI::Testing::TemporarySvg;

namespace {

// The spot covers 4 to 6 of 10 units, so at 20 × 20 pixels it spans 8 to 12: (10, 10) lies in it
// and (2, 2) outside.
const QByteArray square = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">
<rect width="10" height="10" fill="#000000"/><rect id="spot" x="4" y="4" width="2" height="2" fill="#000000"/></svg>)";

class SvgIconTest : public ::testing::Test
{
protected:
    void SetUp() override { qApp->setStyleSheet("QLabel { color: #ff0000; }"); }
    // The style sheet belongs to the shared application object and would otherwise colour labels
    // in later tests.
    void TearDown() override { qApp->setStyleSheet(QString()); }

    static QColor pixel(const QIcon& icon, QPoint at, QIcon::Mode mode = QIcon::Normal)
    {
        return icon.pixmap(QSize(20, 20), mode).toImage().pixelColor(at);
    }

    TemporarySvg file {square};
};

TEST_F(SvgIconTest, MissingFileGivesANullIconThatDrawsNothing)
{
    const QIcon icon = createSvgIcon(":/corvane-icons/General/NoSuchIcon.svg");
    EXPECT_TRUE(icon.isNull());
    const QImage image = icon.pixmap(QSize(16, 16)).toImage();
    EXPECT_TRUE(opaqueBounds(image).isNull());
    EXPECT_FALSE(createSvgIcon(file.getPath()).isNull());
}

TEST_F(SvgIconTest, KeepsProportionsAndDrawsEveryModeInTheLabelColour)
{
    const QIcon icon = createSvgIcon(file.getPath());
    const QImage wide = icon.pixmap(QSize(32, 16)).toImage();
    // A square fits 32 × 16 as 16 × 16, centred with (32 − 16) / 2 = 8 pixels on each side.
    EXPECT_EQ(opaqueBounds(wide), QRect(8, 0, 16, 16));
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        SCOPED_TRACE(mode);
        EXPECT_TRUE(isColour(pixel(icon, {10, 10}, mode), Qt::red));
    }
}

TEST_F(SvgIconTest, NewPixmapsFollowAThemeChange)
{
    const QIcon icon = createSvgIcon(file.getPath());
    EXPECT_TRUE(isColour(pixel(icon, {2, 2}), Qt::red));
    qApp->setStyleSheet("QLabel { color: #0000ff; }");
    // Same icon and same size as before, so a pixmap kept from the red style would fail here.
    EXPECT_TRUE(isColour(pixel(icon, {2, 2}), Qt::blue));
}

TEST_F(SvgIconTest, OverridesReachOnlyIconsHandedOutAfterwards)
{
    SvgIcon svgIcon(file.getPath());
    const QIcon before = svgIcon.getIcon();
    // The spot has no stroke and the picture no element nowhere, so only the fill can show.
    svgIcon.setFillColour(Qt::green, "spot").setStrokeColour(Qt::green, "spot").setOpacity(0.5f, "nowhere");
    const QIcon after = svgIcon;
    EXPECT_TRUE(isColour(pixel(before, {10, 10}), Qt::red));
    EXPECT_TRUE(isColour(pixel(after, {10, 10}), Qt::green));
    EXPECT_TRUE(isColour(pixel(after, {2, 2}), Qt::red));

    SvgIcon copy(svgIcon);
    svgIcon.setFillColour(Qt::blue, "spot");
    EXPECT_TRUE(isColour(pixel(copy.getIcon(), {10, 10}), Qt::green)) << "copies have engines of their own";
    copy = svgIcon;
    EXPECT_TRUE(isColour(pixel(copy.getIcon(), {10, 10}), Qt::blue));

    SvgIcon missing(":/corvane-icons/General/NoSuchIcon.svg");
    // Without a picture the setters must still accept values and return the object for chaining.
    missing.setFillColour(Qt::green, "").setFillOpacity(1.0f, "");
    EXPECT_TRUE(missing.getIcon().isNull());
}

} // namespace
