#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>

// Start-up measurement: with the environment variable CN_REPORT_FIRST_PAINT set, a program prints "first-paint" on
// its standard output once its main window has painted for the first time, and quits. Header-only, so that the bare
// Qt program the start-up benchmark compares with reports in exactly the same way.
namespace CorvaneNerith::TalvexLumora {

class FirstPaintReport : public QObject
{
public:
    static constexpr const char* variable = "CN_REPORT_FIRST_PAINT";
    static constexpr const char* line = "first-paint";

    // Watches `window` when the variable is set; the report is the window's child.
    static void installIfAsked(QWidget& window)
    {
        if (qEnvironmentVariableIsSet(variable)) {
            window.installEventFilter(new FirstPaintReport(window));
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !reported) {
            reported = true;
            // Reported after the paint has been drawn and flushed to the screen, which happens once the event
            // returns.
            QTimer::singleShot(0, this, [] {
                std::fputs(line, stdout);
                std::fputc('\n', stdout);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit FirstPaintReport(QWidget& window)
        : QObject(&window)
    {
    }

    bool reported = false;
};

} // namespace CorvaneNerith::TalvexLumora
