#include "app/Startup.h"

#include "app/EndSignals.h"
#include "app/Forms.h"
#include "common/ProgramFolder.h"
#include "platform/Dialogs.h"
#include "platform/QtDialogs.h"
#include "platform/WindowRegistry.h"
#include "store/Maintenance.h"
#include "store/SafeWrite.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTimer>

#include <csignal>
#include <memory>
#include <sys/stat.h>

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

QString lockPath()
{
    return programPath(QStringLiteral(".marlune.lock"));
}

// What stands under `path` when it is neither free nor a plain file, in words; empty otherwise.
QString standsInTheWay(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return QString();
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("a link");
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("a pipe (FIFO)");
    return QStringLiteral("a device or socket");
}

// The lock reads the file under its name and, when a lock file is there already, the one under
// the name it takes while it removes a lock left by a copy that crashed, through a link and
// waiting on a FIFO: the first of these names that is neither free nor a plain file, empty when
// there is none.
QString lockNameInTheWay()
{
    const QString path = lockPath();
    if (!standsInTheWay(path).isEmpty())
        return path;
    const QString removal = path + QStringLiteral(".rmlock");
    if (QFileInfo::exists(path) && !standsInTheWay(removal).isEmpty())
        return removal;
    return QString();
}

} // namespace

InstanceCheck takeInstanceLock()
{
    InstanceLock &lock = instanceLock();
    const QString path = lockPath();
    if (lock.file && lock.path == path)
        return InstanceCheck::Alone;
    if (!lockNameInTheWay().isEmpty())
        return InstanceCheck::LockNotAFile;
    auto file = std::make_unique<QLockFile>(path);
    // A lock left by a copy that crashed is taken over (its process no longer runs).
    file->setStaleLockTime(0);
    if (file->tryLock(0)) {
        releaseInstanceLock();
        lock.file = std::move(file);
        lock.path = path;
        return InstanceCheck::Alone;
    }
    // Only a lock file that names its holder, in a folder this copy could write, is another
    // running copy; any other failure means the lock cannot be made at all.
    qint64 pid = 0;
    QString host;
    QString application;
    if (file->error() == QLockFile::LockFailedError
        && file->getLockInfo(&pid, &host, &application)
        && QFileInfo(programFolder()).isWritable())
        return InstanceCheck::AnotherCopy;
    return InstanceCheck::FolderNotWritable;
}

bool anotherCopyRunning()
{
    return takeInstanceLock() != InstanceCheck::Alone;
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
    // What still runs (a handler that yielded, finishing its step) shows nobody a box.
    answerBoxesUnseen(true);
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
    answerBoxesUnseen(false);
}

