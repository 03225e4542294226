/*
 * Finds the checksum a firmware image should carry and judges the instrument's reported one
 * against it. loadSogChecksum takes the image's name from its path, looks up that name's key in
 * the checksum list, lets the image's own trailer override the listed value, and derives the
 * alternative from the result; compareChecksums then reads all three as hexadecimal numbers.
 * Nothing is kept between calls: each lookup rereads the list and the image.
 */
#include "reprog/SogChecksum.h"

#include "common/ProgramFolder.h"
#include "platform/PlainFiles.h"

#include <algorithm>

namespace marlune {

QString reprogFolder()
{
    return programPath(QString::fromLatin1(ReprogFolderName));
}

QString checksumListPath()
{
    return reprogFolder() + QLatin1Char('/') + QString::fromLatin1(ChecksumListName);
}

QByteArray readChecksumList(const QString &path)
{
    QByteArray list;
    readFileStart(path, ChecksumListReadLimit, &list, true);
    return list;
}

QString imageNameOfPath(const QString &path)
{
    // A missing separator gives -1, so the larger value picks whichever separator comes last, and
    // with neither present the result is -1 + 1 = 0, the whole path.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')),
                                     path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

QString checksumKey(const QString &imageName)
{
    const QString stem = imageName.size() >= 4 ? imageName.chopped(4) : QString();
    return stem + QStringLiteral(".sog  chksum= ");
}

std::optional<QString> checksumFromList(const QByteArray &list, const QString &imageName)
{
    if (imageName.size() < 4)
        return std::nullopt;   // no extension to replace: no line can be the image's
    const QString text = QString::fromLatin1(list);
    const QString key = checksumKey(imageName);
    // Only the last occurrence is searched for; if it starts before the span, any earlier one does
    // too, and a missing key (-1) is always below from. A 35,000-character list gives from =
    // 5,000.
    const qsizetype from = std::max<qsizetype>(0, text.size() - ChecksumListSearchSpan);
    const qsizetype at = text.lastIndexOf(key, -1, Qt::CaseInsensitive);
    if (at < from)
        return std::nullopt;
    // Fewer than four characters come back when the list ends soon after the key.
    return text.mid(at + key.size(), 4);
}

std::optional<quint16> trailerChecksum(const QByteArray &head, qint64 length)
{
    // A 2-byte image (no records) passes; 140 bytes is one record and the trailer, while 141 is
    // refused.
    if (length < 2 || (length - 2) % SogRecordSize != 0 || length > SogTrailerReadLimit)
        return std::nullopt;
    if (head.size() < length)
        return std::nullopt;
    const auto high = quint8(head.at(length - 2));
    const auto low = quint8(head.at(length - 1));
    return quint16(high * 256 + low);
}

std::optional<quint16> trailerChecksumOfFile(const QString &imagePath)
{
    QByteArray image;
    if (readSmallFile(imagePath, SogTrailerReadLimit, &image, true) != SmallFileRead::Read)
        return std::nullopt;
    return trailerChecksum(image, image.size());
}

QString checksumText(quint16 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

std::optional<quint32> hexValue(const QString &text)
{
    if (text.isEmpty() || text.size() > 8)
        return std::nullopt;
    quint32 value = 0;
    for (const QChar c : text) {
        const int digit = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
        if (digit < 0 || c.unicode() > 0x7F)
            return std::nullopt;
        value = value * 16 + quint32(digit);
    }
    return value;
}

QString alternativeChecksum(const QString &expected)
{
    // Worked in 64 bits so "FFFFFFFF" plus the offset does not wrap; "0123" gives 0x123 + 0x18BB =
    // 0x19DE, shown as "19DE".
    const quint64 value = quint64(hexValue(expected).value_or(0)) + AlternativeChecksumOffset;
    return QString::number(value, 16).toUpper();
}

SogChecksum loadSogChecksum(const QString &imagePath, const QString &listPath)
{
    SogChecksum result;
    if (const auto listed = checksumFromList(readChecksumList(listPath), imageNameOfPath(imagePath))) {
        result.expected = *listed;
        result.listed = true;
    }
    // The trailer overrides the listed value while listed stays true.
    if (imagePath.size() >= 4) {
        if (const auto trailer = trailerChecksumOfFile(imagePath))
            result.expected = checksumText(*trailer);
    }
    result.alternative = alternativeChecksum(result.expected);
    return result;
}

ChecksumVerdict compareChecksums(const QString &reported, const QString &expected,
                                 const QString &alternative)
{
    if (expected.isEmpty())
        return ChecksumVerdict::Neutral;
    const auto value = hexValue(reported);
    // A report that is not 1 to 8 hexadecimal digits disagrees; an expected or alternative that is
    // not hexadecimal simply takes no part.
    if (!value)
        return ChecksumVerdict::Disagree;
    const auto wanted = hexValue(expected);
    const auto other = hexValue(alternative);
    if ((wanted && *wanted == *value) || (other && *other == *value))
        return ChecksumVerdict::Agree;
    return ChecksumVerdict::Disagree;
}

} // namespace marlune
