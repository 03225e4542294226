// The viewer's graph arithmetic without a window: zoom and pan, the five time labels, the chart
// array and its zoomed tenth, and the gas strip's caption.

#include "viewer/ProfileChart.h"
#include "viewer/ZoomPan.h"

#include <QTest>

#include <cmath>
#include <functional>

using namespace marlune;

namespace {

// Channels of `n` samples (positions 1 to n): depth -r/10, gas number from `gasAt`, CO2 5 at
// 20 m on every sample, thermistors and their phase readings set apart by channel.
ProfileChannels channelsOf(int n, const std::function<double(int)> &gasAt = {})
{
    ProfileChannels ch;
    // Positions run from 1 to n. Reserving n + 1 slots also covers index 0, which no sample uses.
    ch.reserve(n + 1);
    for (int r = 1; r <= n; ++r) {
        // Depth is stored negative and as a float, so row 2 holds -0.2f; tests that compare
        // exactly rebuild the same float expression.
        ch.set(DepthPlot, r, -r / 10.0f);
        ch.set(GasNumber, r, gasAt ? float(gasAt(r)) : 0.0f);
        ch.set(Ppo2, r, 1.3f);
        ch.set(Co2, r, 5.0f);
        ch.set(DepthMetres, r, 20.0f);
        // The eight thermistor channels and their three phase channels get values 100+k, 200+k,
        // 300+k and 400+k. This lets a chart column show which channel and phase it read: 102 is
        // plain thermistor 2, and 402 is its phase 2 reading.
        for (int k = 0; k < 8; ++k) {
            ch.set(Tpm1 + k, r, 100 + k);
            ch.set(TpmPhase0 + k, r, 200 + k);
            ch.set(TpmPhase1 + k, r, 300 + k);
            ch.set(TpmPhase2 + k, r, 400 + k);
        }
    }
    // The sample count is set only after every position is filled.
    ch.samplecount = n;
    return ch;
}

ViewerGases namedGases()
{
    ViewerGases g;
    // The index is the gas number a sample carries, so gas 0 names the start of every strip. Gases
    // 3 and up have no name here.
    g.gasname[0] = QStringLiteral("Air");
    g.gasname[1] = QStringLiteral("NX32");
    g.gasname[2] = QStringLiteral("TX21/35");
    return g;
}

QString blanks(int n)
{
    // Builds a run of n spaces, used to spell out the gap a strip caption leaves before a gas
    // change.
    return QString(n, QLatin1Char(' '));
}

} // namespace

// Exercises the free functions of the viewer's graph code directly. Each data-driven slot reads
// its rows from the matching _data slot.
class TestViewerPlot : public QObject {
    Q_OBJECT
private slots:
    void zoom_data();
    void zoom();
    void pan_data();
    void pan();
    void timeLabels_data();
    void timeLabels();
    void timeLabelTexts_data();
    void timeLabelTexts();
    void chartColumns_data();
    void chartColumns();
    void chartKeepsRowZeroAndUntickedColumnsEmpty();
    void emptyDiveGivesOneEmptyRow();
    void zoomedWindow_data();
    void zoomedWindow();
    void gasStrip_data();
    void gasStrip();
};

void TestViewerPlot::zoom_data()
{
    QTest::addColumn<int>("samplecount");
    QTest::addColumn<int>("zoomBefore");
    QTest::addColumn<int>("pageBefore");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("zoomAfter");
    QTest::addColumn<int>("pageAfter");
    // Up to 100 samples the zoom is refused and the page is left untouched. At 101 samples,
    // zooming in sets factor 10 and page 1.
    QTest::newRow("100 samples cannot be zoomed") << 100 << 1 << 4 << false << 1 << 4;
    QTest::newRow("101 samples zoom in on page 1") << 101 << 1 << 4 << true << 10 << 1;
    // Zooming out always lands on factor 1, page 1, whatever page was shown.
    QTest::newRow("zoom out back to page 1") << 5000 << 10 << 7 << true << 1 << 1;
    QTest::newRow("no samples") << 0 << 1 << 0 << false << 1 << 0;
}

