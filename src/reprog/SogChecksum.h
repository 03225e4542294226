#pragma once
// The firmware image (.sog) and its checksum list chklst.txt, both in the Reprog folder: the
// expected checksum of an image, from the list or from the image's own trailer, and the
// alternative checksum the instrument may report instead. No window: the reprogramming window
// shows the results and colours its buttons from them.
//
// Image layout: N records of 138 bytes (the body, sent unchanged), then a 16-bit big-endian
// checksum. A list line reads "<image name>  chksum= <four hexadecimal digits>".

#include <QByteArray>
#include <QString>
#include <optional>

namespace marlune {

inline constexpr int SogRecordSize = 138;
// The list is read up to this many bytes, and searched only in its last ListSearchSpan characters.
inline constexpr int ChecksumListReadLimit = 32000;
inline constexpr int ChecksumListSearchSpan = 30000;
// The structure check reads no further than this many bytes of an image.
inline constexpr qint64 SogTrailerReadLimit = 500001;
// Added to the expected checksum to give the alternative one.
inline constexpr quint32 AlternativeChecksumOffset = 0x18BB;

inline constexpr char ReprogFolderName[] = "Reprog";
inline constexpr char ChecksumListName[] = "chklst.txt";
inline constexpr char DefaultImageRb[] = "bpcsp2shchk.sog";
inline constexpr char DefaultImageQk[] = "hdcqk3chk.sog";
// The "Choose File" dialog's filter.
inline constexpr char SogFileFilter[] = "Text Files (*.sog)|*.sog|All Files (*.*)|*.*";

// Reprog in the program folder, where the images and the list are saved; "Choose File" opens there.
QString reprogFolder();
// chklst.txt in Reprog.
QString checksumListPath();

// The list's text: at most its first 32,000 bytes. A missing or unreadable list gives "", and so
// does anything but a regular file (or a link to one) under the name, which is never waited on.
QByteArray readChecksumList(const QString &path);

// The image's name in `path`: the text after its last "/" or "\" (the whole path without one).
QString imageNameOfPath(const QString &path);

// The text looked for in the list: the name less its last four characters (the extension),
// then ".sog  chksum= ".
QString checksumKey(const QString &imageName);

// The four characters after the last occurrence of the image's key (case ignored) that lies
// within the last 30,000 characters of `list` (fewer characters when the list ends sooner);
// nothing when there is none, or when the name is shorter than four characters.
std::optional<QString> checksumFromList(const QByteArray &list, const QString &imageName);

// The checksum an image of `length` bytes carries in its last two bytes, given its first bytes
// `head` (at least up to the trailer): only when (length - 2) is a multiple of 138 and the
// trailer lies within the first 500,001 bytes.
std::optional<quint16> trailerChecksum(const QByteArray &head, qint64 length);
// The same, reading the image file; nothing for a missing or unreadable file, nor for anything but
// a regular file (or a link to one), which is never waited on.
std::optional<quint16> trailerChecksumOfFile(const QString &imagePath);

// A checksum as shown: upper-case hexadecimal, four digits at least.
QString checksumText(quint16 value);

// A text of 1 to 8 hexadecimal digits (either case) and nothing else, as its value.
std::optional<quint32> hexValue(const QString &text);

// The alternative checksum: the expected one read as hexadecimal (0 when empty or not
// hexadecimal) plus 18BB, in upper-case hexadecimal without leading zeros and not reduced to
// 16 bits ("" -> "18BB", "F000" -> "108BB").
QString alternativeChecksum(const QString &expected);

// What the window learns about an image.
struct SogChecksum {
    QString expected;      // Text13: four hexadecimal digits, or "" when none is known
    QString alternative;   // Text15
    bool listed = false;   // a list line was found ("Send to QK" green, else yellow)
};

// The expected and alternative checksums of the image at `imagePath`: the list's value for the
// image's name, replaced by the image's trailer when it is well formed. An image path shorter
// than four characters is not opened. Never fails: what is missing is left out.
SogChecksum loadSogChecksum(const QString &imagePath, const QString &listPath = checksumListPath());

// The instrument's reported checksum against the expected and the alternative ones. They are
// compared as hexadecimal numbers ("0123" agrees with "123"). With no expected checksum there
// is nothing to compare with: neutral.
enum class ChecksumVerdict { Neutral, Agree, Disagree };
ChecksumVerdict compareChecksums(const QString &reported, const QString &expected,
                                 const QString &alternative);

} // namespace marlune
