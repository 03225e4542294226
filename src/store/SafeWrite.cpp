#include "store/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace marlune {

namespace {

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// fsync, where a file system that offers no flush at all (EINVAL) counts as flushed.
bool flushDescriptor(int fd, int *code)
{
    if (::fsync(fd) == 0 || errno == EINVAL)
        return true;
    *code = errno;
    return false;
}

} // namespace

void FolderSync::add(const QString &folder)
{
    const QString path = QFileInfo(folder).absoluteFilePath();
    if (!m_folders.contains(path))
        m_folders << path;
}

bool FolderSync::flush(QString *error)
{
    bool ok = true;
    for (const QString &folder : std::as_const(m_folders))
        if (!syncFolder(folder, ok ? error : nullptr))
            ok = false;
    m_folders.clear();
    return ok;
}

bool syncFolder(const QString &folder, QString *error)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        return fail(error, QStringLiteral("Path/File access error: %1 %2").arg(folder, errnoText(code)));
    }
    int code = 0;
    const bool flushed = flushDescriptor(fd, &code);
    ::close(fd);
    if (!flushed)
        return fail(error, QStringLiteral("Write error: %1 %2").arg(folder, errnoText(code)));
    return true;
}

bool writeFileSafely(const QString &path, const QByteArray &bytes, QString *error, FolderSync *deferred)
{
    const QFileInfo target(path);
    // A leading dot and the ".part" ending keep the file out of every "*.txt" listing.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.marlune-XXXXXX.part"));
    if (!temp.open())
        return fail(error, QStringLiteral("Path/File access error: %1 %2").arg(path, temp.errorString()));
    int code = 0;
    if (temp.write(bytes) != bytes.size() || !temp.flush())
        return fail(error, QStringLiteral("Write error: %1 %2").arg(path, temp.errorString()));
    // The bytes are on the disk before the name can stand for them.
    if (!flushDescriptor(temp.handle(), &code))
        return fail(error, QStringLiteral("Write error: %1 %2").arg(path, errnoText(code)));
    temp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    temp.close();
    if (std::rename(QFile::encodeName(temp.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData())
        != 0) {
        code = errno;
        return fail(error, QStringLiteral("Path/File access error: %1 %2").arg(path, errnoText(code)));
    }
    // Renamed: nothing is left under the temporary name for the guard to remove.
    temp.setAutoRemove(false);
    if (deferred) {
        deferred->add(target.absolutePath());
        return true;
    }
    return syncFolder(target.absolutePath(), error);
}

bool copyFileSafely(const QString &from, const QString &to, QString *error, FolderSync *deferred)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("File not found: %1 %2").arg(from, source.errorString()));
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return fail(error, QStringLiteral("Read error: %1 %2").arg(from, source.errorString()));
    return writeFileSafely(to, bytes, error, deferred);
}

} // namespace marlune