void TestViewerPlot::zoom()
{
    QFETCH(int, samplecount);
    QFETCH(int, zoomBefore);
    QFETCH(int, pageBefore);
    QFETCH(bool, changed);
    // ZoomPan is built as {zoomfactor, panpage}.
    ZoomPan view{zoomBefore, pageBefore};
    // toggleZoom reports whether it changed the view. The caption must track the factor whether or
    // not it did.
    QCOMPARE(toggleZoom(view, samplecount), changed);
    QTEST(view.zoomfactor, "zoomAfter");
    QTEST(view.panpage, "pageAfter");
    QCOMPARE(zoomCaption(view), QStringLiteral("Zoom ") + QString::number(view.zoomfactor));
}

void TestViewerPlot::pan_data()
{
    QTest::addColumn<int>("zoomfactor");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("canBack");
    QTest::addColumn<bool>("canForward");
    // Pages run from 1 to 10. A step past either end leaves the page where it is, and the can-pan
    // flags turn false there.
    QTest::newRow("back on page 1 stays") << 10 << 1 << false << 1 << false << true;
    QTest::newRow("forward on page 10 stays") << 10 << 10 << true << 10 << true << false;
    QTest::newRow("forward from 1") << 10 << 1 << true << 2 << true << true;
    QTest::newRow("back from 10") << 10 << 10 << false << 9 << true << true;
    // Panning ignores the zoom factor: at factor 1 the page still moves.
    QTest::newRow("whole dive pans the page all the same") << 1 << 3 << true << 4 << true << true;
    // Page 0 counts as below page 1, so a step back raises it to 1.
    QTest::newRow("first opening, back") << 1 << 0 << false << 1 << false << true;
}

void TestViewerPlot::pan()
{
    QFETCH(int, zoomfactor);
    QFETCH(int, page);
    QFETCH(bool, forward);
    ZoomPan view{zoomfactor, page};
    if (forward)
        panForward(view);
    else
        panBack(view);
    QTEST(view.panpage, "after");
    // Panning must never touch the zoom factor.
    QCOMPARE(view.zoomfactor, zoomfactor);
    QTEST(canPanBack(view), "canBack");
    QTEST(canPanForward(view), "canForward");
}

void TestViewerPlot::timeLabels_data()
{
    QTest::addColumn<QString>("interval");
    QTest::addColumn<int>("samplecount");
    QTest::addColumn<int>("zoomfactor");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("labels");
    // Total time is interval × samples, 10 × 1000 = 10000 s = 02:46:40. The labels stand at its
    // quarters. As the row shows, the middle ones may come out a second short.
    QTest::newRow("whole dive, T 10000")
        << "10" << 1000 << 1 << 1
        << QStringList{"00:00:00", "00:41:40", "01:23:19", "02:04:59", "02:46:40"};
    // A zoomed page covers a tenth, 1000 s. Page 3 spans 2000 s to 3000 s, which is 00:33:20 to
    // 00:50:00.
    QTest::newRow("zoomed page 3")
        << "10" << 1000 << 10 << 3
        << QStringList{"00:33:20", "00:37:30", "00:41:40", "00:45:50", "00:50:00"};
    // 101 × 2.5 = 252.5 s, and its tenth is 25.25 s. Only the last label keeps the fraction; the
    // inner ones at 6.3, 12.6 and 18.9 s drop theirs.
    QTest::newRow("2.5 s, 101 samples, page 1: seconds keep their fraction")
        << "2.5" << 101 << 10 << 1
        << QStringList{"00:00:00", "00:00:06", "00:00:12", "00:00:18", "00:00:25.25"};
    // 105 × 1 s gives a tenth of 10.5 s. Page 2 therefore starts at 10.5, shown as 11, and ends at
    // 21.
    QTest::newRow("zoomed start rounds halves upward")
        << "1" << 105 << 10 << 2
        << QStringList{"00:00:11", "00:00:13", "00:00:15", "00:00:18", "00:00:21"};
    // An interval with no leading number reads as 0, so every label is zero.
    QTest::newRow("interval box without a number")
        << "abc" << 1000 << 1 << 1
        << QStringList{"00:00:00", "00:00:00", "00:00:00", "00:00:00", "00:00:00"};
    QTest::newRow("interval read from its leading number")
        << "10 s" << 6 << 1 << 1
        << QStringList{"00:00:00", "00:00:15", "00:00:29", "00:00:44", "00:01:00"};
    // 36000 × 10 s = 360000 s, which is 100 hours. The hour field widens to three digits rather
    // than wrapping.
    QTest::newRow("100 hours give three hour digits")
        << "10" << 36000 << 1 << 1
        << QStringList{"00:00:00", "25:00:00", "49:59:59", "74:59:59", "100:00:00"};
    QTest::newRow("no samples") << "10" << 0 << 1 << 1
        << QStringList{"00:00:00", "00:00:00", "00:00:00", "00:00:00", "00:00:00"};
    // 32102 × 4 = 128408 s, and a tenth is 12840.8 s, shown as 03:34:00.8.
    QTest::newRow("a tenth of 128408 s ends at a decimal fraction")
        << "4" << 32102 << 10 << 1
        << QStringList{"00:00:00", "00:53:30", "01:47:00", "02:40:30", "03:34:00.8"};
    QTest::newRow("page 3 of it: the product keeps the fraction's digits")
        << "4" << 32102 << 10 << 3
        << QStringList{"07:08:02", "08:01:31", "08:55:02", "09:48:32", "10:42:02.4"};
    QTest::newRow("0.375 s, 10 samples, page 1")
        << "0.375" << 10 << 10 << 1
        << QStringList{"00:00:00", "00:00:00", "00:00:00", "00:00:00", "00:00:00.375"};
}

