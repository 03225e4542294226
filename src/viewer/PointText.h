#pragma once
// The point text: the floating box over the graph that describes the current sample, one line
// per value, following the channel boxes that are ticked; and the PPO2 the viewer computes
// from depth and gas for a dive that carries no PPO2 of its own.

#include "viewer/ProfileChannels.h"
#include "viewer/ViewerGases.h"

#include <QString>

#include <optional>

namespace marlune {

// The channel boxes the text follows: ticked, and for PO2 also whether it is shown at all
// (the dive carries PPO2 readings).
struct PointTextBoxes {
    bool ppo2Shown = false;     // Check3 visible
    bool ppo2 = false;          // Check3
    bool filter = false;        // Check12
    bool ceiling = false;       // Check11
    bool co2 = false;           // Check14
    bool pamb = false;          // Check13
    bool cells = false;         // Check9
    bool setpoint = false;      // Check10
    bool temperature = false;   // Check5
    bool hp = false;            // Check8
    bool battery = false;       // Check7
};

struct PointText {
    QString text;               // lines joined by CR LF
    int heightTwips = 0;
    int widthTwips = 1600;
    // The computed PPO2 when the dive carries none (the panel shows it too).
    std::optional<double> computedPpo2;
};

// The PPO2 from the point's depth and its gas's oxygen: (depth x 0.1 + 1.0) x O2 % x 0.01, the
// depth in metres (a depth in feet is taken back with the profile's feet factor). Nothing when
// the gas number is outside the gas table.
std::optional<double> computedPpo2(const ProfileChannels &channels, const ViewerGases &gases,
                                   int position, bool feet);

// The point text of sample `position`; `displayUnits` is the units word ("Feet" or "metre").
PointText pointText(const ProfileChannels &channels, const ViewerGases &gases, int position,
                    const QString &displayUnits, const PointTextBoxes &boxes);

} // namespace marlune
