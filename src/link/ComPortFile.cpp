#include "link/ComPortFile.h"

#include "common/ProgramFolder.h"
#include "store/SafeWrite.h"

namespace marlune {

namespace {
// A record holds the 2-byte length and the characters.
constexpr int kMaxText = ComPortRecordLength - 2;
}

QString comPortFilePath()
{
    return programPath(QStringLiteral("comport.txt"));
}

bool readComPortRecord(const QString &path, QString *text)
{
    text->clear();
    // A missing file is created empty, as the random-access open did; never through a link.
    QByteArray head;
    if (!readOrCreateFile(path, ComPortRecordLength, &head))
        return false;
    if (head.size() < 2)
        return true;   // empty record
    const int length = quint8(head.at(0)) | (quint8(head.at(1)) << 8);
    if (length > kMaxText)
        return false;  // no string of that length fits a record
    if (head.size() < 2 + length)
        return true;   // a short record reads as empty
    *text = QString::fromLatin1(head.mid(2, length));
    return true;
}

QByteArray comPortRecordBytes(const QString &text)
{
    const QByteArray chars = text.toLatin1();
    QByteArray bytes;
    bytes += char(chars.size() & 0xFF);
    bytes += char((chars.size() >> 8) & 0xFF);
    bytes += chars;
    return bytes;
}

bool writeComPortRecord(const QString &path, const QString &text)
{
    if (text.size() > kMaxText)
        return false;
    // Written whole under a temporary name and renamed over the old one: a failed write leaves
    // the old record, and a link standing under the name is replaced, not written through.
    return writeFileSafely(path, comPortRecordBytes(text));
}

ComPortSave saveComPortIfChanged(const QString &path, const QString &text)
{
    QString stored;
    readComPortRecord(path, &stored);
    if (stored == text)
        return ComPortSave::Unchanged;
    return writeComPortRecord(path, text) ? ComPortSave::Written : ComPortSave::Failed;
}

} // namespace marlune
