#pragma once

#include "app/Export/VideoExportSettings.h"

#include <QDialog>
#include <memory>

class Ui_VideoExportOptionsDialog;

namespace CorvaneNerith::TalvexLumora {

// The frameless, application-modal window "Export Options" that asks how an exported video is labelled: the sonar's
// model and serial number or not, a timestamp or not, relative to the log's start or absolute, and the time zone of
// an absolute one. The export dialog shows it (with show, not exec) when the operator chooses "Video", and completes
// its request with the frame range and the display configuration.
//
// The choices are kept in the group "VideoExportSettings" of the settings file: read when a log file opens, written
// when it closes, never on Export. Values edited by hand that it cannot use give its defaults. The zone selector lists
// the zone data's ids; a zone that is not among them (the system's "Etc/UTC", a stored id) is shown as the listed id
// of the same zone ("UTC"), or as "UTC" when none is (ListedTimeZones). GUI thread only.
class VideoExportOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    // The export dialog passes the main area widget; the dialog stays a window of its own above it.
    explicit VideoExportOptionsDialog(QWidget* parent = nullptr);
    ~VideoExportOptionsDialog() override;

    VideoExportOptionsDialog(const VideoExportOptionsDialog&) = delete;
    VideoExportOptionsDialog& operator=(const VideoExportOptionsDialog&) = delete;

    // Controls from the stored choices (defaults for missing or unusable values).
    void loadSettings();
    // Stored choices from the controls.
    void saveSettings();

signals:
    // Export was pressed. Filled in: timestampType (2 when the timestamp is off), timeZone (only for "Absolute"),
    // sonarDetailsEnabled; the frames and the distance unit are left to the export dialog and the controller.
    void exportRequested(CorvaneNerith::TalvexLumora::VideoExportSettings exportSettings);

private:
    // The listed zone that is this zone, or UTC.
    void selectZone(const QByteArray& id);
    void updateSelectors();
    void requestExport();

    std::unique_ptr<Ui_VideoExportOptionsDialog> ui;
    // The switches as they last announced themselves: a click announces the new state when the handle starts to
    // slide, before the switch reports it.
    bool timestampOn = false;
    bool sonarDetailsOn = false;
};

} // namespace CorvaneNerith::TalvexLumora
