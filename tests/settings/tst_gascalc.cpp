// The gas calculations: MOD, PPO2 at MOD and narcosis depth in metres and feet, the box
// colours, the recomputation of the whole table and where it stops, the detail panel and the
// two unit settings.

#include "settings/GasCalc.h"

#include <QTest>

#include <limits>

using namespace marlune;

// Registers GasMark with Qt's meta-type system, which QTest needs before GasMark can be a data
// column read back with QFETCH.
Q_DECLARE_METATYPE(marlune::GasMark)

namespace {

// Builds a table in which every gas has the same O2 and He texts; the MOD box holds its design
// text, which is not a number, so any test reading the MOD back proves it was recomputed.
GasTable tableOf(const QString &o2, const QString &he)
{
    GasTable table;
    for (GasRow &row : table)
        row = {o2, he, QStringLiteral("MOD"), false};   // the MOD box's design text
    return table;
}

// Only the depth per bar differs between the two unit systems; every other field of the context
// keeps its default.
GasCalcContext context(bool metric)
{
    GasCalcContext ctx;
    ctx.depthPerBar = metric ? MetresPerBar : FeetPerBar;
    return ctx;
}

} // namespace

class TestGasCalc : public QObject {
    Q_OBJECT
private slots:
    void detailHeightsWithinTheirRange_data();
    void detailHeightsWithinTheirRange();
    void recalc_data();
    void recalc();
    void unitsChangeRecomputesEveryMod();
    void zeroOxygenEndsTheRecalcAtThatGas();
    void unreadableBoxesEndTheRecalc_data();
    void unreadableBoxesEndTheRecalc();
    void emptyMaxPpo2OnlyShowsTheStartingGas();
    void fullPrecisionPpo2();
    void ppo2Texts_data();
    void ppo2Texts();
    void marks_data();
    void marks();
    void detailPanel();
    void detailPanelStopsAtAnUnreadableBox();
    void figuresBeyondTheLongRange_data();
    void figuresBeyondTheLongRange();
    void unitSettings();
};

// The expected MODs round down, not toward zero: 0.9 bar with pure oxygen gives −1 m but −4 ft,
// not −3. The PPO2 column is the PPO2 at that whole-number MOD, so it can fall below the maximum,
// as air's 1.39 does. The expected EANDs fit trunc((MOD + depthPerBar) × (100 − O2 − He) / 79 −
// depthPerBar): 80 % gives 17 × 20 / 79 − 10 = −5.7, so −5.
void TestGasCalc::recalc_data()
{
    QTest::addColumn<QString>("maxPpo2");
    QTest::addColumn<bool>("metric");
    QTest::addColumn<QString>("o2");
    QTest::addColumn<QString>("he");
    QTest::addColumn<int>("mod");
    QTest::addColumn<QString>("ppo2");
    QTest::addColumn<int>("eand");
    QTest::addColumn<GasMark>("mark");

    QTest::newRow("air metric") << "1.4" << true << "21" << "0" << 56 << "1.39" << 56 << GasMark::Ok;
    QTest::newRow("32 % metric") << "1.4" << true << "32" << "0" << 33 << "1.38" << 27 << GasMark::Ok;
    QTest::newRow("50 % metric") << "1.4" << true << "50" << "0" << 18 << "1.40" << 7 << GasMark::Ok;
    QTest::newRow("100 % metric") << "1.4" << true << "100" << "0" << 4 << "1.40" << -10 << GasMark::Ok;
    QTest::newRow("18/35 metric") << "1.4" << true << "18" << "35" << 67 << "1.39" << 35 << GasMark::Ok;
    QTest::newRow("80 % metric") << "1.4" << true << "80" << "0" << 7 << "1.36" << -5 << GasMark::Ok;
    QTest::newRow("air feet") << "1.4" << false << "21" << "0" << 181 << "1.39" << 181 << GasMark::Ok;
    QTest::newRow("32 % feet") << "1.4" << false << "32" << "0" << 108 << "1.40" << 88 << GasMark::Ok;
    QTest::newRow("2.0 with 50 %") << "2.0" << true << "50" << "0" << 30 << "2.00" << 15 << GasMark::Error;
    QTest::newRow("2.0 with 50 % feet") << "2" << false << "50" << "0" << 96 << "2.00" << 48 << GasMark::Error;
    // A negative MOD leaves the row's mark at Ok here, as the row mark follows the PPO2 alone.
    QTest::newRow("0.9 with 100 %") << "0.9" << true << "100" << "0" << -1 << ".90" << -10 << GasMark::Ok;
    QTest::newRow("0.9 with 100 % feet") << "0.9" << false << "100" << "0" << -4 << ".88" << -32 << GasMark::Ok;
}

