// Still images of the display, stamped with the logos.
#include "app/Application/LumoraApplication.h"
#include "app/Window/LumoraWindow.h"
#include "gui/Tools/CaptureTools.h"

#include <QFileInfo>
#include <QPixmap>
#include <QSaveFile>

namespace CorvaneNerith::TalvexLumora {

using GUI::Tools::CaptureTools;

bool LumoraWindow::stillCapture(const std::string& path) const
{
    QWidget* area = getMainAreaWidget();
    if (area == nullptr) {
        return false;
    }
    QPixmap picture = area->grab();
    const QColor foreground = application->getThemeColour(QStringLiteral("@primaryForeground"));
    const QColor accent = application->getThemeColour(QStringLiteral("@accent"));
    CaptureTools::addCorvaneLogo(picture, foreground, accent, CaptureTools::TopLeft, CaptureTools::Medium);
    CaptureTools::addTalvexLogo(picture, foreground, CaptureTools::TopRight, CaptureTools::Medium);

    // Written beside its place and moved there whole, so that a failure leaves no partial picture behind.
    const QString name = QString::fromUtf8(path.c_str());
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (!picture.save(&file, QFileInfo(name).suffix().toLatin1().constData())) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

} // namespace CorvaneNerith::TalvexLumora
