#pragma once
// The settings record's files as the link's refresh uses them, without any window: the record
// last received from the instrument, `gdatalastrec.mit`, written and read back.

#include <QByteArray>
#include <QString>

namespace marlune {

// The built-in default record: 14 blanks, the 222 characters from "A079" to "Y", ESC
// (237 characters).
QByteArray defaultGasRecord();

// The bytes of `gdatalastrec.mit` for the text received: 14 blanks, the text and CR LF when it
// holds more than 100 characters; otherwise 14 blanks, the default record, CR LF and CR LF.
QByteArray lastRecordFileBytes(const QString &received);

// Writes `gdatalastrec.mit` at `path`. Throws std::runtime_error when it cannot be written.
void saveLastRecordFile(const QString &path, const QString &received);

// A record read back from a settings file: from its first "A" (each "A" starts it afresh, a
// double blank empties it), 222 characters; a "Y" there is followed by "1 Z" and ESC. ESC
// closes the text. A well-formed record reads back as 227 characters.
struct RecordReadBack {
    QString text;
    bool badEnd = false;        // the 222nd character was not "Y"
    bool wrongLength() const { return text.size() != 227; }
};
RecordReadBack readRecordBack(const QByteArray &fileBytes);

} // namespace marlune
