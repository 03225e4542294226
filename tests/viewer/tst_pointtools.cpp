// The viewer's current point without the window: the row a chart or strip release selects, the
// point box's place, the alarm and mark searches, the strip's ticks, the panel's readouts, bars
// and covers, the replay's speed, stepping and tick, and the tissue figures of a row; then the
// small widgets that show the strip and the bars.

#include "support/Fixture.h"
#include "viewer/AlarmStrip.h"
#include "viewer/AlarmStripView.h"
#include "viewer/InstrumentPanel.h"
#include "viewer/PanelBarView.h"
#include "viewer/PanelValues.h"
#include "viewer/PointSelection.h"
#include "viewer/PointText.h"
#include "viewer/ProfileReader.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace marlune;

namespace {

// Wraps sample lines in the smallest profile text the tests give readProfile: fourteen leading
// spaces, a version line, a Recint line, the Profile line, the samples and an End line, all ended
// with CR LF.
QByteArray section(const QByteArray &samples)
{
    return QByteArray(14, ' ') + "ver= V3.1\r\nRecint=10\r\nProfile\r\n" + samples
           + "\r\nEnd\r\n\r\n";
}

// A dive of `lines` sample lines read through the profile reader: sample line n lands at
// position n + 4 (so samplecount is lines + 3). `alarms` are "position=alarm fields" and
// `marks` the marked positions; every line is 12 m on gas 1.
ProfileChannels dive(int lines, const QStringList &alarms = {}, const QList<int> &marks = {},
                     ProfileChannels ch = {})
{
    QList<QByteArray> rows;
    for (int n = 0; n < lines; ++n) {
        const int position = n + ProfileFirstPosition;
        // Every line gets the same depth, gas and PPO2 fields. Only the M field varies, and it is
        // 1 when this line's position, not its index n, is in marks.
        QByteArray line = QByteArray::number(n) + ",128,1,130,M"
                          + (marks.contains(position) ? "1" : "0") + ",T20,C0";
        // Alarm entries are matched on the number before the first '='. Everything after that '='
        // is appended as further comma fields, so "6=PREDIVE,LOW BATT" adds two fields to the line
        // at position 6. Several entries for one position append in list order.
        for (const QString &a : alarms)
            if (a.section(QLatin1Char('='), 0, 0).toInt() == position)
                line += ',' + a.section(QLatin1Char('='), 1).toLatin1();
        rows << line;
    }
    // readProfile fills ch in place. Passing in channels that already hold a dive reads the new
    // one over it, which zoomedStripStopsAtTheDivesEnd relies on.
    readProfile(section(rows.join("\r\n")), ch);
    return ch;
}

// Reads the rich-dive test file, in feet when asked, so the same rows can be checked in metres and
// in feet.
ProfileChannels richDive(bool feet)
{
    ProfileChannels ch;
    ProfileReadOptions options;
    options.feet = feet;
    readProfile(test::readFile(test::testData(QStringLiteral("viewer/rich-dive.txt"))), ch,
                options);
    return ch;
}

// Gas 0 air, gas 1 NX32, gas 2 TX21/35, as the rich dive's header gives them.
ViewerGases testGases()
{
    ViewerGases g;
    // Each triple is nitrogen, helium and oxygen in the order of the gasn2, gashe and gaso2 writes
    // below.
    const int rows[3][3] = {{79, 0, 21}, {68, 0, 32}, {44, 35, 21}};
    for (int i = 0; i < 3; ++i) {
        g.gasn2[i] = rows[i][0];
        g.gashe[i] = rows[i][1];
        g.gaso2[i] = rows[i][2];
    }
    // The names must come from nameGases, because the panel cases expect "Air", "NX32" and
    // "TX21/35" for these fractions.
    nameGases(g);
    return g;
}

// Turns strip and panel colours into words so that expected strings read as names. Any value not
// listed falls back to hex, so an unexpected colour still shows up in a failure message.
QString colourName(unsigned int bgr)
{
    switch (bgr) {
    case StripCursorBgr: return QStringLiteral("green");
    case StripAlarmBgr: return QStringLiteral("red");
    case StripPrediveBgr: return QStringLiteral("magenta");
    case StripMarkBgr: return QStringLiteral("blue");
    case 0xFFFFFF: return QStringLiteral("white");
    case 0x000000: return QStringLiteral("black");
    default: return QString::number(bgr, 16);
    }
}

// One "sample colour pen @x" string per tick, with x to one decimal, kept in the drawing's order
// so the comparisons also check the order in which ticks come out.
QStringList tickTexts(const StripDrawing &d)
{
    QStringList out;
    for (const StripTick &t : d.ticks)
        out << QStringLiteral("%1 %2 %3 @%4")
                   .arg(t.sample)
                   .arg(colourName(t.bgr))
                   .arg(t.penWidth)
                   .arg(QString::number(t.x, 'f', 1));
    return out;
}

// Lit segments as "0-9", "0", "none", or a list when they are not one run.
QString segmentsText(const BarSegments &s)
{
    QStringList lit;
    for (int k = 0; k < BarSegmentCount; ++k)
        if (s.lit[k])
            lit << QString::number(k);
    if (lit.isEmpty())
        return QStringLiteral("none");
    // lit holds indices in ascending order, so first and last bound it. It is a single run exactly
    // when the span equals the count. For example, 0,1,2,3 has span 4 and size 4 and prints "0-3",
    // while 0,2 has span 3 against size 2 and prints "0,2".
    const int first = lit.first().toInt();
    const int last = lit.last().toInt();
    if (last - first + 1 == lit.size())
        return first == last ? lit.first() : QStringLiteral("%1-%2").arg(first).arg(last);
    return lit.join(QLatin1Char(','));
}

QString barText(const std::optional<BarUpdate> &b)
{
    // An empty optional is the panel's "leave the bar as it is", so it reads "kept" rather than
    // "none", which would mean an update with nothing lit.
    if (!b)
        return QStringLiteral("kept");
    return segmentsText(b->segments) + (b->backgroundShown ? QStringLiteral(" shown") : QString());
}

QString optionalText(const std::optional<QString> &t)
{
    // Quotes tell an update to an empty text ("") apart from no update at all (kept).
    return t ? QLatin1Char('"') + *t + QLatin1Char('"') : QStringLiteral("kept");
}

// Every value of the panel as "key=value".
QMap<QString, QString> describe(const PanelValues &p)
{
    QMap<QString, QString> m;
    m["alarm"] = p.alarmText;
    m["alarmBack"] = colourName(p.alarmBack);
    m["mark"] = p.markShown ? "shown" : "hidden";
    m["point"] = colourName(p.pointBack) + "/" + colourName(p.pointFore);
    m["time"] = p.time;
    m["depth"] = p.depth;
    m["gas"] = p.gas;
    m["ppo2"] = p.ppo2;
    m["ppo2avg"] = p.ppo2Average;
    m["ppo2Caption"] = p.ppo2CaptionHidden ? "hidden" : "kept";
    m["ceiling"] = p.ceiling;
    m["ceilingShown"] = p.ceilingShown ? "yes" : "no";
    m["Text7"] = optionalText(p.ceilingPercent);
    m["temp"] = optionalText(p.temperature);
    m["tempUnit"] = p.temperatureUnit;
    m["filter"] = optionalText(p.filter);
    m["hpDil"] = optionalText(p.hpDiluent);
    m["hpO2"] = optionalText(p.hpOxygen);
    // The three cell readings share one key, separated by spaces, in the order A, B, C.
    m["cells"] = p.cellA + " " + p.cellB + " " + p.cellC;
    m["setpoint"] = p.setpoint;
    // names[b] labels p.bars[b], so this list must follow the order of the panel's bars array.
    const char *names[PanelBarCount] = {"bar.ceiling", "bar.cellA", "bar.cellB", "bar.cellC",
                                        "bar.ppo2", "bar.oxygen", "bar.diluent"};
    for (int b = 0; b < PanelBarCount; ++b)
        m[names[b]] = barText(p.bars[b]);
    QStringList covers;
    // Each of the six covers is listed by its index when hidden. An empty string means no cover is
    // hidden.
    for (int i = 0; i < 6; ++i)
        if (p.coverHidden[i])
            covers << QString::number(i);
    m["coversHidden"] = covers.join(QLatin1Char(','));
    // The tissue mean comes first, then the stress figure, as the tissue cases write them.
    m["tissue"] = p.tissueMean + " " + p.tissueStress;
    return m;
}

void compareValues(const QMap<QString, QString> &got, const QStringList &expected)
{
    for (const QString &e : expected) {
        const QString key = e.section(QLatin1Char('='), 0, 0);
        // section(…, 1) keeps everything after the first '=', so an expected value may itself hold
        // '=' or CR LF.
        const QString want = e.section(QLatin1Char('='), 1);
        // A key missing from describe fails with the key's name rather than comparing against an
        // empty value.
        QVERIFY2(got.contains(key), qPrintable(key));
        if (got.value(key) != want)
            QFAIL(qPrintable(QStringLiteral("%1: got \"%2\", expected \"%3\"")
                                 .arg(key, got.value(key), want)));
    }
}

} // namespace

