#include "viewer/PanelValues.h"

#include "platform/Helpers.h"
#include "viewer/PointSelection.h"
#include "viewer/PointText.h"
#include "viewer/UnitFactors.h"
#include "viewer/ViewerFormat.h"

#include <algorithm>
#include <cmath>

namespace marlune {

namespace {

// A bar's top from a real figure, clamped before it becomes an int (segments above 13 do not
// exist, so any larger value, an infinity too, fills the column; one below 0 lights nothing).
// Not a number lights nothing.
int barTop(double x)
{
    const double r = roundHalfEven(x);
    if (std::isnan(r))
        return -1;
    return int(std::clamp(r, -1.0, double(BarSegmentCount)));
}

BarUpdate shownBar(const BarSegments &segments)
{
    return BarUpdate{segments, true};
}

// The integer part, towards zero, as text.
QString integerPartText(double v)
{
    const double f = std::trunc(v);
    return QString::number(f == 0 ? 0.0 : f, 'f', 0);
}

} // namespace

const std::array<unsigned int, BarSegmentCount> &barSegmentColours(PanelBar bar)
{
    static const std::array<unsigned int, BarSegmentCount> oxygenCells = {
        0x0000FF, 0x0040FF, 0x00A0FF, 0x00FFFF, 0x00FFE0, 0x00FFC0, 0x00FFA0,
        0x00FF80, 0x00FF40, 0x00FF00, 0x00FF80, 0x00FFFF, 0x0080FF, 0x0000FF};
    static const std::array<unsigned int, BarSegmentCount> cylinders = {
        0x0000FF, 0x0040FF, 0x0080FF, 0x00A0FF, 0x00FFFF, 0x00FFE0, 0x00FFC0,
        0x00FFA0, 0x00FF80, 0x00FF60, 0x00FF40, 0x00FF20, 0x00FF00, 0x00FF00};
    static const std::array<unsigned int, BarSegmentCount> ceiling = {
        0x00FF00, 0x00FF80, 0x00FFA0, 0x00FFC0, 0x00FFE0, 0x00FFFF, 0x00E0FF,
        0x00C0FF, 0x00A0FF, 0x0080FF, 0x0060FF, 0x0040FF, 0x0020FF, 0x0000FF};
    switch (bar) {
    case PanelBar::Ceiling: return ceiling;
    case PanelBar::Oxygen:
    case PanelBar::Diluent: return cylinders;
    default: return oxygenCells;
    }
}

BarSegments BarSegments::upTo(int top)
{
    BarSegments s;
    for (int k = 0; k < BarSegmentCount; ++k)
        s.lit[k] = k <= top;
    return s;
}

int BarSegments::litCount() const
{
    int n = 0;
    for (bool on : lit)
        n += on ? 1 : 0;
    return n;
}

int cellBarTop(double cell)
{
    return barTop(10 * cell / 1.4);
}

int ppo2BarTop(double ppo2)
{
    return barTop(10 * (ppo2 / 1.4 + 0.01));
}

int cylinderBarTop(double bar)
{
    return barTop(10 * bar / 210);
}

BarSegments ceilingBar(double ratio)
{
    BarSegments s;
    s.lit[0] = true;
    if (ratio > 0.1) {
        const int top = barTop(ratio * 12);
        for (int k = 1; k < BarSegmentCount; ++k)
            s.lit[k] = k <= top;
    }
    return s;
}

PanelValues panelValues(const PanelInput &input)
{
    const ProfileChannels &ch = input.grid.channels;
    const int r = input.row;
    const auto cell = [&input, r](int c) { return cellText(input.grid, r, c); };
    PanelValues p;

    p.tissueMean = tissueFigureText(tissuemean(input.tissue));
    p.tissueStress = tissueFigureText(tissuestress(input.tissue));

    // The point box and the alarm box: red for an alarm that counts, blue for a mark.
    if (ch.at(AlarmCount, r) > 0) {
        p.alarmText = ch.alarmText(r) + QLatin1String("\r\n");
        if (alarmCounts(ch, r)) {
            p.alarmBack = 0x0000FF;
            p.pointBack = 0x0000FF;
        }
    }
    if (ch.at(MarkFlag, r) > 0) {
        p.alarmBack = 0xFF0000;
        p.pointBack = 0xFF0000;
        p.pointFore = 0xFFFFFF;
    }

    // Time: minutes from "HH:MM:SS", the seconds dropped.
    const QString time = cell(0);
    const double hours = val(time.left(2));
    p.time = QString::number(qint64((hours > 0 ? hours * 60 : 0) + val(mid(time, 4, 2))));

    // Depth in whole units; its text also divides the ceiling.
    const QString depthCell = cell(1);
    const QString depthWhole = isNumeric(depthCell) ? wholeOrEmptyText(val(depthCell)) : depthCell;
    p.depth = depthWhole + QLatin1String(input.feet ? "ft" : "m ");

    QString gas = cell(2);
    if ((gas.size() == 4 || gas.size() == 5) && !gas.contains(QLatin1Char('N'), Qt::CaseInsensitive))
        gas = QLatin1String("TX") + gas;
    else if (gas.size() == 2 && !gas.contains(QLatin1Char('N'), Qt::CaseInsensitive))
        gas = QLatin1String("NX") + gas;
    p.gas = gas;

    const QString ppo2 = cell(3);
    p.ppo2 = ppo2;
    p.ppo2Average = ppo2;
    p.ppo2CaptionHidden = ppo2.size() < 2;
    p.bars[int(PanelBar::Ppo2)] = shownBar(BarSegments::upTo(ppo2BarTop(val(ppo2))));

    // Ceiling: the caption from the channel, the ratio from the cell over the whole-unit depth.
    // A depth under half a unit (or zero) gives no ratio: the bar shows its bottom segment only.
    const double ceilingDepth = -double(ch.at(CeilingPlot, r));
    p.ceiling = singleText(roundHalfEven(ceilingDepth * 10) / 10) + QLatin1String(" ^");
    const QString ceilingCell = cell(4);
    if (!ceilingCell.isEmpty() && isNumeric(ceilingCell)) {
        p.ceilingShown = true;
        p.coverHidden[1] = true;
        const double depth = val(depthWhole);
        const double q = depth != 0 ? val(ceilingCell) / depth : 0.0;
        p.bars[int(PanelBar::Ceiling)] = shownBar(ceilingBar(q));
        if (q > 0.1)
            // Every digit of the percentage: a ceiling far beyond the depth shows as it is.
            p.ceilingPercent = wholeNumberText(roundHalfEven(q * 100)) + QLatin1Char('%');
    }

    const QString temp = cell(5);
    if (isNumeric(temp))
        p.temperature = integerPartText(val(temp));
    p.temperatureUnit = QLatin1String(input.feet ? "F" : "C");
    p.coverHidden[3] = true;

    if (input.filterShown) {
        p.filter = singleText(ch.at(FilterLevel, r));
        p.coverHidden[4] = true;
    }

    // Cylinders: the label in display units, the bar in bar.
    const auto cylinder = [&](int c, std::optional<QString> &label, PanelBar bar) {
        const QString t = cell(c);
        if (!isNumeric(t))
            return;
        const double whole = std::trunc(val(t));
        label = integerPartText(whole);
        const double pressure = input.feet ? whole / PsiPerBar : whole;
        p.bars[int(bar)] = BarUpdate{BarSegments::upTo(cylinderBarTop(pressure)), false};
    };
    cylinder(10, p.hpDiluent, PanelBar::Diluent);
    cylinder(11, p.hpOxygen, PanelBar::Oxygen);

    const auto oxygenCell = [&](int c, QString &label, PanelBar bar) {
        const QString t = cell(c);
        label = isNumeric(t) ? fixedText(val(t), 2) : t;
        if (!t.isEmpty())
            p.bars[int(bar)] = shownBar(BarSegments::upTo(cellBarTop(val(t))));
    };
    oxygenCell(12, p.cellA, PanelBar::CellA);
    oxygenCell(13, p.cellB, PanelBar::CellB);
    oxygenCell(14, p.cellC, PanelBar::CellC);

    p.currentsetpoint = ch.at(Setpoint, r);
    p.setpoint = fixedText(p.currentsetpoint, 2);

    p.markShown = roundHalfEven(ch.at(MarkFlag, r)) > 0;
    return p;
}

void applyComputedPpo2(PanelValues &panel, double ppo2)
{
    panel.ppo2Average = fixedText(ppo2, 2);
    panel.bars[int(PanelBar::Ppo2)] = shownBar(BarSegments::upTo(ppo2BarTop(ppo2)));
}

} // namespace marlune
