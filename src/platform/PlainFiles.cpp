#include "platform/PlainFiles.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marlune {

SmallFileRead readOpenedFile(int fd, qint64 limit, bool refuseLonger, QByteArray *bytes)
{
    bytes->clear();
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || (refuseLonger && info.st_size > limit)) {
        ::close(fd);
        return SmallFileRead::NotUsable;
    }
    // One byte more than the file holds shows its end; never more than the limit (and, to see
    // a longer file, one byte past it), whatever the file grows to meanwhile.
    const qint64 wanted = limit + (refuseLonger ? 1 : 0);
    const qsizetype capacity = qsizetype(qBound<qint64>(0, wanted, qint64(info.st_size) + 1));
    bytes->resize(capacity);
    bool atEnd = false;
    bool failed = false;
    qsizetype done = 0;
    while (done < capacity) {
        const ssize_t n = ::read(fd, bytes->data() + done, size_t(capacity - done));
        if (n < 0 && errno == EINTR)
            continue;
        failed = n < 0;
        atEnd = n == 0;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    bytes->resize(done);
    // Filled without reaching the end: cut at the limit, or a file longer than it may be.
    const SmallFileRead result = failed || (!atEnd && refuseLonger) ? SmallFileRead::NotUsable
                                                                    : SmallFileRead::Read;
    if (result != SmallFileRead::Read)
        bytes->clear();
    return result;
}

namespace {

// Opens and reads `path` only when it names a regular file (or, when `throughLink`, a link
// points at one): anything else under the name (a FIFO, a device, a folder, a socket) is never
// opened, so nothing waits for a writer or reads without end. The open cannot wait either, and
// the kind is checked again on what was opened, in case the name changed in between.
SmallFileRead readPlainFile(const QString &path, qint64 limit, bool refuseLonger, bool throughLink,
                            QByteArray *bytes)
{
    bytes->clear();
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if ((throughLink ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0)
        return errno == ENOENT ? SmallFileRead::Missing : SmallFileRead::NotUsable;
    if (!S_ISREG(info.st_mode))
        return SmallFileRead::NotUsable;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC
                                                | (throughLink ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return errno == ENOENT ? SmallFileRead::Missing : SmallFileRead::NotUsable;
    return readOpenedFile(fd, limit, refuseLonger, bytes);
}

} // namespace

SmallFileRead readSmallFile(const QString &path, qint64 maxBytes, QByteArray *bytes,
                            bool throughLink)
{
    return readPlainFile(path, maxBytes, true, throughLink, bytes);
}

SmallFileRead readFileStart(const QString &path, qint64 maxBytes, QByteArray *bytes,
                            bool throughLink)
{
    return readPlainFile(path, maxBytes, false, throughLink, bytes);
}

} // namespace marlune
