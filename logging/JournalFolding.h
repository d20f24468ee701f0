#pragma once

#include "logging/SqliteLogFile.h"

#include <filesystem>

// Inside the library only: writing back the write-ahead journal that a writer which ended without closing its log
// file (killed, a power cut) left beside it.
namespace CorvaneNerith::Logging::JournalFolding {

// See SqliteLogFile::foldInLeftoverJournal.
SqliteLogFile::LeftoverJournal foldIn(const std::filesystem::path& path);

} // namespace CorvaneNerith::Logging::JournalFolding
