/*
 * Builds the dive list's outputs. csvLine joins eight csvValue cells into one line, and
 * writeDiveListCsv writes the headings and rows through a QSaveFile, so the target is replaced
 * only on commit. sendDiveMail combines diveMailBody with the files that diveMailAttachments finds
 * and passes the request to mailSender().
 */
#include "divelog/DiveListExport.h"

#include "common/ProgramFolder.h"
#include "store/RecordWriters.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace marlune {

QString csvValue(const QString &cell)
{
    QString value = trimBlanks(cell);
    if (value.isEmpty())
        return QStringLiteral("NA");
    // For example, " 5,2 " is trimmed to "5,2" and written as "5,2" in double quotes; a value
    // "a"b" becomes "a""b" in double quotes.
    if (value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"'))
        || value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'))) {
        value.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        value = QLatin1Char('"') + value + QLatin1Char('"');
    }
    return value;
}

QString csvLine(const QStringList &cells)
{
    QString line;
    // A missing cell reads as empty and is written as "NA", and cells past the eighth are dropped;
    // every value, the last one included, is followed by a comma.
    for (int c = 0; c < CsvColumns; ++c)
        line += csvValue(cells.value(c)) + QLatin1Char(',');
    return line + QStringLiteral("\r\n");
}

bool writeDiveListCsv(const QString &path, const QStringList &headings,
                      const QVector<QStringList> &rows, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // QIODevice::write returns -1 on error, and the loop stops at the first failed line.
    bool ok = file.write(csvLine(headings).toUtf8()) >= 0;
    for (int r = 0; ok && r < rows.size(); ++r)
        ok = file.write(csvLine(rows.at(r)).toUtf8()) >= 0;
    if (!ok) {
        if (error)
            *error = file.errorString();
        // Cancelling discards the temporary file, so an older file at `path` stays as it was.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString diveMailBody(const QString &comment, const QStringList &headings, const QStringList &cells)
{
    const QString crlf = QStringLiteral("\r\n");
    QString body = QStringLiteral("    ") + crlf + QStringLiteral("This dive was sent by Marlune. ")
                   + crlf + QStringLiteral("This message contains dive attachments.") + crlf
                   + comment + crlf;
    for (int k = 0; k < headings.size(); ++k)
        body += headings.at(k) + crlf + cells.value(k) + crlf + crlf;
    return body;
}

QStringList diveMailAttachments(const QString &location, const QString &programFolder)
{
    if (!isPlainFileName(location))
        return {};
    const QDir folder(programFolder);
    QStringList candidates{folder.filePath(QStringLiteral("old/") + location),
                           folder.filePath(QStringLiteral("corrupt/") + location)};
    // For example, "dive12.txt" adds "jpg/dive12.jpg" and "jpg/dive12d.jpg"; both names come from
    // the Location's last characters being cut off.
    if (location.size() >= 4) {
        candidates << folder.filePath(QStringLiteral("jpg/") + location.chopped(3)
                                      + QStringLiteral("jpg"))
                   << folder.filePath(QStringLiteral("jpg/") + location.chopped(4)
                                      + QStringLiteral("d.jpg"));
    }
    QStringList found;
    for (const QString &path : candidates)
        if (QFileInfo(path).isFile())
            found << path;
    return found;
}

DiveMailOutcome sendDiveMail(const QString &recipient, const QString &comment,
                             const QStringList &headings, const QStringList &cells,
                             const QString &location, const QString &programFolder)
{
    MailRequest request;
    request.recipient = recipient;
    request.subject = QString::fromLatin1(DiveMailSubject);
    request.body = diveMailBody(comment, headings, cells);
    request.attachments = diveMailAttachments(location, programFolder);
    // A dive with none of its files present is never handed to the sender.
    if (request.attachments.isEmpty())
        return DiveMailOutcome::NoDiveFile;
    return mailSender().send(request) ? DiveMailOutcome::Sent : DiveMailOutcome::NotSent;
}

} // namespace marlune
