#pragma once
// The arithmetic of the viewer's current point: which row a mouse release on the chart or on the
// alarm strip selects, where the point box and the marker line stand over the chart, the searches
// for the next alarm and the next mark, the rows the highlight paints, and the replay's speed,
// stepping and tick. Plain functions of numbers and channels; the window keeps the state.
// None of them throws: out-of-range input gives a row inside the dive or nothing.

#include "viewer/ProfileChannels.h"

#include <QString>

#include <algorithm>

#include <functional>
#include <optional>

namespace marlune {

// The chart's plot area as a mouse position is turned into a sample: it starts 645 twips right
// of the chart's left edge and is 10065 twips wide.
inline constexpr double ChartPlotLeftTwips = 645;
inline constexpr double ChartPlotWidthTwips = 10065;
// ... and as a sample is turned into a position: 585 twips in, 8/9 of the chart's width.
inline constexpr double ChartPlotInsetTwips = 585;
// The right edge of the window's usable area: a point box that would pass it flips left.
inline constexpr int WindowRightTwips = 14415;
// The top of the point box after a grid click, and the top of the marker line over the chart's
// plot area: the box stands 280 twips below the line's top.
inline constexpr int PointBoxTopTwips = 1000;
inline constexpr int MarkerLineTopTwips = 720;
inline constexpr int ZoomedFactor = 10;

// The view of the dive as the point tools see it.
struct DiveView {
    int samplecount = 0;
    int zoomfactor = 1;   // 1 whole dive, 10 one tenth
    int panpage = 1;      // the tenth shown when zoomed, 1 to 10
};

// The row a mouse release at X twips inside the chart selects: the sample under the mouse,
// kept to 1 .. samplecount - 1 and then taken two samples back (when above 2).
int chartReleaseRow(double xTwips, const DiveView &view);

// The row a mouse release at X twips inside the strip (or its gas label) of width W twips
// selects, kept to the grid's data rows 1 .. gridRows - 1.
int stripReleaseRow(double xTwips, double widthTwips, const DiveView &view, int gridRows);

// Where the point box (`Text8`) and the marker line (`Text10`) stand, in twips of the window.
struct PointBoxPlace {
    int boxLeft = 0;
    int lineLeft = 0;
};

// The chart's place in the window: its left edge within its frame, its width, and the width of
// the channel frame to its left.
struct ChartPlace {
    int left = 0;
    int width = 0;
    int frameWidth = 0;   // Frame2
};

// Over sample `point` (the grid click and the replay tick): the box at the sample's position on
// the shown span, the line 35 twips to its left; a box that would pass the window's right edge
// stands to the left of the line instead.
PointBoxPlace pointBoxOverPoint(const ChartPlace &chart, int point, const DiveView &view,
                                int boxWidth);

// At the mouse press (X twips inside the chart): the box 65 twips left of the mouse, the line
// 35 twips left of the box, flipped as above.
PointBoxPlace pointBoxAtMouse(const ChartPlace &chart, double xTwips, int boxWidth);

// The rows the grid's scroll shows at the top for the current row.
int gridTopRowFor(int row);

// The cells of the current row that the highlight paints (and the restore paints back).
inline constexpr int HighlightFirstCol = 0;
inline constexpr int HighlightLastCol = 40;
inline constexpr unsigned int HighlightBgr = 0xFF0000;

// Whether a sample's alarms count for the search and the strip's whole-dive ticks: a sample whose
// only alarm is PREDIVE does not.
bool alarmCounts(const ProfileChannels &channels, int position);
// Whether the alarm text names PREDIVE (upper case, as the instrument writes it).
bool isPrediveText(const QString &alarmText);

// The next sample after `shownpoint` with an alarm that counts (up to samplecount - 1), else the
// first from 1 up to `shownpoint`; nothing when no sample qualifies.
std::optional<int> nextAlarm(const ProfileChannels &channels, int shownpoint);
// The same search for a marked sample.
std::optional<int> nextMark(const ProfileChannels &channels, int shownpoint);

// Replay speeds: doubled (index 0) or halved (index 1, to the nearest whole number), kept to
// 1 .. 64.
inline constexpr int SlowestSpeed = 1;
inline constexpr int FastestSpeed = 64;
int changedSpeed(int playspeed, int index);
// The speed label: "4 x".
QString speedLabelText(int playspeed);

// The point one step back (index 0) or forward (index 1) by `playspeed`, wrapping within the
// visited points 1 .. samplecount - 1; nothing while the dive has fewer than two samples.
std::optional<int> steppedPoint(int currentPoint, int playspeed, int index, int samplecount);
// The replay's next point: forward by `playspeed`, past samplecount - 1 back to 1; nothing while
// the dive has fewer than two samples.
std::optional<int> replayNextPoint(int currentPoint, int playspeed, int samplecount);

// The replay's state between ticks: the speed (kept while the window is closed) and the busy flag
// that keeps a tick out while another is still at work.
class Replay {
public:
    int speed() const { return m_speed; }
    void setSpeed(int speed) { m_speed = std::clamp(speed, SlowestSpeed, FastestSpeed); }
    void changeSpeed(int index) { m_speed = changedSpeed(m_speed, index); }
    QString speedLabel() const { return speedLabelText(m_speed); }
    bool busy() const { return m_busy; }
    void resetBusy() { m_busy = false; }

    // One tick: nothing while a tick is at work or while the dive has fewer than two samples;
    // otherwise the next point, handed to `select` (which makes it current and shows it). The
    // busy flag is cleared however `select` ends; a failure inside it ends the tick quietly.
    std::optional<int> tick(int currentPoint, int samplecount,
                            const std::function<void(int)> &select);

private:
    int m_speed = SlowestSpeed;
    bool m_busy = false;
};

} // namespace marlune
