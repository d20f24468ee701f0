#include "app/Export/ExportModal.h"

#include "app/Application/LumoraApplication.h"
#include "app/Application/MainWindowAccess.h"
#include "app/Export/ExportRange.h"
#include "app/Export/VideoExportOptionsDialog.h"
#include "talvex-visualisation/FanDisplay.h"
#include "ui_ExportModal.h"

#include <QAction>
#include <QColor>
#include <QHideEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QShowEvent>
#include <QSignalBlocker>
#include <algorithm>

namespace CorvaneNerith::TalvexLumora {

using GUI::Widgets::Controls::RangeSlider;
using Talvex::Visualisation::FanDisplay;
using Talvex::Visualisation::FanDisplayOptions::DisplaySettings;

namespace {

// Kept free around the dialog on each side of the main area widget, in pixels.
constexpr int parentMargin = 30;

// Covers the main area widget beneath the open dialog: the dialog is modal over it, so nothing drawn on the main
// display (an overlay display above all, which stands where the operator put it) shows over the dialog or in the free
// band around it, or takes the pointer.
class Backdrop : public QWidget
{
public:
    explicit Backdrop(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("export-backdrop"));
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, shade)); }

private:
    // Half dark: the main display stays in sight, plainly beneath the dialog.
    static constexpr int shade = 128;
};

} // namespace

ExportModal::ExportModal(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui_ExportModal>())
    , application(LumoraApplication::instance())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("export-modal"));
    ui->exportFanDisplay->setDistanceUnit(application->getDistanceUnit());
    ui->exportFanDisplay->setAreaUnit(application->getAreaUnit());
    ui->exportRangeSlider->setHandleMovementMode(RangeSlider::HandleMovementMode::NoOverlapping);
    ui->exportRangeSlider->setMinimum(0);
    connectSignalsFromGui();
    connectSignalsToGui();
    // No log yet: nothing to export.
    updateExportsOffered();
}

ExportModal::~ExportModal() = default;

void ExportModal::connectSignalsFromGui()
{
    RangeSlider* slider = ui->exportRangeSlider;
    QObject::connect(ui->cancelButton, &QPushButton::clicked, this, &QDialog::hide);
    QObject::connect(slider, &RangeSlider::lowerValueChanged, this, &ExportModal::handleMovedTo);
    QObject::connect(slider, &RangeSlider::upperValueChanged, this, &ExportModal::handleMovedTo);
    // A typed time moves its handle without asking for a frame, and never past the other handle.
    QObject::connect(ui->fromTime, &QTimeEdit::timeChanged, this, [this, slider](const QTime& time) {
        ui->toTime->setMinimumTime(ExportRange::secondAfter(time));
        const QSignalBlocker blocker(slider);
        slider->setLowerValue(std::min(ExportRange::frameAtTime(time, msPerFrame), slider->getUpperValue()));
    });
    QObject::connect(ui->toTime, &QTimeEdit::timeChanged, this, [this, slider](const QTime& time) {
        ui->fromTime->setMaximumTime(ExportRange::secondBefore(time));
        const QSignalBlocker blocker(slider);
        slider->setUpperValue(std::max(ExportRange::frameAtTime(time, msPerFrame), slider->getLowerValue()));
    });
    QObject::connect(ui->exportButton, &QToolButton::clicked, this, [this] {
        hide();
        if (hasFrames() && videoOptionsDialog != nullptr) {
            videoOptionsDialog->show();
        }
    });

    // The menu's choices close the dialog, then ask for the selected range.
    const auto addExport
        = [this, slider](const QString& text, const QString& toolTip, void (ExportModal::*request)(int, int)) {
              QAction* action = exportMenu.addAction(text);
              action->setToolTip(toolTip);
              QObject::connect(action, &QAction::triggered, this, [this, slider, request] {
                  hide();
                  if (hasFrames()) {
                      Q_EMIT(this->*request)(slider->getLowerValue(), slider->getUpperValue());
                  }
              });
              return action;
          };
    logFileAction = addExport(tr("Log file"), tr("A new log file."), &ExportModal::exportToLog);
    legacyLogFileAction
        = addExport(tr("Legacy log file"), tr("A Lumora V1 log file."), &ExportModal::exportToLegacyLog);
    exportMenu.setToolTipsVisible(true);
    ui->exportButton->setMenu(&exportMenu);
}

void ExportModal::connectSignalsToGui()
{
    FanDisplay* preview = ui->exportFanDisplay;
    QObject::connect(this, &ExportModal::newImageReceived, preview, &FanDisplay::newImageReceived);
    // The units are lent: the preview takes the new object at every change, before the old one goes.
    QObject::connect(application, &LumoraApplication::distanceUnitChanged, this,
        [this, preview] { preview->setDistanceUnit(application->getDistanceUnit()); });
    QObject::connect(application, &LumoraApplication::areaUnitChanged, this,
        [this, preview] { preview->setAreaUnit(application->getAreaUnit()); });
}

void ExportModal::configure(QWidget* parent)
{
    // A child widget from here on: a panel drawn inside the main area widget.
    setParent(parent);
    setWindowModality(Qt::ApplicationModal);

    backdrop.reset(new Backdrop(parent));
    // The old one goes before the new one is made.
    videoOptionsDialog.reset();
    videoOptionsDialog.reset(new VideoExportOptionsDialog(parent));
    QObject::connect(videoOptionsDialog, &VideoExportOptionsDialog::exportRequested, this, &ExportModal::exportVideo);

    if (MainWindowAccess* news = MainWindowAccess::getResizeNewsOf(parent)) {
        QObject::connect(news, &MainWindowAccess::windowResized, this, &ExportModal::updateSize, Qt::UniqueConnection);
    }
}

