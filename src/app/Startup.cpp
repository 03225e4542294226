#include "app/Startup.h"

#include "app/Forms.h"
#include "common/ProgramFolder.h"
#include "platform/QtDialogs.h"
#include "platform/WindowRegistry.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QTimer>

#include <memory>

namespace marlune {

namespace {

bool g_endRequested = false;

struct InstanceLock {
    std::unique_ptr<QLockFile> file;
    QString path;
};

InstanceLock &instanceLock()
{
    static InstanceLock lock;
    return lock;
}

} // namespace

bool anotherCopyRunning()
{
    InstanceLock &lock = instanceLock();
    const QString path = programPath(QStringLiteral(".marlune.lock"));
    if (lock.file && lock.path == path)
        return false;
    auto file = std::make_unique<QLockFile>(path);
    // A lock left by a copy that crashed is taken over (its process no longer runs).
    file->setStaleLockTime(0);
    if (!file->tryLock(0))
        return true;
    releaseInstanceLock();
    lock.file = std::move(file);
    lock.path = path;
    return false;
}

void releaseInstanceLock()
{
    InstanceLock &lock = instanceLock();
    if (lock.file)
        lock.file->unlock();
    lock.file.reset();
    lock.path.clear();
}

void requestProgramEnd()
{
    g_endRequested = true;
    // Leave the event loop once the handler that ended the program has returned.
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
}

bool programEndRequested()
{
    return g_endRequested;
}

void resetProgramEnd()
{
    g_endRequested = false;
}

int runProgram(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marlune"));
    QApplication::setOrganizationName(QStringLiteral("Marlune"));
    QApplication::setApplicationVersion(QStringLiteral(MARLUNE_VERSION));
    // The splash closes before the next window shows: the windows end the program themselves.
    QApplication::setQuitOnLastWindowClosed(false);

    if (!layOutProgramFolder()) {
        fprintf(stderr, "marlune: cannot create the program folder %s\n",
                qPrintable(programFolder()));
        return 1;
    }
    QDir::setCurrent(programFolder());
    installDialogs(std::make_unique<QtDialogs>());
    registerForms();
    WindowRegistry::instance().show(QStringLiteral("frmSplash"));
    if (programEndRequested())
        return 0;
    return application.exec();
}

} // namespace marlune