void TestGasCalc::recalc()
{
    QFETCH(QString, maxPpo2);
    QFETCH(bool, metric);
    QFETCH(QString, o2);
    QFETCH(QString, he);
    QFETCH(int, mod);
    QFETCH(QString, ppo2);
    QFETCH(int, eand);
    QFETCH(GasMark, mark);

    // Gas 3 is the starting gas, so its detail must come back with the outcome as well as in its
    // row.
    const RecalcOutcome out = recalcMods(maxPpo2, tableOf(o2, he), 3, context(metric));
    QVERIFY(out.completed());
    QVERIFY(out.recomputed);
    QVERIFY(out.rebuildRecord);
    QCOMPARE(out.maxPpo2, maxPpo2.toDouble());
    QCOMPARE(int(out.rows.size()), GasCount);
    for (int i = 0; i < GasCount; ++i) {
        const RecalcRow &row = out.rows[i];
        QCOMPARE(row.mod, mod);
        QCOMPARE(row.modText, QString::number(mod));
        QCOMPARE(row.ppo2Text, ppo2);
        QCOMPARE(row.detail.eand, eand);
        QCOMPARE(row.detail.gas, i);
        QCOMPARE(row.marking.mark, mark);
        // The box colour follows the mark alone: 0xFFFFC0 for Ok and 0x0000FF for Error.
        QCOMPARE(row.marking.colour(), mark == GasMark::Ok ? 0xFFFFC0u : 0x0000FFu);
    }
    QVERIFY(out.startingGasDetail.has_value());
    QCOMPARE(out.startingGasDetail->gas, 3);
    QCOMPARE(out.startingGasDetail->eand, eand);
}

void TestGasCalc::unitsChangeRecomputesEveryMod()
{
    GasTable table = tableOf(QStringLiteral("32"), QStringLiteral("0"));
    // A MOD typed by hand is ignored: the MOD is derived from O2 and the maximum PPO2, so gas 2
    // still gets 108 ft.
    table[2].mod = QStringLiteral("25");   // typed by hand
    const RecalcOutcome feet = recalcMods(QStringLiteral("1.4"), table, 0, context(false));
    QCOMPARE(feet.rows[2].mod, 108);
    for (int i = 0; i < GasCount; ++i)
        table[i].mod = feet.rows[i].modText;
    const RecalcOutcome metres = recalcMods(QStringLiteral("1.4"), table, 0, context(true));
    QCOMPARE(metres.rows[2].mod, 33);
    QCOMPARE(metres.rows[2].ppo2Text, QStringLiteral("1.38"));
}

void TestGasCalc::zeroOxygenEndsTheRecalcAtThatGas()
{
    GasTable table = tableOf(QStringLiteral("21"), QStringLiteral("0"));
    table[4].o2 = QStringLiteral("0");
    // Gas 0 is the starting gas and comes before the failing gas 4, yet no starting-gas detail is
    // returned once the recalculation stops.
    const RecalcOutcome out = recalcMods(QStringLiteral("1.4"), table, 0, context(true));
    QVERIFY(!out.completed());
    QCOMPARE(out.failedGas, 4);
    QCOMPARE(int(out.rows.size()), 4);   // the gases before it keep their new values
    QCOMPARE(out.rows[3].mod, 56);
    QVERIFY(!out.rebuildRecord);
    QVERIFY(!out.startingGasDetail.has_value());
    // Zero oxygen, including negative zero, gives no MOD rather than a division by zero.
    QVERIFY(!modForO2(0, context(true)).has_value());
    QVERIFY(!modForO2(-0.0, context(false)).has_value());
}

void TestGasCalc::unreadableBoxesEndTheRecalc_data()
{
    QTest::addColumn<QString>("maxPpo2");
    QTest::addColumn<int>("gas");
    QTest::addColumn<QString>("o2");
    QTest::addColumn<QString>("he");
    QTest::addColumn<int>("failedGas");
    QTest::newRow("O2 letters") << "1.4" << 6 << "x" << "0" << 6;
    QTest::newRow("O2 empty") << "1.4" << 0 << "" << "0" << 0;
    QTest::newRow("He empty") << "1.4" << 9 << "21" << "" << 9;
    // An unreadable maximum PPO2 fails before any gas is read, reported as gas −1, so no rows are
    // kept.
    QTest::newRow("maximum PPO2 letters") << "x" << 0 << "21" << "0" << -1;
}

