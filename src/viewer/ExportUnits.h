#pragma once
// A sample's unit-bearing values in metric and in imperial units, whatever units the viewer's
// channels were read in (the reader converts depth plots, temperatures, cylinder pressures and
// ceilings into the display units of the moment; depthmetres stays in metres).

#include "viewer/ProfileChannels.h"

namespace marlune {

struct SampleUnits {
    double depthMetres = 0;
    double depthFeet = 0;       // the reader's own factor, one decimal
    double tempC = 0;           // whole degrees
    double tempF = 0;
    double hpDiluentBar = 0;
    double hpDiluentPsi = 0;    // whole psi
    double hpOxygenBar = 0;
    double hpOxygenPsi = 0;
    double ceilingMetres = 0;   // positive; one decimal when read back from feet
    double ceilingFeet = 0;
};

// The values of the sample at `position`; `channelsFeet` tells the units the channels hold.
SampleUnits sampleUnits(const ProfileChannels &channels, int position, bool channelsFeet);

} // namespace marlune
