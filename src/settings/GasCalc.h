#pragma once
// The gas calculations without any window: MOD from the maximum PPO2, PPO2 at MOD, the
// equivalent air narcosis depth, the recomputation of the whole gas table, the detail panel of
// one gas, the box colours and the two unit settings.

#include "settings/GasRecord.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace marlune {

inline constexpr double DefaultMaxPpo2 = 1.4;
inline constexpr double SurfacePressure = 1.0000000000001;

// The figures every calculation reads: the maximum PPO2 in force, the surface pressure and the
// depth per bar of the units in force.
struct GasCalcContext {
    double maxPpo2 = DefaultMaxPpo2;
    double surfacePressure = SurfacePressure;
    double depthPerBar = MetresPerBar;
};

// Box colours, 0xBBGGRR.
inline constexpr unsigned int GasBoxNormalColour = 0xFFFFC0;
inline constexpr unsigned int GasBoxErrorColour = 0x0000FF;
inline constexpr unsigned int GasBoxHeliumColour = 0x80FFFF;

// MOD of a gas of `o2` percent, in the unit of the depth per bar: the whole number below, except
// that a value within 0.0001 under a whole number gives that number. Nothing for 0 % O2.
std::optional<int> modForO2(double o2, const GasCalcContext &ctx);
// PPO2 at a MOD to hundredths (the recomputation) and at full precision (the edit reactions).
double ppo2AtModRounded(double o2, double mod, const GasCalcContext &ctx);
double ppo2AtMod(double o2, double mod, const GasCalcContext &ctx);
// Equivalent air narcosis depth, the fraction dropped towards zero; nothing when it lies beyond
// the 32-bit whole numbers (a MOD of 1e12, say).
std::optional<int> equivalentAirDepth(double o2, double he, double mod, const GasCalcContext &ctx);

// "#.00": two decimals, no leading zero before the point (0.9 gives ".90", 2 gives "2.00").
QString ppo2Text(double ppo2);
// A double as a box shows it: up to 15 significant digits, no trailing zeros.
QString boxNumberText(double value);

// Colour of a gas's MOD and PPO2 boxes and why.
enum class GasMark { Ok, Error };
enum class GasMarkReason { None, Ppo2AtLimit, NegativeMod };
struct GasMarking {
    GasMark mark = GasMark::Ok;
    GasMarkReason reason = GasMarkReason::None;
    unsigned int colour() const { return mark == GasMark::Ok ? GasBoxNormalColour : GasBoxErrorColour; }
};
// The PPO2 box's verdict: a PPO2 of 2.0 or more is an error, anything lower is sound.
GasMarking markForPpo2(double ppo2);
// The MOD box's verdict: a MOD that is negative taken to the nearest whole number is an error;
// nothing otherwise (the MOD box leaves the colours as they are). A MOD beyond the 32-bit whole
// numbers is no number at all: the MOD box refuses it before it asks.
std::optional<GasMarking> markForMod(double mod);

// The detail panel of one gas: narcosis label, composition bar (twips), caption and sliders.
inline constexpr int BarTop = 2400;
inline constexpr int BarHeight = 2400;
inline constexpr int TwipsPerPercent = 24;
struct GasDetail {
    int gas = 0;               // becomes CurrentGas
    int eand = 0;              // lblEan(gas)
    int o2Height = 0;          // Shape7(0), from the bar's top
    int heHeight = 0;          // Shape7(2)
    int heTop = 0;             // Shape7(2), ending at the bar's bottom
    QString caption;           // lblgasgraph: "G", "A", "S" and the gas number, one a line
    int o2Slider = 0;          // Slider1(0)
    int heSlider = 0;          // Slider1(1)
};
// Nothing when a box of the gas cannot be read, or a figure lies beyond the 32-bit whole
// numbers: the panel stays as it was.
std::optional<GasDetail> showGasDetail(int gas, const GasRow &row, const GasCalcContext &ctx);

// The recomputation of every gas from the maximum PPO2 box.
struct RecalcRow {
    int mod = 0;
    double ppo2 = 0;
    QString modText;           // Text3(i)
    QString ppo2Text;          // Text4(i), "#.00"
    GasMarking marking;        // the colour both boxes end with
    GasDetail detail;
};
struct RecalcOutcome {
    bool recomputed = false;   // the maximum PPO2 box held a number and the gases were worked on
    double maxPpo2 = 0;        // the maximum PPO2 read (when recomputed)
    std::vector<RecalcRow> rows;   // gas 0 onwards, as far as the recomputation came
    int failedGas = -1;        // the gas that ended it (0 % O2, or a box that holds no number)
    QString failure;           // why, for the caller that reports it
    bool rebuildRecord = false;    // all ten done: the gas part is built again
    std::optional<GasDetail> startingGasDetail;   // the first selected starting gas, shown last
    bool completed() const { return failedGas < 0 && failure.isEmpty(); }
};
// `maxPpo2Text` is the maximum PPO2 box; `startingGas` the selected starting-gas option. An
// empty box skips the recomputation and only shows the starting gas; a box that is not a
// number ends it before the first gas.
RecalcOutcome recalcMods(const QString &maxPpo2Text, const GasTable &table,
                         std::optional<int> startingGas, GasCalcContext ctx);

// What a unit menu sets.
struct UnitsSetting {
    bool metric = true;
    double depthPerBar = MetresPerBar;
    QString displayUnits;      // "metre" or "Feet"
    QString modHeader;         // Label4(0): "MODm" or "MODft"
    std::array<int, 6> shownReadings{};    // Label16 indexes shown
    std::array<int, 6> hiddenReadings{};   // and hidden
    int lastStopList = 2;      // List1(2) shown (metric) or List1(3) (imperial); the other hidden
};
UnitsSetting unitsSetting(bool metric);

} // namespace marlune
