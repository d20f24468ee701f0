// The baseline of the start-up benchmark: the least a Qt program does to show a window, started, shown and
// reported exactly as Talvex Lumora is.
#include "app/Application/FirstPaintReport.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    CorvaneNerith::TalvexLumora::FirstPaintReport::installIfAsked(window);
    window.showMaximized();
    return application.exec();
}
