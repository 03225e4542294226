/*
 * Turns a 102 x 64 one-bit Windows bitmap into a logo image and that image into the text of an
 * upload file. convertLogo reads the file and checks its exact size. readLogoBitmap then has
 * checkHeader vet every header field before it reads the pixels into a LogoImage, taking the
 * darker palette colour as ink. logoPayload encodes each row as uppercase hex digits with the most
 * significant bit first, and logoUploadFile puts a header line and two blanks in front of that
 * payload. parseLogoPayload reverses logoPayload.
 */
#include "LogoConv.h"

#include "store/SafeWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace marlune::logoconv {

namespace {

quint32 u32At(const QByteArray &bytes, int at)
{
    // Callers read only at fixed offsets inside the 54-byte header and the palette, after the
    // file's length has been checked.
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

qint32 s32At(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<qint32>(bytes.constData() + at);
}

quint16 u16At(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// Brightness of palette entry `index` (blue, green, red, reserved).
int brightness(const QByteArray &bitmap, int index)
{
    // The palette follows the 14-byte file header and the 40-byte information header, four bytes
    // per entry.
    const int at = 54 + 4 * index;
    const int blue = quint8(bitmap.at(at));
    const int green = quint8(bitmap.at(at + 1));
    const int red = quint8(bitmap.at(at + 2));
    // Luma weights per thousand: black gives 0 and white (255, 255, 255) gives 255000.
    return red * 299 + green * 587 + blue * 114;
}

bool refuse(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return false;
}

QString wrongSize(qint64 size)
{
    return QStringLiteral("the file is %1 bytes long, not %2 (a 102 x 64 one-bit bitmap)")
        .arg(size)
        .arg(LogoBitmapSize);
}

bool checkHeader(const QByteArray &bitmap, QString *reason)
{
    if (bitmap.size() != LogoBitmapSize)
        return refuse(reason, wrongSize(bitmap.size()));
    if (!bitmap.startsWith("BM"))
        return refuse(reason, QStringLiteral("the file is not a Windows bitmap"));
    // The fields below sit at the standard offsets of a Windows bitmap with a 40-byte information
    // header: file size at 2, pixel offset at 10, width and height at 18 and 22, planes and bits
    // per pixel at 26 and 28, compression at 30, image size at 34 and palette count at 46.
    if (u32At(bitmap, 2) != LogoBitmapSize)
        return refuse(reason, QStringLiteral("the bitmap's header gives its size as %1 bytes, not %2")
                                  .arg(u32At(bitmap, 2))
                                  .arg(LogoBitmapSize));
    if (u32At(bitmap, 10) != PixelDataOffset)
        return refuse(reason, QStringLiteral("the bitmap's pixels start at byte %1, not %2")
                                  .arg(u32At(bitmap, 10))
                                  .arg(PixelDataOffset));
    if (u32At(bitmap, 14) != 40)
        return refuse(reason, QStringLiteral("the bitmap's information header is %1 bytes, not 40")
                                  .arg(u32At(bitmap, 14)));
    const qint32 width = s32At(bitmap, 18);
    const qint32 height = s32At(bitmap, 22);
    // A negative height marks a top-down bitmap and is accepted, as is the usual bottom-up one.
    if (width != LogoWidth || (height != LogoHeight && height != -LogoHeight))
        return refuse(reason, QStringLiteral("the bitmap is %1 x %2 pixels, not 102 x 64").arg(width).arg(height));
    if (u16At(bitmap, 26) != 1)
        return refuse(reason, QStringLiteral("the bitmap has %1 planes, not 1").arg(u16At(bitmap, 26)));
    if (u16At(bitmap, 28) != 1)
        return refuse(reason, QStringLiteral("the bitmap has %1 bits per pixel, not 1 (monochrome)")
                                  .arg(u16At(bitmap, 28)));
    if (u32At(bitmap, 30) != 0)
        return refuse(reason, QStringLiteral("the bitmap is compressed"));
    const quint32 imageSize = u32At(bitmap, 34);
    // An image size of 0 is accepted, as uncompressed bitmaps may leave it unset.
    if (imageSize != 0 && imageSize != quint32(BitmapRowBytes * LogoHeight))
        return refuse(reason, QStringLiteral("the bitmap's header gives %1 bytes of pixels, not %2")
                                  .arg(imageSize)
                                  .arg(BitmapRowBytes * LogoHeight));
    const quint32 colours = u32At(bitmap, 46);
    // A palette count of 0 means the default two colours for one bit per pixel.
    if (colours != 0 && colours != 2)
        return refuse(reason, QStringLiteral("the bitmap has %1 palette colours, not 2").arg(colours));
    return true;
}

} // namespace

std::optional<LogoImage> readLogoBitmap(const QByteArray &bitmap, QString *reason)
{
    if (!checkHeader(bitmap, reason))
        return std::nullopt;
    const bool bottomUp = s32At(bitmap, 22) > 0;
    const int dark0 = brightness(bitmap, 0);
    const int dark1 = brightness(bitmap, 1);
    LogoImage image;
    for (int row = 0; row < LogoHeight; ++row) {
        // In a bottom-up bitmap, file row 0 is the logo's bottom row, y = 63.
        const int y = bottomUp ? LogoHeight - 1 - row : row;
        const char *bits = bitmap.constData() + PixelDataOffset + row * BitmapRowBytes;
        for (int x = 0; x < LogoWidth; ++x) {
            // Pixel x = 9 is bit 6 of the row's byte 1, counting from the most significant bit.
            const bool one = (quint8(bits[x / 8]) >> (7 - x % 8)) & 1;
            // A set bit is ink when palette entry 1 is darker than entry 0, and a clear bit is ink
            // in the opposite case. When both entries are equally bright, no pixel is ink.
            image.setInk(x, y, one ? dark1 < dark0 : dark0 < dark1);
        }
    }
    return image;
}

QByteArray logoPayload(const LogoImage &image)
{
    QByteArray payload;
    payload.reserve(PayloadSize);
    for (int y = 0; y < LogoHeight; ++y) {
        // Bits past pixel 101 in the row's last byte stay zero. parseLogoPayload requires exactly
        // that.
        QByteArray row(PayloadRowDigits / 2, '\0');
        for (int x = 0; x < LogoWidth; ++x) {
            if (image.ink(x, y))
                row[x / 8] = char(quint8(row[x / 8]) | (0x80 >> (x % 8)));
        }
        payload += row.toHex().toUpper();
    }
    return payload;
}

std::optional<LogoImage> parseLogoPayload(const QByteArray &payload)
{
    if (payload.size() != PayloadSize)
        return std::nullopt;
    for (const char c : payload) {
        // Lowercase hex digits are accepted here, although logoPayload writes only uppercase.
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
    }
    LogoImage image;
    for (int y = 0; y < LogoHeight; ++y) {
        const QByteArray row = QByteArray::fromHex(payload.mid(y * PayloadRowDigits, PayloadRowDigits));
        // The loop walks every bit of the decoded row, padding included, so that set padding bits
        // can be refused.
        for (int x = 0; x < PayloadRowDigits / 2 * 8; ++x) {
            const bool one = (quint8(row.at(x / 8)) >> (7 - x % 8)) & 1;
            if (x >= LogoWidth) {
                if (one)
                    return std::nullopt;   // the two padding bits of a row are zero
                continue;
            }
            image.setInk(x, y, one);
        }
    }
    return image;
}

QByteArray logoUploadFile(const LogoImage &image)
{
    // The payload follows the two blanks with no line end of its own.
    return QByteArray(HeaderLine) + "\r\n" + "  " + logoPayload(image);
}

QString logoFileName(const QString &argument)
{
    if (argument.size() < 5)
        return {};
    // The last five characters are replaced: "logo1.bmp" becomes "logoa.bmt", and a name of
    // exactly five characters becomes "a.bmt".
    return argument.chopped(5) + QStringLiteral("a.bmt");
}

std::optional<QString> convertLogo(const QString &argument, QString *reason)
{
    const QString output = logoFileName(argument);
    if (output.isEmpty()) {
        refuse(reason, QStringLiteral("the bitmap's name \"%1\" is shorter than 5 characters").arg(argument));
        return std::nullopt;
    }
    QFile input(argument);
    if (!input.open(QIODevice::ReadOnly)) {
        refuse(reason, QStringLiteral("cannot read %1: %2").arg(argument, input.errorString()));
        return std::nullopt;
    }
    // The size is checked from the file before reading, so an oversized file is refused without
    // reading it whole.
    if (input.size() != LogoBitmapSize) {
        refuse(reason, wrongSize(input.size()));
        return std::nullopt;
    }
    // Asking for one byte more than expected lets checkHeader refuse a file that has grown since
    // the size check.
    const QByteArray bitmap = input.read(LogoBitmapSize + 1);
    input.close();
    const std::optional<LogoImage> image = readLogoBitmap(bitmap, reason);
    if (!image)
        return std::nullopt;
    // The paths are compared only after the bitmap has been read and checked. "xa.bmt" maps to
    // itself, for example.
    if (QFileInfo(output).absoluteFilePath() == QFileInfo(argument).absoluteFilePath()) {
        refuse(reason, QStringLiteral("the logo file %1 would replace the bitmap itself").arg(output));
        return std::nullopt;
    }
    // A link standing under the output name is replaced, never written through.
    QString why;
    if (!writeFileSafely(output, logoUploadFile(*image), &why)) {
        refuse(reason, QStringLiteral("cannot write %1: %2").arg(output, why));
        return std::nullopt;
    }
    return output;
}

} // namespace marlune::logoconv
