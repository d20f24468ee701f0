/*
 * Renders the indicator into an image and probes single pixels and text bounds, then checks the
 * stage index, the names and the style sheet properties through its getters. The width is divided
 * evenly into one column for each stage, with the name above a dot and links between neighbouring
 * dots. Stages up to and including the current index count as completed, so tests set the index
 * before they render.
 */
#include "gui/Widgets/Displays/WizardProgressIndicator.h"

#include "gui/testing/ImageProbe.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace CorvaneNerith::GUI;
using Testing::boundsOf;
using Testing::isColour;
using Widgets::Displays::WizardProgressIndicator;

namespace {

// Text, completed and uncompleted parts get clearly different colours, so that one pixel tells
// which of them was painted; textBounds depends on the text alone being red.
const QColor text(255, 0, 0);
const QColor completed(0, 0, 255);
const QColor uncompleted(0, 160, 0);

// A 300 × 60 indicator in plain colours on white.
QImage render(WizardProgressIndicator& indicator)
{
    indicator.resize(300, 60);
    QPalette palette = indicator.palette();
    palette.setColor(QPalette::WindowText, text);
    indicator.setPalette(palette);
    indicator.setCompletedStageColour(completed);
    indicator.setUncompletedStageColour(uncompleted);
    QImage image(300, 60, QImage::Format_ARGB32);
    // White stands for "nothing painted" in the checks below.
    image.fill(Qt::white);
    // Without the window background, so that only what the indicator paints shows.
    indicator.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QColor at(const QImage& image, double x, double y)
{
    // The cast drops the fraction, so 40.5 reads pixel row 40.
    return image.pixelColor(static_cast<int>(x), static_cast<int>(y));
}

// Text pixels: strongly red, whatever the antialiasing.
QRect textBounds(const QImage& image, int left, int right)
{
    // Bounds are measured within the cut-out column and then shifted back: with left at 100, a
    // pixel found at 50 is reported as 150. A column without text gives a null rectangle.
    const QImage column = image.copy(left, 0, right - left + 1, image.height());
    return boundsOf(column, [](const QColor& c) {
        return c.red() > 200 && c.green() < 120 && c.blue() < 120;
    }).translated(left, 0);
}

TEST(WizardProgressIndicator, NamesSitInTheirColumnsAboveTheDots)
{
    WizardProgressIndicator indicator({"Ab", "Cd", "Ef"});
    // The last of three stages, so every dot is expected in the completed colour.
    indicator.setCurrentIndex(2);
    const QImage image = render(indicator);
    for (int i = 0; i < 3; ++i) {
        // Three stages on 300 pixels give columns of 100: stage 1 covers 100 to 199 and has its
        // centre at 150.
        const QRect name = textBounds(image, 100 * i, 100 * i + 99);
        ASSERT_FALSE(name.isNull()) << i;
        EXPECT_GE(name.top(), 10);
        EXPECT_LE(name.bottom(), 27);
        EXPECT_NEAR(name.center().x(), 100 * i + 50, 3) << i;
        EXPECT_TRUE(isColour(at(image, 100 * i + 50, 40.5), completed)) << i;
    }
}

TEST(WizardProgressIndicator, StagesUpToTheCurrentOneAreCompletedAndItsNameIsBold)
{
    // Identical names make the text widths comparable, so a wider one can only come from the bold
    // font.
    WizardProgressIndicator indicator({"MMM", "MMM", "MMM"});
    indicator.setCurrentIndex(1);
    const QImage image = render(indicator);
    EXPECT_TRUE(isColour(at(image, 50, 40.5), completed));
    EXPECT_TRUE(isColour(at(image, 150, 40.5), completed));
    EXPECT_TRUE(isColour(at(image, 250, 40.5), uncompleted));
    // Links: the first between the first two dots, the second between the last two.
    EXPECT_TRUE(isColour(at(image, 100, 40.5), completed));
    EXPECT_TRUE(isColour(at(image, 200, 40.5), uncompleted));
    // Nothing drawn beside the line.
    EXPECT_TRUE(isColour(at(image, 100, 45), Qt::white));

    const int normal = textBounds(image, 0, 99).width();
    EXPECT_GT(textBounds(image, 100, 199).width(), normal);
    EXPECT_EQ(textBounds(image, 200, 299).width(), normal);
}

TEST(WizardProgressIndicator, ASingleStageIsOneCompletedDotWithoutLinks)
{
    WizardProgressIndicator indicator({"Only"});
    // No index was set: the initial index 0 already completes the only stage, whose dot sits in
    // the middle at 150.
    const QImage image = render(indicator);
    EXPECT_TRUE(isColour(at(image, 150, 40.5), completed));
    EXPECT_TRUE(isColour(at(image, 100, 40.5), Qt::white));
    EXPECT_TRUE(isColour(at(image, 200, 40.5), Qt::white));
}

TEST(WizardProgressIndicator, WithoutStagesNothingIsDrawn)
{
    WizardProgressIndicator indicator;
    const QImage image = render(indicator);
    EXPECT_TRUE(boundsOf(image, [](const QColor& c) { return c != Qt::white; }).isNull());
}

TEST(WizardProgressIndicator, TheIndexStaysWithinTheStages)
{
    WizardProgressIndicator indicator;
    // Without stages there is no valid index, so 4 becomes 0; with three stages, 10 becomes 2
    // below.
    indicator.setCurrentIndex(4);
    EXPECT_EQ(indicator.getCurrentIndex(), 0u);
    indicator.setStages({"a", "b", "c"});
    indicator.setCurrentIndex(10);
    EXPECT_EQ(indicator.getCurrentIndex(), 2u);
    indicator.nextStage();
    EXPECT_EQ(indicator.getCurrentIndex(), 2u);
    indicator.previousStage();
    indicator.previousStage();
    // One step more than needed: the index goes from 2 to 1 to 0 and then stays there.
    indicator.previousStage();
    EXPECT_EQ(indicator.getCurrentIndex(), 0u);
    indicator.nextStage();
    EXPECT_EQ(indicator.getCurrentIndex(), 1u);
    indicator.restart();
    EXPECT_EQ(indicator.getCurrentIndex(), 0u);

    // Fewer stages keep the index; every stage then shows as completed and no name as bold.
    indicator.setCurrentIndex(2);
    indicator.setStages({"MMM", "MMM"});
    EXPECT_EQ(indicator.getCurrentIndex(), 2u);
    // Two stages have their centres at 75 and 225. Index 2 lies past both, so both are completed
    // and neither is the current one, which leaves their names equally wide.
    const QImage image = render(indicator);
    EXPECT_TRUE(isColour(at(image, 75, 40.5), completed));
    EXPECT_TRUE(isColour(at(image, 225, 40.5), completed));
    EXPECT_EQ(textBounds(image, 0, 149).width(), textBounds(image, 150, 299).width());

    // Unlike setStages with a shorter list, clearing also returns the index to 0.
    indicator.clearStages();
    EXPECT_TRUE(indicator.getStages().empty());
    EXPECT_EQ(indicator.getCurrentIndex(), 0u);
}

TEST(WizardProgressIndicator, StagesAreRenamedOnlyWhereTheyExist)
{
    WizardProgressIndicator indicator({"a", "b"});
    indicator.updateStage(1, "second");
    // There is no stage 5, so the call changes nothing and does not extend the list.
    indicator.updateStage(5, "none");
    EXPECT_EQ(indicator.getStages(), std::vector<QString>({"a", "second"}));
    EXPECT_EQ(indicator.getStage(1), "second");
    // Reading past the end gives a null string.
    EXPECT_TRUE(indicator.getStage(2).isNull());
}

TEST(WizardProgressIndicator, ColoursComeFromTheStyleSheet)
{
    WizardProgressIndicator indicator;
    EXPECT_EQ(indicator.getUncompletedStageColour(), QColor("#4C4C4C"));
    EXPECT_EQ(indicator.getCompletedStageColour(), QColor("#1E90FF"));
    indicator.setStyleSheet("qproperty-completedStageColour: #123456; qproperty-uncompletedStageColour: #654321;");
    // Applies the style sheet's property values now; the widget is never shown, which would
    // otherwise trigger it.
    indicator.ensurePolished();
    EXPECT_EQ(indicator.getCompletedStageColour(), QColor("#123456"));
    EXPECT_EQ(indicator.getUncompletedStageColour(), QColor("#654321"));
    // The height follows the font, with 42 pixels added to the line height.
    EXPECT_EQ(indicator.sizeHint(), QSize(100, indicator.fontMetrics().height() + 42));
    EXPECT_EQ(indicator.minimumSizeHint(), indicator.sizeHint());
}

} // namespace
