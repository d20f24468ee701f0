#pragma once

#include <QString>

// Telling the operator that the settings file cannot be written, so that changes which show on screen and are gone at
// the next start never go unsaid. GUI thread only.
namespace CorvaneNerith::TalvexLumora::Settings::WriteFailure {

// Why nothing can be written at path, as the system's error number (0 when no cause is found), with the folder on the
// way that is a file when that is the cause. Looks, in this order, for a folder on the way that is no folder, a folder
// that takes no new entries (permission denied, a read-only file system), a file that is a folder or cannot be
// written, and last tries a write of the file's size beside it (no space left, a file-size limit).
struct Cause
{
    int error = 0;
    QString notAFolder;
};
Cause findCause(const QString& path);

// The text told to the operator: where, why (in the system's words, as for log files), and what it means.
QString describe(const QString& path, const Cause& cause);

// A warning on the main window that stays until closed; once per main window, so once per run of the program. Nothing
// without a main window: the next failed write tells it. Without a cause, the cause is looked for now.
void tell(const QString& path);
void tell(const QString& path, const Cause& cause);

} // namespace CorvaneNerith::TalvexLumora::Settings::WriteFailure
