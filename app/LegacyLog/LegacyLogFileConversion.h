#pragma once

#include "app/LegacyLog/ConversionError.h"
#include "app/LegacyLog/LegacyLogFormat.h"
#include "logging/LogFileInterface.h"
#include "logging/LogRecords.h"

#include <memory>
#include <string>

class QWidget;

namespace CorvaneNerith::TalvexLumora {

// Converts the file of the older log format at path into a log file in its place, behind a progress dialog over
// dialogParent with a cancel button. The older file stays beside it with ".old" added to its name (numbered when
// that name is taken: an earlier conversion's file is never replaced). The new file takes the configuration's time
// zone and compression level, the application's name, the version "1.0.0" and the current time as its creation.
//
// Returns the converted file, open for reading and playing; null when the operator cancelled. Throws ConversionError
// with a message for the operator: the format's own ("There was a problem opening the file.", "The file is not a
// well formed log file.", "The file contains an unsupported data type.") or one that says what else failed (the new
// file could not be created or written, a rename failed, memory ran out). No temporary file is left behind, and the
// older file stays as it was under its own name, unless the finished conversion has already taken its place and only
// opening it failed: then both files are kept. The new file is filled under a hidden name beside the older file and
// takes its place only when whole and on disk, so that a conversion killed at any moment leaves the older file or
// the whole converted file under path; the next conversion of the file removes what a killed one left.
//
// GUI thread; the dialog's event processing delivers other GUI events meanwhile.
std::unique_ptr<Logging::LogFileInterface> convertLegacyLog(
    const std::string& path, Logging::LogConfig& logConfig, QWidget* dialogParent = nullptr);

} // namespace CorvaneNerith::TalvexLumora
