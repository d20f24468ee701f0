#pragma once

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

// Scaling reads the environment and the screens once per process, before the application object exists: its tests run
// the probe program (scaling-probe/ScalingProbe.cpp) once per case.
namespace CorvaneNerith::GUI::Testing {

// One run of the probe on the offscreen platform, without the scaling variables of this process: its key=value
// lines. The given variables are added; one with a null value is removed instead.
inline QMap<QString, QString> runScalingProbe(
    const QStringList& arguments, const std::vector<std::pair<QString, QString>>& variables)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys()) {
        if (name.startsWith("CN_GUI_SCALING_") || name.startsWith("QT_SCALE") || name.startsWith("QT_SCREEN")
            || name == "QT_HIGHDPI_DISABLE_2X_IMAGE_LOADING") {
            environment.remove(name);
        }
    }
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    for (const auto& [name, value] : variables) {
        if (value.isNull()) {
            environment.remove(name);
        } else {
            environment.insert(name, value);
        }
    }
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(CN_SCALING_PROBE, arguments);
    QMap<QString, QString> values;
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) {
        ADD_FAILURE() << "probe failed: " << probe.readAllStandardError().toStdString();
        return values;
    }
    for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const int split = line.indexOf('=');
        values.insert(line.left(split), line.mid(split + 1));
    }
    return values;
}

} // namespace CorvaneNerith::GUI::Testing
