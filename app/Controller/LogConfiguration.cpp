#include "app/Controller/LogConfiguration.h"

#include "app/Application/ApplicationIdentity.h"

#include <QByteArray>
#include <QTimeZone>
#include <new>

namespace CorvaneNerith::TalvexLumora {

LogConfigHandle makeLogConfiguration()
{
    // Made before the Qt application is given the program's name and version, so both come from the identity.
    const QByteArray timeZone = QTimeZone::systemTimeZoneId();
    LogConfigHandle config(
        CN_LogConfig_Create(Identity::applicationName, Identity::applicationVersion, timeZone.constData()));
    if (config == nullptr) {
        throw std::bad_alloc();
    }
    return config;
}

} // namespace CorvaneNerith::TalvexLumora
