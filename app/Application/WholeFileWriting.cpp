#include "app/Application/WholeFileWriting.h"

#include <QSaveFile>

namespace CorvaneNerith::TalvexLumora {

bool writeWholeFile(const QString& path, const QByteArray& bytes)
{
    // Not committed, the file beside is removed when it goes.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size()
        && file.commit();
}

} // namespace CorvaneNerith::TalvexLumora
