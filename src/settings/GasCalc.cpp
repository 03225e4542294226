/*
 * Gas calculations for a table of gases: each gas's MOD from its oxygen and a maximum PPO2, the
 * PPO2 at that depth, its equivalent depth, and the texts, markings and bar sizes shown for it.
 * recalcMods drives them: given a maximum PPO2 it recomputes every gas in table order, stopping at
 * the first failure, then details the starting gas. Every conversion from text or into a 32-bit
 * whole number can fail, and a failure yields nothing rather than a wrapped value. unitsSetting
 * picks the depth per bar and the labels for metric or imperial units.
 */
#include "settings/GasCalc.h"

#include "platform/Helpers.h"

#include <cmath>

namespace marlune {

namespace {

// The nearest whole number, halves to even, within 32 bits; nothing beyond them (an overflow).
std::optional<int> nearest(double x)
{
    return cLng(x);
}

} // namespace

// With maxPpo2 1.4, o2 32, surfacePressure 1 and depthPerBar 10: 1.4 × 100.0000001 / 32 ≈ 4.375,
// less 1 is 3.375, times 10 is 33.75, less 0.4999 is 33.2501, rounded to 33.
std::optional<int> modForO2(double o2, const GasCalcContext &ctx)
{
    // Zero oxygen would divide by zero; recalcMods reports it as a gas with no oxygen.
    if (o2 == 0)
        return std::nullopt;
    // 100.0000001 and the surface pressure's last digit nudge exact cases upwards; taking 0.4999
    // off before rounding gives the whole number below.
    return nearest((ctx.maxPpo2 * 100.0000001 / o2 - ctx.surfacePressure) * ctx.depthPerBar
                   - 0.4999);
}

double ppo2AtModRounded(double o2, double mod, const GasCalcContext &ctx)
{
    // Rounded before dividing by 100: with the values above, o2 32 at 33 gives 32 × 4.3 = 137.6,
    // so 138 and then 1.38.
    return roundHalfEven(o2 * (mod / ctx.depthPerBar + ctx.surfacePressure)) / 100;
}

double ppo2AtMod(double o2, double mod, const GasCalcContext &ctx)
{
    return o2 * (mod / ctx.depthPerBar + ctx.surfacePressure) / 100;
}

// Mod 30, He 0, O2 32 and depthPerBar 10 give 40 × 68 / 79 − 10 ≈ 24.43, truncated toward zero to
// 24.
std::optional<int> equivalentAirDepth(double o2, double he, double mod, const GasCalcContext &ctx)
{
    // Already whole: only the 32-bit range is checked.
    return cLng(std::trunc(((mod + ctx.depthPerBar) * (100 - he - o2)) / 79 - ctx.depthPerBar));
}

QString ppo2Text(double ppo2)
{
    const double rounded = roundHalfEven(ppo2, 2);
    QString text = QString::number(std::fabs(rounded), 'f', 2);
    // Built from the magnitude so the leading zero can be dropped and the sign put back: 0.456
    // gives ".46" and -0.5 gives "-.50".
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    return rounded < 0 ? QStringLiteral("-") + text : text;
}

QString boxNumberText(double value)
{
    return QString::number(value, 'g', 15);
}

GasMarking markForPpo2(double ppo2)
{
    if (ppo2 >= 2.0)
        return {GasMark::Error, GasMarkReason::Ppo2AtLimit};
    return {};
}

std::optional<GasMarking> markForMod(double mod)
{
    const std::optional<int> whole = nearest(mod);
    // Half-even rounding means -0.5 becomes 0 and goes unmarked while -0.6 becomes -1 and is
    // marked; a MOD beyond 32 bits gets no marking.
    if (whole && *whole < 0)
        return GasMarking{GasMark::Error, GasMarkReason::NegativeMod};
    return std::nullopt;
}

std::optional<GasDetail> showGasDetail(int gas, const GasRow &row, const GasCalcContext &ctx)
{
    const std::optional<double> o2 = cDbl(row.o2);
    const std::optional<double> he = cDbl(row.he);
    const std::optional<double> mod = cDbl(row.mod);
    if (!o2 || !he || !mod)
        return std::nullopt;
    const std::optional<int> eand = equivalentAirDepth(*o2, *he, *mod, ctx);
    const std::optional<int> o2Whole = nearest(*o2);
    const std::optional<int> heWhole = nearest(*he);
    if (!eand || !o2Whole || !heWhole)
        return std::nullopt;
    // The bar heights and the He bar's top are worked in a double and must stay 32-bit numbers,
    // as the percentages must: beyond them is an overflow (no detail), never a wrapped height.
    const std::optional<int> o2Height = cLng(double(*o2Whole) * TwipsPerPercent);
    const std::optional<int> heHeight = cLng(double(*heWhole) * TwipsPerPercent);
    if (!o2Height || !heHeight)
        return std::nullopt;
    // The bar's bottom stays at BarTop + BarHeight, and the He bar's top rises as its height
    // grows.
    const std::optional<int> heTop = cLng(double(BarTop) + BarHeight - *heHeight);
    if (!heTop)
        return std::nullopt;
    GasDetail d;
    d.gas = gas;
    d.eand = *eand;
    d.o2Height = *o2Height;
    d.heHeight = *heHeight;
    d.heTop = *heTop;
    d.caption = QStringLiteral("G\r\nA\r\nS\r\n") + QString::number(gas);
    d.o2Slider = *o2Whole;
    d.heSlider = *heWhole;
    return d;
}

RecalcOutcome recalcMods(const QString &maxPpo2Text, const GasTable &table,
                         std::optional<int> startingGas, GasCalcContext ctx)
{
    RecalcOutcome out;
    if (!maxPpo2Text.isEmpty()) {
        const std::optional<double> maxPpo2 = cDbl(maxPpo2Text);
        if (!maxPpo2) {
            out.failure = QStringLiteral("the maximum PPO2 is not a number");
            return out;
        }
        out.recomputed = true;
        // ctx is a copy: the new maximum reaches this call's calculations but not the caller's
        // context.
        out.maxPpo2 = ctx.maxPpo2 = *maxPpo2;
        // The first failing gas returns at once, keeping the earlier rows and leaving
        // rebuildRecord false.
        for (int i = 0; i < GasCount; ++i) {
            const std::optional<double> o2 = cDbl(table[i].o2);
            if (!o2) {
                out.failedGas = i;
                out.failure = QStringLiteral("the O2 of gas %1 is not a number").arg(i);
                return out;
            }
            const std::optional<int> mod = modForO2(*o2, ctx);
            if (!mod) {
                out.failedGas = i;
                out.failure = QStringLiteral("gas %1 has no oxygen").arg(i);
                return out;
            }
            RecalcRow row;
            row.mod = *mod;
            row.modText = QString::number(*mod);
            row.ppo2 = ppo2AtModRounded(*o2, *mod, ctx);
            row.ppo2Text = ppo2Text(row.ppo2);
            row.marking = markForPpo2(row.ppo2);
            GasRow shown = table[i];
            shown.mod = row.modText;
            const std::optional<GasDetail> detail = showGasDetail(i, shown, ctx);
            if (!detail) {
                out.failedGas = i;
                out.failure = QStringLiteral("the He of gas %1 is not a number").arg(i);
                return out;
            }
            row.detail = *detail;
            out.rows.push_back(row);
        }
        out.rebuildRecord = true;
    }
    // Without recomputation rows is empty, so the table's own MOD text is used for the starting
    // gas.
    if (startingGas && *startingGas >= 0 && *startingGas < GasCount) {
        GasRow shown = table[*startingGas];
        if (*startingGas < int(out.rows.size()))
            shown.mod = out.rows[*startingGas].modText;
        out.startingGasDetail = showGasDetail(*startingGas, shown, ctx);
    }
    return out;
}

UnitsSetting unitsSetting(bool metric)
{
    UnitsSetting u;
    u.metric = metric;
    // Each set of labels is shown in one unit and hidden in the other.
    const std::array<int, 6> metricLabels{0, 5, 7, 11, 13, 19};
    const std::array<int, 6> imperialLabels{1, 6, 8, 12, 14, 20};
    if (metric) {
        u.depthPerBar = MetresPerBar;
        u.displayUnits = QStringLiteral("metre");
        u.modHeader = QStringLiteral("MODm");
        u.shownReadings = metricLabels;
        u.hiddenReadings = imperialLabels;
        u.lastStopList = 2;
    } else {
        u.depthPerBar = FeetPerBar;
        u.displayUnits = QStringLiteral("Feet");
        u.modHeader = QStringLiteral("MODft");
        u.shownReadings = imperialLabels;
        u.hiddenReadings = metricLabels;
        u.lastStopList = 3;
    }
    return u;
}

} // namespace marlune
