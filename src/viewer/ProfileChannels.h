#pragma once
// The viewer's per-sample channels: 65 single-precision arrays and the alarm texts, indexed by
// sample position. The first sample of a dive is at position 4; positions 1 to 3 stay zero.
// A reading writes only the positions it parses, and the viewer reads positions 1 to
// `samplecount` only; the viewer hands the reading empty channels at every opening.

#include <QString>

#include <array>
#include <vector>

namespace marlune {

// Channel numbers. Channel 6 is the place of the alarm texts, which are kept apart as text;
// 59, 62 and 64 are spare and always 0.
enum Channel : int {
    DepthPlot = 0,      // depth as a negative number, display units
    GasNumber = 1,
    Ppo2 = 2,           // bar, two decimals
    CeilingPlot = 3,    // ceiling as a negative number, display units
    WaterTemp = 4,      // whole degrees, display units
    AlarmCount = 5,
    AlarmTextSlot = 6,
    FilterLevel = 7,
    Battery1 = 8,
    Battery2 = 9,
    HpDiluent = 10,     // bar, or whole psi
    HpOxygen = 11,
    CellA = 12,
    CellB = 13,
    CellC = 14,
    Setpoint = 15,
    Co2 = 16,
    Co2Calc1 = 17,
    Co2Calc2 = 18,
    DepthMetres = 19,   // always metres, positive
    MarkFlag = 20,
    ExtraO = 21,        // 21 to 24: O, P, Q, R
    Tpm1 = 25,          // 25 to 32: thermistors 1 to 8
    TpmPhase1 = 33,     // 33 to 40: phase 1 readings of thermistors 1 to 8
    TpmPhase2 = 41,     // 41 to 48
    TpmPhase0 = 49,     // 49 to 56
    TpmPercentA = 57,
    TpmPercentB = 58,
    Spare59 = 59,
    ExtraV = 60,
    ExtraT = 61,
    Spare62 = 62,
    ExtraF = 63,
    Spare64 = 64,
};

// The highest sample position: positions are 16-bit numbers.
inline constexpr int MaxPosition = 32767;

struct ProfileChannels {
    static constexpr int ChannelCount = 65;

    // Value of `channel` at `position`; 0 at a position never written.
    float at(int channel, int position) const
    {
        const std::vector<float> &c = values[channel];
        return position >= 0 && position < int(c.size()) ? c[position] : 0.0f;
    }
    QString alarmText(int position) const
    {
        return position >= 0 && position < int(alarmtext.size()) ? alarmtext[position]
                                                                  : QString();
    }
    // Makes room for `position` in every array (new positions are 0 and empty).
    void reserve(int position);
    void set(int channel, int position, float value)
    {
        reserve(position);
        values[channel][position] = value;
    }
    // Clears every channel and the alarm text at `position`.
    void clearPosition(int position);

    std::array<std::vector<float>, ChannelCount> values;
    std::vector<QString> alarmtext;
    // The last sample position the viewer shows (a viewer member kept with the channels).
    int samplecount = 0;
};

} // namespace marlune
