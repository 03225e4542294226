/*
 * Gives one sample's depth, temperature, cylinder pressures and ceiling in both metric and
 * imperial units. Depth always comes from the metres channel. The other values are taken as read
 * in the units channelsFeet names, and their other-unit value is derived with rounding.
 */
#include "viewer/ExportUnits.h"

#include "platform/Helpers.h"
#include "viewer/UnitFactors.h"

namespace marlune {

namespace {

double metresToFeet(double metres)
{
    // Scaling by 10 before rounding and dividing after keeps one decimal of feet.
    return roundHalfEven(metres * ProfileFeetPerMetre * 10) / 10;
}

double feetToMetres(double feet)
{
    return roundHalfEven(feet / ProfileFeetPerMetre, 1);
}

} // namespace

SampleUnits sampleUnits(const ProfileChannels &channels, int position, bool channelsFeet)
{
    SampleUnits u;
    // DepthMetres is read in metres whatever channelsFeet says, so both depth fields are filled
    // the same way in either branch.
    u.depthMetres = channels.at(DepthMetres, position);
    u.depthFeet = metresToFeet(u.depthMetres);

    const double temp = channels.at(WaterTemp, position);
    const double hpDil = channels.at(HpDiluent, position);
    const double hpOx = channels.at(HpOxygen, position);
    const double ceiling = -double(channels.at(CeilingPlot, position));
    if (channelsFeet) {
        u.tempF = temp;
        // 50 °F gives (50 − 32) × 5 / 9 = 10 °C; results are rounded to whole degrees
        // half-to-even.
        u.tempC = roundHalfEven((temp - 32) * 5 / 9);
        u.hpDiluentPsi = hpDil;
        u.hpDiluentBar = roundHalfEven(hpDil / PsiPerBar, 1);
        u.hpOxygenPsi = hpOx;
        u.hpOxygenBar = roundHalfEven(hpOx / PsiPerBar, 1);
        u.ceilingFeet = ceiling;
        u.ceilingMetres = feetToMetres(ceiling);
    } else {
        u.tempC = temp;
        u.tempF = roundHalfEven(temp * 9 / 5 + 32);
        u.hpDiluentBar = hpDil;
        u.hpDiluentPsi = roundHalfEven(hpDil * PsiPerBar);
        u.hpOxygenBar = hpOx;
        u.hpOxygenPsi = roundHalfEven(hpOx * PsiPerBar);
        u.ceilingMetres = ceiling;
        u.ceilingFeet = metresToFeet(ceiling);
    }
    return u;
}

} // namespace marlune
