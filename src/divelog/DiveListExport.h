#pragma once
// The dive list's outputs without any window: the list as a comma-separated file and the e-mail
// of one dive with its files attached.

#include "platform/MailSender.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace marlune {

// The columns the CSV file holds: grid columns 0 to 7.
inline constexpr int CsvColumns = 8;

// One value of the CSV file: blanks trimmed, an empty value written as "NA"; a value holding a
// comma, a double quote, CR or LF is written in double quotes with its quotes doubled, so that
// no value splits its line.
QString csvValue(const QString &cell);

// One line: the first eight cells, each followed by ",", ended by CR LF.
QString csvLine(const QStringList &cells);

// Writes the list (the headings, then every row) as UTF-8 into `path`, replacing a file there.
// The file is written under a temporary name and renamed when complete, so a failure leaves no
// half file (and an older file of that name as it was). Returns false with `error` set on failure.
bool writeDiveListCsv(const QString &path, const QStringList &headings,
                      const QVector<QStringList> &rows, QString *error = nullptr);

inline constexpr char DiveMailSubject[] = "Publish My Dive";

// The mail's text: the fixed lines, the comment, then every column's heading and the row's text.
QString diveMailBody(const QString &comment, const QStringList &headings, const QStringList &cells);

// The dive's files that exist, in order: old/L, corrupt/L, jpg/ L with "jpg" for its last three
// characters, jpg/ L with "d.jpg" for its last four. Nothing when L is not a plain file name; no
// pictures when L is shorter than four characters.
QStringList diveMailAttachments(const QString &location, const QString &programFolder);

enum class DiveMailOutcome { Sent, NoDiveFile, NotSent };

// Builds the dive's mail and hands it to the mail sender in use. No attachment found: nothing is
// sent (NoDiveFile). A sender that refuses it: NotSent.
DiveMailOutcome sendDiveMail(const QString &recipient, const QString &comment,
                             const QStringList &headings, const QStringList &cells,
                             const QString &location, const QString &programFolder);

} // namespace marlune