void TestGasCalc::unreadableBoxesEndTheRecalc()
{
    QFETCH(QString, maxPpo2);
    QFETCH(int, gas);
    QFETCH(QString, o2);
    QFETCH(QString, he);
    QFETCH(int, failedGas);
    GasTable table = tableOf(QStringLiteral("21"), QStringLiteral("0"));
    table[gas].o2 = o2;
    table[gas].he = he;
    const RecalcOutcome out = recalcMods(maxPpo2, table, 0, context(true));
    QVERIFY(!out.completed());
    QVERIFY(!out.failure.isEmpty());
    QCOMPARE(out.failedGas, failedGas);
    // Rows are kept only for the gases before the failing one, so an empty O2 on gas 0 leaves
    // none.
    QCOMPARE(int(out.rows.size()), failedGas < 0 ? 0 : failedGas);
    QVERIFY(!out.rebuildRecord);
}

void TestGasCalc::emptyMaxPpo2OnlyShowsTheStartingGas()
{
    GasTable table = tableOf(QStringLiteral("21"), QStringLiteral("0"));
    table[7] = {QStringLiteral("18"), QStringLiteral("35"), QStringLiteral("67"), true};
    // With no maximum PPO2 nothing is recomputed; the starting gas's detail uses the MOD already
    // in its box, 67, giving trunc(77 × 47 / 79 − 10) = 35.
    const RecalcOutcome out = recalcMods(QString(), table, 7, context(true));
    QVERIFY(out.completed());
    QVERIFY(!out.recomputed);
    QVERIFY(out.rows.empty());
    QVERIFY(!out.rebuildRecord);
    QVERIFY(out.startingGasDetail.has_value());
    QCOMPARE(out.startingGasDetail->gas, 7);
    QCOMPARE(out.startingGasDetail->eand, 35);
    // No starting gas selected: nothing is shown.
    QVERIFY(!recalcMods(QString(), table, std::nullopt, context(true)).startingGasDetail.has_value());
}

void TestGasCalc::fullPrecisionPpo2()
{
    const GasCalcContext metric = context(true);
    // The unrounded PPO2 is O2 % × (MOD / depthPerBar + SurfacePressure) / 100, compared exactly.
    QCOMPARE(ppo2AtMod(32, 33, metric), 32 * (3.3 + SurfacePressure) / 100);
    QCOMPARE(ppo2Text(ppo2AtMod(32, 33, metric)), QStringLiteral("1.38"));
    // The rounded form agrees in both units: air at 56 m and at 181 ft both give 1.39.
    QCOMPARE(ppo2AtModRounded(21, 56, metric), 1.39);
    QCOMPARE(ppo2AtModRounded(21, 181, context(false)), 1.39);
}

// Two decimals with no digit before the point when it is zero, for zero and negative values as
// well.
void TestGasCalc::ppo2Texts_data()
{
    QTest::addColumn<double>("ppo2");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.39") << 1.39 << "1.39";
    QTest::newRow("0.9") << 0.9 << ".90";
    QTest::newRow("2") << 2.0 << "2.00";
    QTest::newRow("0") << 0.0 << ".00";
    QTest::newRow("1.376") << 1.376 << "1.38";
    QTest::newRow("2.1") << 2.1 << "2.10";
    QTest::newRow("negative") << -0.5 << "-.50";
}

void TestGasCalc::ppo2Texts()
{
    QFETCH(double, ppo2);
    QFETCH(QString, text);
    QCOMPARE(ppo2Text(ppo2), text);
}

void TestGasCalc::marks_data()
{
    QTest::addColumn<double>("ppo2");
    QTest::addColumn<GasMark>("mark");
    QTest::newRow("1.99") << 1.99 << GasMark::Ok;
    QTest::newRow("2.0") << 2.0 << GasMark::Error;
    QTest::newRow("2.1") << 2.1 << GasMark::Error;
    // The error threshold is a fixed 2.0, not the chosen maximum PPO2, so 1.6 stays Ok.
    QTest::newRow("above the maximum but below 2.0") << 1.6 << GasMark::Ok;
}

