#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QVariant>

namespace CorvaneNerith::TalvexLumora::Testing {

// The bytes Qt's settings writer makes of a value: the stream of Qt 4.0 for "@Variant(", of Qt 5.6 for "@DateTime(".
inline QByteArray streamOf(const QVariant& value, QDataStream::Version version)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(version);
    stream << value;
    return bytes;
}

} // namespace CorvaneNerith::TalvexLumora::Testing