// Each "_data" slot fills a table of named rows, and the slot of the same name runs once per row
// through QFETCH.
class TestPointTools : public QObject {
    Q_OBJECT
private slots:
    void chartReleaseRow_data();
    void chartReleaseRow();
    void stripReleaseRow_data();
    void stripReleaseRow();
    void pointBox_data();
    void pointBox();
    void gridTopRow();

    void searches_data();
    void searches();

    void stripTicks_data();
    void stripTicks();
    void zoomedStripStopsAtTheDivesEnd();
    void stripPan_data();
    void stripPan();

    void panelRows_data();
    void panelRows();
    void panelCaptions_data();
    void panelCaptions();
    void barRules_data();
    void barRules();
    void computedPpo2OnThePanel_data();
    void computedPpo2OnThePanel();
    void tissueRows_data();
    void tissueRows();

    void speeds_data();
    void speeds();
    void sixDoublingsReach64();
    void stepping_data();
    void stepping();
    void replayTick_data();
    void replayTick();
    void steppingADiveOfOneSample();
    void replayKeepsNestedTicksOut();
    void replayBusyClearedWhenATickFails();

    void barViewDrawsLitSegments();
    void stripViewDrawsTicksAndReportsReleases();
    void panelWidgetShowsValues();
};

void TestPointTools::chartReleaseRow_data()
{
    QTest::addColumn<int>("samplecount");
    QTest::addColumn<int>("zoomfactor");
    QTest::addColumn<int>("panpage");
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("row");
    // For 1000 samples the plot runs from x 645 to 10710, which is 10065 twips or 10.065 a sample.
    // The cases expect the row to trail the sample under x by two: the fourth sample gives 2, and
    // the left edge of zoomed page 3 gives 199. They also expect the row to stay between 1 and 997
    // however far x lies outside the plot.
    QTest::newRow("plot's left edge") << 1000 << 1 << 1 << 645.0 << 1;
    QTest::newRow("10710 on 1000 samples") << 1000 << 1 << 1 << 10710.0 << 997;
    QTest::newRow("middle") << 1000 << 1 << 1 << 645.0 + 10065.0 / 2 << 499;
    QTest::newRow("left of the plot") << 1000 << 1 << 1 << 0.0 << 1;
    QTest::newRow("far right") << 1000 << 1 << 1 << 1.0e9 << 997;
    QTest::newRow("third sample stays") << 1000 << 1 << 1 << 645.0 + 2 * 10.065 << 1;
    QTest::newRow("fourth sample goes back two") << 1000 << 1 << 1 << 645.0 + 3 * 10.065 << 2;
    QTest::newRow("zoomed page 1") << 1000 << 10 << 1 << 645.0 << 1;
    QTest::newRow("zoomed page 3 at 645") << 1000 << 10 << 3 << 645.0 << 199;
    QTest::newRow("zoomed page 10 right edge") << 1000 << 10 << 10 << 10710.0 << 997;
    // A dive of two or zero samples leaves only row 1 to choose, and a zoom of 0 reads like the
    // whole dive.
    QTest::newRow("dive of two samples") << 2 << 1 << 1 << 10710.0 << 1;
    QTest::newRow("no samples") << 0 << 1 << 1 << 5000.0 << 1;
    QTest::newRow("zoom below 1 taken as 1") << 1000 << 0 << 1 << 10710.0 << 997;
}

void TestPointTools::chartReleaseRow()
{
    QFETCH(int, samplecount);
    QFETCH(int, zoomfactor);
    QFETCH(int, panpage);
    QFETCH(double, x);
    QFETCH(int, row);
    // DiveView is built in the order samplecount, zoomfactor, panpage, the order used across this
    // file.
    QCOMPARE(marlune::chartReleaseRow(x, DiveView{samplecount, zoomfactor, panpage}), row);
}

void TestPointTools::stripReleaseRow_data()
{
    QTest::addColumn<int>("samplecount");
    QTest::addColumn<int>("zoomfactor");
    QTest::addColumn<int>("panpage");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("gridRows");
    QTest::addColumn<int>("row");
    // The release row is x's share of the strip width, applied to the samples on show. Half of
    // 10215 gives row 500 of 1000. On zoomed page 10 of 4000, the left end gives 3600 and the
    // right end 4000. Page 2 of 1000 at the middle gives 150.
    QTest::newRow("right end whole") << 1000 << 1 << 1 << 10215.0 << 10215.0 << 1001 << 1000;
    QTest::newRow("past the right edge") << 1000 << 1 << 1 << 12000.0 << 10215.0 << 1001 << 1000;
    QTest::newRow("left end") << 1000 << 1 << 1 << 0.0 << 10215.0 << 1001 << 1;
    QTest::newRow("past the left edge") << 1000 << 1 << 1 << -300.0 << 10215.0 << 1001 << 1;
    QTest::newRow("middle whole") << 1000 << 1 << 1 << 5107.5 << 10215.0 << 1001 << 500;
    QTest::newRow("zoomed page 10 left end") << 4000 << 10 << 10 << 0.0 << 10215.0 << 4001
                                             << 3600;
    QTest::newRow("zoomed page 10 past the right edge")
        << 4000 << 10 << 10 << 11000.0 << 10215.0 << 4001 << 4000;
    QTest::newRow("zoomed page 2 middle") << 1000 << 10 << 2 << 5107.5 << 10215.0 << 1001 << 150;
    // 28890 is nine tenths of 32100, the left end of page 10 at zoom 10.
    QTest::newRow("long dive page 10") << 32100 << 10 << 10 << 0.0 << 10215.0 << 32101 << 28890;
    // The row never passes the grid: with 801 grid rows the right end gives 800, not the dive's
    // 1000.
    QTest::newRow("grid shorter than the dive") << 1000 << 1 << 1 << 10215.0 << 10215.0 << 801
                                                << 800;
    // A strip of zero width selects row 1 instead of dividing by its width.
    QTest::newRow("strip without width") << 1000 << 1 << 1 << 100.0 << 0.0 << 1001 << 1;
}

