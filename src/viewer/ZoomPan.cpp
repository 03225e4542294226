#include "viewer/ZoomPan.h"

#include "platform/Helpers.h"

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

QString timeLabelText(double t)
{
    if (!std::isfinite(t))
        t = 0;
    t += 0.0;   // no "-0" for an instant truncated up to zero
    double m = std::trunc(t / 60);
    const double s = t - 60 * m;
    QString hours = QStringLiteral("00");
    if (m > 59) {
        const double h = std::trunc(m / 60);
        m -= 60 * h;
        hours = (h < 10 ? QStringLiteral("0") : QString()) + QString::number(h, 'f', 0);
    }
    const auto two = [](double v, bool fraction) {
        const QString digits = fraction ? QString::number(v, 'g', 15) : QString::number(v, 'f', 0);
        return (v < 10 ? QStringLiteral("0") : QString()) + digits;
    };
    return hours + QLatin1Char(':') + two(m, false) + QLatin1Char(':') + two(s, true);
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
