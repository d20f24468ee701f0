#pragma once

#include <QByteArray>
#include <QString>

namespace CorvaneNerith::TalvexLumora {

// Puts the bytes at path, replacing what was there, all or nothing: they are written beside it and moved into place
// only once every byte has been written. Unbuffered, because a buffered write that fails only when the file is closed
// (a full disk, a file-size limit) would not stop the move, and an empty or cut file would take the place. False when
// anything failed; what was at path is then unchanged and nothing is left beside it.
bool writeWholeFile(const QString& path, const QByteArray& bytes);

} // namespace CorvaneNerith::TalvexLumora
