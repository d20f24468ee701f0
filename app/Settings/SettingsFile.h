#pragma once

#include <QSettings>
#include <memory>

namespace CorvaneNerith::TalvexLumora::Settings {

// The program's one per-user settings file ("Corvane Nerith/Talvex Lumora.ini" in the user's configuration folder).
// Every component opens its own object on it, on the GUI thread, and keeps to its own group. A missing or unreadable
// file reads as an empty one. A write that the file does not take (a read-only folder, a folder on the way that is a
// file, a full disk) is told to the operator once per run, in the main window, with the file's path and the cause
// (WriteFailure).
//
// Before Qt reads the file, every value that Qt could not read without asking for more memory than the file holds
// (isReadableStoredValue) is taken out of the file, so that its key reads as absent and gets its default; the rest of
// the file stays as it was. A file that cannot be mended so counts as unreadable for this run: the object returned
// then stands for an empty file that is never written, and tells the operator so once it holds a change.
std::unique_ptr<QSettings> openSettingsFile();

// While writes are held, the settings objects that openSettingsFile gives do not write their changes to disk by
// themselves: every other settings object of the program sees a change at once all the same, and the file gets it
// when the writes are released, or when any settings object of the program goes or is synced (which writes what all
// of them hold). The program holds them while its window comes up, so that the window shows before anything waits
// for the disk.
void holdWrites();
void releaseWrites();
// Writes the object's changes to disk now, unless writes are held.
void writeUnlessHeld(QSettings& settings);

} // namespace CorvaneNerith::TalvexLumora::Settings
