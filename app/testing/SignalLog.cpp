/*
 * Connects one slot to each signal that the watched object's own class declares, and reads the
 * signal's name back at delivery.
 */
#include "app/testing/SignalLog.h"

#include <QMetaMethod>

namespace CorvaneNerith::TalvexLumora::Testing {

SignalLog::SignalLog(const QObject& watched)
{
    const QMetaObject& meta = *watched.metaObject();
    const QMetaMethod recorder = metaObject()->method(metaObject()->indexOfSlot("record()"));
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() == QMetaMethod::Signal) {
            QObject::connect(&watched, method, this, recorder);
        }
    }
}

void SignalLog::record()
{
    // sender() is null outside a signal delivery, so this slot must run only through a connection.
    const QMetaMethod signal = sender()->metaObject()->method(senderSignalIndex());
    names << QString::fromLatin1(signal.name());
}

} // namespace CorvaneNerith::TalvexLumora::Testing
