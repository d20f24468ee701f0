#include "app/Window/LumoraWindow.h"

#include "app/Application/LumoraApplication.h"
#include "app/Application/Notices.h"
#include "app/Controller/MainController.h"
#include "app/Overlays/RecordingTimeDisplay.h"
#include "app/Settings/KeyboardShortcutConfigDialog.h"
#include "app/Settings/SettingsControls.h"
#include "app/Settings/SettingsFile.h"
#include "app/Toolbars/Capture/CaptureToolbar.h"
#include "app/Toolbars/DisplayControl/DisplayControlToolbar.h"
#include "app/Toolbars/Playback/PlaybackToolbar.h"
#include "app/Toolbars/SonarControl/SonarControlToolbar.h"
#include "gui/Helpers/Widgets/BlockedWindowClose.h"
#include "gui/Widgets/Containers/BasicPopOutWidget.h"
#include "ui_LumoraWindow.h"

#include <QCloseEvent>
#include <QFile>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>

namespace CorvaneNerith::TalvexLumora {

using GUI::Widgets::Bases::SvgWidget;
using GUI::Widgets::Containers::BasicPopOutWidget;
using Talvex::Visualisation::FanDisplay;

namespace {

const char* const productLogoPath = ":/logos/LumoraLogo.svg";
const char* const settingsIconPath = ":/corvane-icons/General/SettingsCog.svg";

// Logo heights on a large window (at least 1500 × 860) and on any smaller one; they replace the form's heights
// from the first resize on.
constexpr int largeWindowWidth = 1500;
constexpr int largeWindowHeight = 860;
constexpr int largeProductLogoHeight = 175;
constexpr int largeMakerLogoHeight = 100;
constexpr int smallProductLogoHeight = 100;
constexpr int smallMakerLogoHeight = 57;

constexpr int overlayMargin = 8;

// The height a layout keeps for the widget: its minimum size hint, or its minimum height where that is larger.
int minimumLayoutHeight(const QWidget& widget)
{
    return std::max(widget.minimumHeight(), widget.minimumSizeHint().height());
}

void moveWidgetInLayout(QWidget* widget, QLayout* from, QBoxLayout* to, int index)
{
    if (from->indexOf(widget) < 0) {
        return;
    }
    // A new parent hides the widget until the event loop shows it again; a shown toolbar must not blink or miss a
    // key meanwhile.
    const bool shown = !widget->isHidden();
    from->removeWidget(widget);
    to->insertWidget(index, widget);
    widget->setVisible(shown);
}

} // namespace

LumoraWindow::LumoraWindow(QWidget* parent)
    : GUI::Widgets::MainWindow(parent)
    , ui(std::make_unique<Ui_LumoraWindow>())
    , application(LumoraApplication::instance())
    , controller(application->getController())
{
    // What the start-up writes to the settings file waits until the window has painted (completeInterface).
    Settings::holdWrites();
    recordingTimeDisplay.reset(new RecordingTimeDisplay(nullptr));
    ui->setupUi(this);
    setFocusPolicy(Qt::StrongFocus);
    // Closing the window while a box asks something (one the opening of a file raises, say) ends the program too.
    new GUI::Helpers::Widgets::BlockedWindowClose(*this);

    ui->overflowSidebar->hide();
    displayToolbarIndex = ui->verticalLayout->indexOf(ui->displayControlsToolbar);

    ui->lumoraLogo->setHorizontalAlignment(SvgWidget::HorizontalCentre);
    ui->corvaneLogo->setHorizontalAlignment(SvgWidget::HorizontalCentre);
    ui->lumoraLogo->loadImage(QFile(QString::fromLatin1(productLogoPath)));

    recordingTimeDisplay->setParent(ui->sonarDisplay);
    recordingTimeDisplay->hide();

    ui->settingsButton->loadImage(QFile(QString::fromLatin1(settingsIconPath)));
    // Made after the toolbars, so that on uiConstructed they have made their shortcuts before the shortcut editor's
    // start-up save makes them read their keys. Built on the home page, where uiConstructed puts it, so that it is
    // styled once, in its place.
    settingsControls.reset(new SettingsControls(ui->settingsButton, ui->homeDisplay));
    ui->settingsButton->setPopOutWidget(settingsControls);

    ui->versionNumber->setText(QStringLiteral("Version ") + application->getVersion());

    // The zoom view lives in the overlay display manager's zoom overlay from now on.
    ui->displayControlsToolbar->setZoomDisplay(ui->talvexDisplay->getZoomDisplay());

    connectSignalsToController();
    connectSignalsToGui();
    connectSignalsToApplication();
    connectSigalsInternal();

    // Connected last, so that it runs after the toolbars' own set-up and the unit hand-over.
    QObject::connect(application, &LumoraApplication::uiConstructed, this, &LumoraWindow::showStartState);
}

LumoraWindow::~LumoraWindow()
{
    if (!interfaceComplete) {
        Settings::releaseWrites();
    }
    if (settingsControls != nullptr) {
        ui->settingsButton->setPopOutWidget(nullptr);
    }
}

QWidget* LumoraWindow::getMainAreaWidget() const
{
    return ui->talvexDisplay;
}

QWidget* LumoraWindow::getHomeWidget() const
{
    return ui->homeDisplay;
}

QRect LumoraWindow::getDisplayArea() const
{
    const QWidget* area = ui->mainDisplayArea;
    return QRect(area->mapTo(this, QPoint(0, 0)), area->size());
}

void LumoraWindow::completeInterface()
{
    if (interfaceComplete) {
        return;
    }
    interfaceComplete = true;
    ui->sonarControlToolbar->buildPanels();
    ui->playbackToolbar->buildPanels();
    ui->displayControlsToolbar->buildPanels();
    if (settingsControls != nullptr) {
        settingsControls->getShortcutDialog().buildForm();
    }
    Settings::releaseWrites();
}

void LumoraWindow::showStartState()
{
    ui->sonarControlToolbar->hide();
    ui->displayControlsToolbar->hide();
    ui->captureToolbar->hide();
    ui->playbackToolbar->hide();
    ui->mainDisplayArea->setCurrentIndex(1);
    if (settingsControls != nullptr) {
        moveSettingsControls(ui->homeDisplay);
    }
}

void LumoraWindow::onConnectedToSonar()
{
    mode = Live;
    ui->sonarControlToolbar->loadAndShow(Live);
    ui->displayControlsToolbar->loadAndShow(Live);
    ui->captureToolbar->loadAndShow(Live);
    ui->captureToolbar->setDisplayMode(CaptureToolbar::Live);
    showSonarPage();
}

void LumoraWindow::onReceiveSonarDetails(uint32_t serialNumber, std::string modelName, std::string, std::string)
{
    setPlainWindowTitle(QStringLiteral("Talvex ") + QString::fromStdString(modelName) + QStringLiteral(" [")
        + QString::number(serialNumber) + QStringLiteral("]"));
}

void LumoraWindow::onOpenedLogFile(std::string filename)
{
    activateWindow();
    mode = Playback;
    setPlainWindowTitle(QString::fromStdString(filename));
    ui->playbackToolbar->loadAndShow(Playback);
    ui->displayControlsToolbar->loadAndShow(Playback);
    ui->captureToolbar->loadAndShow(Playback);
    ui->captureToolbar->setDisplayMode(CaptureToolbar::Playback);
    showSonarPage();
}

void LumoraWindow::showSonarPage()
{
    ui->mainDisplayArea->setCurrentIndex(0);
    // Unchecking closes the pop-out when it is open.
    ui->settingsButton->setChecked(false);
    if (settingsControls != nullptr) {
        moveSettingsControls(ui->talvexDisplay);
    }
    arrangeToolbars();
    if (displayToolbarOverflowed) {
        ui->overflowSidebar->show();
    }
}

void LumoraWindow::resetGui()
{
    // Back home already, the toolbars were stored and closed as the mode ended: storing them closed again would
    // keep every pop-out and overlay display off from then on.
    if (mode != Home) {
        ui->sonarControlToolbar->saveAndClose();
        ui->playbackToolbar->saveAndClose();
        ui->displayControlsToolbar->saveAndClose();
    }
    ui->captureToolbar->hide();
    dismissAllToasts();
    ui->settingsButton->setChecked(false);
    if (settingsControls != nullptr) {
        moveSettingsControls(ui->homeDisplay);
    }
    ui->overflowSidebar->hide();
    ui->mainDisplayArea->setCurrentIndex(1);
    setPlainWindowTitle(QString());
    mode = Home;
}

void LumoraWindow::moveSettingsControls(QWidget* page)
{
    // A new parent restyles the whole panel: only a move is worth that.
    if (settingsControls->parentWidget() != page) {
        settingsControls->setParent(page);
    }
    settingsControls->hide();
}

void LumoraWindow::setPlainWindowTitle(const QString& title)
{
    // Qt shows a lone "[*]" only while the window is modified and a doubled one as the text itself.
    QString escaped = title;
    escaped.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    setWindowTitle(escaped);
}

void LumoraWindow::arrangeToolbars()
{
    DisplayControlToolbar* toolbar = ui->displayControlsToolbar;
    const int h = height();
    if (!displayToolbarOverflowed) {
        if (h < minimumLayoutHeight(*ui->sidebar)) {
            moveWidgetInLayout(toolbar, ui->verticalLayout, ui->verticalLayout_3, 0);
            // At the window's right edge its pop-outs open to the left.
            toolbar->setReverse(true);
            if (mode != Home) {
                ui->overflowSidebar->show();
            }
            displayToolbarOverflowed = true;
        }
        return;
    }
    // Back only once the rest of the sidebar and the toolbar fit together, not as soon as the whole sidebar would.
    if (minimumLayoutHeight(*ui->sidebar) + minimumLayoutHeight(*toolbar) < h) {
        ui->overflowSidebar->hide();
        moveWidgetInLayout(toolbar, ui->verticalLayout_3, ui->verticalLayout, displayToolbarIndex);
        toolbar->setReverse(false);
        displayToolbarOverflowed = false;
    }
}

void LumoraWindow::resizeEvent(QResizeEvent* event)
{
    GUI::Widgets::MainWindow::resizeEvent(event);

    if (settingsControls != nullptr && settingsControls->getState() == BasicPopOutWidget::Shown) {
        ui->settingsButton->click();
    }

    const bool large = width() >= largeWindowWidth && height() >= largeWindowHeight;
    ui->lumoraLogo->setFixedHeight(large ? largeProductLogoHeight : smallProductLogoHeight);
    ui->corvaneLogo->setFixedHeight(large ? largeMakerLogoHeight : smallMakerLogoHeight);

    arrangeToolbars();

    ui->settingsButton->setFixedHeight(ui->settingsButton->width());

    // A smaller window must not cut off the toasts shown, nor the close buttons of those that stay until closed.
    fitToasts(Notices::getToastMaximumWidth(*this));

    if (recordingTimeDisplay != nullptr && recordingTimeDisplay->isVisible()) {
        const QWidget* page = recordingTimeDisplay->parentWidget();
        recordingTimeDisplay->move(page->width() / 2 - recordingTimeDisplay->width() / 2,
            page->height() - recordingTimeDisplay->height() - overlayMargin);
    }

    Q_EMIT windowResized(event->oldSize(), QSize(width(), height()));
}

void LumoraWindow::paintEvent(QPaintEvent* event)
{
    // Colours are read at every paint, so that a theme change (which repaints the whole window) shows at once.
    if (application != nullptr) {
        const QColor foreground = application->getThemeColour(QStringLiteral("@primaryForeground"));
        const QColor accent = application->getThemeColour(QStringLiteral("@accent"));
        FanDisplay* fan = ui->talvexDisplay;
        if (fan->isVisible()) {
            // The display redraws on every new clear colour, and a redraw paints the window again: only a change
            // is passed on, or the two would keep each other painting.
            const QColor background = application->getThemeColour(QStringLiteral("@primaryBackground"));
            if (fan->getCurrentDisplaySettings().clearColour != background) {
                fan->setClearColour(background);
            }
            fan->setTextColour(foreground);
        }
        if (isInPaintedRegion(*event, *ui->corvaneLogo)) {
            ui->corvaneLogo->setCAndCorvaneColour(foreground);
            ui->corvaneLogo->setNAndNerithColour(accent);
        }
        if (isInPaintedRegion(*event, *ui->lumoraLogo)) {
            ui->lumoraLogo->setFillColour(foreground, "text");
            ui->lumoraLogo->setFillColour(accent, "text2");
            ui->lumoraLogo->setFillColour(accent, "logo");
        }
    }
    GUI::Widgets::MainWindow::paintEvent(event);
    if (!interfaceCompletionQueued) {
        // After this paint has reached the screen.
        interfaceCompletionQueued = true;
        QTimer::singleShot(0, this, &LumoraWindow::completeInterface);
    }
}

bool LumoraWindow::isInPaintedRegion(const QPaintEvent& event, const QWidget& child) const
{
    return event.region().intersects(QRect(child.mapTo(this, QPoint(0, 0)), child.size()));
}

void LumoraWindow::closeEvent(QCloseEvent* event)
{
    if (controller != nullptr && mode == Live) {
        controller->disconnectFromSonar();
    } else if (controller != nullptr && mode == Playback) {
        controller->closeLogFile();
    }
    // A sonar being connected or a file being opened, which the window does not show yet, goes once it is there.
    if (controller != nullptr && controller->hasRequestUnderWay()) {
        controller->disconnectFromSonar();
        controller->closeLogFile();
    }
    GUI::Widgets::MainWindow::closeEvent(event);
}

} // namespace CorvaneNerith::TalvexLumora