void TestPointTools::stripReleaseRow()
{
    QFETCH(int, samplecount);
    QFETCH(int, zoomfactor);
    QFETCH(int, panpage);
    QFETCH(double, x);
    QFETCH(double, width);
    QFETCH(int, gridRows);
    QFETCH(int, row);
    QCOMPARE(marlune::stripReleaseRow(x, width, DiveView{samplecount, zoomfactor, panpage},
                                      gridRows),
             row);
}

void TestPointTools::pointBox_data()
{
    QTest::addColumn<bool>("atMouse");
    QTest::addColumn<int>("chartWidth");
    QTest::addColumn<int>("point");   // or the mouse's X
    QTest::addColumn<int>("samplecount");
    QTest::addColumn<int>("zoomfactor");
    QTest::addColumn<int>("panpage");
    QTest::addColumn<int>("boxLeft");
    QTest::addColumn<int>("lineLeft");
    // Chart at left 0 in its frame, Frame2 2940 twips wide, the box 1215 twips wide.
    QTest::newRow("point 500 of 1001") << false << 9000 << 500 << 1001 << 1 << 1 << 7521 << 7486;
    QTest::newRow("middle of page 2") << false << 9000 << 150 << 1000 << 10 << 2 << 7525 << 7490;
    QTest::newRow("flips at the right edge")
        << false << 11700 << 1000 << 1000 << 1 << 1 << 13925 - 1215 << 13890;
    QTest::newRow("no samples") << false << 9000 << 1 << 0 << 1 << 1 << 3525 << 3490;
    QTest::newRow("mouse press") << true << 9000 << 5000 << 1000 << 1 << 1 << 7875 << 7840;
    QTest::newRow("mouse press flips") << true << 9000 << 11000 << 1000 << 1 << 1
                                       << 13875 - 1215 << 13840;
}

void TestPointTools::pointBox()
{
    QFETCH(bool, atMouse);
    QFETCH(int, chartWidth);
    QFETCH(int, point);
    QFETCH(int, samplecount);
    QFETCH(int, zoomfactor);
    QFETCH(int, panpage);
    QFETCH(int, boxLeft);
    QFETCH(int, lineLeft);
    // The chart sits at left 0 in a frame 2940 twips wide, as the table's comment gives. Only its
    // width changes between cases.
    const ChartPlace chart{0, chartWidth, 2940};
    const PointBoxPlace place =
        atMouse ? pointBoxAtMouse(chart, point, 1215)
                : pointBoxOverPoint(chart, point, DiveView{samplecount, zoomfactor, panpage}, 1215);
    QCOMPARE(place.boxLeft, boxLeft);
    QCOMPARE(place.lineLeft, lineLeft);
}

void TestPointTools::gridTopRow()
{
    // The cases fit a top row of row − 4, never below 1: 500 gives 496, 6 gives 2, and 5, 4 and 1
    // all give 1.
    QCOMPARE(gridTopRowFor(1), 1);
    QCOMPARE(gridTopRowFor(4), 1);
    QCOMPARE(gridTopRowFor(5), 1);
    QCOMPARE(gridTopRowFor(6), 2);
    QCOMPARE(gridTopRowFor(500), 496);
}

void TestPointTools::searches_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QStringList>("alarms");
    QTest::addColumn<QList<int>>("marks");
    QTest::addColumn<int>("shownpoint");
    QTest::addColumn<int>("alarm");   // 0: nothing qualifies
    QTest::addColumn<int>("mark");
    const QStringList two = {"6=LOW BATT", "9=CO2 HIGH"};
    // 9 lines: positions 4 to 12, samplecount 12.
    QTest::newRow("next after the shown point") << 9 << two << QList<int>{5, 10} << 6 << 9 << 10;
    QTest::newRow("from the last alarm wraps to the first")
        << 9 << two << QList<int>{5, 10} << 9 << 6 << 10;
    QTest::newRow("from the last mark wraps") << 9 << two << QList<int>{5, 10} << 10 << 6 << 5;
    // An alarm field of PREDIVE alone does not stop the search, but PREDIVE alongside another
    // alarm does.
    QTest::newRow("PREDIVE alone passed over")
        << 9 << QStringList{"7=PREDIVE", "9=CO2 HIGH"} << QList<int>{} << 5 << 9 << 0;
    QTest::newRow("PREDIVE with another alarm found")
        << 9 << QStringList{"7=PREDIVE,LOW BATT", "9=CO2 HIGH"} << QList<int>{} << 5 << 7 << 0;
    QTest::newRow("only alarm on the last sample, shown before it")
        << 9 << QStringList{"12=LOW BATT"} << QList<int>{12} << 8 << 0 << 0;
    QTest::newRow("only alarm on the last sample, shown on it")
        << 9 << QStringList{"12=LOW BATT"} << QList<int>{12} << 12 << 12 << 12;
    // A lone alarm or mark at the shown point is found again after a full wrap, so the search
    // returns the point itself.
    QTest::newRow("only alarm at the shown point")
        << 9 << QStringList{"7=LOW BATT"} << QList<int>{7} << 7 << 7 << 7;
    QTest::newRow("nothing to find") << 9 << QStringList{} << QList<int>{} << 5 << 0 << 0;
    // With no samples both searches come back empty, which the table writes as 0.
    QTest::newRow("no samples") << 0 << QStringList{} << QList<int>{} << 1 << 0 << 0;
}

void TestPointTools::searches()
{
    QFETCH(int, lines);
    QFETCH(QStringList, alarms);
    QFETCH(QList<int>, marks);
    QFETCH(int, shownpoint);
    QFETCH(int, alarm);
    QFETCH(int, mark);
    const ProfileChannels ch = dive(lines, alarms, marks);
    // value_or(0) turns "nothing found" into the table's 0.
    QCOMPARE(nextAlarm(ch, shownpoint).value_or(0), alarm);
    QCOMPARE(nextMark(ch, shownpoint).value_or(0), mark);
}

void TestPointTools::stripTicks_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("zoomfactor");
    QTest::addColumn<int>("panpage");
    QTest::addColumn<int>("gridRows");   // 0: samplecount + 1
    QTest::addColumn<int>("shownpoint");
    QTest::addColumn<QStringList>("ticks");
    // Alarms: 5 PREDIVE alone, 6 PREDIVE with LOW BATT, 7 CO2 HIGH and a mark; a mark at 8.
    // 7 lines make samplecount 10 (a tick every 100 twips on a 1000-twip strip); 97 lines make
    // 100 (zoomed: ten samples a page, again 100 twips apart).
    QTest::newRow("whole dive") << 7 << 1 << 1 << 0 << 9
                                << QStringList{"6 red 3 @600.0", "7 red 3 @700.0",
                                               "7 blue 2 @700.0", "8 blue 2 @800.0",
                                               "9 green 10 @900.0"};
    QTest::newRow("whole dive, cursor under an alarm")
        << 7 << 1 << 1 << 0 << 7
        << QStringList{"6 red 3 @600.0", "7 green 10 @700.0", "7 red 3 @700.0",
                       "7 blue 2 @700.0", "8 blue 2 @800.0"};
    // A grid of 8 rows cuts the strip after sample 7, so the mark at 8 and the cursor at 9 drop
    // out.
    QTest::newRow("whole dive stops at the grid's last row")
        << 7 << 1 << 1 << 8 << 9 << QStringList{"6 red 3 @600.0", "7 red 3 @700.0",
                                                "7 blue 2 @700.0"};
    // Zoomed, a PREDIVE sample draws a magenta tick of pen 4 even when another alarm shares it,
    // and other alarm ticks use pen 4 too. Marks and the cursor keep their pens.
    QTest::newRow("zoomed page 1") << 97 << 10 << 1 << 0 << 9
                                   << QStringList{"5 magenta 4 @500.0", "6 magenta 4 @600.0",
                                                  "7 red 4 @700.0", "7 blue 2 @700.0",
                                                  "8 blue 2 @800.0", "9 green 10 @900.0"};
    // Page 2 holds samples 11 to 20 and none of this dive's ticks.
    QTest::newRow("zoomed page 2 shows none of page 1")
        << 97 << 10 << 2 << 0 << 9 << QStringList{};
}

