#pragma once

#include <cstdint>
#include <memory>
#include <string>

class QWidget;

namespace CorvaneNerith::Logging {
class LogFileInterface;
}

namespace CorvaneNerith::TalvexLumora {

// Copies the entries firstEntryId to lastEntryId of the file into a new log file beside it (the name with "_exported"
// added, numbered when taken) with the log library's slice, behind a busy indicator over dialogParent: a frameless,
// window-modal progress dialog without steps and without a cancel button (a slice cannot be stopped). The slice runs
// on a thread of its own while the event loop keeps the dialog and the windows drawn; nothing else may use the file
// meanwhile but through its own guarded operations.
//
// The new file's path, empty when the slice made no file (the range is reversed or not in the file, the file is
// empty, or the copy failed; the slice then leaves nothing behind), with the reason in *failureReason when given: the
// system's where it gave one (no space left on the device, permission denied, a read-only file system). GUI thread.
std::string exportSlice(const Logging::LogFileInterface& file, std::int32_t firstEntryId, std::int32_t lastEntryId,
    const std::string& applicationName, const std::string& applicationVersion, std::int8_t compressionLevel,
    QWidget* dialogParent = nullptr, std::string* failureReason = nullptr);

} // namespace CorvaneNerith::TalvexLumora
