/*
 * Applies the transfer rules without holding any state. A file's first byte decides whether it is
 * refused, sent alone or sent after an extra "&". frameImage turns the whole file into its writes
 * and byte sum. The received text is then searched for abort markers and for the instrument's
 * count, which is compared with that sum plus the allowance.
 */
#include "reprog/ImageTransfer.h"

#include <algorithm>

namespace marlune {

bool isImagePath(const QString &path)
{
    // Case-sensitive and anywhere in the path: "a.SOG.bak" counts as an image, "a.Sog" does not.
    return path.contains(QLatin1String(".SOG")) || path.contains(QLatin1String(".sog"));
}

FirstByte firstByteHandling(const QString &path, char first)
{
    if (isImagePath(path)) {
        if (first == ImageStarByte)
            return FirstByte::AfterLead;
        return first == TransferLeadByte ? FirstByte::Plain : FirstByte::Refused;
    }
    if (first != TransferLeadByte)
        return FirstByte::Refused;
    // Reached only when the path has neither ".SOG" nor ".sog", so a path such as "prog_sog.bin"
    // starting with "&" gets the extra lead.
    return path.contains(QLatin1String("sog")) ? FirstByte::AfterLead : FirstByte::Plain;
}

bool showsSendingNotice(const QString &path, char first)
{
    if (firstByteHandling(path, first) == FirstByte::Refused)
        return false;
    // Example: "fw.sog" starting with "&" goes out Plain with no notice, while "fw.sog" starting
    // with "*" goes out after the lead and shows it.
    return !(isImagePath(path) && first == TransferLeadByte);
}

QByteArray ImageFrames::wireBytes() const
{
    QByteArray bytes = lead;
    for (const QByteArray &write : writes)
        bytes += write;
    return bytes;
}

qint64 ImageFrames::bytesRead(int writes) const
{
    if (writes <= 0)
        return 0;
    // The first write carries one byte and each later one 129. Example: length 300 after 2 writes
    // gives min(300, 1 + 129) = 130, and after 4 writes gives min(300, 388) = 300.
    return std::min(length, 1 + qint64(writes - 1) * ImageBlockSize);
}

std::optional<ImageFrames> frameImage(const QString &path, const QByteArray &file)
{
    if (file.isEmpty())
        return std::nullopt;
    const char first = file.at(0);
    const FirstByte handling = firstByteHandling(path, first);
    if (handling == FirstByte::Refused)
        return std::nullopt;

    ImageFrames frames;
    frames.length = file.size();
    if (handling == FirstByte::AfterLead)
        frames.lead = QByteArray(1, TransferLeadByte);
    frames.writes.append(QByteArray(1, first));
    // The first byte is counted as unsigned, 0 to 255, as every summed byte is.
    frames.byteSum = quint8(first);

    // One buffer for every block, as on the line: a short last block keeps what the buffer held.
    QByteArray buffer(ImageBlockSize, '\0');
    // Example, a 200-byte file: blocks start at 1 (129 bytes) and at 130 (70 bytes). The second
    // block's positions 70 to 128 keep the first block's bytes.
    for (qsizetype at = 1; at < file.size(); at += ImageBlockSize) {
        const qsizetype count = std::min<qsizetype>(ImageBlockSize, file.size() - at);
        std::copy_n(file.constData() + at, count, buffer.data());
        // Only the first 128 of the 129 buffer bytes enter the sum; the last byte of each block
        // goes out unsummed.
        for (int i = 0; i < SummedBlockBytes; ++i)
            frames.byteSum += quint8(buffer.at(i));
        frames.writes.append(buffer);
    }
    return frames;
}

bool transferReachedEnd(qint64 bytesRead, qint64 sendLimit)
{
    // Example: with a limit of 10000, the end is reached once 8000 bytes have been read.
    return bytesRead >= sendLimit - EndTestMargin;
}

bool isProgressWrite(int writeCount)
{
    // The remainder keeps the sign of the count, so a count of zero or below is never a progress
    // write.
    return writeCount % ProgressEvery == 1;
}

bool containsAbortMarker(const QString &received)
{
    static const char *const markers[] = {"MEMORY", "oooo", "OOOO", "REPROG MODE", "Status check", " to "};
    return std::any_of(std::begin(markers), std::end(markers), [&](const char *marker) {
        return received.contains(QLatin1String(marker));
    });
}

namespace {

// The count text at `start`, when it is 8 hexadecimal digits.
std::optional<quint32> countAt(const QString &received, qsizetype start)
{
    const QString digits = received.mid(start, CountDigits);
    if (digits.size() != CountDigits)
        return std::nullopt;
    bool ok = false;
    for (const QChar c : digits) {
        // QChar::isDigit also accepts non-ASCII digits; the 0x80 test keeps only 0 to 9, which
        // toUInt can read.
        if (!(c.isDigit() && c.unicode() < 0x80) && !QStringLiteral("abcdefABCDEF").contains(c))
            return std::nullopt;
    }
    const quint32 value = digits.toUInt(&ok, 16);
    return ok ? std::optional<quint32>(value) : std::nullopt;
}

} // namespace

std::optional<quint32> reportedCount(const QString &received)
{
    const QLatin1String marker(ProgCountMarker);
    qsizetype prog = received.indexOf(marker);
    if (prog < 0)
        return std::nullopt;
    // Example: "Prog" at position 4 has no room for 10 characters before it, so the next "Prog" is
    // taken. When there is none, indexOf gives -1 and the result is nothing.
    if (prog < CountBeforeMarker) {
        prog = received.indexOf(marker, prog + 1);
        if (prog < CountBeforeMarker)
            return std::nullopt;
    }
    if (const auto count = countAt(received, prog - CountBeforeMarker))
        return count;
    // A first "Prog" with a readable position but non-hex characters yields 0, never nothing, so
    // checkReportedCount then gives TooSmall rather than NoCount.
    prog = received.indexOf(marker, prog + 1);
    if (prog < 0)
        return 0;
    return countAt(received, prog - CountBeforeMarker).value_or(0);
}

CountCheck checkReportedCount(const QString &received, qint64 byteSum)
{
    const auto count = reportedCount(received);
    if (!count)
        return CountCheck::NoCount;
    // Example: a byte sum of 962 needs a count of at least 1000, so 1000 verifies and 999 is
    // TooSmall.
    return qint64(*count) >= byteSum + CountAllowance ? CountCheck::Verified : CountCheck::TooSmall;
}

} // namespace marlune
