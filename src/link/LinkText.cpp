/*
 * Reads the instrument's text for the link window through free functions that hold no state. Each
 * works only from its arguments and the header's markers.
 */
#include "link/LinkText.h"

#include "platform/Helpers.h"

namespace marlune {

std::optional<int> portNumberFromText(const QString &text)
{
    const std::optional<int> n = cInt16(text);
    if (!n || *n < 1 || *n > 16)
        return std::nullopt;
    return n;
}

bool endsInPrintable(const QByteArray &buffer)
{
    if (buffer.isEmpty())
        return false;
    // Read as unsigned, so bytes above 127 count as 128 to 255 and not as negative numbers.
    const int code = quint8(buffer.back());
    return code >= 33 && code <= 191;
}

ScanFind scanFind(const QByteArray &scanText)
{
    if (scanText.contains(PresenceMarker))
        return ScanFind::PcLink;
    if (scanText.contains(BootMarkerLower) || scanText.contains(BootMarkerUpper))
        return ScanFind::Boot;
    return ScanFind::None;
}

LinkVerdict linkVerdict(const QString &received, int ackCount, int idleTicks, int commandTicks)
{
    bool ack = false;
    for (const char *marker : AckMarkers)
        ack = ack || received.contains(QLatin1String(marker));
    // The tests run in priority order. An acknowledgement wins only while fewer than 5 have been
    // counted; after that, the presence marker and the later tests decide.
    if (ack && ackCount < 5)
        return LinkVerdict::DataUpdated;
    if (received.contains(QLatin1String(PresenceMarker)) && idleTicks < 12)
        return LinkVerdict::Connected;
    if (received.contains(QLatin1String(SavingMarker)))
        return LinkVerdict::Saving;
    if (commandTicks > 50)
        return LinkVerdict::NotConnected;
    return LinkVerdict::CommandSent;
}

bool activitySquareGreen(int ticks, int square)
{
    const double t = ticks;
    // Example: at 6 ticks, squares 0 to 3 are green. At 25 ticks, (39 - 25) / 2 = 7, so squares 8
    // and 9 are green. From 100 ticks on, every square is green.
    if (ticks < 20)
        return t / 2 >= square;
    return (39 - t) / 2 < square || ticks >= 100;
}

QString numberText(double value)
{
    return QString::number(value, 'g', 15);
}

std::optional<QString> nextIntervalProbe(const QString &boxText)
{
    if (!isNumeric(boxText))
        return QStringLiteral("0.1");
    const double v = val(boxText);
    // Fifteen significant digits hide binary tails: 0.2 + 0.1 shows as "0.3".
    if (v < 1)
        return numberText(v + 0.1);
    return std::nullopt;
}

std::optional<int> replyValue(const QString &received, const QString &marker, int length)
{
    const int at = received.indexOf(marker);
    if (marker.isEmpty() || at < 0 || length <= 0)
        return std::nullopt;
    // The value always starts 3 characters after the marker's first character, whatever the
    // marker's length.
    return cInt16(received.mid(at + 3, length));
}

std::optional<int> valueAfterLetter(const QString &received, QChar letter)
{
    const int at = received.indexOf(letter);
    if (at < 0)
        return std::nullopt;
    return cInt16(received.mid(at + 1, 3));
}

} // namespace marlune