void TestPointTools::stripTicks()
{
    QFETCH(int, lines);
    QFETCH(int, zoomfactor);
    QFETCH(int, panpage);
    QFETCH(int, gridRows);
    QFETCH(int, shownpoint);
    QFETCH(QStringList, ticks);
    const ProfileChannels ch =
        dive(lines, {"5=PREDIVE", "6=PREDIVE,LOW BATT", "7=CO2 HIGH"}, {7, 8});
    StripInput in;
    in.view = DiveView{ch.samplecount, zoomfactor, panpage};
    in.widthTwips = 1000;
    // A table value of 0 stands for a grid one row longer than samplecount, the size a loaded dive
    // gives.
    in.gridRows = gridRows ? gridRows : ch.samplecount + 1;
    in.shownpoint = shownpoint;
    const StripDrawing d = alarmStrip(ch, in);
    QCOMPARE(tickTexts(d), ticks);
    // No case here sets replayRunning, so the strip never asks to pan.
    QCOMPARE(d.pan, StripPan::None);
}

void TestPointTools::zoomedStripStopsAtTheDivesEnd()
{
    // A longer dive with alarms at 97 and 99 read first: its samples stay in the channels past
    // the end of the next, shorter dive, which must not show them.
    ProfileChannels ch = dive(97, {"97=LOW BATT", "99=CO2 HIGH"}, {98});
    // Reading into the same channels keeps the first dive's later samples. Position 99 still holds
    // an alarm, as the next check shows.
    ch = dive(92, {"95=CO2 HIGH"}, {}, ch);
    // 92 lines end at position 95, so samplecount is 95.
    QCOMPARE(ch.samplecount, 95);
    QCOMPARE(ch.alarmText(99), QStringLiteral("CO2 HIGH\r\n"));   // left from the first dive
    StripInput in;
    in.view = DiveView{95, 10, 10};   // ten samples a page (9.5 rounds to 10), page 10: 91 on
    in.widthTwips = 950;
    in.gridRows = 96;
    in.shownpoint = 93;
    // Only positions up to samplecount 95 draw. The shown point 93 lands at 300 twips and the
    // alarm at 95 at 500, 100 twips apart. The leftover alarms at 97 and 99 and the mark at 98 do
    // not appear.
    QCOMPARE(tickTexts(alarmStrip(ch, in)),
             (QStringList{"93 green 10 @300.0", "95 red 4 @500.0"}));
}

void TestPointTools::stripPan_data()
{
    QTest::addColumn<int>("panpage");
    QTest::addColumn<int>("shownpoint");
    QTest::addColumn<bool>("replay");
    QTest::addColumn<int>("pan");
    // samplecount 100, zoomed: page 2 holds 11 to 20.
    QTest::newRow("past the page: forward") << 2 << 25 << true << int(StripPan::Forward);
    QTest::newRow("before the page: back") << 2 << 5 << true << int(StripPan::Back);
    QTest::newRow("on the page") << 2 << 15 << true << int(StripPan::None);
    QTest::newRow("on the page's last sample") << 2 << 20 << true << int(StripPan::None);
    QTest::newRow("no replay: no pan") << 2 << 25 << false << int(StripPan::None);
    // After a replay wraps to 1, the strip is still on page 10, so it has to pan back.
    QTest::newRow("wrapped to 1 on page 10") << 10 << 1 << true << int(StripPan::Back);
}

void TestPointTools::stripPan()
{
    QFETCH(int, panpage);
    QFETCH(int, shownpoint);
    QFETCH(bool, replay);
    QFETCH(int, pan);
    const ProfileChannels ch = dive(97);
    StripInput in;
    in.view = DiveView{ch.samplecount, 10, panpage};
    // The grid matches the dive, so no pan case is cut short by the grid's last row.
    in.gridRows = ch.samplecount + 1;
    in.shownpoint = shownpoint;
    in.replayRunning = replay;
    QCOMPARE(int(alarmStrip(ch, in).pan), pan);
    // The whole dive never pans.
    in.view.zoomfactor = 1;
    QCOMPARE(int(alarmStrip(ch, in).pan), int(StripPan::None));
}

