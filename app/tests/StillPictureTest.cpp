// Still images as evidence: the picture is what the window shows over the fan display (every overlay with its
// values), and the two logos are whole, inside it and off every overlay. Also run with QT_SCALE_FACTOR=2, where the
// window has two device pixels per pixel.
#include "app/Window/StillPicture.h"

#include "app/Controller/MainController.h"
#include "app/Overlays/AdditionalDisplayWidget.h"
#include "app/testing/AppTestSupport.h"
#include "app/tests/WindowTestSupport.h"
#include "core/testing/TemporaryFolder.h"
#include "gui/testing/EventLoopWait.h"
#include "talvex-visualisation/Branding.h"
#include "talvex-visualisation/tests/TestImages.h"

#include <QCursor>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::WindowTesting;
using CorvaneNerith::GUI::Testing::waitUntil;
using CorvaneNerith::GUI::Widgets::Bases::DraggableWidget;
namespace Branding = CorvaneNerith::Talvex::Visualisation::Branding;

namespace {

const QString group = QStringLiteral("AdditionalDisplays/");
const std::vector<const char*> stems
    = {"zoomDisplay", "attitudeDisplay", "fpsDisplay", "mousePositionDisplay", "sonarParamsDisplay",
        "sonarDetailsDisplay", "statusDiagnosticsDisplay", "environmentDisplay", "logDateTimeDisplay"};

bool differs(const QColor& a, const QColor& b)
{
    constexpr int tolerance = 24;
    return std::abs(a.red() - b.red()) > tolerance || std::abs(a.green() - b.green()) > tolerance
        || std::abs(a.blue() - b.blue()) > tolerance;
}

// A rectangle of the display's pixels in the picture's device pixels.
QRect inDevicePixels(const QRectF& rectangle, qreal ratio)
{
    return QRectF(rectangle.topLeft() * ratio, rectangle.size() * ratio).toAlignedRect();
}

struct Differences
{
    int outside = 0;
    int inMaker = 0;
    int inProduct = 0;
    QRect drawnInProduct;
};

Differences compare(const QImage& still, const QImage& screen, const QRect& maker, const QRect& product)
{
    Differences found;
    if (screen.size() != still.size()) {
        found.outside = still.width() * still.height();
        return found;
    }
    for (int y = 0; y < still.height(); ++y) {
        for (int x = 0; x < still.width(); ++x) {
            if (!differs(still.pixelColor(x, y), screen.pixelColor(x, y))) {
                continue;
            }
            if (maker.contains(x, y)) {
                ++found.inMaker;
            } else if (product.contains(x, y)) {
                ++found.inProduct;
                found.drawnInProduct |= QRect(x, y, 1, 1);
            } else {
                ++found.outside;
            }
        }
    }
    return found;
}

struct WindowCase
{
    std::string name;
    QSize window;
};

// Every overlay switched on where it is first put (the top-left corner, where the maker logo would go), the overlays'
// values as a log file gives them, and still images written as PNG.
class StillPictureTest : public ::testing::TestWithParam<WindowCase>
{
protected:
    StillPictureTest()
    {
        std::vector<std::pair<QString, QVariant>> values;
        for (const char* stem : stems) {
            values.emplace_back(group + stem + "Visible", true);
        }
        Testing::seedSettings(values);
        controller.setLogLocation(folder.getPath().string());
        controller.setCaptureFormat(".png");
    }

    void showPlayback()
    {
        Q_EMIT controller.logFileOpened("survey.talvex");
        Q_EMIT controller.sonarDetails(4000000000u, "R38w", "", "");
        Q_EMIT controller.newImage(CorvaneNerith::Talvex::Visualisation::Testing::makeUniformImage(64, 50, 120));
        Q_EMIT controller.newFirmwareVersion("3.12.1045");
        Q_EMIT controller.newInternalTemperature(308.15);
        Q_EMIT controller.newSonarCapabilities({true, false});
        Q_EMIT controller.newEnvironmentalConditions({111325.0, 290.0, 0.0});
        Q_EMIT controller.newDataRate(12.5f);
        Q_EMIT controller.logTimeZoneRetrieved("UTC");
        Q_EMIT controller.currentLogTime(1700000000000);
        settleLayouts();
        // Until every fade has ended: the picture shows the overlays as they stand.
        ASSERT_TRUE(waitUntil([this] {
            for (const QWidget* shown : overlays()) {
                const auto* fade = qobject_cast<const QGraphicsOpacityEffect*>(shown->graphicsEffect());
                if (fade != nullptr && fade->opacity() < 1.0) {
                    return false;
                }
            }
            return true;
        }));
    }

