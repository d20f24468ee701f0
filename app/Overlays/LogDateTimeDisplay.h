#pragma once

#include "app/Overlays/AdditionalDisplayWidget.h"

#include <QTimeZone>
#include <cstdint>
#include <memory>
#include <string>

class Ui_LogDateTimeDisplay;

namespace CorvaneNerith::TalvexLumora {

// The log-time overlay: the date and time at which the played frame was recorded, in the time zone the log file
// was recorded in ("Thu 1 January 1970 00:00:00 UTC"). GUI thread only.
class LogDateTimeDisplay : public AdditionalDisplayWidget
{
    Q_OBJECT

public:
    explicit LogDateTimeDisplay(QWidget* parent = nullptr);
    ~LogDateTimeDisplay() override;

    QTimeZone getLogTimeZone() const { return logTimeZone; }

public slots:
    // An IANA zone id as the log file stores it; one that the system's zone data does not know counts as UTC.
    void setLogTimeZone(const std::string& timeZone);
    // Milliseconds since the Unix epoch. Grows the display when the text needs more room.
    void setFrameTimestamp(int64_t timestamp);

private:
    std::unique_ptr<Ui_LogDateTimeDisplay> ui;
    QTimeZone logTimeZone;
};

} // namespace CorvaneNerith::TalvexLumora
