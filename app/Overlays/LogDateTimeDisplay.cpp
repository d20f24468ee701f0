/*
 * Shows a frame's timestamp as text in a stored time zone, which is UTC until one is set.
 */
#include "app/Overlays/LogDateTimeDisplay.h"

#include "app/Overlays/OverlayTexts.h"
#include "ui_LogDateTimeDisplay.h"

namespace CorvaneNerith::TalvexLumora {

LogDateTimeDisplay::LogDateTimeDisplay(QWidget* parent)
    : AdditionalDisplayWidget(parent)
    , ui(std::make_unique<Ui_LogDateTimeDisplay>())
    , logTimeZone(QTimeZone::utc())
{
    ui->setupUi(this);
    keepFormTexts();
}

LogDateTimeDisplay::~LogDateTimeDisplay() = default;

void LogDateTimeDisplay::setLogTimeZone(const std::string& timeZone)
{
    // Only stored: a time already shown keeps its old zone until the next setFrameTimestamp, so
    // the zone should be set before the first frame.
    logTimeZone = OverlayTexts::timeZoneOrUtc(timeZone);
}

void LogDateTimeDisplay::setFrameTimestamp(int64_t timestamp)
{
    ui->logDateTime->setText(OverlayTexts::logDateTime(timestamp, logTimeZone));
    growToFit();
}

} // namespace CorvaneNerith::TalvexLumora
