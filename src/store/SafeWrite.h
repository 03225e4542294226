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
// files, when it flushes a FolderSync. The dive log and comport.txt have their own ways of
// writing and do not come here.

#include <QByteArray>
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
    // flushed; `error` then says why. The list is empty afterwards in either case.
    bool flush(QString *error = nullptr);

private:
    QStringList m_folders;
};

// Flushes the folder's entries to the disk. False, with `error`, when that fails.
bool syncFolder(const QString &folder, QString *error = nullptr);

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

} // namespace marlune
