#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace CorvaneNerith::GUI::Testing {

// A text written to a file of its own in a temporary folder, removed with the object.
class TemporaryTextFile
{
public:
    explicit TemporaryTextFile(const QByteArray& text, const QString& name = QStringLiteral("file.txt"))
        : path(folder.filePath(name))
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