void TestGasCalc::marks()
{
    QFETCH(double, ppo2);
    QFETCH(GasMark, mark);
    const GasMarking m = markForPpo2(ppo2);
    QCOMPARE(m.mark, mark);
    QCOMPARE(m.reason, mark == GasMark::Error ? GasMarkReason::Ppo2AtLimit : GasMarkReason::None);
    // The MOD box marks only a MOD that is negative to the nearest whole number.
    QVERIFY(!markForMod(0).has_value());
    // Rounding to the nearest whole number, with halves to even, takes −0.5 to 0, which is not
    // negative, while −0.6 becomes −1 and is marked.
    QVERIFY(!markForMod(-0.5).has_value());   // half to even: 0
    QCOMPARE(markForMod(-0.6)->reason, GasMarkReason::NegativeMod);
    QCOMPARE(markForMod(-1)->colour(), GasBoxErrorColour);
}

void TestGasCalc::detailPanel()
{
    const std::optional<GasDetail> d = showGasDetail(
        7, GasRow{QStringLiteral("21"), QStringLiteral("35"), QStringLiteral("56"), true}, context(true));
    QVERIFY(d.has_value());
    QCOMPARE(d->gas, 7);
    // Each percent is 24 twips of a 2400-twip bar: 21 % gives 504 and 35 % gives 840.
    QCOMPARE(d->o2Height, 504);
    QCOMPARE(d->heHeight, 840);
    // The He bar is placed so that it ends at 4800, so its top is 4800 minus its height.
    QCOMPARE(d->heTop, 2400 + 2400 - 840);
    QCOMPARE(d->caption, QStringLiteral("G\r\nA\r\nS\r\n7"));
    QCOMPARE(d->o2Slider, 21);
    QCOMPARE(d->heSlider, 35);
    QCOMPARE(d->eand, 26);   // trunc(66 * 44 / 79 - 10)

    // Halves of a percent go to the even neighbour.
    const std::optional<GasDetail> halves = showGasDetail(
        0, GasRow{QStringLiteral("20.5"), QStringLiteral("3.5"), QStringLiteral("10"), true}, context(true));
    // The sliders round halves to the even neighbour, and the O2 height is taken from the rounded
    // slider value: 20 × 24 = 480, not 20.5 × 24.
    QCOMPARE(halves->o2Slider, 20);
    QCOMPARE(halves->heSlider, 4);
    QCOMPARE(halves->o2Height, 480);
}

void TestGasCalc::detailPanelStopsAtAnUnreadableBox()
{
    const GasCalcContext ctx = context(true);
    // An empty He, the MOD box's design text and a lone minus sign are each unreadable, and each
    // gives no detail.
    QVERIFY(!showGasDetail(1, GasRow{QStringLiteral("21"), QString(), QStringLiteral("56"), true}, ctx));
    QVERIFY(!showGasDetail(1, GasRow{QStringLiteral("21"), QStringLiteral("0"), QStringLiteral("MOD"), true}, ctx));
    QVERIFY(!showGasDetail(1, GasRow{QStringLiteral("-"), QStringLiteral("0"), QStringLiteral("56"), true}, ctx));
}

// The EAND is a 32-bit whole number: air keeps it equal to the MOD, so the MOD's bounds are
// the EAND's; beyond them the detail panel cannot be formed, and a MOD beyond them is never
// marked as negative.
void TestGasCalc::figuresBeyondTheLongRange_data()
{
    QTest::addColumn<QString>("mod");
    QTest::addColumn<bool>("formed");
    QTest::addColumn<int>("eand");
    QTest::addColumn<bool>("negative");   // the MOD box's mark
    QTest::newRow("largest") << "2147483647" << true << 2147483647 << false;
    QTest::newRow("one above") << "2147483648" << false << 0 << false;
    QTest::newRow("lowest") << "-2147483648" << true << std::numeric_limits<int>::min() << true;
    QTest::newRow("one below") << "-2147483649" << false << 0 << false;
    QTest::newRow("fuzzer: MOD 1e12") << "1e12" << false << 0 << false;
    QTest::newRow("MOD -1e12") << "-1e12" << false << 0 << false;
}