void TestPointTools::panelRows_data()
{
    QTest::addColumn<QByteArray>("dive");   // "rich", "rich feet" or sample lines
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("filterShown");
    QTest::addColumn<QStringList>("values");
    // Rows 1 to 3 come before the first sample position and read as zeros. The panel then shows 0
    // and 0.00 readings, an empty depth digit ("m "), covers 1 and 3 hidden, and tissue figures "0
    // 99".
    QTest::newRow("row 1 of a dive")
        << QByteArray("rich") << 1 << false
        << QStringList{"alarm=", "alarmBack=white", "mark=hidden", "point=white/black",
                       "time=0", "depth=m ", "gas=Air", "ppo2=0.00", "ppo2avg=0.00",
                       "ppo2Caption=kept", "ceiling=0 ^", "ceilingShown=yes", "Text7=kept",
                       "bar.ceiling=0 shown", "temp=\"0\"", "tempUnit=C", "filter=kept",
                       "hpDil=\"0\"", "hpO2=\"0\"", "bar.diluent=0", "bar.oxygen=0",
                       "cells=0.00 0.00 0.00", "bar.cellA=0 shown", "bar.ppo2=0 shown",
                       "setpoint=0.00", "coversHidden=1,3", "tissue=0 99"};
    QTest::newRow("first sample") << QByteArray("rich") << 4 << false
                                  << QStringList{"time=0", "depth=m ", "ppo2=0.21",
                                                 "bar.ppo2=0-2 shown", "temp=\"18\"",
                                                 "hpDil=\"200\"", "bar.diluent=0-10",
                                                 "hpO2=\"190\"", "bar.oxygen=0-9",
                                                 "cells=0.45 0.46 0.47", "bar.cellA=0-3 shown",
                                                 "setpoint=0.70", "alarmBack=white"};
    // A mark takes the alarm box and point colours (blue, with white text on the point) even when
    // alarms share the row. The alarm text ends every alarm with CR LF and adds one more at the
    // end. The 3 m ceiling at 12 m is 3/12 = 0.25, so it lights segments 0-3 and shows "25%".
    QTest::newRow("mark with two alarms, PREDIVE one of them")
        << QByteArray("rich") << 5 << false
        << QStringList{"alarm=PREDIVE\r\nLOW BATT\r\n\r\n", "alarmBack=blue", "mark=shown",
                       "point=blue/white", "depth=12m ", "gas=NX32", "ppo2=1.30",
                       "bar.ppo2=0-9 shown", "ceiling=3 ^", "bar.ceiling=0-3 shown",
                       "Text7=\"25%\"", "temp=\"20\"", "hpDil=\"199\"", "bar.diluent=0-9",
                       "cells=1.20 1.21 1.22", "bar.cellB=0-9 shown", "setpoint=1.30"};
    // Filter cases: a filter reading shows, and cover 4 goes, only when filterShown is set;
    // otherwise filter stays "kept" and covers 1 and 3 alone are hidden.
    QTest::newRow("feet, filter") << QByteArray("rich feet") << 6 << true
                                  << QStringList{"depth=96ft", "temp=\"66\"", "tempUnit=F",
                                                 "filter=\"45.5\"", "coversHidden=1,3,4",
                                                 "hpDil=\"2911\"", "bar.diluent=0-9",
                                                 "hpO2=\"2764\"", "bar.oxygen=0-9",
                                                 "bar.ceiling=0 shown", "Text7=kept",
                                                 "alarm=", "alarmBack=white"};
    QTest::newRow("alarm alone") << QByteArray("rich") << 7 << false
                                 << QStringList{"alarm=CO2 HIGH\r\n\r\n", "alarmBack=red",
                                                "point=red/black", "mark=hidden",
                                                "gas=TX21/35"};
    // A single PREDIVE keeps the box white, but two alarm fields, even both PREDIVE, turn it red.
    QTest::newRow("PREDIVE once") << QByteArray("0,128,1,130,M0,T20,C0,PREDIVE") << 4 << false
                                  << QStringList{"alarm=PREDIVE\r\n\r\n", "alarmBack=white",
                                                 "point=white/black"};
    QTest::newRow("PREDIVE twice") << QByteArray("0,128,1,130,M0,T20,C0,PREDIVE,PREDIVE") << 4
                                   << false
                                   << QStringList{"alarm=PREDIVE\r\nPREDIVE\r\n\r\n",
                                                  "alarmBack=red", "point=red/black"};
    QTest::newRow("mark alone") << QByteArray("0,128,1,130,M1,T20,C0") << 4 << false
                                << QStringList{"alarm=", "alarmBack=blue", "point=blue/white",
                                               "mark=shown"};
    // At depth zero there is no ratio to take, so only segment 0 lights and Text7 keeps its text.
    QTest::newRow("ceiling at depth zero")
        << QByteArray("0,0,1,130,M0,T20,C3") << 4 << false
        << QStringList{"depth=m ", "ceiling=3 ^", "ceilingShown=yes", "bar.ceiling=0 shown",
                       "Text7=kept"};
    // At the 30 m reading a 3 m ceiling does not pass a tenth of the depth: one segment, Text7
    // kept. At 27 m the ratio is about 0.111, which lights 0-1 and shows "11%".
    QTest::newRow("shallow ceiling below a tenth")
        << QByteArray("0,320,1,130,M0,T20,C3") << 4 << false
        << QStringList{"depth=30m ", "ceiling=3 ^", "bar.ceiling=0 shown", "Text7=kept"};
    QTest::newRow("ceiling a tenth and a bit")
        << QByteArray("0,288,1,130,M0,T20,C3") << 4 << false
        << QStringList{"depth=27m ", "bar.ceiling=0-1 shown", "Text7=\"11%\""};
    // A corrupt sample: a PPO2 of 1e38 lights the whole bar, as the other bars clamp, and a
    // ceiling of 1e30 m under a 1 m depth reads with its digits, never a wrapped percentage.
    QTest::newRow("PPO2 1e38, ceiling 1e30")
        << QByteArray("0,10,0,1e38,M0,T22,C1e30") << 4 << false
        << QStringList{"depth=1m ", "bar.ppo2=0-13 shown", "bar.ceiling=0-13 shown",
                       "Text7=\"100000000000000005366162204393472%\""};
    QTest::newRow("no filter readings: cover stays")
        << QByteArray("0,128,1,130,M0,T20,A455") << 4 << false
        << QStringList{"filter=kept", "coversHidden=1,3"};
    QTest::newRow("filter readings: cover taken away")
        << QByteArray("0,128,1,130,M0,T20,A455") << 4 << true
        << QStringList{"filter=\"45.5\"", "coversHidden=1,3,4"};
}

void TestPointTools::panelRows()
{
    QFETCH(QByteArray, dive);
    QFETCH(int, row);
    QFETCH(bool, filterShown);
    QFETCH(QStringList, values);
    const bool feet = dive == "rich feet";
    ProfileChannels ch;
    // "rich" cases read the test file. Any other value is sample lines wrapped by section, so it
    // lands at position 4, the row these cases ask for.
    if (dive.startsWith("rich"))
        ch = richDive(feet);
    else
        readProfile(section(dive), ch);
    const ViewerGases gases = testGases();
    // The last field is the interval text that panelCaptions varies for the time readout.
    const GridSource source{ch, gases, QStringLiteral("10")};
    PanelInput in{source};
    in.row = row;
    in.feet = feet;
    in.filterShown = filterShown;
    compareValues(describe(panelValues(in)), values);
}

void TestPointTools::panelCaptions_data()
{
    QTest::addColumn<bool>("feet");
    QTest::addColumn<double>("depth");       // display units
    QTest::addColumn<QString>("gasName");    // the name of the row's gas
    QTest::addColumn<QString>("interval");   // seconds of row 1
    QTest::addColumn<QStringList>("values");
    QTest::newRow("feet 41.3") << true << 41.3 << "NX32" << "10"
                               << QStringList{"depth=41ft", "gas=NX32", "tempUnit=F"};
    QTest::newRow("metres 12.6") << false << 12.6 << "Air" << "10"
                                 << QStringList{"depth=13m ", "gas=Air", "tempUnit=C"};
    QTest::newRow("metres 0.3") << false << 0.3 << "Air" << "10" << QStringList{"depth=m "};
    QTest::newRow("half to even") << false << 2.5 << "Air" << "10" << QStringList{"depth=2m "};
    // Gas names as the cases expect them: a bare "32" becomes NX32, "21/35" and "2135" get a TX
    // prefix, and a name holding a letter is kept as it is.
    QTest::newRow("gas 32") << false << 12.0 << "32" << "10" << QStringList{"gas=NX32"};
    QTest::newRow("gas 21/35") << false << 12.0 << "21/35" << "10"
                               << QStringList{"gas=TX21/35"};
    QTest::newRow("gas 2135") << false << 12.0 << "2135" << "10" << QStringList{"gas=TX2135"};
    QTest::newRow("gas with N kept") << false << 12.0 << "N2" << "10" << QStringList{"gas=N2"};
    // The time is whole minutes of the interval seconds, rounded down: 1:23:45 is 5025 s, and 5025
    // / 60 = 83.75 shows 83. 430 s shows 7, and an empty interval shows 0.
    QTest::newRow("1:23:45 is 83 minutes") << false << 12.0 << "Air" << "5025"
                                           << QStringList{"time=83"};
    QTest::newRow("0:07:10 is 7 minutes") << false << 12.0 << "Air" << "430"
                                          << QStringList{"time=7"};
    QTest::newRow("no interval") << false << 12.0 << "Air" << "" << QStringList{"time=0"};
}

