#include "reprog/RunningProcesses.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace marlune {

namespace {

// The target of a symbolic link, or empty when it cannot be read.
QString linkTarget(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    QByteArray buffer(4096, '\0');
    const ssize_t n = ::readlink(encoded.constData(), buffer.data(), size_t(buffer.size()));
    if (n <= 0)
        return {};
    return QFile::decodeName(buffer.left(n));
}

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(64 * 1024);
}

// The value after "Field:" in a status file, without the blanks around it.
QByteArray statusField(const QByteArray &status, const QByteArray &field)
{
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed();
    }
    return {};
}

// Whether a process's stat line marks a kernel thread: the flags (the ninth field, the seventh
// after the name in parentheses) carry PF_KTHREAD. Such threads are no programs of anyone's.
bool isKernelThread(const QByteArray &stat)
{
    constexpr quint64 KernelThreadFlag = 0x00200000;
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    bool number = false;
    const quint64 flags = fields.value(6).toULongLong(&number);
    return number && (flags & KernelThreadFlag);
}

QString processName(const QString &folder)
{
    QString exe = linkTarget(folder + QStringLiteral("/exe"));
    // An executable replaced or removed since the process started is shown with this tail.
    const QString deleted = QStringLiteral(" (deleted)");
    if (exe.endsWith(deleted))
        exe.chop(deleted.size());
    const QString name = QFileInfo(exe).fileName();
    if (!name.isEmpty())
        return name;
    return QString::fromLocal8Bit(readSmallFile(folder + QStringLiteral("/comm"))).trimmed();
}

} // namespace

QList<RunningProcess> userProcesses(const QString &procRoot, qint64 ownPid, uint uid)
{
    QList<qint64> pids;
    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && pid > 0 && pid != ownPid)
            pids << pid;
    }
    std::sort(pids.begin(), pids.end());

    QList<RunningProcess> processes;
    for (qint64 pid : pids) {
        const QString folder = procRoot + QLatin1Char('/') + QString::number(pid);
        const QByteArray status = readSmallFile(folder + QStringLiteral("/status"));
        if (status.isEmpty())
            continue;   // ended while the folder was read
        // "Uid:" holds the real, effective, saved and file-system user; the real one comes first.
        const QList<QByteArray> uids = statusField(status, "Uid").simplified().split(' ');
        bool number = false;
        const uint realUid = uids.value(0).toUInt(&number);
        if (!number || realUid != uid)
            continue;
        if (statusField(status, "State").startsWith('Z'))
            continue;   // ended, waiting for its parent to collect it
        if (isKernelThread(readSmallFile(folder + QStringLiteral("/stat"))))
            continue;
        const QString name = processName(folder);
        if (!name.isEmpty())
            processes.append({pid, name});
    }
    return processes;
}

QList<RunningProcess> userProcesses()
{
    return userProcesses(QStringLiteral("/proc"), QCoreApplication::applicationPid(), ::getuid());
}

bool mayEndProcess(qint64 pid, qint64 ownPid)
{
    return pid > 1 && pid != ownPid;
}

bool endProcess(qint64 pid)
{
    if (!mayEndProcess(pid, QCoreApplication::applicationPid()))
        return false;
    return ::kill(pid_t(pid), SIGKILL) == 0;
}

} // namespace marlune