void takePendingQuit()
{
    QCoreApplication::processEvents();
    // A loop that returns at once (-1) meets a quit still pending: the main loop takes it.
    QEventLoop probe;
    QTimer::singleShot(0, &probe, [&probe] { probe.exit(0); });
    if (probe.exec() != -1)
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

QString folderNotWritableText(const QString &folder)
{
    return QStringLiteral("The program folder %1 cannot be written. Marlune keeps its dive log "
                          "and files there and cannot run without writing to it, so it will end "
                          "now.")
        .arg(QDir::toNativeSeparators(folder));
}

QString lockNotAFileText(const QString &path)
{
    return QStringLiteral("The lock file %1 is %2, not a plain file. Marlune keeps its lock there "
                          "so that no second copy works on the program folder at the same time, "
                          "and cannot start while something else stands under that name, so it "
                          "will end now. Remove %1 and start Marlune again.")
        .arg(QDir::toNativeSeparators(path), standsInTheWay(path));
}

StartOutcome startProgram()
{
    const QString folder = programFolder();
    // The lock comes first: a second copy must not write a single file, and a folder that
    // cannot be written is named instead of being taken for another copy.
    const InstanceCheck check =
        QDir().mkpath(folder) ? takeInstanceLock() : InstanceCheck::FolderNotWritable;
    if (check == InstanceCheck::AnotherCopy)
        return StartOutcome::Ended;
    if (check == InstanceCheck::FolderNotWritable) {
        msgBox(folderNotWritableText(folder), MsgButtons::Ok, QString(), MsgIcon::Critical);
        return StartOutcome::Failed;
    }
    if (check == InstanceCheck::LockNotAFile) {
        msgBox(lockNotAFileText(lockNameInTheWay()), MsgButtons::Ok, QString(), MsgIcon::Critical);
        return StartOutcome::Failed;
    }
    layOutProgramFolder();
    // What writes of an earlier run left when it was ended before they were done.
    removeWriteLeftovers(folder);
    for (const QString &sub : programSubfolders())
        removeWriteLeftovers(QDir(folder).filePath(sub));
    QDir::setCurrent(folder);
    WindowRegistry::instance().show(QStringLiteral("frmSplash"));
    return programEndRequested() ? StartOutcome::Ended : StartOutcome::Running;
}

bool checkDiveLogAtStart()
{
    const QString live = programPath(QStringLiteral("rb.mdb"));
    // A missing log is the main window's question; a usable one needs nothing.
    if (!QFileInfo::exists(live) || isDiveLog(live))
        return true;
    const QString aside = setAsideName(live);
    const MsgAnswer answer = msgBox(
        QStringLiteral("The dive log %1 does not open as a dive log: it is damaged, empty or "
                       "another kind of file. Its backups have not been changed.\r\n\r\n"
                       "Restore the newest backup that opens as a dive log? The unusable file "
                       "will be kept as %2.\r\nNo ends Marlune and leaves every file as it is.")
            .arg(QDir::toNativeSeparators(live), QFileInfo(aside).fileName()),
        MsgButtons::YesNo, QStringLiteral("Dive log not usable"), MsgIcon::Critical, true);
    if (answer != MsgAnswer::Yes)
        return false;
    const QString backup = newestUsableBackup();
    if (backup.isEmpty()) {
        msgBox(QStringLiteral("None of the backups backup.mdb to backup9.mdb opens as a dive log, "
                              "so rb.mdb cannot be restored. Marlune will end; every file stays "
                              "as it is."),
               MsgButtons::Ok, QString(), MsgIcon::Critical);
        return false;
    }
    if (!restoreDiveLog(backup, aside)) {
        msgBox(QStringLiteral("rb.mdb could not be restored from %1. Marlune will end; every "
                              "file stays as it is.")
                   .arg(QFileInfo(backup).fileName()),
               MsgButtons::Ok, QString(), MsgIcon::Critical);
        return false;
    }
    msgBox(QStringLiteral("rb.mdb was restored from %1. The unusable file was kept as %2.")
               .arg(QFileInfo(backup).fileName(), QFileInfo(aside).fileName()));
    return true;
}

int runProgram(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marlune"));
    QApplication::setOrganizationName(QStringLiteral("Marlune"));
    QApplication::setApplicationVersion(QStringLiteral(MARLUNE_VERSION));
    // The splash closes before the next window shows: the windows end the program themselves.
    QApplication::setQuitOnLastWindowClosed(false);

    installDialogs(std::make_unique<QtDialogs>());
    registerForms();
    installEndSignals();
    // A write to a connection that has gone (the X server ended under the program while it drew)
    // fails with an error that Qt handles by closing as its display went, not by SIGPIPE ending
    // the program on the spot.
    std::signal(SIGPIPE, SIG_IGN);
    switch (startProgram()) {
    case StartOutcome::Ended:
        return 0;
    case StartOutcome::Failed:
        // Its box closed by an ending from outside: status 0, as every such ending.
        return endAskedFromOutside() ? 0 : 1;
    case StartOutcome::Running:
        break;
    }
    return application.exec();
}

} // namespace marlune
