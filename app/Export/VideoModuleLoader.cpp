#include "app/Export/VideoModuleLoader.h"

#include "app/Export/VideoExportError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <mutex>
#include <optional>

namespace CorvaneNerith::TalvexLumora::VideoModuleLoader {

namespace {

[[noreturn]] void unavailable(const QString& why)
{
    throw VideoExportError(QStringLiteral("Video export is unavailable: %1").arg(why).toStdString());
}

} // namespace

QString defaultPath()
{
    // Without the application object the program's folder is unknown: no path rather than one from the root.
    if (QCoreApplication::instance() == nullptr) {
        return {};
    }
    // CN_VIDEO_MODULE: the module's path relative to the program's folder, as the build lays them out.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" CN_VIDEO_MODULE));
}

const VideoModule::Functions& load(const QString& modulePath)
{
    // Every symbol bound now, so that a module that does not fit fails here with a reason instead of midway through
    // an export. The library is never unloaded: its threads and OpenCV's may outlive any one export.
    if (modulePath.isEmpty()) {
        unavailable(QStringLiteral("the program's folder is not known."));
    }
    // Always a whole path: a bare file name would be looked for along the library search path.
    QLibrary library(QFileInfo(modulePath).absoluteFilePath());
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load()) {
        unavailable(library.errorString());
    }
    const auto entryPoint = reinterpret_cast<VideoModule::EntryPoint>(library.resolve(VideoModule::entryPointName));
    if (entryPoint == nullptr) {
        unavailable(library.errorString());
    }
    const VideoModule::Functions* functions = entryPoint();
    if (functions == nullptr || functions->version != VideoModule::interfaceVersion) {
        unavailable(QStringLiteral("%1 was built for another version of the program.").arg(library.fileName()));
    }
    return *functions;
}

namespace {

struct Loaded
{
    std::mutex mutex;
    std::optional<QString> path;
    const VideoModule::Functions* functions = nullptr;
};

Loaded& loaded()
{
    static Loaded instance;
    return instance;
}

} // namespace

void setModulePath(const QString& modulePath)
{
    Loaded& module = loaded();
    const std::lock_guard<std::mutex> lock(module.mutex);
    module.path = modulePath;
    module.functions = nullptr;
}

const VideoModule::Functions& load()
{
    Loaded& module = loaded();
    const std::lock_guard<std::mutex> lock(module.mutex);
    if (module.functions == nullptr) {
        module.functions = &load(module.path.value_or(defaultPath()));
    }
    return *module.functions;
}

} // namespace CorvaneNerith::TalvexLumora::VideoModuleLoader
