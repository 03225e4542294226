/*
 * Computes one single-dive tick as two flags, using plain substring checks on the shown and
 * received text.
 */
#include "link/SingleDiveWatch.h"

namespace marlune {

SingleDiveTick singleDiveTick(const QString &shown, const QByteArray &received, bool fileWritten)
{
    SingleDiveTick tick;
    tick.profileShown = shown.contains(QLatin1String("Profile"));
    tick.diveComplete = received.contains("End") && !fileWritten;
    return tick;
}

} // namespace marlune
