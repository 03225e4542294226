/*
 * Builds the floating text for one sample: the depth line first, then a line for each ticked
 * channel box, then the alarm texts. Each added line is appended after a CR LF and adds one line's
 * height. The PPO2 line comes either from the dive's own readings or, when the dive carries none,
 * from the PPO2 computed from depth and gas.
 */
#include "viewer/PointText.h"

#include "platform/Helpers.h"
#include "viewer/DataGrid.h"
#include "viewer/UnitFactors.h"
#include "viewer/ViewerFormat.h"

namespace marlune {

namespace {
// The height of the first line; each further line adds 225 twips.
constexpr int FirstLineTwips = 195;
constexpr int LineTwips = 225;
} // namespace

std::optional<double> computedPpo2(const ProfileChannels &channels, const ViewerGases &gases,
                                   int position, bool feet)
{
    // A gas number outside the gas table gives no PPO2 and so no PPO2 line.
    const std::optional<int> g = ViewerGases::gasIndex(channels.at(GasNumber, position));
    if (!g)
        return std::nullopt;
    // DepthPlot holds the depth as a negative number, so it is negated. For 20 m on 32 % O2: (2 +
    // 1) × 0.32 = 0.96 bar.
    double depth = -double(channels.at(DepthPlot, position));
    if (feet)
        depth /= ProfileFeetPerMetre;
    return (depth * 0.1 + 1.0) * gases.gaso2[*g] * 0.01;
}

PointText pointText(const ProfileChannels &channels, const ViewerGases &gases, int position,
                    const QString &displayUnits, const PointTextBoxes &boxes)
{
    const int p = position;
    // Only the exact word "Feet" switches the temperature, HP and computed PPO2 to feet units.
    const bool feet = displayUnits == QLatin1String("Feet");
    PointText out;
    out.heightTwips = FirstLineTwips;
    out.text = singleText(-channels.at(DepthPlot, p)) + displayUnits;
    const auto add = [&out](const QString &line) {
        out.text += QLatin1String("\r\n") + line;
        out.heightTwips += LineTwips;
    };
    add(QLatin1String("Gas: ") + gases.nameOf(channels.at(GasNumber, p)));
    if (channels.at(MarkFlag, p) > 0)
        add(QStringLiteral("! MARK !"));
    // With the dive's own PPO2 the line follows the tick; without it the computed value is shown,
    // tick or not, whenever the gas is known.
    if (boxes.ppo2Shown) {
        if (boxes.ppo2)
            add(QLatin1String("PPO2: ") + fixedText(channels.at(Ppo2, p), 2)
                + QLatin1String("bar"));
    } else {
        out.computedPpo2 = computedPpo2(channels, gases, p, feet);
        if (out.computedPpo2)
            add(QLatin1String("PPO2: ") + fixedText(*out.computedPpo2, 2) + QLatin1String("bar"));
    }
    if (boxes.filter)
        add(QLatin1String("Filter: ") + fixedText(channels.at(FilterLevel, p), 0)
            + QLatin1String("%"));
    const double ceiling = -channels.at(CeilingPlot, p);
    // The ceiling line appears only when the ceiling lies below the surface, as CeilingPlot is
    // stored negative.
    if (boxes.ceiling && ceiling > 0)
        add(QLatin1String("Ceiling: ") + fixedText(ceiling, 1) + displayUnits);
    if (boxes.co2)
        add(QLatin1String("CO2: ") + fixedText(co2Shown(channels, p, boxes.pamb), 2)
            + QLatin1String("mB"));
    if (boxes.cells) {
        add(QLatin1String("Cella: ") + fixedText(channels.at(CellA, p), 2) + QLatin1String("bar"));
        add(QLatin1String("Cellb: ") + fixedText(channels.at(CellB, p), 2) + QLatin1String("bar"));
        add(QLatin1String("Cellc: ") + fixedText(channels.at(CellC, p), 2) + QLatin1String("bar"));
    }
    if (boxes.setpoint)
        add(QLatin1String("Setpoint: ") + fixedText(channels.at(Setpoint, p), 2)
            + QLatin1String("bar "));
    if (boxes.temperature)
        add(QLatin1String("Water Temp: ") + fixedText(channels.at(WaterTemp, p), 0)
            + QLatin1String(feet ? "F" : "C"));
    if (boxes.hp) {
        const QLatin1String unit(feet ? "psi" : "bar");
        add(QLatin1String("HP Dil: ") + wholeOrEmptyText(channels.at(HpDiluent, p)) + unit);
        add(QLatin1String("HP o2: ") + wholeOrEmptyText(channels.at(HpOxygen, p)) + unit);
    }
    if (boxes.battery) {
        add(QLatin1String("Bat1: ") + fixedText(channels.at(Battery1, p), 2) + QLatin1String("V"));
        add(QLatin1String("Bat2: ") + fixedText(channels.at(Battery2, p), 2) + QLatin1String("V"));
    }
    const QString alarms = channels.alarmText(p);
    // The reader ends each stored alarm with CR LF, so the alarm text is added as it stands.
    if (alarms.size() > 1) {
        out.text += QLatin1String("\r\n") + alarms;
        // The height grows by one line for each counted alarm, not by one for the whole block.
        out.heightTwips += LineTwips * int(channels.at(AlarmCount, p));
    }
    return out;
}

} // namespace marlune
