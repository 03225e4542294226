#pragma once
// The logo converter's work: a 102 x 64 one-bit Windows bitmap of 1086 bytes in, a logo upload
// file out (a header line, two blanks, then the logo as text). The layout of the logo text is
// described in README.md. Qt Core only.

#include <QByteArray>
#include <QString>
#include <bitset>
#include <optional>

namespace marlune::logoconv {

inline constexpr int LogoWidth = 102;
inline constexpr int LogoHeight = 64;
inline constexpr qint64 LogoBitmapSize = 1086;   // 14 + 40 + 2 x 4 + 64 rows of 16 bytes
inline constexpr int BitmapRowBytes = 16;        // 102 bits padded to a multiple of 4 bytes
inline constexpr int PixelDataOffset = 62;
inline constexpr int PayloadRowDigits = 26;      // 13 bytes a row: 102 bits and 2 zero bits
inline constexpr int PayloadSize = PayloadRowDigits * LogoHeight;
inline constexpr int UploadSizeLimit = 20000;    // the link reads no more of an upload file
inline constexpr char HeaderLine[] = "MARLUNE LOGO 102x64 HEX";

// The logo's pixels: ink (dark) or not, row 0 at the top, column 0 at the left.
class LogoImage {
public:
    bool ink(int x, int y) const { return m_ink.test(std::size_t(y * LogoWidth + x)); }
    void setInk(int x, int y, bool on) { m_ink.set(std::size_t(y * LogoWidth + x), on); }
    bool operator==(const LogoImage &other) const = default;

private:
    std::bitset<std::size_t(LogoWidth) * LogoHeight> m_ink;
};

// Reads a bitmap file's bytes. Anything but a 1086-byte, uncompressed, one-bit 102 x 64 Windows
// bitmap (rows bottom-up or top-down) is refused, with the reason in `reason`. Of the two
// palette colours the darker one is ink; two equally bright colours give no ink.
std::optional<LogoImage> readLogoBitmap(const QByteArray &bitmap, QString *reason);

// The logo as text: 64 rows from the top, each 26 upper-case hexadecimal digits.
QByteArray logoPayload(const LogoImage &image);
// The logo back from its text; nothing for a text that is not one.
std::optional<LogoImage> parseLogoPayload(const QByteArray &payload);

// The upload file: the header line, CR LF, two blanks, the payload.
QByteArray logoUploadFile(const LogoImage &image);

// The file the converter writes for the bitmap named `argument`: the name less its last five
// characters, then "a.bmt" (logo1.bmp -> logoa.bmt). Empty for a name shorter than five.
QString logoFileName(const QString &argument);

// The whole conversion, relative to the current folder: reads the bitmap `argument`, writes
// its upload file beside it, and returns the file's name. On any failure nothing is written
// (an older upload file of that name stays as it was) and `reason` says why.
std::optional<QString> convertLogo(const QString &argument, QString *reason);

} // namespace marlune::logoconv
