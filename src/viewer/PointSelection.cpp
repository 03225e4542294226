/*
 * Turns mouse positions into sample rows, places the point box and its marker line over the chart,
 * searches the channels for the next alarm or mark, and steps the replay. The free functions keep
 * no state of their own and take all they need as arguments. Replay keeps the speed and a busy
 * flag between ticks, and tick keeps a second tick out while select is still running.
 */
#include "viewer/PointSelection.h"

#include "platform/Helpers.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace marlune {

namespace {

// A real row number brought into [low, high] before it becomes an int, so that no mouse
// position or dive length can overflow it.
int clampedRow(double k, int low, int high)
{
    // A NaN or infinite row gives the low bound; the upper bound is raised to low so that
    // std::clamp never gets high below low, as for a dive of one sample.
    if (!std::isfinite(k))
        return low;
    return int(std::clamp(k, double(low), double(std::max(low, high))));
}

int zoomOf(const DiveView &view)
{
    // A zoom factor of zero or below is taken as 1, so the divisions by it never divide by zero.
    return std::max(1, view.zoomfactor);
}

PointBoxPlace flipped(double boxLeft, int boxWidth)
{
    PointBoxPlace place;
    place.boxLeft = int(roundHalfEven(boxLeft));
    place.lineLeft = int(roundHalfEven(boxLeft - 35));
    // Only the box flips, by its own width; the line stays. With boxLeft 13500 and width 1600,
    // 15100 passes 14415, so the box moves to 11900.
    if (place.boxLeft + boxWidth > WindowRightTwips)
        place.boxLeft -= boxWidth;
    return place;
}

template <class Test>
std::optional<int> searchFrom(const ProfileChannels &channels, int shownpoint, Test qualifies)
{
    const int last = channels.samplecount - 1;
    // Searches after shownpoint (never below 1) up to the last visited point, then wraps to search
    // from 1.
    for (int i = std::max(1, shownpoint + 1); i <= last; ++i)
        if (qualifies(i))
            return i;
    for (int i = 1; i <= std::min(shownpoint, channels.samplecount); ++i)
        if (qualifies(i))
            return i;
    return std::nullopt;
}

} // namespace

int chartReleaseRow(double xTwips, const DiveView &view)
{
    const double w = double(view.samplecount) / zoomOf(view);
    // With 1000 samples unzoomed, a release halfway across the plot (x = 645 + 5032.5) gives 0.5 ×
    // 1000 = 500, plus 1 = 501.
    double k = roundHalfEven((xTwips - ChartPlotLeftTwips) / ChartPlotWidthTwips * w) + 1;
    if (zoomOf(view) > 1 && view.panpage > 1)
        k += roundHalfEven(w * (view.panpage - 1));
    int row = clampedRow(k, 1, view.samplecount - 1);
    // Rows 1 and 2 stay as they are; row 501 becomes 499.
    if (row > 2)
        row -= 2;
    return row;
}

int stripReleaseRow(double xTwips, double widthTwips, const DiveView &view, int gridRows)
{
    // A zero, negative or NaN width gives row 1 rather than dividing by it.
    if (!(widthTwips > 0))
        return 1;
    const double n = view.samplecount;
    double k;
    if (view.zoomfactor == ZoomedFactor)
        k = roundHalfEven(double(view.panpage - 1) * n / 10 + (n / 10) * xTwips / widthTwips);
    else
        k = roundHalfEven(n * xTwips / widthTwips);
    return clampedRow(k, 1, gridRows - 1);
}

PointBoxPlace pointBoxOverPoint(const ChartPlace &chart, int point, const DiveView &view,
                                int boxWidth)
{
    // The plot is 8/9 of the chart's width.
    const double plot = chart.width - chart.width / 9.0;
    const double shown = double(view.samplecount) / zoomOf(view);
    double left = chart.left + chart.frameWidth + ChartPlotInsetTwips;
    if (shown > 0)
        left += plot * point / shown;
    if (zoomOf(view) > 1 && view.panpage > 1)
        left -= plot * (view.panpage - 1);
    return flipped(left, boxWidth);
}

