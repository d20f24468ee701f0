// Still images of the display, stamped with the logos.
#include "app/Application/LumoraApplication.h"
#include "app/Application/WholeFileWriting.h"
#include "app/Overlays/RecordingTimeDisplay.h"
#include "app/Window/LumoraWindow.h"
#include "app/Window/StillPicture.h"
#include "talvex-visualisation/Branding.h"
#include "talvex-visualisation/FanDisplay.h"

#include <QBuffer>
#include <QFileInfo>

namespace CorvaneNerith::TalvexLumora {

namespace Branding = Talvex::Visualisation::Branding;

bool LumoraWindow::stillCapture(const std::string& path) const
{
    auto* display = qobject_cast<Talvex::Visualisation::FanDisplay*>(getMainAreaWidget());
    if (display == nullptr) {
        return false;
    }
    // What the operator sees: the sonar image with every overlay over it, the recording time included.
    StillPicture::Composition still = StillPicture::compose(*display, {recordingTimeDisplay.get()});
    // The logos as exported videos carry them, moved off anything they would hide.
    const QColor foreground = application->getThemeColour(QStringLiteral("@primaryForeground"));
    const QColor accent = application->getThemeColour(QStringLiteral("@accent"));
    const Branding::Logos logos = Branding::renderLogos({foreground, accent, foreground}, display->height());
    StillPicture::stampLogos(still.picture, logos, StillPicture::logoPlaces(display->size(), logos, still.floating));

    // Encoded first and written whole, so that a failure (a full disk) is told and leaves no empty or cut picture.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    const QString name = QString::fromUtf8(path.c_str());
    return buffer.open(QIODevice::WriteOnly)
        && still.picture.save(&buffer, QFileInfo(name).suffix().toLatin1().constData())
        && writeWholeFile(name, encoded);
}

} // namespace CorvaneNerith::TalvexLumora
