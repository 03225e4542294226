#pragma once
// The instrument panel of the current point as data: what each readout, box, cover and bar
// column shows for one row of the data grid. The window applies it to its controls; a value left
// empty (nullopt) leaves its control as it was, as the panel does for a cell that holds no number.

#include "viewer/DataGrid.h"
#include "viewer/ProfileChannels.h"
#include "viewer/TissueFigures.h"

#include <QString>

#include <array>
#include <optional>

namespace marlune {

inline constexpr int BarSegmentCount = 14;

// The seven bar columns, in the panel's order from left to right.
enum class PanelBar {
    Ceiling = 0,   // Shape6, ceiling-to-depth ratio
    CellA,         // Shape9
    CellB,         // Shape10
    CellC,         // Shape11
    Ppo2,          // Shape12
    Oxygen,        // Shape5, oxygen cylinder
    Diluent,       // Shape7, diluent cylinder
};
inline constexpr int PanelBarCount = 7;

// The colours of a bar's segments, segment 0 (bottom) first, as &HBBGGRR values.
const std::array<unsigned int, BarSegmentCount> &barSegmentColours(PanelBar bar);
// The background behind every bar (Shape8).
inline constexpr unsigned int BarBackgroundBgr = 0xC00000;

// Which segments of one bar are lit.
struct BarSegments {
    std::array<bool, BarSegmentCount> lit{};
    // Segments 0 .. top lit, the others dark (top -1 lights none).
    static BarSegments upTo(int top);
    int litCount() const;
    bool operator==(const BarSegments &) const = default;
};

// The bars' rules: the highest lit segment for a value.
int cellBarTop(double cell);              // nint(10 v / 1.4)
int ppo2BarTop(double ppo2);              // nint(10 (v / 1.4 + 0.01))
int cylinderBarTop(double bar);           // nint(10 p / 210), p in bar
// The ceiling bar: segment 0 always, 1 .. nint(12 q) when q is above 0.1.
BarSegments ceilingBar(double ratio);

// A set bar: its segments and whether its background is shown with it.
struct BarUpdate {
    BarSegments segments;
    bool backgroundShown = false;
};

struct PanelValues {
    // The alarm box and the mark box.
    QString alarmText;
    unsigned int alarmBack = 0xFFFFFF;
    bool markShown = false;              // Text6
    // The point box's colours.
    unsigned int pointBack = 0xFFFFFF;
    unsigned int pointFore = 0x000000;

    // Readouts; nullopt leaves the control as it was.
    QString time;                         // Lbldtime: whole minutes
    QString depth;                        // Lbldepth: "13m ", "41ft"
    QString gas;                          // lbldgas
    QString ppo2;                         // Lbldppo2
    QString ppo2Average;                  // lblppo2avg (the computed PPO2 on a dive without any)
    bool ppo2CaptionHidden = false;       // Label21(0) and lblppo2avg hidden (no PPO2 text)
    QString ceiling;                      // Lbldceiling: "2.2 ^"
    bool ceilingShown = false;            // Label21(1), Text7 shown, Frame4(1) hidden
    std::optional<QString> ceilingPercent;   // Text7
    std::optional<QString> temperature;   // Lbldtemp
    QString temperatureUnit;              // lbltempf: "C" or "F"
    std::optional<QString> filter;        // lbldstack, with Frame4(4) hidden
    std::optional<QString> hpDiluent;     // lblhpddip
    std::optional<QString> hpOxygen;      // Lbldhpo2
    QString cellA, cellB, cellC;          // Lbldcella, Lbldcellb, Lbldcellc
    QString setpoint;                     // Lbldsetpoint
    double currentsetpoint = 0;

    // The covers Frame4(0..5) this row takes away: the ceiling's (1) when the row has a ceiling
    // cell, the temperature's (3) always, the filter's (4) on a dive with filter readings. The
    // others (over the cell and cylinder bars) are the profile reader's.
    std::array<bool, 6> coverHidden{};

    // The bars the row sets (nullopt: the bar keeps what it showed).
    std::array<std::optional<BarUpdate>, PanelBarCount> bars;

    // The tissue figures, Text9(0) and Text9(1).
    QString tissueMean;
    QString tissueStress;

    const std::optional<BarUpdate> &bar(PanelBar b) const { return bars[int(b)]; }
};

struct PanelInput {
    const GridSource &grid;
    int row = 0;
    bool feet = false;            // DisplayUnits is "Feet"
    bool filterShown = false;     // Check12 visible: the dive carries filter readings
    TissueValues tissue{};        // the row's values in the tissue grid
};

// The panel of row `row`.
PanelValues panelValues(const PanelInput &input);

// A dive without PPO2 readings shows the PPO2 computed from depth and gas: lblppo2avg, and the
// PPO2 bar with its background.
void applyComputedPpo2(PanelValues &panel, double ppo2);

} // namespace marlune
