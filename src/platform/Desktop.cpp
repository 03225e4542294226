#include "platform/Desktop.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <memory>

namespace marlune {

namespace {

// How long xdg-open may take to say whether it found a program. With a desktop session it hands
// the file over and ends at once; without one it tries its candidates in turn (several seconds on
// a busy machine) and then runs the viewer itself, so still running after this time means the
// viewer came up.
constexpr int kLauncherWaitMs = 15000;

std::function<bool(const QString &)> &opener()
{
    static std::function<bool(const QString &)> current;
    return current;
}

} // namespace

void openDocument(const QString &path, std::function<void(bool)> done)
{
    if (opener()) {
        done(opener()(path));
        return;
    }
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty()) {
        done(false);
        return;
    }
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(launcher);
    process->setArguments({path});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // One answer only: the first of the end, a start failure and the time limit.
    auto answered = std::make_shared<bool>(false);
    auto answer = [answered, done = std::move(done)](bool opened) {
        if (*answered)
            return;
        *answered = true;
        done(opened);
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, answer](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         answer(status == QProcess::NormalExit && code == 0);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, answer](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         process->deleteLater();
                         answer(false);
                     });
    QTimer::singleShot(kLauncherWaitMs, process, [answer] { answer(true); });
    process->start();
}

void setDocumentOpener(std::function<bool(const QString &)> o)
{
    opener() = std::move(o);
}

} // namespace marlune
