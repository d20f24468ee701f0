// Runs interface scaling in a process of its own, because scaling reads the environment and the screens once per
// process and before the application object exists. Prints what it found as key=value lines for the tests.
#include "gui/Helpers/Widgets/ScalingLogic.h"
#include "gui/Helpers/Widgets/X11Screens.h"
#include "gui/Widgets/Bases/ScalableWidget.h"

#include <QApplication>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QTest>
#include <QTextStream>
#include <QWidget>
#include <cstring>

using namespace CorvaneNerith::GUI;

// Qt's platform plugins keep allocations until exit; the leak checker would report them as ours.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    // The AddressSanitizer runtime finds this function by its name, hence the C linkage, the
    // default visibility and the "used" attribute that keeps it although nothing here calls it.
    return "detect_leaks=0";
}
using Widgets::Bases::ScalableWidget;

namespace {

// Buffered: lines may reach stdout only when the stream is destroyed after main returns, so a run
// that crashes can lose them.
QTextStream out(stdout);

void print(const char* key, const QString& value)
{
    out << key << '=' << value << '\n';
}

// "<unset>" keeps a variable that does not exist apart from one that is set to an empty value.
void printEnvironment(const char* key, const char* variable)
{
    print(key, qEnvironmentVariableIsSet(variable) ? qEnvironmentVariable(variable) : QStringLiteral("<unset>"));
}

// Needs a living application object with at least one screen, since the primary screen is used
// without a null check.
void printScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    print("devicePixelRatio", QString::number(screen->devicePixelRatio(), 'g', 10));
    print("physicalDotsPerInch", QString::number(screen->physicalDotsPerInch(), 'g', 10));
    print("baseSize", QString::number(Helpers::Widgets::getBaseSize(nullptr), 'g', 10));
}

// Fixed at four decimals, so 1.5 becomes "1.5000"; the "x11" and "screens" modes thus print their
// factors in the same form.
QString factorText(double ratio)
{
    return QString::number(ratio, 'f', 4);
}

QString sizeText(const QSize& size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Applies the same factor of 0.5 to two widgets, one left in the default scaling mode and one set
// to MinimumScaling. Printing both limits shows which of them each mode touches; a maximum that
// was never set appears as Qt's 16777215x16777215. Widgets need the QApplication to exist already.
void printScaledWidgets()
{
    QWidget fixed;
    ScalableWidget fixedScaling(&fixed);
    fixedScaling.setHorizontalScaling(0.5f);
    fixedScaling.setVerticalScaling(0.5f);
    fixedScaling.applyScaling();
    print("fixedMinimum", sizeText(fixed.minimumSize()));
    print("fixedMaximum", sizeText(fixed.maximumSize()));

    QWidget minimum;
    ScalableWidget minimumScaling(&minimum);
    minimumScaling.setScalingMode(ScalableWidget::MinimumScaling);
    minimumScaling.setHorizontalScaling(0.5f);
    minimumScaling.setVerticalScaling(0.5f);
    minimumScaling.applyScaling();
    print("minimumMinimum", sizeText(minimum.minimumSize()));
    print("minimumMaximum", sizeText(minimum.maximumSize()));
}

} // namespace

// The first argument picks one mode per run. The exit code is 0 after a known mode and 2, with the
// usage text, for an unknown or missing one.
int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "initialise") == 0) {
        // Both sizes are needed: with the width alone argc is 3, and the call without arguments is
        // made. Text that is not a number is read by strtof as 0.
        if (argc > 3) {
            Helpers::Widgets::initialiseDpiScaling(std::strtof(argv[2], nullptr), std::strtof(argv[3], nullptr));
        } else {
            Helpers::Widgets::initialiseDpiScaling();
        }
        printEnvironment("factors", "QT_SCREEN_SCALE_FACTORS");
        printEnvironment("scaleFactor", "QT_SCALE_FACTOR");
        printEnvironment("doubleSizeImages", "QT_HIGHDPI_DISABLE_2X_IMAGE_LOADING");
        // A second call must leave everything as the first one set it.
        const QByteArray factors = qgetenv("QT_SCREEN_SCALE_FACTORS");
        // A second call that worked the factors out again would overwrite this marker, so
        // "afterSecondCall" shows whether it did.
        qputenv("QT_SCREEN_SCALE_FACTORS", "sentinel");
        Helpers::Widgets::initialiseDpiScaling();
        printEnvironment("afterSecondCall", "QT_SCREEN_SCALE_FACTORS");
        // The factors must be back before the application object is built, because Qt reads the
        // variable then and would otherwise meet the marker.
        qputenv("QT_SCREEN_SCALE_FACTORS", factors);
        QApplication application(argc, argv);
        printScreen();
        printScaledWidgets();
        return 0;
    }
    if (std::strcmp(mode, "metrics") == 0) {
        // The screens as initialisation's own application object sees them.
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
        // Both settings must be made before the QApplication. PassThrough keeps fractional ratios,
        // so 1.5 is reported as 1.5 and not rounded to 2.
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
        QApplication application(argc, argv);
        printScreen();
        return 0;
    }
    if (std::strcmp(mode, "x11") == 0) {
        // The screens as read straight from the X server.
        const auto screens = Helpers::Widgets::readX11Screens();
        QStringList ratios;
        if (screens) {
            for (const double ratio : screens->devicePixelRatios) {
                ratios << factorText(ratio);
            }
        }
        print("x11Factors", screens ? ratios.join(';') : QStringLiteral("<none>"));
        print("x11Touch", screens && screens->touchScreenPresent ? QStringLiteral("1") : QStringLiteral("0"));
        return 0;
    }
    if (std::strcmp(mode, "screens") == 0) {
        // Every screen as initialisation's own application object sees it.
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
        QApplication application(argc, argv);
        QStringList ratios;
        for (const QScreen* screen : QGuiApplication::screens()) {
            ratios << factorText(screen->devicePixelRatio());
        }
        print("screenFactors", ratios.join(';'));
        return 0;
    }
    if (std::strcmp(mode, "after-application") == 0) {
        QApplication application(argc, argv);
        if (argc > 2 && std::strcmp(argv[2], "touch") == 0) {
            // The device is created before scaling is initialised, so that it is already
            // registered with Qt by then.
            QTest::createTouchDevice(QTouchDevice::TouchScreen);
        }
        Helpers::Widgets::initialiseDpiScaling();
        printEnvironment("factors", "QT_SCREEN_SCALE_FACTORS");
        printEnvironment("scaleFactor", "QT_SCALE_FACTOR");
        printScreen();
        return 0;
    }
    // Goes to stderr, so that stdout carries nothing but key=value lines.
    QTextStream(stderr)
        << "usage: " << argv[0]
        << " initialise [minimum-width minimum-height] | metrics | screens | x11 | after-application [touch]\n";
    return 2;
}