void TestPointTools::panelCaptions()
{
    QFETCH(bool, feet);
    QFETCH(double, depth);
    QFETCH(QString, gasName);
    QFETCH(QString, interval);
    QFETCH(QStringList, values);
    ProfileChannels ch;
    // DepthPlot holds depths below the surface as negative values, so the display depth is
    // negated.
    ch.set(DepthPlot, 1, float(-depth));
    // The row's gas number indexes gasname, so gas 3 is the only name this case fills.
    ch.set(GasNumber, 1, 3);
    // samplecount 1 makes row 1 part of the dive.
    ch.samplecount = 1;
    ViewerGases gases;
    gases.gasname[3] = gasName;
    const GridSource source{ch, gases, interval};
    PanelInput in{source};
    in.row = 1;
    in.feet = feet;
    compareValues(describe(panelValues(in)), values);
}

void TestPointTools::barRules_data()
{
    QTest::addColumn<int>("bar");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("lit");
    const int ppo2 = int(PanelBar::Ppo2);
    const int cell = int(PanelBar::CellA);
    const int cyl = int(PanelBar::Oxygen);
    const int ceiling = int(PanelBar::Ceiling);
    // The bars have segments 0 to 13. PPO2 1.40 lights up to 10 and 0.70 up to 5. Anything above
    // the scale, infinity included, lights all 14, while negative values and NaN light none.
    QTest::newRow("PPO2 1.40") << ppo2 << 1.40 << "0-10";
    QTest::newRow("PPO2 0.70") << ppo2 << 0.70 << "0-5";
    QTest::newRow("PPO2 above the scale") << ppo2 << 3.0 << "0-13";
    QTest::newRow("PPO2 1e38") << ppo2 << 1e38 << "0-13";
    QTest::newRow("PPO2 int64 max") << ppo2 << 9223372036854775807.0 << "0-13";
    QTest::newRow("PPO2 int64 min") << ppo2 << -9223372036854775808.0 << "none";
    QTest::newRow("PPO2 negative") << ppo2 << -0.5 << "none";
    QTest::newRow("PPO2 infinite") << ppo2 << qInf() << "0-13";
    QTest::newRow("PPO2 not a number") << ppo2 << qQNaN() << "none";
    QTest::newRow("cell infinite") << cell << qInf() << "0-13";
    QTest::newRow("cell not a number") << cell << qQNaN() << "none";
    QTest::newRow("ceiling ratio 1e30") << int(PanelBar::Ceiling) << 1e30 << "0-13";
    QTest::newRow("cell 1.40") << cell << 1.40 << "0-10";
    // Zero still lights segment 0, and only values below zero leave a bar dark.
    QTest::newRow("cell 0") << cell << 0.0 << "0";
    QTest::newRow("cell below zero") << cell << -1.0 << "none";
    QTest::newRow("cell far above the scale") << cell << 1.0e12 << "0-13";
    QTest::newRow("cylinder 200 bar") << cyl << 200.0 << "0-10";
    // 2940 psi is 200 bar after dividing by 14.7, so it lights the same 0-10 as 200 bar.
    QTest::newRow("cylinder 2940 psi in bar") << cyl << 2940 / 14.7 << "0-10";
    QTest::newRow("cylinder empty") << cyl << 0.0 << "0";
    // The ceiling bar takes the ceiling-to-depth ratio: 0.25 lights 0-3, 0.1 and 0 light segment 0
    // only, and a ceiling past the depth lights all.
    QTest::newRow("ceiling ratio 0.25") << ceiling << 0.25 << "0-3";
    QTest::newRow("ceiling ratio 0.1") << ceiling << 0.1 << "0";
    QTest::newRow("ceiling ratio 0") << ceiling << 0.0 << "0";
    QTest::newRow("ceiling above the depth") << ceiling << 2.0 << "0-13";
}

void TestPointTools::barRules()
{
    QFETCH(int, bar);
    QFETCH(double, value);
    QFETCH(QString, lit);
    BarSegments s;
    switch (PanelBar(bar)) {
    case PanelBar::Ppo2: s = BarSegments::upTo(ppo2BarTop(value)); break;
    case PanelBar::Oxygen: s = BarSegments::upTo(cylinderBarTop(value)); break;
    case PanelBar::Ceiling: s = ceilingBar(value); break;
    // CellA is the only cell bar in the table, and it runs through cellBarTop.
    default: s = BarSegments::upTo(cellBarTop(value)); break;
    }
    QCOMPARE(segmentsText(s), lit);
}

void TestPointTools::computedPpo2OnThePanel_data()
{
    QTest::addColumn<bool>("feet");
    QTest::addColumn<double>("depth");
    // On NX32, 0.96 matches 0.32 × 3 bar at 20 m. The feet case expects the same figure.
    QTest::newRow("20 m on NX32") << false << 20.0;
    QTest::newRow("64.2 ft on NX32") << true << 64.2;
}

void TestPointTools::computedPpo2OnThePanel()
{
    QFETCH(bool, feet);
    QFETCH(double, depth);
    ProfileChannels ch;
    ch.set(DepthPlot, 1, float(-depth));
    ch.set(GasNumber, 1, 1);
    ch.samplecount = 1;
    const ViewerGases gases = testGases();
    const std::optional<double> ppo2 = computedPpo2(ch, gases, 1, feet);
    QVERIFY(ppo2);
    const GridSource source{ch, gases, QStringLiteral("10")};
    PanelInput in{source};
    in.row = 1;
    in.feet = feet;
    PanelValues p = panelValues(in);
    // applyComputedPpo2 writes the average readout and the PPO2 bar. The row's own PPO2 stays 0.00
    // because the test channels hold no PPO2 for the row.
    applyComputedPpo2(p, *ppo2);
    compareValues(describe(p), {"ppo2avg=0.96", "bar.ppo2=0-7 shown", "ppo2=0.00"});
    // A gas number outside the gas table gives no PPO2 and leaves the panel's.
    ch.set(GasNumber, 1, 25);
    QVERIFY(!computedPpo2(ch, gases, 1, feet));
}

void TestPointTools::tissueRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("cells");   // columns 1 to 8 of the row, written first
    QTest::addColumn<QString>("figures");
    // The mean is over the eight columns: 1 to 8 sum to 36, and 36 / 8 = 4.5. Two 10s give 20 / 8
    // = 2.5. In the "not numeric" row, "x" and "" count as 0, so 20 + 10 = 30 gives 3.75. An empty
    // row gives "0 99".
    QTest::newRow("empty row") << 5 << QStringList{} << "0 99";
    QTest::newRow("rising") << 5 << QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}
                            << "4.5 0";
    QTest::newRow("falling") << 5 << QStringList{"8", "7", "6", "5", "4", "3", "2", "1"}
                             << "4.5 -1";
    QTest::newRow("pair 5 leads") << 7 << QStringList{"0", "0", "0", "0", "10", "10", "0", "0"}
                                  << "2.5 65";
    QTest::newRow("first of equal pairs") << 7 << QStringList{"0", "0", "0", "0", "0", "0",
                                                              "20", "0"}
                                          << "2.5 50";
    QTest::newRow("not numeric counts 0")
        << 7 << QStringList{"x", "", "0", "0", "0", "0", "20", "10"} << "3.75 45";
    // Row 7999 is still read, but row 8000 falls outside the grid, so its writes and reads give
    // the empty row's "0 99".
    QTest::newRow("last row of the grid")
        << 7999 << QStringList{"1", "2", "3", "4", "5", "6", "7", "8"} << "4.5 0";
    QTest::newRow("row past the grid reads zeros")
        << 8000 << QStringList{"1", "2", "3", "4", "5", "6", "7", "8"} << "0 99";
}

