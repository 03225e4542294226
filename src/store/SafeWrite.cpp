#include "store/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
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

bool FolderSync::flush(QString *error, int *code)
{
    bool ok = true;
    for (const QString &folder : std::as_const(m_folders))
        if (!syncFolder(folder, ok ? error : nullptr, ok ? code : nullptr))
            ok = false;
    m_folders.clear();
    return ok;
}

bool syncFolder(const QString &folder, QString *error, int *code)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int why = errno;
        if (code)
            *code = why;
        return fail(error, QStringLiteral("Path/File access error: %1 %2").arg(folder, errnoText(why)));
    }
    int why = 0;
    const bool flushed = flushDescriptor(fd, &why);
    ::close(fd);
    if (!flushed) {
        if (code)
            *code = why;
        return fail(error, QStringLiteral("Write error: %1 %2").arg(folder, errnoText(why)));
    }
    return true;
}

namespace {

// The temporary files' one shape: ".marlune-", twelve lower-case hex digits, ".part".
constexpr char kTemporaryStart[] = ".marlune-";
constexpr char kTemporaryEnd[] = ".part";
constexpr std::size_t kTemporaryDigits = 12;

// A new hidden name beside `path`: a leading dot and the ".part" ending keep it out of every
// "*.txt" listing, and removeWriteLeftovers() knows it by its exact shape.
QString temporaryName(const QString &path)
{
    // QUuid writes its hex digits in lower case.
    const QString digits = QUuid::createUuid().toString(QUuid::Id128).left(int(kTemporaryDigits));
    return QFileInfo(path).absolutePath() + QLatin1Char('/') + QLatin1String(kTemporaryStart)
           + digits + QLatin1String(kTemporaryEnd);
}

// Whether `name` has the shape temporaryName() gives, letter case included; nothing else is
// taken for a leftover (a person's ".MARLUNE-Notes.PART" or ".marlune-my notes.part" is not).
bool isTemporaryName(const char *name)
{
    const std::size_t start = sizeof kTemporaryStart - 1;
    const std::size_t end = sizeof kTemporaryEnd - 1;
    if (std::strlen(name) != start + kTemporaryDigits + end
        || std::strncmp(name, kTemporaryStart, start) != 0
        || std::strcmp(name + start + kTemporaryDigits, kTemporaryEnd) != 0)
        return false;
    for (std::size_t i = start; i < start + kTemporaryDigits; ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f')))
            return false;
    return true;
}

// Writes `bytes` into a new temporary file beside `path` (created exclusively, so never through
// a link), flushed to the disk when `flush`. Returns its name, or empty with `error` and the
// system's error number in `code`.
QString writeTemporary(const QString &path, const QByteArray &bytes, bool flush, QString *error,
                       int *code)
{
    auto failed = [&](const QString &kind, int why) {
        if (code)
            *code = why;
        fail(error, QStringLiteral("%1: %2 %3").arg(kind, path, errnoText(why)));
        return QString();
    };
    QString temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = temporaryName(path);
        fd = ::open(QFile::encodeName(temp).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return failed(QStringLiteral("Path/File access error"), errno);
    const QByteArray name = QFile::encodeName(temp);
    auto discard = [&](int why) {
        ::close(fd);
        ::unlink(name.constData());
        return failed(QStringLiteral("Write error"), why);
    };
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return discard(n < 0 ? errno : EIO);
        done += n;
    }
    int why = 0;
    if (flush && !flushDescriptor(fd, &why))
        return discard(why);
    if (::close(fd) != 0 && errno != EINTR) {
        why = errno;
        ::unlink(name.constData());
        return failed(QStringLiteral("Write error"), why);
    }
    // Kept: the caller renames it or removes it.
    return temp;
}

bool renameOver(const QString &temp, const QString &path, QString *error)
{
    if (std::rename(QFile::encodeName(temp).constData(),
                    QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData())
        == 0)
        return true;
    const int code = errno;
    QFile::remove(temp);
    return fail(error, QStringLiteral("Path/File access error: %1 %2").arg(path, errnoText(code)));
}

FileSystemFlush g_fileSystemFlush = nullptr;

// Flushes the whole file system holding `folder` (every file written to it, whoever wrote it).
bool syncFileSystem(const QString &folder, QString *error, int *code)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *code = errno;
        return fail(error, QStringLiteral("Path/File access error: %1 %2").arg(folder, errnoText(*code)));
    }
    if (g_fileSystemFlush)
        *code = g_fileSystemFlush(fd);
    else
        *code = ::syncfs(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (*code)
        return fail(error, QStringLiteral("Write error: %1 %2").arg(folder, errnoText(*code)));
    return true;
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat x {}, y {};
    return ::lstat(QFile::encodeName(a).constData(), &x) == 0
           && ::lstat(QFile::encodeName(b).constData(), &y) == 0 && x.st_dev == y.st_dev
           && x.st_ino == y.st_ino;
}

} // namespace