void TestViewerPlot::timeLabelTexts_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole seconds") << 3725.0 << "01:02:05";
    QTest::newRow("a tenth") << 12840.8 << "03:34:00.8";
    QTest::newRow("three decimals") << 0.375 << "00:00:00.375";
    QTest::newRow("two decimals") << 25.25 << "00:00:25.25";
    QTest::newRow("a half past a minute") << 90.5 << "00:01:30.5";
    // 0.1 + 0.2 is a hair above 0.3 in binary, yet the text shows 0.3. Float noise must not reach
    // the label.
    QTest::newRow("a sum's last bits") << 0.1 + 0.2 << "00:00:00.3";
    QTest::newRow("a product's last bits") << 2.4 * 3 << "00:00:07.2";
    // A value within float noise of 60 s rounds up and carries into the minutes.
    QTest::newRow("a hair below a minute") << 59.99999999999999 << "00:01:00";
    QTest::newRow("a fraction at 100 hours") << 360000.25 << "100:00:00.25";
    // NaN prints as zero time instead of garbage.
    QTest::newRow("no number") << std::nan("") << "00:00:00";
}

void TestViewerPlot::timeLabelTexts()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(timeLabelText(seconds), text);
}

void TestViewerPlot::timeLabels()
{
    QFETCH(QString, interval);
    QFETCH(int, samplecount);
    QFETCH(int, zoomfactor);
    QFETCH(int, page);
    QFETCH(QStringList, labels);
    // timeLabels returns exactly five strings. They are copied into a QStringList so QCOMPARE can
    // print both lists on failure.
    const std::array<QString, 5> got =
        marlune::timeLabels(interval, samplecount, ZoomPan{zoomfactor, page});
    QCOMPARE(QStringList(got.begin(), got.end()), labels);
}

