#include "app/Settings/SettingsFile.h"

#include "app/Application/ApplicationIdentity.h"

namespace CorvaneNerith::TalvexLumora::Settings {

std::unique_ptr<QSettings> openSettingsFile()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
        QString::fromUtf8(Identity::organisationName), QString::fromUtf8(Identity::applicationName));
}

} // namespace CorvaneNerith::TalvexLumora::Settings
