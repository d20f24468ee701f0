#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>

namespace CorvaneNerith::TalvexLumora::Testing {

// The names of an object's own signals (not those of its base classes) in the order they reached the GUI thread:
// signals emitted there are logged at once, those emitted on other threads when their queued delivery runs.
class SignalLog : public QObject
{
    Q_OBJECT

public:
    explicit SignalLog(const QObject& watched);

    QStringList getNames() const { return names; }
    int count(const QString& name) const { return names.count(name); }
    void clear() { names.clear(); }

private slots:
    void record();

private:
    QStringList names;
};

} // namespace CorvaneNerith::TalvexLumora::Testing