void TestViewerPlot::chartColumns_data()
{
    // Check numbers from 150 up go into check15, offset by 150. All others index check.
    QTest::addColumn<QList<int>>("ticked");       // Check numbers; 150 to 152 for TPM 0 to 2
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("valueAtRow2");      // NaN: the column stays empty
    // NaN marks rows whose column must stay unused. It is tested with isnan, since NaN equals
    // nothing.
    const double empty = std::nan("");
    QTest::newRow("depth") << QList<int>{1} << 1 << -0.2;
    QTest::newRow("nothing ticked") << QList<int>{} << 1 << empty;
    QTest::newRow("mark adds no column") << QList<int>{4} << 1 << empty;
    QTest::newRow("PO2") << QList<int>{3} << 3 << 1.3;
    // Check 14 fills column 16. Ticking check 13 as well multiplies it by the ambient pressure at
    // 20 m: 5 × 3.01 = 15.05.
    QTest::newRow("CO2 as read") << QList<int>{14} << 16 << 5.0;
    QTest::newRow("CO2 times the ambient pressure") << QList<int>{14, 13} << 16 << 15.05;
    QTest::newRow("Pamb alone adds nothing") << QList<int>{13} << 16 << empty;
    QTest::newRow("TPM") << QList<int>{6} << 27 << 102.0;
    // Check 6 alone gives thermistor 2 (102) in column 27. Adding TPM 2 swaps in its phase 2
    // reading, 402.
    QTest::newRow("TPM and TPM 2: the phase 2 readings") << QList<int>{6, 152} << 27 << 402.0;
    QTest::newRow("TPM 0 and TPM 1: the later box wins") << QList<int>{150, 151} << 25 << 300.0;
    // With every other box ticked, column 6 and columns 17 to 24 still stay empty.
    QTest::newRow("column 6 is never filled") << QList<int>{1, 2, 3, 5, 7, 8, 9, 10, 11, 12, 14}
                                              << 6 << empty;
    QTest::newRow("columns 17 to 24 are never filled")
        << QList<int>{1, 2, 3, 5, 7, 8, 9, 10, 11, 12, 14} << 17 << empty;
}

void TestViewerPlot::chartColumns()
{
    QFETCH(QList<int>, ticked);
    QFETCH(int, column);
    QFETCH(double, valueAtRow2);
    ChartBoxes boxes;
    // Maps each ticked number to its box array, as the data column's note describes.
    for (int k : ticked) {
        if (k >= 150)
            boxes.check15[k - 150] = true;
        else
            boxes.check[k] = true;
    }
    const ProfileChannels ch = channelsOf(5);
    const ChartArray chart = buildChartArray(ch, 5, boxes);
    // Rows run from 0 to the sample count, so five samples end at row 5.
    QCOMPARE(chart.lastRow(), 5);
    if (std::isnan(valueAtRow2)) {
        QVERIFY(!chart.columnUsed(column));
    } else {
        // A tolerance is used because values pass through float storage; 15.05 is not exact in
        // either type.
        QVERIFY(std::fabs(chart.at(2, column) - valueAtRow2) < 1e-4);
        // Row 0 never holds data, even in a filled column.
        QVERIFY(chart.isEmpty(0, column));
    }
}

void TestViewerPlot::chartKeepsRowZeroAndUntickedColumnsEmpty()
{
    ChartBoxes boxes;
    boxes.check[1] = boxes.check[3] = true;
    const ChartArray chart = buildChartArray(channelsOf(4), 4, boxes);
    for (int c = 0; c < ChartArray::ColumnCount; ++c) {
        QVERIFY(chart.isEmpty(0, c));
        // Only the ticked columns 1 and 3 count as used.
        QCOMPARE(chart.columnUsed(c), c == 1 || c == 3);
    }
    for (int r = 1; r <= 4; ++r)
        QCOMPARE(chart.at(r, 1), double(-r / 10.0f));
}

void TestViewerPlot::emptyDiveGivesOneEmptyRow()
{
    ChartBoxes boxes;
    boxes.check[1] = true;
    const ChartArray chart = buildChartArray(channelsOf(0), 0, boxes);
    // With zero samples the array still has row 0. A ticked box then marks no column as used.
    QCOMPARE(chart.rowCount(), 1);
    QVERIFY(!chart.columnUsed(1));
}