void TestPointTools::tissueRows()
{
    QFETCH(int, row);
    QFETCH(QStringList, cells);
    QFETCH(QString, figures);
    TissueGrid grid;
    for (int n = 0; n < cells.size(); ++n)
        grid.setText(row, n + 1, cells[n]);
    ProfileChannels ch;
    // samplecount is set to the row so the row being read is inside the dive.
    ch.samplecount = row;
    const ViewerGases gases;
    const GridSource source{ch, gases, QStringLiteral("10")};
    PanelInput in{source};
    in.row = row;
    // The panel takes the tissue values already read from the grid, not the grid itself.
    in.tissue = grid.values(row);
    QCOMPARE(describe(panelValues(in)).value("tissue"), figures);
}

void TestPointTools::speeds_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("result");
    // Index 0 doubles and index 1 halves, within 1 to 64. A speed outside that range is brought
    // back to its nearer end before anything else: 1000 gives 64 and −4 gives 1.
    QTest::newRow("1 halved stays 1") << 1 << 1 << 1;
    QTest::newRow("64 doubled stays 64") << 64 << 0 << 64;
    QTest::newRow("32 doubled") << 32 << 0 << 64;
    QTest::newRow("2 halved") << 2 << 1 << 1;
    QTest::newRow("64 halved") << 64 << 1 << 32;
    // Halving 3 gives 1.5, which the case expects as 2.
    QTest::newRow("3 halved to even") << 3 << 1 << 2;
    QTest::newRow("above the range") << 1000 << 0 << 64;
    QTest::newRow("below the range") << -4 << 0 << 1;
}

void TestPointTools::speeds()
{
    QFETCH(int, speed);
    QFETCH(int, index);
    QFETCH(int, result);
    QCOMPARE(changedSpeed(speed, index), result);
}

void TestPointTools::sixDoublingsReach64()
{
    int speed = 1;
    QStringList labels;
    // Seven doublings from 1: the sixth reaches 64 and the seventh stays there. Each label is the
    // speed followed by " x".
    for (int i = 0; i < 7; ++i) {
        speed = changedSpeed(speed, 0);
        labels << speedLabelText(speed);
    }
    QCOMPARE(labels, (QStringList{"2 x", "4 x", "8 x", "16 x", "32 x", "64 x", "64 x"}));
}

void TestPointTools::stepping_data()
{
    QTest::addColumn<int>("samplecount");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("point");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("result");   // 0: nothing
    // Index 1 steps forward and index 0 back, by the speed. The points run from 1 to samplecount −
    // 1. Forward from 95 at speed 8 passes 99 and wraps to 1, and back from 5 at speed 8 goes
    // below 1 and wraps to 99.
    QTest::newRow("forward from 99 of 100") << 100 << 1 << 99 << 1 << 1;
    QTest::newRow("back from 1 of 100") << 100 << 1 << 1 << 0 << 99;
    QTest::newRow("speed 8 forward from 95") << 100 << 8 << 95 << 1 << 1;
    QTest::newRow("speed 8 back from 5") << 100 << 8 << 5 << 0 << 99;
    QTest::newRow("speed 4 forward") << 100 << 4 << 50 << 1 << 54;
    QTest::newRow("speed 64 back") << 100 << 64 << 70 << 0 << 6;
    // With two samples, point 1 is the only point, so both directions stay on it.
    QTest::newRow("two samples forward") << 2 << 1 << 1 << 1 << 1;
    QTest::newRow("two samples back") << 2 << 1 << 1 << 0 << 1;
    // One sample or none gives no point at all, which the table writes as 0.
    QTest::newRow("one sample") << 1 << 1 << 1 << 1 << 0;
    QTest::newRow("one sample back") << 1 << 1 << 1 << 0 << 0;
    QTest::newRow("no samples") << 0 << 1 << 1 << 0 << 0;
}

void TestPointTools::stepping()
{
    QFETCH(int, samplecount);
    QFETCH(int, speed);
    QFETCH(int, point);
    QFETCH(int, index);
    QFETCH(int, result);
    QCOMPARE(steppedPoint(point, speed, index, samplecount).value_or(0), result);
}

void TestPointTools::replayTick_data()
{
    QTest::addColumn<int>("samplecount");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("point");
    QTest::addColumn<int>("result");   // 0: nothing
    // Replay moves forward only and wraps to 1 past samplecount − 1. 95 + 4 = 99 is still in
    // range, but 97 + 4 = 101 is not. On the long dive, 32064 + 64 = 32128 is past 32099 and
    // wraps.
    QTest::newRow("speed 4 from 97 wraps to 1") << 100 << 4 << 97 << 1;
    QTest::newRow("speed 4 from 95 reaches 99") << 100 << 4 << 95 << 99;
    QTest::newRow("speed 1 from 99 wraps") << 100 << 1 << 99 << 1;
    QTest::newRow("speed 64 from 50 wraps") << 100 << 64 << 50 << 1;
    QTest::newRow("speed 64 on a long dive") << 32100 << 64 << 32000 << 32064;
    QTest::newRow("speed 64 at the long dive's end") << 32100 << 64 << 32064 << 1;
    QTest::newRow("one sample") << 1 << 1 << 1 << 0;
    QTest::newRow("failed load") << 0 << 4 << 1 << 0;
}

void TestPointTools::replayTick()
{
    QFETCH(int, samplecount);
    QFETCH(int, speed);
    QFETCH(int, point);
    QFETCH(int, result);
    QCOMPARE(replayNextPoint(point, speed, samplecount).value_or(0), result);
}

void TestPointTools::steppingADiveOfOneSample()
{
    // One sample line lands at position 4: rows 1 to 3 are the zero rows before it.
    const ProfileChannels ch = dive(1);
    // A single sample line gives samplecount 4, so points 1 to 3 exist and both directions cycle
    // through them.
    QCOMPARE(ch.samplecount, 4);
    QList<int> forward, back;
    int p = 1, q = 1;
    for (int i = 0; i < 4; ++i) {
        p = steppedPoint(p, 1, 1, ch.samplecount).value_or(0);
        q = steppedPoint(q, 1, 0, ch.samplecount).value_or(0);
        forward << p;
        back << q;
    }
    QCOMPARE(forward, (QList<int>{2, 3, 1, 2}));
    QCOMPARE(back, (QList<int>{3, 2, 1, 3}));
    // A dive that read no sample at all steps and replays nowhere.
    ProfileChannels empty;
    // An empty Profile section reads fewer than two samples, the case the "nothing" results cover.
    readProfile(section(""), empty);
    QVERIFY(empty.samplecount < 2);
    QVERIFY(!steppedPoint(1, 1, 0, empty.samplecount));
    QVERIFY(!replayNextPoint(1, 1, empty.samplecount));
}