PointBoxPlace pointBoxAtMouse(const ChartPlace &chart, double xTwips, int boxWidth)
{
    return flipped(chart.left + chart.frameWidth + xTwips - 65, boxWidth);
}

int gridTopRowFor(int row)
{
    // Row 10 gives top row 6; rows 1 to 4 give 1.
    return row > 4 ? row - 4 : 1;
}

bool isPrediveText(const QString &alarmText)
{
    return alarmText.contains(QLatin1String("PREDIVE"));
}

bool alarmCounts(const ProfileChannels &channels, int position)
{
    const float count = channels.at(AlarmCount, position);
    // A NaN, zero or negative count does not count.
    if (!(count > 0))
        return false;
    // Only a single alarm that is PREDIVE is left out; with two alarms the sample counts even if
    // one is PREDIVE.
    return !(count < 2 && isPrediveText(channels.alarmText(position)));
}

std::optional<int> nextAlarm(const ProfileChannels &channels, int shownpoint)
{
    return searchFrom(channels, shownpoint,
                      [&channels](int i) { return alarmCounts(channels, i); });
}

std::optional<int> nextMark(const ProfileChannels &channels, int shownpoint)
{
    return searchFrom(channels, shownpoint,
                      [&channels](int i) { return channels.at(MarkFlag, i) > 0; });
}

int changedSpeed(int playspeed, int index)
{
    // Halving rounds half to even: 3 gives 1.5, then 2; 1 gives 0.5, then 0, and the clamp below
    // raises it to 1.
    double speed = index == 0 ? playspeed * 2.0 : roundHalfEven(playspeed / 2.0);
    if (speed < SlowestSpeed)
        speed = SlowestSpeed;
    if (speed > FastestSpeed)
        speed = FastestSpeed;
    return int(speed);
}

QString speedLabelText(int playspeed)
{
    return QString::number(playspeed) + QLatin1String(" x");
}

std::optional<int> steppedPoint(int currentPoint, int playspeed, int index, int samplecount)
{
    if (samplecount < 2)
        return std::nullopt;
    // Worked in long long so that a point plus a large speed cannot overflow int.
    const long long last = samplecount - 1;
    long long point = index == 0 ? (long long)currentPoint - playspeed
                                 : (long long)currentPoint + playspeed;
    // With 100 samples (last 99), point 98 forward by 4 gives 102 and wraps to 1; back below 1
    // wraps to 99.
    if (point > last)
        point = 1;
    if (point < 1)
        point = last;
    return int(point);
}

std::optional<int> replayNextPoint(int currentPoint, int playspeed, int samplecount)
{
    if (samplecount < 2)
        return std::nullopt;
    long long point = (long long)currentPoint + playspeed;
    // The replay only moves forward; a point outside 1 .. last either way restarts at 1.
    if (point > samplecount - 1 || point < 1)
        point = 1;
    return int(point);
}

std::optional<int> Replay::tick(int currentPoint, int samplecount,
                                const std::function<void(int)> &select)
{
    if (m_busy)
        return std::nullopt;
    const std::optional<int> next = replayNextPoint(currentPoint, m_speed, samplecount);
    if (!next)
        return std::nullopt;
    m_busy = true;
    // The guard clears the busy flag on every way out of the tick, including an exception that is
    // not a std::exception and leaves the tick.
    struct Clear {
        bool &busy;
        ~Clear() { busy = false; }
    } clear{m_busy};
    try {
        // An empty select is skipped; the next point is still returned.
        if (select)
            select(*next);
    } catch (const std::exception &) {
        // The tick has no message of its own; the replay goes on at the next one.
    }
    return next;
}

} // namespace marlune
