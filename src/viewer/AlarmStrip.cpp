/*
 * Builds the strip's ticks from the dive's channels. The whole dive spreads samples 1 to n across
 * the width. The zoomed view shows one page of about a tenth of the samples, chosen by panpage.
 * When a running replay's cursor falls off that page, the result also says which way to turn it.
 */
#include "viewer/AlarmStrip.h"

#include "platform/Helpers.h"

#include <algorithm>

namespace marlune {

StripDrawing alarmStrip(const ProfileChannels &channels, const StripInput &input)
{
    StripDrawing out;
    const int n = input.view.samplecount;
    const double w = input.widthTwips;
    const auto add = [&out](int sample, double x, unsigned int bgr, int pen) {
        out.ticks.push_back(StripTick{sample, x, bgr, pen});
    };
    // A dive with no samples gives no ticks and no pan.
    if (n <= 0)
        return out;

    if (input.view.zoomfactor != ZoomedFactor) {
        // The loop stops at the grid's last row even when the dive has more samples; x = i*w/n
        // puts sample n at the strip's right edge.
        const int last = std::min(n, input.gridRows - 1);
        for (int i = 1; i <= last; ++i) {
            const double x = double(i) * w / n;
            if (i == input.shownpoint)
                add(i, x, StripCursorBgr, 10);
            if (alarmCounts(channels, i))
                add(i, x, StripAlarmBgr, 3);
            if (channels.at(MarkFlag, i) > 0)
                add(i, x, StripMarkBgr, 2);
        }
        return out;
    }

    // The page holds m samples, the tenth of n rounded half to even; x is spread over d, the
    // unrounded tenth. For n = 120 and panpage 3, m = 12 and start = 24, so samples 25 to 36 are
    // drawn at x = i*w/12. A panpage of 0 or below counts as the first page.
    const int m = int(roundHalfEven(n / 10.0));
    const double d = n / 10.0;
    const long long start = (long long)m * (std::max(1, input.view.panpage) - 1);
    bool cursorDrawn = false;
    for (int i = 1; i <= m; ++i) {
        const long long jl = start + i;
        if (jl > n)
            break;   // the last page of a dive that is not a multiple of 10 stops at its end
        const int j = int(jl);
        const double x = double(i) * w / d;
        if (j == input.shownpoint) {
            add(j, x, StripCursorBgr, 10);
            cursorDrawn = true;
        }
        if (channels.at(AlarmCount, j) > 0)
            add(j, x, isPrediveText(channels.alarmText(j)) ? StripPrediveBgr : StripAlarmBgr, 4);
        if (channels.at(MarkFlag, j) == 1)
            add(j, x, StripMarkBgr, 2);
    }
    if (!cursorDrawn && input.replayRunning) {
        // The page's last sample as the unclipped loop would reach it.
        const long long lastJ = (long long)m * std::max(1, input.view.panpage);
        out.pan = lastJ < input.shownpoint ? StripPan::Forward : StripPan::Back;
    }
    return out;
}

} // namespace marlune
