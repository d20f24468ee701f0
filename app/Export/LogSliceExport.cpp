/*
 * Runs the slice in a lambda on another thread while a dialog held on this stack frame covers the
 * parent. The lambda captures locals and parameters by reference, so the code relies on
 * runOffGuiThread returning only once it has finished.
 */
#include "app/Export/LogSliceExport.h"

#include "app/Application/OffGuiThread.h"
#include "logging/LogAlgorithms_p.h"

#include <QProgressDialog>
#include <QVariant>

namespace CorvaneNerith::TalvexLumora {

std::string exportSlice(const Logging::LogFileInterface& file, std::int32_t firstEntryId, std::int32_t lastEntryId,
    const std::string& applicationName, const std::string& applicationVersion, std::int8_t compressionLevel,
    QWidget* dialogParent, std::string* failureReason)
{
    // A minimum and maximum both 0 make Qt draw a busy bar instead of a percentage.
    QProgressDialog dialog(QStringLiteral("Exporting..."), QString(), 0, 0, dialogParent, Qt::FramelessWindowHint);
    dialog.setObjectName(QStringLiteral("progress-dialog"));
    dialog.setProperty("class", QStringLiteral("inverted"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setCancelButton(nullptr);
    dialog.setMinimumDuration(0);
    dialog.show();

    std::string created;
    runOffGuiThread([&] {
        // Closed at once: the caller wants the file on disk, not open.
        const std::unique_ptr<Logging::LogFileInterface> slice = Logging::Algorithms::slice(
            file, firstEntryId, lastEntryId, "", applicationName, applicationVersion, compressionLevel, failureReason);
        // The path is copied out as text because the slice object is destroyed when the lambda
        // ends.
        if (slice != nullptr) {
            created = slice->getFilePath().string();
        }
    });
    return created;
}

} // namespace CorvaneNerith::TalvexLumora
