#include "app/Export/VideoExportOptionsDialog.h"

#include "app/Export/ListedTimeZones.h"
#include "app/Settings/SettingsFile.h"
#include "app/Settings/SettingsGroup.h"
#include "ui_VideoExportOptionsDialog.h"

#include <QSettings>
#include <QTimeZone>
#include <algorithm>

namespace CorvaneNerith::TalvexLumora {

namespace {

namespace Key = Settings::VideoExportSettings;

// The items of the type selector; their indexes are the timestamp types of a video export.
constexpr int relativeTimestamp = 0;
constexpr int absoluteTimestamp = 1;
constexpr int noTimestamp = 2;

// An id as text: its bytes up to the first zero byte.
QString zoneName(const QByteArray& id)
{
    return QString::fromUtf8(id.constData());
}

} // namespace

VideoExportOptionsDialog::VideoExportOptionsDialog(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui_VideoExportOptionsDialog>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("video-export-options"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    ui->timestampType->addItem(tr("Relative"));
    ui->timestampType->addItem(tr("Absolute"));
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
        ui->timeZone->addItem(zoneName(id));
    }
    // Until the first load the zone shown is the system's.
    selectZone(QTimeZone::systemTimeZoneId());
    // Wide enough for every zone id in the style the selector is drawn in, whichever the operator picks.
    ui->timeZone->ensurePolished();
    ui->timeZone->setMinimumWidth(std::max(ui->timeZone->minimumWidth(), ui->timeZone->minimumSizeHint().width()));

    using GUI::Widgets::Controls::ToggleSwitch;
    QObject::connect(ui->timestampEnable, &ToggleSwitch::toggled, this, [this](bool on) {
        timestampOn = on;
        updateSelectors();
    });
    QObject::connect(
        ui->timestampType, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { updateSelectors(); });
    QObject::connect(ui->sonarDetailsEnable, &ToggleSwitch::toggled, this, [this](bool on) { sonarDetailsOn = on; });
    QObject::connect(ui->cancelButton, &QPushButton::clicked, this, &QDialog::hide);
    QObject::connect(ui->exportButton, &QPushButton::clicked, this, &VideoExportOptionsDialog::requestExport);
}

VideoExportOptionsDialog::~VideoExportOptionsDialog() = default;

void VideoExportOptionsDialog::selectZone(const QByteArray& id)
{
    QList<QByteArray> listed;
    listed.reserve(ui->timeZone->count());
    for (int i = 0; i < ui->timeZone->count(); ++i) {
        listed.append(ui->timeZone->itemText(i).toUtf8());
    }
    const QByteArray chosen = ListedTimeZones::findListed(id, listed);
    if (!chosen.isEmpty()) {
        ui->timeZone->setCurrentText(zoneName(chosen));
    }
}

void VideoExportOptionsDialog::updateSelectors()
{
    // The zone matters only for an absolute timestamp; with the timestamp off both selectors rest.
    ui->timestampType->setEnabled(timestampOn);
    ui->timeZone->setEnabled(timestampOn && ui->timestampType->currentIndex() == absoluteTimestamp);
}

void VideoExportOptionsDialog::requestExport()
{
    hide();
    VideoExportSettings settings;
    const int type = ui->timestampType->currentIndex();
    settings.timestampType = timestampOn ? type : noTimestamp;
    if (type == absoluteTimestamp) {
        settings.timeZone = ui->timeZone->currentText().toStdString();
    }
    settings.sonarDetailsEnabled = sonarDetailsOn;
    Q_EMIT exportRequested(settings);
}

void VideoExportOptionsDialog::loadSettings()
{
    const std::unique_ptr<QSettings> settings = Settings::openSettingsFile();
    const Settings::SettingsGroup group(*settings, Key::group);
    // setState always announces the state, which sets the selectors' enabled state.
    ui->timestampEnable->setState(group.read(Key::timestampEnabled));
    // Anything but a whole number naming one of the selector's items gives Relative.
    ui->timestampType->setCurrentIndex(group.read(Key::timestampType));
    // A zone that is not among the items is shown as the item that is the same zone, else as UTC.
    selectZone(group.read(Key::timeZone).toUtf8());
    ui->sonarDetailsEnable->setState(group.read(Key::sonarDetailsEnabled));
}

void VideoExportOptionsDialog::saveSettings()
{
    const std::unique_ptr<QSettings> settings = Settings::openSettingsFile();
    Settings::SettingsGroup group(*settings, Key::group);
    group.write(Key::timestampEnabled, timestampOn);
    group.write(Key::timestampType, ui->timestampType->currentIndex());
    group.write(Key::timeZone, ui->timeZone->currentText());
    group.write(Key::sonarDetailsEnabled, sonarDetailsOn);
}

} // namespace CorvaneNerith::TalvexLumora