void TestViewerPlot::zoomedWindow_data()
{
    QTest::addColumn<int>("samplecount");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<int>("firstSample");   // the sample in window row 1
    QTest::addColumn<int>("lastSample");    // in the last row; 0: past the dive, empty
    // 1005 samples on page 10 show rows 905 to 1004. With 1000 samples, page p starts at (p - 1) ×
    // 100 + 1.
    QTest::newRow("1005 samples, page 10") << 1005 << 10 << 100 << 905 << 1004;
    QTest::newRow("1000 samples, page 1") << 1000 << 1 << 100 << 1 << 100;
    QTest::newRow("1000 samples, page 3") << 1000 << 3 << 100 << 201 << 300;
    // Fifteen samples on page 10 give a two-row window: sample 15, then a row past the dive's end
    // that stays empty.
    QTest::newRow("15 samples, page 10: a row past the dive") << 15 << 10 << 2 << 15 << 0;
}

void TestViewerPlot::zoomedWindow()
{
    QFETCH(int, samplecount);
    QFETCH(int, page);
    QFETCH(int, firstSample);
    QFETCH(int, lastSample);
    ChartBoxes boxes;
    boxes.check[1] = true;
    const ChartArray chart = buildChartArray(channelsOf(samplecount), samplecount, boxes);
    const ChartArray window = chartWindow(chart, samplecount, page);
    QTEST(window.lastRow(), "lastRow");
    QCOMPARE(window.at(1, 1), chart.at(firstSample, 1));
    if (lastSample == 0)
        QVERIFY(window.isEmpty(window.lastRow(), 1));
    else
        QCOMPARE(window.at(window.lastRow(), 1), chart.at(lastSample, 1));
    // The window keeps row 0 empty, like the full chart.
    QVERIFY(window.isEmpty(0, 1));
}

void TestViewerPlot::gasStrip_data()
{
    QTest::addColumn<int>("samplecount");
    QTest::addColumn<QList<int>>("changes");   // sample, gas, sample, gas ... (gas 0 first)
    QTest::addColumn<int>("zoomfactor");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("caption");
    QTest::newRow("one gas") << 50 << QList<int>{} << 1 << 1 << "Air ";
    QTest::newRow("Air to NX32 at 500 of 1000")
        << 1000 << QList<int>{500, 1} << 1 << 1 << "Air " + blanks(64) + "NX32";
    QTest::newRow("neighbouring changes are one blank apart")
        << 1000 << QList<int>{500, 1, 501, 2} << 1 << 1
        << "Air " + blanks(64) + "NX32 TX21/35";
    QTest::newRow("a change past sample 10000 is named")
        << 12000 << QList<int>{11000, 1} << 1 << 1
        << "Air " + blanks(90) + "NX32";
    // Gas 25 has no name, so the blanks lead nowhere.
    QTest::newRow("a gas outside the table has no name")
        << 100 << QList<int>{50, 25} << 1 << 1 << "Air " + blanks(64);
    // Gas 25 from sample 0 leaves only the separator blank. The gap before NX32 is then capped at
    // 90 blanks.
    QTest::newRow("never more than 90 blanks at once")
        << 100 << QList<int>{0, 25, 100, 1} << 1 << 1 << " " + blanks(90) + "NX32";
    QTest::newRow("zoomed page 2 of 1000: 92 columns")
        << 1000 << QList<int>{150, 1} << 10 << 2 << "Air " + blanks(42) + "NX32";
    // With zero samples, the caption passed in comes back unchanged.
    QTest::newRow("no samples: the caption stays") << 0 << QList<int>{} << 1 << 1 << "before";
}

void TestViewerPlot::gasStrip()
{
    QFETCH(int, samplecount);
    QFETCH(QList<int>, changes);
    QFETCH(int, zoomfactor);
    QFETCH(int, page);
    // A sample's gas is that of the last listed change at or before it. This matches the sample
    // only while the changes are listed in rising sample order.
    const ProfileChannels ch = channelsOf(samplecount, [&changes](int r) {
        int gas = 0;
        for (int i = 0; i + 1 < changes.size(); i += 2)
            if (r >= changes[i])
                gas = changes[i + 1];
        return gas;
    });
    QTEST(gasStripCaption(ch, namedGases(), samplecount, zoomfactor, page,
                          QStringLiteral("before")),
          "caption");
}

// Runs under a core application without widgets, since nothing here opens a window.
QTEST_GUILESS_MAIN(TestViewerPlot)
#include "tst_viewerplot.moc"
