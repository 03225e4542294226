#pragma once
// Zoom and pan of the profile graph and its five time labels: the whole dive or one of its ten
// tenths, and the time into the dive at the start, the quarters and the end of the span shown.

#include <QString>

#include <array>

namespace marlune {

inline constexpr int ZoomWhole = 1;
inline constexpr int ZoomTenth = 10;
inline constexpr int ZoomMinSamples = 101;   // a dive of fewer samples cannot be zoomed
inline constexpr int PanPages = 10;

struct ZoomPan {
    int zoomfactor = ZoomWhole;
    int panpage = 1;
};

// The zoom toggle: in to page 1, or out to the whole dive (page 1). Nothing changes for a dive
// of 100 samples or fewer; returns whether it changed.
bool toggleZoom(ZoomPan &view, int samplecount);

// One page back (not below 1) or forward (not above 10), zoomed or not.
void panBack(ZoomPan &view);
void panForward(ZoomPan &view);

// Whether a page back and a page forward can be taken.
inline bool canPanBack(const ZoomPan &view) { return view.panpage != 1; }
inline bool canPanForward(const ZoomPan &view) { return view.panpage != PanPages; }

// The caption of the zoom menu item and button: "Zoom 1" or "Zoom 10".
QString zoomCaption(const ZoomPan &view);

// The five time labels for a record interval (the leading number of the interval box's text,
// 0 when it holds none) and `samplecount` samples. Throws std::overflow_error when that number
// is too large to read, as val does.
std::array<QString, 5> timeLabels(const QString &intervalText, int samplecount,
                                  const ZoomPan &view);

// An instant in seconds as the labels write it: HH:MM:SS with hours of any length; seconds keep
// a fraction, written as its decimal digits with no trailing zeros (00:00:25.25, 03:34:00.8).
QString timeLabelText(double seconds);

} // namespace marlune
