#pragma once
// Reading the files the program opens by name without ever waiting on them: only a regular file
// is read, so a FIFO, a device, a socket or a folder standing under the name neither blocks the
// program nor feeds it without end.

#include <QByteArray>
#include <QString>

namespace marlune {

enum class SmallFileRead { Read, Missing, NotUsable };

// Reads one of the program's own small files: only a regular file that `path` names itself (or,
// when `throughLink`, a regular file a link under the name points at), opened without waiting
// (a FIFO under the name never blocks), of at most `maxBytes`. NotUsable, with `bytes` empty,
// for anything else standing under the name.
SmallFileRead readSmallFile(const QString &path, qint64 maxBytes, QByteArray *bytes,
                            bool throughLink = false);
// The same for a file of which only the first `maxBytes` count: a longer file is read up to
// there instead of being refused.
SmallFileRead readFileStart(const QString &path, qint64 maxBytes, QByteArray *bytes,
                            bool throughLink = false);

// Reads the file open on `fd` and closes it: only a regular file, at most `limit` bytes. A longer
// file is cut at `limit` or, when `refuseLonger`, not usable at all (its bytes left empty).
SmallFileRead readOpenedFile(int fd, qint64 limit, bool refuseLonger, QByteArray *bytes);

} // namespace marlune
