#pragma once
// The link's reading of what the instrument sends, without any window: the markers, the
// chunk count of the receive path, the port search's verdict on a port, the link monitor's
// choice of status, its activity squares and the interval reply.

#include <QByteArray>
#include <QString>
#include <optional>

namespace marlune {

// Markers, compared case-sensitively anywhere in the received text.
inline constexpr char PresenceMarker[] = "PPP";
inline constexpr char BootMarkerLower[] = "ooooooooooo";   // eleven lower-case o
inline constexpr char BootMarkerUpper[] = "OOOOOOOOO";     // nine upper-case O
inline constexpr char SavingMarker[] = "Wait..";
inline constexpr char AckMarkers[3][4] = {"+^+", "+++", "+=+"};
inline constexpr char RefreshAckMarker[] = "+=+";

// The port number typed into the port number box: the text read as a 16-bit whole number
// (rounded half to even), when it is one from 1 to 16. Any other text gives nothing, and the
// port is then left as it was.
std::optional<int> portNumberFromText(const QString &text);

// Whether a read that left `buffer` as it is counts as a chunk: the buffer ends in a
// printable character (code 33 to 191).
bool endsInPrintable(const QByteArray &buffer);

// What a scan port's text shows: the instrument in its PC Link mode ("PPP", which goes first),
// in its reprogramming state (the boot markers), or nothing yet.
enum class ScanFind { None, PcLink, Boot };
ScanFind scanFind(const QByteArray &scanText);

// The link monitor's choice of status from the text last received and its counters, in the
// order the tests are made.
enum class LinkVerdict { DataUpdated, Connected, Saving, NotConnected, CommandSent };
LinkVerdict linkVerdict(const QString &received, int ackCount, int idleTicks, int commandTicks);

// Square `square` (0 to 9) of the activity indicator at count `ticks`: green (true) or light
// blue. The bar fills from the left over 20 counts, then from the right over the next 20.
bool activitySquareGreen(int ticks, int square);

// The interval box while the link is connected: a text that holds no number, or a number
// below 1, asks for the interval once more and moves on by 0.1 ("" -> "0.1", "0.3" -> "0.4");
// a number of 1 or more asks nothing. Returns the box's next text, or nothing.
std::optional<QString> nextIntervalProbe(const QString &boxText);

// A number as the program shows a double: up to 15 significant digits, no exponent for
// ordinary values ("0.4", "1", "12.5").
QString numberText(double value);

// The reply value: `length` characters starting 3 characters after the first `marker`, when
// they form a number; read as a whole number.
std::optional<int> replyValue(const QString &received, const QString &marker, int length);

// The 3 characters after the first `letter`, when they form a number; read as a whole number.
std::optional<int> valueAfterLetter(const QString &received, QChar letter);

} // namespace marlune
