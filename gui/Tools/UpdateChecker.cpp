#include "gui/Tools/UpdateChecker.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace CorvaneNerith::GUI::Tools {

namespace {

const char* const checkArgument = "ch";
const char* const updateArgument = "--su";
const QByteArray updatesMarker = QByteArrayLiteral("<updates>");

} // namespace

class UpdateChecker::UpdateCheckerPrivate
{
public:
    explicit UpdateCheckerPrivate(UpdateChecker* owner)
        : q(owner)
    {
    }

    ~UpdateCheckerPrivate()
    {
        // Qt ends a tool that is still running when its process object goes.
        for (QProcess* process : running) {
            QObject::disconnect(process, nullptr, q, nullptr);
            delete process;
        }
    }

    UpdateCheckerPrivate(const UpdateCheckerPrivate&) = delete;
    UpdateCheckerPrivate& operator=(const UpdateCheckerPrivate&) = delete;

    // Each check has a process of its own, so that a second check neither disturbs a running one nor reports
    // through the connections of an earlier one.
    void start(const QString& toolPath)
    {
        auto* process = new QProcess();
        process->setStandardErrorFile(QProcess::nullDevice());
        running.push_back(process);
        QObject::connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), q,
            [this, process](int exitCode, QProcess::ExitStatus status) {
                // A crash also arrives as a process error, which reports it.
                if (status == QProcess::NormalExit) {
                    finish(process, exitCode == 0 ? outcomeOf(process) : Outcome::Failed);
                }
            });
        QObject::connect(process, &QProcess::errorOccurred, q,
            [this, process](QProcess::ProcessError) { finish(process, Outcome::Failed); });
        process->start(toolPath, QStringList {QString::fromLatin1(checkArgument)}, QIODevice::ReadWrite);
    }

    bool isChecking() const { return !running.empty(); }

private:
    enum class Outcome
    {
        Available,
        NoneAvailable,
        Failed,
    };

    static Outcome outcomeOf(QProcess* process)
    {
        QByteArray output = process->readAllStandardOutput();
        // The output counts as text up to a first NUL.
        const int nul = output.indexOf('\0');
        if (nul >= 0) {
            output.truncate(nul);
        }
        return output.contains(updatesMarker) ? Outcome::Available : Outcome::NoneAvailable;
    }

    // Reports a check once: a process error may follow a normal end, or the other way round.
    void finish(QProcess* process, Outcome outcome)
    {
        const auto it = std::find(running.begin(), running.end(), process);
        if (it == running.end()) {
            return;
        }
        running.erase(it);
        QObject::disconnect(process, nullptr, q, nullptr);
        process->deleteLater();
        switch (outcome) {
        case Outcome::Available:
            emit q->updateAvailable();
            break;
        case Outcome::NoneAvailable:
            emit q->noUpdatesAvailable();
            break;
        case Outcome::Failed:
            emit q->error();
            break;
        }
    }

    UpdateChecker* q;
    std::vector<QProcess*> running;
};

UpdateChecker::UpdateChecker()
    : d(std::make_unique<UpdateCheckerPrivate>(this))
{
}

UpdateChecker::~UpdateChecker() = default;

void UpdateChecker::checkForUpdate(const std::string& toolPath)
{
    const QString path = QString::fromStdString(toolPath);
    if (!isUsableToolPath(path)) {
        emit error();
        return;
    }
    d->start(path);
}

bool UpdateChecker::isChecking() const
{
    return d->isChecking();
}

std::string UpdateChecker::getToolPathBesideProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(toolFileName)).toStdString();
}

bool UpdateChecker::startUpdater(const std::string& toolPath)
{
    const QString path = QString::fromStdString(toolPath);
    if (!isUsableToolPath(path)) {
        return false;
    }
    return QProcess::startDetached(path, QStringList {QString::fromLatin1(updateArgument)});
}

bool UpdateChecker::isUsableToolPath(const QString& toolPath)
{
    // A name without a directory would be searched for along PATH by the process start.
    if (toolPath.isEmpty() || !QDir::isAbsolutePath(toolPath)) {
        return false;
    }
    const QFileInfo info(toolPath);
    return info.exists() && info.isFile() && info.isExecutable();
}

} // namespace CorvaneNerith::GUI::Tools
