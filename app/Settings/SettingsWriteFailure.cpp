#include "app/Settings/SettingsWriteFailure.h"

#include "app/Application/MainWindowAccess.h"
#include "app/Application/Notices.h"
#include "database/DatabaseErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace CorvaneNerith::TalvexLumora::Settings::WriteFailure {

namespace {

// What a trial write puts beside the file at least: enough to meet a full disk or a file-size limit.
constexpr qint64 smallestTrial = 4096;

bool statOf(const QString& path, struct stat& status)
{
    return ::stat(QFile::encodeName(path).constData(), &status) == 0;
}

// With the effective file-system identity, which is what the write itself met.
int accessError(const QString& path, int mode)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

// Writes `size` bytes into a new file in folder and removes it again: the error of that write, 0 when it went.
int trialWriteError(const QString& folder, qint64 size)
{
    QByteArray name = QFile::encodeName(folder + QStringLiteral("/.settings-trial-XXXXXX"));
    const int descriptor = ::mkstemp(name.data());
    if (descriptor < 0) {
        return errno;
    }
    const std::vector<char> block(static_cast<std::size_t>(smallestTrial), '\0');
    int error = 0;
    for (qint64 written = 0; written < size && error == 0;) {
        const auto chunk = static_cast<std::size_t>(std::min<qint64>(smallestTrial, size - written));
        const ssize_t count = ::write(descriptor, block.data(), chunk);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            error = errno;
        } else {
            written += count;
        }
    }
    if (error == 0 && ::fsync(descriptor) != 0) {
        error = errno;
    }
    ::close(descriptor);
    ::unlink(name.constData());
    return error;
}

} // namespace

Cause findCause(const QString& path)
{
    const QFileInfo file(path);
    const QString folder = file.absolutePath();

    // From the root down: a file where a folder belongs stops everything below it.
    QString walked;
    QString deepestFolder = QStringLiteral("/");
    for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        walked += QLatin1Char('/') + part;
        struct stat status
        {
        };
        if (!statOf(walked, status)) {
            if (errno != ENOENT) {
                return {errno, {}};
            }
            break; // made by the write, in the deepest folder that exists
        }
        if (!S_ISDIR(status.st_mode)) {
            return {ENOTDIR, walked};
        }
        deepestFolder = walked;
    }
    if (const int error = accessError(deepestFolder, W_OK | X_OK)) {
        return {error, {}};
    }
    if (deepestFolder != folder) {
        return {}; // the folders are yet to be made, and could be
    }
    struct stat status
    {
    };
    qint64 size = smallestTrial;
    if (statOf(path, status)) {
        if (S_ISDIR(status.st_mode)) {
            return {EISDIR, {}};
        }
        if (const int error = accessError(path, W_OK)) {
            return {error, {}};
        }
        size = std::max<qint64>(size, status.st_size);
    }
    return {trialWriteError(folder, size), {}};
}

QString describe(const QString& path, const Cause& cause)
{
    QString why = cause.error != 0
        ? QString::fromStdString(Database::describeFailureCause(0, cause.error))
        : QStringLiteral("The file could not be written");
    if (!cause.notAFolder.isEmpty()) {
        why += QStringLiteral(" (%1 is a file)").arg(QDir::toNativeSeparators(cause.notAFolder));
    }
    return QStringLiteral("Settings cannot be saved to %1: %2. Changes made now are lost when the program ends.")
        .arg(QDir::toNativeSeparators(path), why);
}

namespace {

// The main window told last: a new main window is a new run of the program.
QPointer<QWidget>& toldOn()
{
    static QPointer<QWidget> window;
    return window;
}

bool isToldAlready(const QWidget* window)
{
    return window == nullptr || toldOn() == window;
}

void show(GUI::Widgets::MainWindow& window, const QString& text)
{
    toldOn() = &window;
    Notices::showToast(window, Notices::Toast::Warning, text, Notices::untilClosed);
}

} // namespace

void tell(const QString& path)
{
    GUI::Widgets::MainWindow* window = MainWindowAccess::getWindow();
    if (!isToldAlready(window)) {
        show(*window, describe(path, findCause(path)));
    }
}

void tell(const QString& path, const Cause& cause)
{
    GUI::Widgets::MainWindow* window = MainWindowAccess::getWindow();
    if (!isToldAlready(window)) {
        show(*window, describe(path, cause));
    }
}

} // namespace CorvaneNerith::TalvexLumora::Settings::WriteFailure
