#pragma once
// comport.txt: the last port number of the link, kept between runs. It is a random-access file
// of 128-byte records of which only record 1 is used; record 1 holds one string as a 2-byte
// little-endian length followed by that many 8-bit characters ("\x01\x00" "3" for port 3).
// The link window and the reprogramming window read and write it.

#include <QString>

namespace marlune {

inline constexpr int ComPortRecordLength = 128;

// comport.txt in the program folder.
QString comPortFilePath();

// Record 1 of `path`. A missing file is created empty, as opening a random-access file does;
// an empty file, a short or unreadable record reads as "". Returns false when the file could
// not be opened (a link or anything but a plain file under the name counts as that) or the
// record is malformed (the text is then "").
bool readComPortRecord(const QString &path, QString *text);

// The bytes of record 1 holding `text` (Latin-1): length and characters.
QByteArray comPortRecordBytes(const QString &text);

// Writes `text` as record 1, the file then holding exactly that record's bytes, as the program's
// other fixed files are written (writeFileSafely): a link under the name is replaced. Fails for a
// text that does not fit a record (more than 126 characters) or a file that cannot be written.
bool writeComPortRecord(const QString &path, const QString &text);

// Writes `text` as record 1 only when the stored record differs from it.
enum class ComPortSave { Unchanged, Written, Failed };
ComPortSave saveComPortIfChanged(const QString &path, const QString &text);

} // namespace marlune
