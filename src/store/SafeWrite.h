#pragma once
// Writing the program's copies of dive files into its folders (old, dbtxt, corrupt, new).
//
// The bytes go first into a new hidden file in the target folder, created exclusively (so never
// through a link standing in the folder) under a name that no "*.txt" listing or file count
// matches, and are then renamed over the target name. The rename replaces whatever stands under
// that name, a planted link included, instead of writing through it; a reader of the folder sees
// the old file or the whole new one, never half of it. The dive log and comport.txt have their
// own ways of writing and do not come here.

#include <QByteArray>
#include <QString>

namespace marlune {

// Puts `bytes` under `path`. Returns false, leaving `path` as it was and no temporary file
// behind, when the folder cannot take the file; `error` then says why.
bool writeFileSafely(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Puts a copy of the file `from` under `to` the same way. Returns false when `from` cannot be
// read or the copy cannot be written.
bool copyFileSafely(const QString &from, const QString &to, QString *error = nullptr);

} // namespace marlune