void TestGasCalc::figuresBeyondTheLongRange()
{
    QFETCH(QString, mod);
    QFETCH(bool, formed);
    QFETCH(int, eand);
    QFETCH(bool, negative);
    const GasCalcContext ctx = context(true);
    // With 21 % O2 and no He, the nitrogen share is 79 %, so the EAND equals the MOD and the MOD's
    // bounds become the EAND's.
    const std::optional<GasDetail> d =
        showGasDetail(2, GasRow{QStringLiteral("21"), QStringLiteral("0"), mod, true}, ctx);
    QCOMPARE(d.has_value(), formed);
    QCOMPARE(equivalentAirDepth(21, 0, mod.toDouble(), ctx).has_value(), formed);
    if (formed) {
        QCOMPARE(d->eand, eand);
        QCOMPARE(*equivalentAirDepth(21, 0, mod.toDouble(), ctx), eand);
    }
    // Only a MOD that both fits 32 bits and is negative is marked; the lowest value is marked, the
    // values beyond either bound are not.
    QCOMPARE(markForMod(mod.toDouble()).has_value(), negative);
}

void TestGasCalc::unitSettings()
{
    const UnitsSetting metres = unitsSetting(true);
    QCOMPARE(metres.depthPerBar, 10.0);
    QCOMPARE(metres.displayUnits, QStringLiteral("metre"));
    QCOMPARE(metres.modHeader, QStringLiteral("MODm"));
    // The metric setting shows one list of readings and hides the other; the feet setting swaps
    // the two lists and uses stop list 3 instead of 2.
    QCOMPARE(metres.shownReadings, (std::array<int, 6>{0, 5, 7, 11, 13, 19}));
    QCOMPARE(metres.hiddenReadings, (std::array<int, 6>{1, 6, 8, 12, 14, 20}));
    QCOMPARE(metres.lastStopList, 2);
    const UnitsSetting feet = unitsSetting(false);
    QCOMPARE(feet.depthPerBar, 32.098);
    QCOMPARE(feet.displayUnits, QStringLiteral("Feet"));
    QCOMPARE(feet.modHeader, QStringLiteral("MODft"));
    QCOMPARE(feet.shownReadings, metres.hiddenReadings);
    QCOMPARE(feet.hiddenReadings, metres.shownReadings);
    QCOMPARE(feet.lastStopList, 3);
}

// The detail panel's bar heights for percentages that fit 32 bits but whose heights in twips do
// not: no detail (an overflow), never a wrapped height.
void TestGasCalc::detailHeightsWithinTheirRange_data()
{
    QTest::addColumn<QString>("o2");
    QTest::addColumn<QString>("he");
    QTest::addColumn<int>("o2Height");   // -1: no detail
    QTest::addColumn<int>("heHeight");
    QTest::addColumn<int>("heTop");
    QTest::newRow("air") << "21" << "0" << 504 << 0 << 4800;
    QTest::newRow("whole bar") << "100" << "0" << 2400 << 0 << 4800;
    // 89478485 × 24 = 2147483640 fits; the negative He gives −2147478840, and 4800 + 2147478840 =
    // 2147483640 also fits.
    QTest::newRow("largest heights") << "89478485" << "-89478285" << 2147483640 << -2147478840
                                     << 2147483640;
    // 89478486 × 24 = 2147483664 is above 2147483647, so the O2 height overflows.
    QTest::newRow("O2 height beyond 32 bits") << "89478486" << "-89478386" << -1 << 0 << 0;
    QTest::newRow("two thousand million") << "2000000000" << "-1999999900" << -1 << 0 << 0;
    // The heights fit here, but the He top is 4800 + 89478385 × 24 = 2147486040, which overflows,
    // so no detail is formed.
    QTest::newRow("He top beyond 32 bits") << "89478485" << "-89478385" << -1 << 0 << 0;
}

void TestGasCalc::detailHeightsWithinTheirRange()
{
    QFETCH(QString, o2);
    QFETCH(QString, he);
    QFETCH(int, o2Height);
    QFETCH(int, heHeight);
    QFETCH(int, heTop);
    const std::optional<GasDetail> d =
        showGasDetail(2, GasRow{o2, he, QStringLiteral("56"), true}, context(true));
    // An expected O2 height of −1 stands for no detail; the other columns are then not checked.
    QCOMPARE(d.has_value(), o2Height >= 0);
    if (!d)
        return;
    QCOMPARE(d->o2Height, o2Height);
    QCOMPARE(d->heHeight, heHeight);
    QCOMPARE(d->heTop, heTop);
}

QTEST_GUILESS_MAIN(TestGasCalc)
#include "tst_gascalc.moc"
