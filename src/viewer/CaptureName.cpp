/*
 * Forms a capture JPEG name by cutting the location's end and adding a suffix, refusing anything
 * that is not a plain file name.
 */
#include "viewer/CaptureName.h"

namespace marlune {

QString captureJpegName(const QString &location, int index)
{
    if (location.contains(QLatin1Char('/')) || location.contains(QLatin1Char('\\'))
        || location == QLatin1String(".") || location == QLatin1String(".."))
        return {};
    // Any nonzero index counts as the details window and cuts four characters.
    const int cut = index == 0 ? 3 : 4;
    if (location.size() < cut)
        return {};
    const QString stem = location.left(location.size() - cut);
    return stem + (index == 0 ? QStringLiteral("jpg") : QStringLiteral("d.jpg"));
}

} // namespace marlune