    std::vector<const QWidget*> overlays() const
    {
        std::vector<const QWidget*> shown;
        for (const auto* display : fan.findChildren<DraggableWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!display->isHidden()) {
                shown.push_back(display);
            }
        }
        return shown;
    }

    // The screen's pixels over the fan display.
    QImage screenOverFan() const
    {
        const QPoint at = fan.mapTo(&window, QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(window.winId(), at.x(), at.y(), fan.width(), fan.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    QImage captureOne()
    {
        controller.stillCapture();
        for (const auto& item : std::filesystem::directory_iterator(folder.getPath())) {
            return QImage(QString::fromStdString(item.path().string())).convertToFormat(QImage::Format_RGB32);
        }
        return {};
    }

    CorvaneNerith::Testing::TemporaryFolder folder;
    Testing::RunningProgram program;
    MainController& controller = program.getController();
    LumoraWindow& window = program.getWindow();
    QWidget& fan = fanDisplay(window);
};

TEST_P(StillPictureTest, ShowsWhatTheWindowShowsWithTheLogosWholeAndOffTheOverlays)
{
    const QSize size = GetParam().window;
    const QSize screenSize = QGuiApplication::primaryScreen()->availableGeometry().size();
    if (screenSize.width() < size.width() || screenSize.height() < size.height()) {
        GTEST_SKIP() << "the screen is smaller than this window";
    }
    ASSERT_TRUE(resizeWindow(window, size.width(), size.height()));
    window.move(0, 0);
    // Off the fan display: the zoom view shows its buttons while the pointer is over it.
    QCursor::setPos(window.mapToGlobal(QPoint(1, window.height() - 1)));
    showPlayback();
    ASSERT_EQ(overlays().size(), 9u);
    const qreal ratio = window.devicePixelRatioF();
    const QImage still = captureOne();
    ASSERT_EQ(still.size(), fan.size() * ratio);

    // Where the logos went, as the window chose it.
    const QColor foreground = program.getApplication().getThemeColour("@primaryForeground");
    const QColor accent = program.getApplication().getThemeColour("@accent");
    const Branding::Logos logos = Branding::renderLogos({foreground, accent, foreground}, fan.height());
    std::vector<QRect> covered;
    for (const QWidget* shown : overlays()) {
        covered.push_back(shown->geometry());
    }
    const std::array<QRectF, 2> places = StillPicture::logoPlaces(fan.size(), logos, covered);
    for (const QRectF& place : places) {
        SCOPED_TRACE("logo at " + std::to_string(place.x()) + ", " + std::to_string(place.y()));
        EXPECT_TRUE(QRectF(QPointF(0, 0), fan.size()).contains(place)) << "a logo runs off the picture";
        EXPECT_NEAR(place.height(), fan.height() / 12, 1.0);
        for (const QWidget* shown : overlays()) {
            EXPECT_FALSE(place.intersects(shown->geometry())) << "a logo on " << shown->objectName().toStdString();
        }
    }

    // The picture is what the screen shows (once the toast of the capture has gone), but for the logos, which are
    // drawn whole into their places.
    window.dismissAllToasts();
    const QRect maker = inDevicePixels(places[0], ratio);
    const QRect product = inDevicePixels(places[1], ratio);
    Differences found;
    const bool sameAsScreen = waitUntil([&] {
        found = compare(still, screenOverFan(), maker, product);
        return found.outside < still.width() * still.height() / 1000;
    });
    EXPECT_TRUE(sameAsScreen) << found.outside << " pixels differ from the screen outside the logos";
    EXPECT_GT(found.inMaker, maker.width() * maker.height() / 10) << "no maker logo";
    EXPECT_GT(found.inProduct, product.width() * product.height() / 10) << "no product logo";
    EXPECT_GT(found.drawnInProduct.width(), product.width() * 9 / 10) << "the product logo is cut";
}

INSTANTIATE_TEST_SUITE_P(Windows, StillPictureTest,
    ::testing::Values(WindowCase {"smallest window", QSize(960, 540)}, WindowCase {"1280 x 720", QSize(1280, 720)},
        WindowCase {"full HD", QSize(1920, 1080)}),
    Testing::CaseName());

} // namespace
