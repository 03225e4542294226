#pragma once
// The firmware transfer's rules without a port or a window: how a file goes out on the line
// (its first byte alone, then blocks of 129 bytes), the byte sum the instrument's count is
// checked against, the test that the file was sent to its end, the abort markers, and the
// reading of the count the instrument reports. The reprogramming window drives the port with
// these, and the simulated instrument checks what it receives against them.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace marlune {

inline constexpr char TransferLeadByte = '&';   // goes first; also the closing writes
inline constexpr char ImageStarByte = '*';      // an image starting with it gets "&" in front
inline constexpr int ImageBlockSize = 129;      // bytes per write after the first
inline constexpr int SummedBlockBytes = 128;    // of each block, these count in the byte sum
inline constexpr int SendPositionStep = 128;    // progress per write, as shown
inline constexpr qint64 InitialSendLimit = 500000;
inline constexpr qint64 EndTestMargin = 2000;
inline constexpr int ProgressEvery = 50;        // progress on writes 1, 51, 101, ...
inline constexpr int MarkerWatchAfter = 10;     // the abort markers count after this many writes
inline constexpr int VerifyRoundCount = 11;
inline constexpr char ProgCountMarker[] = "Prog";
inline constexpr int CountBeforeMarker = 10;    // the count starts this many characters before "Prog"
inline constexpr int CountDigits = 8;
inline constexpr int CountAllowance = 38;       // the code of "&": the count must reach sum + 38
inline constexpr char BadInputFileMessage[] = "Bad input file. Make sure correct file is selected!";

// A file counts as an image when its path contains ".SOG" or ".sog".
bool isImagePath(const QString &path);

// How a file's first byte goes out: refused ("Bad input file..."), alone, or after an extra
// "&". An image must start with "&" or "*" (a "*" gets the extra "&"); any other file must
// start with "&", and gets the extra "&" when its path contains "sog".
enum class FirstByte { Refused, Plain, AfterLead };
FirstByte firstByteHandling(const QString &path, char first);

// Whether "Wait....." and "Sending. This can take 10mins+.." show while a file the transfer takes
// goes out: for an image starting with "*" and for any file that is no image; an image starting
// with "&" goes out without them. Never for a refused file.
bool showsSendingNotice(const QString &path, char first);

// The writes of one file, in order.
struct ImageFrames {
    QByteArray lead;            // "&" written before the first byte, or empty
    QList<QByteArray> writes;   // the first byte alone, then blocks of 129 bytes
    qint64 byteSum = 0;         // the first byte plus the first 128 bytes of every block
    qint64 length = 0;          // the file's length, the end test's limit

    // Everything the file puts on the line: the lead and every write.
    QByteArray wireBytes() const;
    // The progress number after `writes` writes: 128 each.
    static qint64 sendPosition(int writes) { return qint64(writes) * SendPositionStep; }
    // The file's bytes read after `writes` writes.
    qint64 bytesRead(int writes) const;
};

// Frames a whole file. An empty file, or one whose first byte `firstByteHandling` refuses,
// gives nothing. Every byte of the file goes out. A last block that the file does not fill
// still goes out whole: its positions past the end keep the previous block's bytes (zeros when
// it is the first block), and they count in the byte sum like any other.
std::optional<ImageFrames> frameImage(const QString &path, const QByteArray &file);

// The end test: the transfer reached its end when the bytes actually read come within 2000 of
// the limit (the file's length). The shown position, 128 per 129-byte write, is not used: it
// falls behind the bytes sent on a long image.
bool transferReachedEnd(qint64 bytesRead, qint64 sendLimit);

// Whether write number `writeCount` (from 1) shows progress and looks at the instrument's text.
// The transfer of a file ends at the file's end (or on an abort marker), never because the shown
// position passed the file's length: on a short file that position runs ahead of the bytes sent
// (128 for the first write of one byte), and stopping there would leave the rest unsent.
bool isProgressWrite(int writeCount);

// Whether the instrument's text during a transfer means it left the transfer: a memory or boot
// text ("MEMORY", "oooo", "OOOO") or its menu ("REPROG MODE", "Status check", " to ").
bool containsAbortMarker(const QString &received);

// The count the instrument reports: the 8 hexadecimal digits that start 10 characters before
// "Prog", read as an unsigned 32-bit value. When the first "Prog" stands too near the start,
// the next "Prog" is used; when the characters there are not 8 hexadecimal digits, those before
// the next "Prog" after it are tried, and the count is 0 when they are not either. Nothing when
// there is no "Prog" or no "Prog" with 10 characters before it (a round without a count).
std::optional<quint32> reportedCount(const QString &received);

// One verification round's reading of the received text: no count yet, a count below the byte
// sum + 38, or a count that verifies the image.
enum class CountCheck { NoCount, TooSmall, Verified };
CountCheck checkReportedCount(const QString &received, qint64 byteSum);

} // namespace marlune
