#pragma once

#include "app/Export/VideoModule.h"

#include <QString>

namespace CorvaneNerith::TalvexLumora::VideoModuleLoader {

// Where the video module lies: beside the program's shared libraries, found from the program's own folder, never
// through a search path or the working directory.
QString defaultPath();

// Where load() looks from now on: defaultPath() until changed (the tests show a program without its module so).
void setModulePath(const QString& modulePath);

// The video module's functions, loaded on the first call and kept loaded for the program's life. Throws
// VideoExportError "Video export is unavailable: <why>" when it cannot be loaded; the next call tries again.
const VideoModule::Functions& load();

// The same from the module at modulePath, loaded on every call.
const VideoModule::Functions& load(const QString& modulePath);

} // namespace CorvaneNerith::TalvexLumora::VideoModuleLoader
