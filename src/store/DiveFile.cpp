/*
 * Builds and writes dive text files: framedDiveFile puts PrintZonePad blanks before the body and
 * CR LF after it, and writeFramedDiveFile writes that through writeFileSafely, turning its failure
 * into an exception. Downloaded dives are named from the series name and the rounded dive number.
 * A backup reply is cut into records by cutBackupReply, then each record is written as
 * backdiveN.txt in order.
 */
#include "store/DiveFile.h"

#include "platform/Helpers.h"
#include "store/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace marlune {

QByteArray framedDiveFile(const QByteArray &body)
{
    // Body "ab" gives 14 blanks, "ab", CR LF: 18 bytes.
    QByteArray out(PrintZonePad, ' ');
    out.reserve(PrintZonePad + body.size() + 2);
    out += body;
    out += "\r\n";
    return out;
}

void writeFramedDiveFile(const QString &path, const QByteArray &body)
{
    QString error;
    if (!writeFileSafely(path, framedDiveFile(body), &error))
        throw std::runtime_error(error.toStdString());
}

QString diveFileName(const QString &seriesName, const QString &diveNumberText)
{
    if (!isNumeric(diveNumberText))
        throw std::invalid_argument("Type mismatch");
    // A number beyond the 32-bit whole numbers gives no name either.
    const std::optional<int> number = cLng(val(diveNumberText));
    if (!number)
        throw std::overflow_error("Overflow");
    return seriesName + QString::number(*number) + QStringLiteral(".txt");
}

QString backupFileName(int k)
{
    return QStringLiteral("backdive") + QString::number(k) + QStringLiteral(".txt");
}

QString writeDiveFile(const QString &folder, const QString &seriesName,
                      const QString &diveNumberText, const QByteArray &received)
{
    const QString path = QDir(folder).filePath(diveFileName(seriesName, diveNumberText));
    writeFramedDiveFile(path, received);
    return path;
}

BackupCut cutBackupReply(const QByteArray &reply)
{
    BackupCut cut;
    // Without "ver=" the cut stays NoRecord with no records.
    if (!reply.contains("ver="))
        return cut;
    cut.outcome = BackupCut::Complete;
    // Positions are 1-based, as the cutting rule counts them.
    const qsizetype length = reply.size();
    qsizetype pos = 1;
    // A reply of 51 bytes or fewer never enters the loop, so it ends Complete with zero records.
    while (pos < length - 50) {
        // indexOf is 0-based, so adding one makes a 1-based position and turns not-found (-1) into
        // 0.
        const qsizetype v = reply.indexOf("ver", pos - 1) + 1;
        if (v == 0) {
            cut.outcome = BackupCut::Broken;
            break;
        }
        const qsizetype e = reply.indexOf("End", v - 1) + 1;
        if (e == 0) {
            cut.outcome = BackupCut::Broken;
            break;
        }
        // Takes "ver" through the "d" of "End": "ver" at byte 0, "End" at bytes 10-12 gives v=1,
        // e=11, bytes 0-12, and pos=13.
        cut.records << reply.mid(v - 1, e + 2 - v + 1);
        pos = e + 2;
    }
    return cut;
}

BackupCut writeBackupDiveFiles(const QString &folder, const QByteArray &reply)
{
    const BackupCut cut = cutBackupReply(reply);
    // Index i gives backdive(i+1).txt; a write that throws leaves the later records unwritten.
    for (int i = 0; i < cut.records.size(); ++i)
        writeFramedDiveFile(QDir(folder).filePath(backupFileName(i + 1)), cut.records.at(i));
    return cut;
}

} // namespace marlune
