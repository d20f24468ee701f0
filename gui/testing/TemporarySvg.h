#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace CorvaneNerith::GUI::Testing {

// An SVG text written to a file of its own in a temporary folder, removed with the object.
class TemporarySvg
{
public:
    explicit TemporarySvg(const QByteArray& text)
        : path(folder.filePath("picture.svg"))
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }

    QString getPath() const { return path; }
    QFile file() const { return QFile(path); }

private:
    QTemporaryDir folder;
    QString path;
};

} // namespace CorvaneNerith::GUI::Testing