bool writeFileSafely(const QString &path, const QByteArray &bytes, QString *error, FolderSync *deferred)
{
    const QFileInfo target(path);
    // The bytes are on the disk before the name can stand for them.
    const QString temp = writeTemporary(path, bytes, true, error, nullptr);
    if (temp.isEmpty() || !renameOver(temp, path, error))
        return false;
    if (deferred) {
        deferred->add(target.absolutePath());
        return true;
    }
    return syncFolder(target.absolutePath(), error);
}

bool readOrCreateFile(const QString &path, qint64 limit, QByteArray *bytes)
{
    bytes->clear();
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW refuses a link even where O_CREAT would make the file it points at; O_NONBLOCK
    // keeps a fifo standing under the name from holding the open.
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | flags, 0644);
    if (fd < 0 && errno != ELOOP)
        fd = ::open(name.constData(), O_RDONLY | flags);
    if (fd < 0)
        return false;
    return readOpenedFile(fd, limit, false, bytes) == SmallFileRead::Read;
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

SafeWriteBatch::~SafeWriteBatch()
{
    for (const Pending &p : std::as_const(m_pending))
        QFile::remove(p.temp);
}

bool SafeWriteBatch::add(const QString &path, const QByteArray &bytes, QString *error, int *code)
{
    const QString temp = writeTemporary(path, bytes, false, error, code);
    if (temp.isEmpty())
        return false;
    m_pending.append({temp, path});
    return true;
}

bool SafeWriteBatch::addLink(const QString &path, const QString &source, const QByteArray &bytes,
                             QString *error, int *code)
{
    const QByteArray from = QFile::encodeName(source);
    struct stat info {};
    if (::lstat(from.constData(), &info) == 0 && S_ISREG(info.st_mode)) {
        // A new name of our own beside the target: link() never replaces an entry, nor follows
        // one that stands there.
        for (int attempt = 0; attempt < 16; ++attempt) {
            const QString temp = temporaryName(path);
            if (::link(from.constData(), QFile::encodeName(temp).constData()) == 0) {
                m_pending.append({temp, path});
                return true;
            }
            if (errno != EEXIST)
                break;
        }
    }
    return add(path, bytes, error, code);
}

void setFileSystemFlush(FileSystemFlush flush)
{
    g_fileSystemFlush = flush;
}

QHash<QString, QString> SafeWriteBatch::commit(int *flushCode)
{
    QHash<QString, QString> failed;
    const QList<Pending> pending = std::exchange(m_pending, {});
    int code = 0;
    // One flush of each file system puts every temporary file's bytes on the disk before any
    // name stands for them.
    QList<dev_t> systems;
    QString why;
    bool flushed = true;
    for (const Pending &p : pending) {
        const QString folder = QFileInfo(p.temp).absolutePath();
        struct stat info {};
        if (::stat(QFile::encodeName(folder).constData(), &info) == 0 && systems.contains(info.st_dev))
            continue;
        systems << info.st_dev;
        flushed = flushed && syncFileSystem(folder, &why, &code);
    }
    for (const Pending &p : pending) {
        if (!flushed) {
            QFile::remove(p.temp);
            failed.insert(p.path, why);
        } else if (sameFile(p.temp, p.path)) {
            // The target already is this file (a second name made by an earlier run); a rename
            // between two names of one file changes nothing.
            QFile::remove(p.temp);
            m_folders.add(QFileInfo(p.path).absolutePath());
        } else if (renameOver(p.temp, p.path, &why)) {
            m_folders.add(QFileInfo(p.path).absolutePath());
        } else {
            failed.insert(p.path, why);
        }
    }
    // After a failed flush of the file system every path has failed already, with its cause.
    QString folderWhy;
    int folderCode = 0;
    if (!m_folders.flush(&folderWhy, &folderCode) && flushed) {
        flushed = false;
        code = folderCode;
        for (const Pending &p : pending)
            failed.insert(p.path, folderWhy);
    }
    if (flushCode)
        *flushCode = flushed ? 0 : code;
    return failed;
}

bool meetsEveryFile(int code)
{
    switch (code) {
    case ENOSPC:
    case EDQUOT:
    case EROFS:
    case EACCES:
    case EPERM:
    case ENOTDIR:
    case ENOENT:
        return true;
    default:
        return false;
    }
}

void removeWriteLeftovers(const QString &folder)
{
    // One pass over the folder's entries as they come, unsorted: at each start this goes
    // through every dive's file in old and dbtxt, and only a name of the exact shape is looked at
    // further.
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    QList<QByteArray> leftovers;
    while (const dirent *entry = ::readdir(dir))
        if (isTemporaryName(entry->d_name))
            leftovers << QByteArray(entry->d_name);
    const int fd = ::dirfd(dir);
    for (const QByteArray &name : std::as_const(leftovers)) {
        // The name itself (a link is not followed); never a folder.
        struct stat info {};
        if (::fstatat(fd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode))
            ::unlinkat(fd, name.constData(), 0);
    }
    ::closedir(dir);
}

} // namespace marlune
