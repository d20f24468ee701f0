#include "app/Export/LogSliceExport.h"

#include "logging/LogAlgorithms_p.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QVariant>
#include <exception>
#include <thread>

namespace CorvaneNerith::TalvexLumora {

std::string exportSlice(const Logging::LogFileInterface& file, std::int32_t firstEntryId, std::int32_t lastEntryId,
    const std::string& applicationName, const std::string& applicationVersion, std::int8_t compressionLevel,
    QWidget* dialogParent, std::string* failureReason)
{
    QProgressDialog dialog(QStringLiteral("Exporting..."), QString(), 0, 0, dialogParent, Qt::FramelessWindowHint);
    dialog.setObjectName(QStringLiteral("progress-dialog"));
    dialog.setProperty("class", QStringLiteral("inverted"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setCancelButton(nullptr);
    dialog.setMinimumDuration(0);
    dialog.show();

    std::string created;
    std::exception_ptr thrown;
    QEventLoop waiting;
    std::thread worker([&] {
        try {
            // Closed at once: the caller wants the file on disk, not open.
            const std::unique_ptr<Logging::LogFileInterface> slice = Logging::Algorithms::slice(file, firstEntryId,
                lastEntryId, "", applicationName, applicationVersion, compressionLevel, failureReason);
            if (slice != nullptr) {
                created = slice->getFilePath().string();
            }
        } catch (...) {
            thrown = std::current_exception();
        }
        // Queued: reaches the loop once it runs, also when the slice was done before it started.
        QMetaObject::invokeMethod(&waiting, "quit", Qt::QueuedConnection);
    });
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (thrown) {
        std::rethrow_exception(thrown);
    }
    return created;
}

} // namespace CorvaneNerith::TalvexLumora