VideoExportOptionsDialog* ExportModal::getVideoOptionsDialog() const
{
    return videoOptionsDialog;
}

void ExportModal::loadSettings()
{
    if (videoOptionsDialog != nullptr) {
        videoOptionsDialog->loadSettings();
    }
}

void ExportModal::saveSettings()
{
    if (videoOptionsDialog != nullptr) {
        videoOptionsDialog->saveSettings();
    }
}

void ExportModal::updateSize(const QSize&, const QSize&)
{
    const QWidget* parent = parentWidget();
    if (parent == nullptr) {
        return;
    }
    setFixedSize(std::max(parent->width() - 2 * parentMargin, 0), std::max(parent->height() - 2 * parentMargin, 0));
    // Centres in the parent's own coordinates, where a child is placed; right and bottom are the last pixels.
    const QRect outer = parent->rect();
    const QRect own = rect();
    move((outer.left() + outer.right()) / 2 - (own.right() - own.left()) / 2,
        (outer.top() + outer.bottom()) / 2 - (own.bottom() - own.top()) / 2);
    if (backdrop != nullptr) {
        backdrop->setGeometry(outer);
    }
}

void ExportModal::updateFromToTimes()
{
    const RangeSlider* slider = ui->exportRangeSlider;
    const QTime from = ExportRange::timeOfFrame(slider->getLowerValue(), msPerFrame);
    const QTime to = ExportRange::timeOfFrame(slider->getUpperValue(), msPerFrame);
    const QSignalBlocker fromBlocker(ui->fromTime);
    const QSignalBlocker toBlocker(ui->toTime);
    // A limit left by an earlier typed time would otherwise show a time the handle is not at.
    ui->toTime->setMinimumTime(std::min(ExportRange::secondAfter(from), to));
    ui->fromTime->setMaximumTime(std::max(ExportRange::secondBefore(to), from));
    ui->fromTime->setTime(from);
    ui->toTime->setTime(to);
}

void ExportModal::logEntriesCounted(int entryCount)
{
    // Before the range changes, so that an empty log asks for no frame.
    frameCount = std::max(entryCount, 0);
    updateExportsOffered();
    RangeSlider* slider = ui->exportRangeSlider;
    {
        // Selecting the whole range asks for no frame: the dialog is hidden, and the last frame asked for here would
        // be the one the main display and the scrub control show once the log has opened. The preview gets its first
        // frame when the dialog opens.
        const QSignalBlocker blocker(slider);
        slider->setMaximum(ExportRange::lastFrameOf(frameCount));
        slider->setSpan(slider->minimum(), slider->maximum());
    }
    updateFromToTimes();
}

void ExportModal::logPlayTimeReceived(int playTime)
{
    const int playTimeMs = std::max(playTime, 0);
    msPerFrame = ExportRange::computeMsPerFrame(playTimeMs, ui->exportRangeSlider->maximum());
    const QTime last = ExportRange::clockTime(playTimeMs);
    {
        // Limiting the fields must not move the handles: the times are written from the handles below.
        const QSignalBlocker fromBlocker(ui->fromTime);
        const QSignalBlocker toBlocker(ui->toTime);
        ui->toTime->setMaximumTime(last);
        ui->fromTime->setMaximumTime(ExportRange::secondBefore(last));
    }
    updateFromToTimes();
}

void ExportModal::displaySettingsReceived(DisplaySettings settings)
{
    ui->exportFanDisplay->configureFromSettings(settings);
}

void ExportModal::handleMovedTo(int frame)
{
    updateFromToTimes();
    if (hasFrames()) {
        Q_EMIT frameRequested(frame);
    }
}

void ExportModal::exportVideo(VideoExportSettings settings)
{
    if (!hasFrames()) {
        return;
    }
    settings.firstFrame = ui->exportRangeSlider->getLowerValue();
    settings.lastFrame = ui->exportRangeSlider->getUpperValue();
    Q_EMIT exportToVideo(settings, ui->exportFanDisplay->getCurrentDisplaySettings());
}

void ExportModal::updateExportsOffered()
{
    ui->exportButton->setEnabled(hasFrames());
    logFileAction->setEnabled(hasFrames());
    legacyLogFileAction->setEnabled(hasFrames());
}

void ExportModal::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window being minimised and restored neither closes nor reopens the dialog.
    if (event->spontaneous()) {
        return;
    }
    // Over everything on the main area widget, also what was put there or raised since it last opened.
    if (backdrop != nullptr && parentWidget() != nullptr) {
        backdrop->setGeometry(parentWidget()->rect());
        backdrop->show();
        raise();
        backdrop->stackUnder(this);
    }
    updateFromToTimes();
    Q_EMIT exportModalOpened();
}

void ExportModal::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (event->spontaneous()) {
        return;
    }
    if (backdrop != nullptr) {
        backdrop->hide();
    }
    Q_EMIT exportModalClosed();
}

void ExportModal::paintEvent(QPaintEvent* event)
{
    // Read while painting, so that a theme change shows at the next repaint.
    if (application != nullptr) {
        ui->exportRangeSlider->setRangeColour(application->getThemeColour(QStringLiteral("@accent")));
    }
    QDialog::paintEvent(event);
}

} // namespace CorvaneNerith::TalvexLumora
