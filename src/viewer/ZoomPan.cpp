#include "viewer/ZoomPan.h"

#include "platform/Helpers.h"

#include <algorithm>
#include <cmath>

namespace marlune {

bool toggleZoom(ZoomPan &view, int samplecount)
{
    if (samplecount < ZoomMinSamples)
        return false;
    view.zoomfactor = view.zoomfactor == ZoomTenth ? ZoomWhole : ZoomTenth;
    view.panpage = 1;
    return true;
}

void panBack(ZoomPan &view)
{
    view.panpage = std::max(1, view.panpage - 1);
}

void panForward(ZoomPan &view)
{
    view.panpage = std::min(PanPages, view.panpage + 1);
}

QString zoomCaption(const ZoomPan &view)
{
    return QStringLiteral("Zoom ") + QString::number(view.zoomfactor);
}

namespace {

// An instant in seconds as decimal text of at most fifteen significant digits, trailing zeros
// dropped: 12840.8 gives "12840.8" and 25.25 "25.25". The double nearest to such a decimal
// prints as that decimal, and the last bits a product or quotient adds are rounded away.
QString decimalSeconds(double t)
{
    const double size = std::abs(t);
    const int wholeDigits = size >= 1 ? int(std::floor(std::log10(size))) + 1 : 1;
    QString text = QString::number(t, 'f', std::clamp(15 - wholeDigits, 0, 15));
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString twoDigits(long long v)
{
    return (v < 10 ? QStringLiteral("0") : QString()) + QString::number(v);
}

} // namespace

QString timeLabelText(double t)
{
    if (!std::isfinite(t))
        t = 0;
    // Minutes and hours come from the whole seconds of the decimal text, so that its fraction
    // is written as it stands, not as the remainder of a binary subtraction.
    const QString decimal = decimalSeconds(t);
    const qsizetype dot = decimal.indexOf(QLatin1Char('.'));
    const long long whole = decimal.left(dot < 0 ? decimal.size() : dot).toLongLong();
    const QString fraction = dot < 0 ? QString() : decimal.mid(dot);
    long long m = whole / 60;
    const long long s = whole - 60 * m;
    QString hours = QStringLiteral("00");
    if (m > 59) {
        const long long h = m / 60;
        m -= 60 * h;
        hours = twoDigits(h);
    }
    return hours + QLatin1Char(':') + twoDigits(m) + QLatin1Char(':') + twoDigits(s) + fraction;
}

std::array<QString, 5> timeLabels(const QString &intervalText, int samplecount,
                                  const ZoomPan &view)
{
    const double t = val(intervalText) * samplecount;
    std::array<QString, 5> labels;
    if (view.zoomfactor != ZoomTenth) {
        labels[0] = QStringLiteral("00:00:00");
        labels[1] = timeLabelText(std::trunc(t / 4));
        labels[2] = timeLabelText(std::trunc((t - 0.499) / 2));
        labels[3] = timeLabelText(std::trunc((t - 0.499) / 4 * 3));
        labels[4] = timeLabelText(t);
        return labels;
    }
    const double w = t / 10;
    const double start = w * (view.panpage - 1);
    labels[0] = timeLabelText(std::floor(start + 0.5));   // whole seconds, halves upward
    labels[1] = timeLabelText(std::trunc(start + w / 4));
    labels[2] = timeLabelText(std::trunc(start + w / 2));
    labels[3] = timeLabelText(std::trunc(start + w * 3 / 4));
    labels[4] = timeLabelText(w * view.panpage);
    return labels;
}

} // namespace marlune