void TestPointTools::replayKeepsNestedTicksOut()
{
    Replay replay;
    // The speed label follows the speed set here.
    replay.setSpeed(4);
    QCOMPARE(replay.speedLabel(), QStringLiteral("4 x"));
    QList<int> selected;
    // nested starts engaged, so the later !nested check proves the inner tick ran and returned
    // nothing.
    std::optional<int> nested = 0;
    // From 97 at speed 4 the tick wraps to 1 and calls the callback with it once. Inside the
    // callback the replay reports busy, so the nested tick selects nothing and returns empty.
    const std::optional<int> next = replay.tick(97, 100, [&](int p) {
        selected << p;
        QVERIFY(replay.busy());
        nested = replay.tick(p, 100, [&](int q) { selected << q; });
    });
    QCOMPARE(next.value_or(0), 1);
    QCOMPARE(selected, QList<int>{1});
    QVERIFY(!nested);
    // Busy is cleared once the outer tick returns.
    QVERIFY(!replay.busy());
    // A dive of fewer than two samples: no tick selects anything.
    QVERIFY(!replay.tick(1, 1, [&](int q) { selected << q; }));
    QCOMPARE(selected, QList<int>{1});
}

void TestPointTools::replayBusyClearedWhenATickFails()
{
    Replay replay;
    // The callback throws, yet tick still returns the next point, 11 from 10 at the default speed,
    // and the exception does not reach the test.
    const std::optional<int> failed =
        replay.tick(10, 100, [](int) { throw std::out_of_range("no such row"); });
    QCOMPARE(failed.value_or(0), 11);
    QVERIFY(!replay.busy());
    QList<int> selected;
    // This tick selects 12, which shows the failed tick left busy cleared.
    replay.tick(11, 100, [&](int p) { selected << p; });
    QCOMPARE(selected, QList<int>{12});
}

void TestPointTools::barViewDrawsLitSegments()
{
    PanelBarView bar(PanelBar::Ppo2);
    // At 12 by 113 pixels each segment's centre is a single pixel to sample.
    bar.resize(12, 113);
    bar.setBackgroundShown(true);
    // PPO2 1.40 lights segments 0 to 10 and leaves 11 to 13 dark.
    bar.setSegments(BarSegments::upTo(ppo2BarTop(1.40)));
    const QImage image = bar.grab().toImage();
    // Segment 0 (red) at the bottom, segment 9 green, segment 11 dark: the background shows.
    const auto colourAt = [&](int k) {
        // The alpha byte is masked off so only the red, green and blue channels are compared.
        return image.pixelColor(bar.segmentRect(k).center()).rgb() & 0xFFFFFF;
    };
    QCOMPARE(colourAt(0), QColor(255, 0, 0).rgb() & 0xFFFFFF);
    QCOMPARE(colourAt(9), QColor(0, 255, 0).rgb() & 0xFFFFFF);
    // Segment 10, the top lit one here, is yellow-green, between segment 9's green and the unlit
    // background.
    QCOMPARE(colourAt(10), QColor(128, 255, 0).rgb() & 0xFFFFFF);
    QCOMPARE(colourAt(11), QColor(0, 0, 192).rgb() & 0xFFFFFF);
    // An unlit segment has no colour of its own, which is why its centre shows the background.
    QVERIFY(!bar.segmentColour(11).isValid());
    // A larger top means lower on screen, so segment 0 is drawn below segment 13.
    QVERIFY(bar.segmentRect(0).top() > bar.segmentRect(13).top());
}

void TestPointTools::stripViewDrawsTicksAndReportsReleases()
{
    AlarmStripView strip;
    strip.resize(200, 17);
    const ProfileChannels ch = dive(97, {"24=LOW BATT"}, {64});
    StripInput in;
    in.view = DiveView{ch.samplecount, 1, 1};
    // The input takes its width from the widget, so tick places and releases share one scale.
    in.widthTwips = strip.widthTwips();
    in.gridRows = ch.samplecount + 1;
    in.shownpoint = 50;
    strip.setDrawing(alarmStrip(ch, in));
    // One tick each for the alarm at 24, the cursor at 50 and the mark at 64.
    QCOMPARE(strip.drawing().ticks.size(), size_t(3));
    const QImage image = strip.grab().toImage();
    const auto colourAtSample = [&](int sample) {
        return image.pixelColor(sample * 2, 8).rgb() & 0xFFFFFF;   // 2 pixels a sample
    };
    QCOMPARE(colourAtSample(24), QColor(255, 0, 0).rgb() & 0xFFFFFF);
    QCOMPARE(colourAtSample(50), QColor(0, 255, 0).rgb() & 0xFFFFFF);
    QCOMPARE(colourAtSample(64), QColor(0, 0, 255).rgb() & 0xFFFFFF);

    QSignalSpy spy(&strip, &AlarmStripView::mouseUp);
    // 150 pixels is 2250 twips at 15 twips a pixel. Of a 3000-twip strip that is 0.75, and 0.75 of
    // 100 samples gives row 75.
    QTest::mouseRelease(&strip, Qt::LeftButton, Qt::ShiftModifier, QPoint(150, 5));
    QCOMPARE(spy.size(), 1);
    // The signal's first two arguments are checked as the integers the release carries; the third
    // is x in twips.
    QCOMPARE(spy[0][0].toInt(), 1);
    QCOMPARE(spy[0][1].toInt(), 1);
    QCOMPARE(spy[0][2].toDouble(), 2250.0);
    QCOMPARE(marlune::stripReleaseRow(spy[0][2].toDouble(), strip.widthTwips(), in.view,
                                      in.gridRows),
             75);
}

void TestPointTools::panelWidgetShowsValues()
{
    const ProfileChannels ch = richDive(false);
    const ViewerGases gases = testGases();
    const GridSource source{ch, gases, QStringLiteral("10")};
    InstrumentPanel panel;
    // A new panel starts with cover 3 shown. The values applied next hide it.
    QVERIFY(!panel.coverHidden(3));
    PanelInput in{source};
    in.row = 5;
    panel.apply(panelValues(in));
    QCOMPARE(panel.label("Lbldepth")->text(), QStringLiteral("12m "));
    QCOMPARE(panel.label("lbldgas")->text(), QStringLiteral("NX32"));
    QCOMPARE(panel.ceilingPercentBox()->text(), QStringLiteral("25%"));
    QVERIFY(!panel.markBox()->isHidden());
    // The panel's CR LF line ends read back from the box as plain line feeds.
    QCOMPARE(panel.alarmBox()->toPlainText(), QStringLiteral("PREDIVE\nLOW BATT\n\n"));
    QVERIFY(panel.coverHidden(1));
    QVERIFY(panel.coverHidden(3));
    // filterShown is left unset here, so cover 4 stays shown.
    QVERIFY(!panel.coverHidden(4));
    QCOMPARE(segmentsText(panel.barView(PanelBar::Ppo2)->segments()), QStringLiteral("0-9"));
    QVERIFY(panel.barView(PanelBar::Ppo2)->backgroundShown());
    // Tissue box 1 shows 99, the stress figure for this row.
    QCOMPARE(panel.tissueBox(1)->text(), QStringLiteral("99"));

    // Row 6 has no mark: the mark box goes; its ceiling ratio is 0, so Text7 keeps 25%.
    in.row = 6;
    panel.apply(panelValues(in));
    QVERIFY(panel.markBox()->isHidden());
    QCOMPARE(panel.ceilingPercentBox()->text(), QStringLiteral("25%"));
    // Row 6's ceiling ratio is 0, so the ceiling bar drops to segment 0 only.
    QCOMPARE(segmentsText(panel.barView(PanelBar::Ceiling)->segments()), QStringLiteral("0"));
}

QTEST_MAIN(TestPointTools)
#include "tst_pointtools.moc"
