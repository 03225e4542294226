#pragma once
// Writing the program's own files: the copies of dive files in its folders (old, dbtxt, corrupt,
// new), its small state files (dsort.txt, gdatalast.mit, gdatalastrec.mit, the viewer's trace)
// and the logo converter's output.
//
// The bytes go first into a new hidden file in the target folder, created exclusively (so never
// through a link standing in the folder) under a name that no "*.txt" listing or file count
// matches; they are flushed to the disk, and the file is then renamed over the target name. The
// rename replaces whatever stands under that name, a planted link included, instead of writing
// through it; a reader of the folder sees the old file or the whole new one, never half of it,
// and after a crash the new name never stands for a file whose bytes were lost. The rename
// itself is on the disk once the folder is flushed: at once, or, for a caller that writes many
// files, when it flushes a FolderSync. The dive log has its own way of writing and does not come
// here.

#include "platform/PlainFiles.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace marlune {

// Folders whose new entries (the renames of safe writes) still have to reach the disk. A caller
// that writes many files collects their folders here and flushes each folder once, and lets
// nothing depend on those files (such as deleting their source) before that flush succeeded.
class FolderSync {
public:
    void add(const QString &folder);
    // Flushes every folder added since the last flush. Returns false when one cannot be
    // flushed; `error` then says why and `code` holds the system's error number. The list is
    // empty afterwards in either case.
    bool flush(QString *error = nullptr, int *code = nullptr);

private:
    QStringList m_folders;
};

// Flushes the folder's entries to the disk. False, with `error` and the system's error number in
// `code`, when that fails.
bool syncFolder(const QString &folder, QString *error = nullptr, int *code = nullptr);

// Puts `bytes` under `path`, flushed, and flushes the folder after the rename, or adds the folder
// to `deferred` when one is given. Returns false, leaving `path` as it was and no temporary file
// behind, when the file cannot be written; `error` then says why. A folder that cannot be
// flushed after the rename returns false too, with the new file already under `path`.
bool writeFileSafely(const QString &path, const QByteArray &bytes, QString *error = nullptr,
                     FolderSync *deferred = nullptr);

// Puts a copy of the file `from` under `to` the same way. Returns false when `from` cannot be
// read or the copy cannot be written.
bool copyFileSafely(const QString &from, const QString &to, QString *error = nullptr,
                    FolderSync *deferred = nullptr);

// Reads at most `limit` bytes of the file under `path`, a file of the program's own under a fixed
// name, creating it empty when it is missing (as opening a random-access file does). The name is
// never followed when it is a link, nor used when it is anything but a plain file: a link planted
// there neither makes a file where it points nor is read. Returns false, with `bytes` empty, when
// no plain file under that name could be opened or made.
bool readOrCreateFile(const QString &path, qint64 limit, QByteArray *bytes);

// Writes many files as writeFileSafely writes each, with one wait for the disk for all of them:
// add() puts each file's bytes into its new temporary file; commit() flushes the file system
// holding them once (every temporary file's bytes reach the disk together), then renames each
// over its target and flushes each folder once. A file whose name stands for it after commit()
// has its bytes on the disk, as with writeFileSafely.
class SafeWriteBatch {
public:
    SafeWriteBatch() = default;
    ~SafeWriteBatch();   // removes the temporary files of a batch never committed
    SafeWriteBatch(const SafeWriteBatch &) = delete;
    SafeWriteBatch &operator=(const SafeWriteBatch &) = delete;

    // Writes `bytes` into a new temporary file beside `path`. False, leaving nothing behind, when
    // it cannot be written; `error` then says why and `code` holds the system's error number.
    bool add(const QString &path, const QByteArray &bytes, QString *error = nullptr,
             int *code = nullptr);
    // Puts the regular file `source` (holding `bytes`) under `path` as a second name of the same
    // file when both folders are on one file system, which writes no byte and leaves nothing to
    // free when `source` goes; otherwise writes `bytes` as add() does. For a copy whose source
    // only ever leaves its folder and is never written in place.
    bool addLink(const QString &path, const QString &source, const QByteArray &bytes,
                 QString *error = nullptr, int *code = nullptr);
    // A folder to flush with the others in commit() (one holding a file written earlier).
    void addFolder(const QString &folder) { m_folders.add(folder); }
    // Flushes, renames and flushes the folders. Returns the paths that do not stand for their
    // new bytes on the disk, each with why. When a flush fails (of the file system or of the
    // folders) every path is returned, and `flushCode` holds the system's error number; it is 0
    // when the flushes succeeded.
    QHash<QString, QString> commit(int *flushCode = nullptr);

private:
    struct Pending {
        QString temp;
        QString path;
    };
    QList<Pending> m_pending;
    FolderSync m_folders;
};

// For tests: the flush of a whole file system that SafeWriteBatch::commit() makes, called with a
// descriptor of a folder on it in place of syncfs(); returns 0 or the system's error number.
// Null (the default) flushes with syncfs().
using FileSystemFlush = int (*)(int fd);
void setFileSystemFlush(FileSystemFlush flush);

// Whether a write that failed with the system's error number `code` fails the same way for
// every other file of its folder: no space or quota left, a read-only file system, a folder
// that may not be written, is not a folder or is missing.
bool meetsEveryFile(int code);

// Removes the temporary files that writes into `folder` left when the program was ended before
// they were renamed or removed: the hidden names of their one shape, ".marlune-" with twelve
// lower-case hex digits and ".part", in that letter case (links themselves, never what they
// point to; never a folder). Any other name, however like it, stays. Only while nothing of this
// program writes into the folder.
void removeWriteLeftovers(const QString &folder);

} // namespace marlune
