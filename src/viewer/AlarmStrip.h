#pragma once
// The alarm and mark strip under the chart as data: the vertical ticks of the shown span, each
// with its place, colour and pen width, in the order they are drawn (for each sample the cursor
// first, then the alarm, then the mark, so a later colour covers an earlier one); and whether a
// running replay must turn the zoomed view's page to keep the cursor on it.

#include "viewer/PointSelection.h"
#include "viewer/ProfileChannels.h"

#include <vector>

namespace marlune {

inline constexpr unsigned int StripCursorBgr = 0x00FF00;    // green
inline constexpr unsigned int StripAlarmBgr = 0x0000FF;     // red
inline constexpr unsigned int StripPrediveBgr = 0xFF00FF;   // magenta
inline constexpr unsigned int StripMarkBgr = 0xFF0000;      // blue

struct StripTick {
    int sample = 0;
    double x = 0;           // twips from the strip's left edge
    unsigned int bgr = 0;
    int penWidth = 1;       // pixels
    bool operator==(const StripTick &) const = default;
};

// Turn the zoomed view's page: nothing, back one page (the pan's index 1) or forward (index 2).
enum class StripPan { None = 0, Back = 1, Forward = 2 };

struct StripDrawing {
    std::vector<StripTick> ticks;
    StripPan pan = StripPan::None;
};

struct StripInput {
    DiveView view;
    double widthTwips = 10215;   // W, the strip's width in its drawing units
    int gridRows = 0;            // the data grid's row count (samplecount + 1 after loading)
    int shownpoint = 0;          // the point the cursor marks
    bool replayRunning = false;  // Timer3 enabled
};

// The ticks of the shown span. The whole dive ends at the grid's last row; the zoomed view ends
// at the dive's last sample and never reads past it.
StripDrawing alarmStrip(const ProfileChannels &channels, const StripInput &input);

} // namespace marlune
