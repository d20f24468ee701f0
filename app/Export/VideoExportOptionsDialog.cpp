#include "app/Export/VideoExportOptionsDialog.h"

#include "app/Settings/SettingsFile.h"
#include "app/Settings/SettingsValues.h"
#include "ui_VideoExportOptionsDialog.h"

#include <QSettings>
#include <QTimeZone>
#include <algorithm>

namespace CorvaneNerith::TalvexLumora {

namespace {

constexpr const char* group = "VideoExportSettings";
constexpr const char* timestampEnabledKey = "TimestampEnabled";
constexpr const char* timestampTypeKey = "TimestampType";
constexpr const char* timeZoneKey = "TimeZone";
constexpr const char* sonarDetailsEnabledKey = "SonarDetailsEnabled";

// The items of the type selector; their indexes are the timestamp types of a video export.
constexpr int relativeTimestamp = 0;
constexpr int absoluteTimestamp = 1;
constexpr int noTimestamp = 2;

// An id as text: its bytes up to the first zero byte.
QString zoneName(const QByteArray& id)
{
    return QString::fromUtf8(id.constData());
}

// The stored index of the type selector; anything but a whole number naming one of its items gives Relative.
int readTimestampType(const QSettings& settings)
{
    const QVariant value = Settings::readValue(settings, QLatin1String(timestampTypeKey));
    bool isNumber = false;
    int type = relativeTimestamp;
    if (value.userType() == QMetaType::QString) {
        type = value.toString().trimmed().toInt(&isNumber);
    } else if (value.userType() == QMetaType::Int || value.userType() == QMetaType::LongLong) {
        type = value.toInt(&isNumber);
    }
    return isNumber && (type == relativeTimestamp || type == absoluteTimestamp) ? type : relativeTimestamp;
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
    // Until the first load, and for a first load that names no available zone, the zone shown is the system's.
    ui->timeZone->setCurrentText(zoneName(QTimeZone::systemTimeZoneId()));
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
    settings->beginGroup(QLatin1String(group));
    // setState always announces the state, which sets the selectors' enabled state.
    ui->timestampEnable->setState(Settings::readBool(*settings, QLatin1String(timestampEnabledKey), false));
    ui->timestampType->setCurrentIndex(readTimestampType(*settings));
    // A zone that is not among the items leaves the selection as it is.
    ui->timeZone->setCurrentText(
        Settings::readValue(*settings, QLatin1String(timeZoneKey), zoneName(QTimeZone::systemTimeZoneId())).toString());
    ui->sonarDetailsEnable->setState(Settings::readBool(*settings, QLatin1String(sonarDetailsEnabledKey), true));
    settings->endGroup();
}

void VideoExportOptionsDialog::saveSettings()
{
    const std::unique_ptr<QSettings> settings = Settings::openSettingsFile();
    settings->beginGroup(QLatin1String(group));
    settings->setValue(QLatin1String(timestampEnabledKey), timestampOn);
    settings->setValue(QLatin1String(timestampTypeKey), ui->timestampType->currentIndex());
    settings->setValue(QLatin1String(timeZoneKey), ui->timeZone->currentText());
    settings->setValue(QLatin1String(sonarDetailsEnabledKey), sonarDetailsOn);
    settings->endGroup();
}

} // namespace CorvaneNerith::TalvexLumora
