// The viewer window's current point end to end: the grid click, the chart's press and release,
// the strip's and the gas label's releases, the alarm and mark searches, the highlight and its
// restore, the panel, the point box and the strip following the point, the replay's ticks,
// speeds and stepping, and a close during a replay.

#include "store/StoreFixture.h"
#include "support/PaintRegions.h"
#include "support/ShownText.h"

#include "common/AppState.h"
#include "platform/Controls.h"
#include "platform/Grid.h"
#include "platform/Helpers.h"
#include "viewer/AlarmStripView.h"
#include "viewer/Capture.h"
#include "viewer/ChartView.h"
#include "viewer/InstrumentPanel.h"
#include "viewer/PanelBarView.h"
#include "viewer/ViewerState.h"
#include "viewer/ViewerWindow.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace marlune;
using namespace marlune::test;

namespace {

const QString kDone = QStringLiteral("Dive(s) put into database.");
const QColor kBlue(0, 0, 255);

QByteArray viewerDive()
{
    return readFile(testData(QStringLiteral("viewer/viewer-dive.txt")));
}

// The viewer dive's header with `lines` generated samples at 10 m on gas 1 (NX50). Sample line
// n lands on grid row n + 4; `extra` adds fields to a line ("PREDIVE", "LOW BATT"), `marks`
// marks lines, `full` adds the cells, cylinders and set point; `ppo2` is the PPO2 field (0: the
// dive carries no PPO2).
QByteArray diveOfLines(int lines, const QMap<int, QByteArray> &extra = {},
                       const QList<int> &marks = {}, bool full = false,
                       const QByteArray &ppo2 = "130")
{
    const QByteArray whole = viewerDive();
    QByteArray out = whole.left(whole.indexOf("Profile\r\n") + 9);
    for (int i = 0; i < lines; ++i) {
        out += QByteArray::number(i) + ",107,1," + ppo2 + ",M" + (marks.contains(i) ? "1" : "0")
               + ",T20,C0,B310";
        if (full)
            out += ",D200,E190,F129,G127,H128,I130";
        if (extra.contains(i))
            out += ',' + extra.value(i);
        out += "\r\n";
    }
    out += "End\r\n\r\n";
    return out;
}

ViewerWindow *viewer()
{
    return static_cast<ViewerWindow *>(
        WindowRegistry::instance().loadedForm(QStringLiteral("rbinterface")));
}

QLabel *panelLabel(ViewerWindow &w, const char *name)
{
    return w.panel->label(name);
}

// Whether every cell of columns first..last of a grid row has the colour (invalid: the grid's).
bool rowColoured(ViewerWindow &w, int row, int first, int last, const QColor &colour)
{
    for (int c = first; c <= last; ++c)
        if (w.MSFlexGrid1->cellBackColor(row, c) != colour)
            return false;
    return true;
}

// The sample the strip's green cursor marks, 0 when none.
int stripCursor(ViewerWindow &w)
{
    for (const StripTick &t : w.Picture1->drawing().ticks)
        if (t.bgr == StripCursorBgr)
            return t.sample;
    return 0;
}

void select(ViewerWindow &w, int row)
{
    w.MSFlexGrid1->setCurrentCell(row, 5);
    w.MSFlexGrid1_Click();
}

// The chart laid out at its shown size, so that its plot area is where the mouse finds it.
void layOut(ViewerWindow &w)
{
    QCoreApplication::processEvents();
    w.chart().plot()->replot();
}

QPoint chartPixel(ViewerWindow &w, double designX)
{
    return QPoint(int(std::lround(w.chart().pixelOfDesignX(designX))),
                  w.chart().plotTopPixel() + 20);
}

long area(const QRegion &region)
{
    long a = 0;
    for (const QRect &r : region)
        a += long(r.width()) * r.height();
    return a;
}

// A dive of 3,000 samples with a mark and an alarm, replayed at speed 64. The replay runs (its
// timer active, so a zoomed view turns its pages) but only the test's ticks move it: a tick of
// the timer's own, due whenever a second has passed, would come inside the test's
// processEvents and leave its repaint for a later pass, so the screen would lag one tick.
ViewerWindow &startReplay(ViewerWindow &w)
{
    for (int i = 0; i < 6; ++i)
        w.Command6_Click(0);
    w.PlayDive_Click();
    w.Timer3->blockSignals(true);
    w.Timer3_Timer();
    QCoreApplication::processEvents();
    return w;
}

} // namespace

class TestViewerPoint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerForm<ViewerWindow>();
        registerForm<CaptureWindow>();   // the viewer's closing takes its picture
    }
    void init()
    {
        resetViewerState();
        m_log = std::make_unique<DiveLogFolder>();
    }
    void cleanup()
    {
        WindowRegistry::instance().unloadAll();
        QVERIFY2(m_log->dialogs().unexpected.isEmpty(),
                 qPrintable(m_log->dialogs().unexpected.join(" | ")));
        QCOMPARE(m_log->dialogs().pending(), 0);
        m_log.reset();
    }

    void loadingSelectsRowOne();
    void gridClickMovesThePoint();
    void gridClickFarDownKeepsTheHeading();
    void previousRowRestoredWhole_data();
    void previousRowRestoredWhole();
    void chartPressAndRelease_data();
    void chartPressAndRelease();
    void stripAndGasLabelReleases_data();
    void stripAndGasLabelReleases();
    void pointBoxOverThePoint_data();
    void pointBoxOverThePoint();
    void pointBoxAndLineFollowAResize_data();
    void pointBoxAndLineFollowAResize();
    void searchesThroughTheLabels();
    void alarmAndMarkColours();
    void computedPpo2OnADiveWithoutPpo2();
    void corruptSampleClampsItsBarsAndShowsItsDigits();
    void tissueFiguresFollowThePoint_data();
    void tissueFiguresFollowThePoint();
    void panelCoversFollowTheDive_data();
    void panelCoversFollowTheDive();
    void replayTicks_data();
    void replayTicks();
    void speedButtonsAndLabel();
    void playAndStop();
    void zoomedReplayTurnsThePageOnlyWhilePlaying_data();
    void zoomedReplayTurnsThePageOnlyWhilePlaying();
    void closeDuringReplayStopsTheTimerFirst();
    void steppingOnTinyDives_data();
    void steppingOnTinyDives();
    void replayTickRepaintsOnlyWhatItChanges();
    void replayScreenMatchesAWholeRepaint_data();
    void replayScreenMatchesAWholeRepaint();

private:
    ViewerWindow &open(const QByteArray &bytes = viewerDive());
    std::unique_ptr<DiveLogFolder> m_log;
};

ViewerWindow &TestViewerPoint::open(const QByteArray &bytes)
{
    m_log->addNewFile(QStringLiteral("MyDive.txt"), bytes);
    m_log->dialogs().expectBox(kDone);
    RecordingHost host;
    Importer importer(host);
    importer.setClock(fixedTime);
    importer.run();
    app().CurrentSystemID = QStringLiteral("QK3");
    showForm<ViewerWindow>();
    ViewerWindow *w = viewer();
    if (!w)
        qFatal("the viewer did not open");
    layOut(*w);
    return *w;
}

void TestViewerPoint::loadingSelectsRowOne()
{
    ViewerWindow &w = open();
    const ViewerState &v = viewerState();
    QCOMPARE(v.CurrentPoint, 1);
    QCOMPARE(v.shownpoint, 1);
    QVERIFY(rowColoured(w, 1, 0, 40, kBlue));
    QCOMPARE(stripCursor(w), 1);
    // The loading hides the point box and the line again after selecting.
    QVERIFY(w.Text8->isHidden());
    QVERIFY(w.Text10->isHidden());
    QCOMPARE(panelLabel(w, "Lbldtime")->text(), QStringLiteral("0"));
    QCOMPARE(w.Label18->text(), QStringLiteral("1 x"));
    QVERIFY(!w.Timer3->isActive());
    QCOMPARE(w.Timer3->interval(), 1000);
}

void TestViewerPoint::gridClickMovesThePoint()
{
    ViewerWindow &w = open();
    select(w, 120);
    const ViewerState &v = viewerState();
    QCOMPARE(v.CurrentPoint, 120);
    QCOMPARE(v.shownpoint, 120);
    QCOMPARE(w.MSFlexGrid1->row(), 120);
    QCOMPARE(w.MSFlexGrid1->col(), 1);
    QCOMPARE(w.MSFlexGrid1->topRow(), 116);
    QVERIFY(rowColoured(w, 120, 0, 40, kBlue));
    QVERIFY(!rowColoured(w, 120, 41, 41, kBlue));
    QCOMPARE(stripCursor(w), 120);
    QCOMPARE(w.chart().currentRow(), 120);
    // The panel reads row 120's cells: its time and depth, whole units in metres.
    const QString time = w.gridText(120, 0);
    QCOMPARE(panelLabel(w, "Lbldtime")->text(),
             QString::number(time.mid(0, 2).toInt() * 60 + time.mid(3, 2).toInt()));
    QCOMPARE(panelLabel(w, "Lbldepth")->text(),
             QString::number(qRound(w.gridText(120, 1).toDouble())) + QStringLiteral("m "));
    // The point box: depth and unit word, then the gas; one line a value, tall enough for each.
    QVERIFY(w.Text8->isVisibleTo(w.Frame3));
    const QStringList lines = w.Text8->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), w.gridText(120, 1) + QStringLiteral("metre"));
    QCOMPARE(lines.value(1), QStringLiteral("Gas: ") + w.gridText(120, 2));
    QVERIFY(w.Text8->height() >= lines.size() * w.Text8->fontMetrics().lineSpacing());
    QVERIFY(w.Text10->isVisibleTo(w.Frame3));
    // The header row makes nothing current and changes nothing.
    w.MSFlexGrid1->setCurrentCell(0, 3);
    w.MSFlexGrid1_Click();
    QCOMPARE(v.shownpoint, 120);
    QVERIFY(rowColoured(w, 120, 0, 40, kBlue));
}

void TestViewerPoint::gridClickFarDownKeepsTheHeading()
{
    // The mouse clicks a row far down the grid: it becomes the point, four rows below the top
    // row, and the heading row stays in sight above it, as it showed before.
    ViewerWindow &w = open();
    Grid *grid = w.MSFlexGrid1;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(grid->textMatrix(0, 1), QStringLiteral("Depth"));
    const QRect band(0, 0, grid->viewport()->geometry().right() + 1,
                     grid->frameWidth() + twipsToPixels(grid->rowHeight(0)));
    const QImage before = grid->grab().toImage().copy(band);
    grid->scrollTo(grid->cells().index(300, 3));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->cellCentre(300, 3));
    QCOMPARE(viewerState().CurrentPoint, 300);
    QCOMPARE(grid->topRow(), 296);
    QCOMPARE(grid->rowAt(0), 296);
    QVERIFY(grid->viewport()->rect().contains(grid->cellCentre(300, 1)));
    QCOMPARE(grid->grab().toImage().copy(band), before);
    const QRect heading = grid->cellRect(0, 1);
    QVERIFY(grid->rect().contains(heading));
    QVERIFY(heading.bottom() < grid->viewport()->y());
    QCOMPARE(grid->childAt(heading.center()), grid->horizontalHeader()->viewport());
}

void TestViewerPoint::previousRowRestoredWhole_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("grid click") << "grid";
    QTest::newRow("chart release") << "chart";
    QTest::newRow("strip release") << "strip";
    QTest::newRow("step button") << "step";
    QTest::newRow("replay tick") << "tick";
}

void TestViewerPoint::previousRowRestoredWhole()
{
    QFETCH(QString, how);
    ViewerWindow &w = open();
    select(w, 120);
    if (how == QLatin1String("grid")) {
        select(w, 200);
    } else if (how == QLatin1String("chart")) {
        const QPoint at = chartPixel(w, 645 + 10065 / 2.0);
        QTest::mousePress(w.chart().plot(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(w.chart().plot(), Qt::LeftButton, {}, at);
    } else if (how == QLatin1String("strip")) {
        QTest::mouseRelease(w.Picture1, Qt::LeftButton, {}, QPoint(w.Picture1->width() / 2, 20));
    } else if (how == QLatin1String("step")) {
        QTest::mouseClick(w.Command7[1], Qt::LeftButton);
    } else {
        w.Timer3_Timer();
    }
    const int now = viewerState().CurrentPoint;
    QVERIFY(now != 120);
    QCOMPARE(viewerState().shownpoint, now);
    // Every cell the highlight painted is back to the grid's colour, 0 and 33 to 40 too.
    QVERIFY(rowColoured(w, 120, 0, 43, QColor()));
    QVERIFY(rowColoured(w, now, 0, 40, kBlue));
}

void TestViewerPoint::chartPressAndRelease_data()
{
    QTest::addColumn<bool>("zoomed");
    QTest::addColumn<int>("page");
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("cursor");   // the strip's cursor
    // 363 samples: the plot's left edge is sample 1; its right edge 364, kept to 362, then 360.
    QTest::newRow("left edge") << false << 1 << 645.0 << 1 << 1;
    QTest::newRow("right edge") << false << 1 << 10710.0 << 360 << 360;
    // Page 3 of 363 samples: 1 + nint(36.3 x 2) = 74, then 72, just before the strip's page
    // (73 to 108), which shows no cursor then.
    QTest::newRow("zoomed page 3, left edge") << true << 3 << 645.0 << 72 << 0;
}

void TestViewerPoint::chartPressAndRelease()
{
    QFETCH(bool, zoomed);
    QFETCH(int, page);
    QFETCH(double, x);
    QFETCH(int, row);
    QFETCH(int, cursor);
    ViewerWindow &w = open();
    if (zoomed) {
        w.Command2_Click(0);
        for (int p = 1; p < page; ++p)
            w.Command2_Click(2);
        QCOMPARE(viewerState().panpage, page);
        layOut(w);
    }
    const QPoint at = chartPixel(w, x);
    QTest::mousePress(w.chart().plot(), Qt::LeftButton, {}, at);
    QVERIFY(w.Text8->isHidden());
    QTest::mouseRelease(w.chart().plot(), Qt::LeftButton, {}, at);
    QCOMPARE(viewerState().CurrentPoint, row);
    QCOMPARE(viewerState().shownpoint, row);
    QCOMPARE(w.MSFlexGrid1->row(), row);
    QVERIFY(rowColoured(w, row, 0, 40, kBlue));
    QCOMPARE(stripCursor(w), cursor);
    QCOMPARE(viewerState().panpage, page);   // the view pans only during a replay
    // The box stands where the press put it: 65 twips left of the mouse, or flipped left.
    QVERIFY(w.Text8->isVisibleTo(w.Frame3));
    const int box = w.chart().x() + at.x() - 4;
    QCOMPARE(w.Text10->x(), box - 2);
    QVERIFY(w.Text8->x() == box || w.Text8->x() == box - w.Text8->width());
    QVERIFY(w.Text8->x() + w.Text8->width() <= w.Frame3->width());
}

void TestViewerPoint::stripAndGasLabelReleases_data()
{
    QTest::addColumn<bool>("zoomed");
    QTest::addColumn<bool>("onLabel");
    QTest::addColumn<int>("x");   // pixels; -1 past the right edge
    QTest::addColumn<int>("row");
    QTest::newRow("strip, left edge") << false << false << 0 << 1;
    QTest::newRow("strip, past the right edge") << false << false << -1 << 363;
    QTest::newRow("gas label, left edge") << false << true << 0 << 1;
    // Page 10 of 363 samples: nint(9 x 363 / 10) = 327.
    QTest::newRow("zoomed page 10, left edge") << true << false << 0 << 327;
}

void TestViewerPoint::stripAndGasLabelReleases()
{
    QFETCH(bool, zoomed);
    QFETCH(bool, onLabel);
    QFETCH(int, x);
    QFETCH(int, row);
    ViewerWindow &w = open();
    if (zoomed) {
        w.Command2_Click(0);
        for (int p = 1; p < 10; ++p)
            w.Command2_Click(2);
    }
    QWidget *target = onLabel ? static_cast<QWidget *>(w.txtGas) : w.Picture1;
    const int px = x < 0 ? w.Picture1->width() + 40 : x;
    QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(px, 3));
    QCOMPARE(viewerState().CurrentPoint, row);
    QCOMPARE(viewerState().shownpoint, row);
    QVERIFY(rowColoured(w, row, 0, 40, kBlue));
    QVERIFY(w.Text8->isVisibleTo(w.Frame3));
    // A click alone selects nothing.
    QTest::mouseClick(w.Picture1, Qt::RightButton, {}, QPoint(0, 3));
    QCOMPARE(viewerState().CurrentPoint, zoomed ? 327 : 1);
}

void TestViewerPoint::pointBoxOverThePoint_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("first sample") << 1;
    QTest::newRow("middle") << 180;
    QTest::newRow("last sample: the box flips left of the line") << 363;
}

void TestViewerPoint::pointBoxOverThePoint()
{
    QFETCH(int, row);
    ViewerWindow &w = open();
    select(w, row);
    // The line stands at the sample's place on the plot: row/363 of its width from its left.
    const ProfileChartWidget &chart = w.chart();
    const double expected = chart.x() + chart.plotLeftPixel()
                            + double(row) / 363 * chart.plotWidthPixels();
    QVERIFY2(std::abs(w.Text10->x() + 2 - expected) <= 1.5,
             qPrintable(QStringLiteral("line at %1, sample at %2").arg(w.Text10->x()).arg(expected)));
    QVERIFY(w.Text10->isVisibleTo(w.Frame3));
    const int boxLeft = w.Text10->x() + 2;
    if (boxLeft + w.Text8->width() > w.Frame3->width())
        QCOMPARE(w.Text8->x(), boxLeft - w.Text8->width());
    else
        QCOMPARE(w.Text8->x(), boxLeft);
    QVERIFY(w.Text8->x() + w.Text8->width() <= w.Frame3->width());
    if (row == 363)
        QVERIFY(w.Text8->x() < w.Text10->x());
    // The box's top stands 1000 twips down where the line's top stands at 720: 280 twips
    // below the top of the line, which is the top of the plot area.
    QCOMPARE(w.Text10->y(), chart.y() + chart.plotTopPixel());
    QCOMPARE(w.Text8->y(), w.Text10->y() + twipsToPixels(280));
}

void TestViewerPoint::pointBoxAndLineFollowAResize_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("row");
    QTest::addColumn<QSize>("first");   // added to the window's size before the selection
    QTest::addColumn<QSize>("grow");    // and after it
    QTest::newRow("grid click, wider and taller") << "grid" << 180 << QSize() << QSize(300, 150);
    QTest::newRow("grid click, narrower") << "grid" << 300 << QSize(400, 0) << QSize(-350, 0);
    QTest::newRow("last sample, box flipped left") << "grid" << 363 << QSize() << QSize(300, 0);
    QTest::newRow("replay tick") << "tick" << 90 << QSize() << QSize(300, 150);
    QTest::newRow("zoomed, page 2") << "zoomed" << 50 << QSize() << QSize(300, 0);
    QTest::newRow("chart press and release") << "press" << 0 << QSize() << QSize(300, 150);
    // No window resize: the gas list beside the chart is hidden and the chart widens.
    QTest::newRow("gas list hidden") << "grid" << 180 << QSize() << QSize(0, 0);
}

void TestViewerPoint::pointBoxAndLineFollowAResize()
{
    // The marker line stands at the same place of the plot area after the window is resized,
    // from its top to its bottom, with the point box beside it, as the labels under it follow.
    QFETCH(QString, how);
    QFETCH(int, row);
    QFETCH(QSize, first);
    QFETCH(QSize, grow);
    ViewerWindow &w = open();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (first.isValid()) {
        w.resize(w.size() + first);
        layOut(w);
    }
    if (how == QLatin1String("zoomed")) {
        w.Command2_Click(0);
        w.Command2_Click(2);
        QCOMPARE(viewerState().panpage, 2);
    }
    if (how == QLatin1String("press")) {
        const QPoint at = chartPixel(w, 645 + 10065 * 0.3);
        QTest::mousePress(w.chart().plot(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(w.chart().plot(), Qt::LeftButton, {}, at);
    } else if (how == QLatin1String("tick")) {
        select(w, row - 1);
        w.Timer3_Timer();
        QCOMPARE(viewerState().CurrentPoint, row);
    } else {
        select(w, row);
    }
    QVERIFY(w.Text10->isVisibleTo(w.Frame3));
    QVERIFY(w.Text8->isVisibleTo(w.Frame3));
    const ProfileChartWidget &chart = w.chart();
    const auto plotLeft = [&chart] { return chart.x() + chart.plotLeftPixel(); };
    // Where the line's point stands on the plot area, as a share of its width: the line stands
    // 2 pixels left of the box's place, which a press puts 65 twips left of the mouse.
    const int toPoint = 2 + (how == QLatin1String("press") ? twipsToPixels(65) : 0);
    const double share = double(w.Text10->x() + toPoint - plotLeft()) / chart.plotWidthPixels();
    const int boxBelowLine = w.Text8->y() - w.Text10->y();
    const int widthBefore = chart.plotWidthPixels();

    if (grow.isNull())
        w.gaslistCheck->setChecked(false);
    else
        w.resize(w.size() + grow);
    QCoreApplication::processEvents();
    const int widened = chart.plotWidthPixels() - widthBefore;
    QVERIFY2(std::abs(widened) >= std::max(50, std::abs(grow.width()) / 2),
             qPrintable(QStringLiteral("the plot area changed by %1 pixels").arg(widened)));
    const double expected = plotLeft() + share * chart.plotWidthPixels() - toPoint;
    QVERIFY2(std::abs(w.Text10->x() - expected) <= 1.5,
             qPrintable(QStringLiteral("line at %1, its place at %2").arg(w.Text10->x()).arg(expected)));
    QCOMPARE(w.Text10->y(), chart.y() + chart.plotTopPixel());
    QCOMPARE(w.Text10->height(), chart.plotHeightPixels());
    QVERIFY(w.Text10->isVisibleTo(w.Frame3));
    // The box beside the line, on its left where it would pass the frame's right edge.
    const int boxLeft = w.Text10->x() + 2;
    if (boxLeft + w.Text8->width() > w.Frame3->width())
        QCOMPARE(w.Text8->x(), boxLeft - w.Text8->width());
    else
        QCOMPARE(w.Text8->x(), boxLeft);
    QCOMPARE(w.Text8->y() - w.Text10->y(), boxBelowLine);
}

void TestViewerPoint::searchesThroughTheLabels()
{
    // Line 10 PREDIVE alone (row 14), line 20 PREDIVE and LOW BATT (row 24), a mark on line 30
    // (row 34), line 40 CO2 HIGH (row 44).
    ViewerWindow &w = open(diveOfLines(60, {{10, "PREDIVE"}, {20, "PREDIVE,LOW BATT"},
                                            {40, "CO2 HIGH"}},
                                       {30}));
    QCOMPARE(viewerState().channels.alarmText(24), QStringLiteral("PREDIVE\r\nLOW BATT\r\n"));
    const QList<int> alarms{24, 44, 24};
    for (int expected : alarms) {
        QTest::mouseClick(w.Label13, Qt::LeftButton);
        QCOMPARE(viewerState().CurrentPoint, expected);
        QCOMPARE(stripCursor(w), expected);
    }
    QTest::mouseClick(w.Label4, Qt::LeftButton);
    QCOMPARE(viewerState().CurrentPoint, 34);
    QTest::mouseClick(w.Label4, Qt::LeftButton);   // the only mark: found again
    QCOMPARE(viewerState().CurrentPoint, 34);
    QVERIFY(rowColoured(w, 24, 0, 43, QColor()));
    QVERIFY(rowColoured(w, 44, 0, 43, QColor()));
}

void TestViewerPoint::alarmAndMarkColours()
{
    ViewerWindow &w = open(diveOfLines(60, {{10, "PREDIVE"}, {20, "PREDIVE,LOW BATT"},
                                            {30, "CO2 HIGH"}},
                                       {30}));
    struct Case {
        int row;
        QString alarm;
        unsigned int back;
        unsigned int boxBack;
        unsigned int boxFore;
        bool mark;
    };
    const Case cases[] = {
        {14, QStringLiteral("PREDIVE"), 0xFFFFFF, 0xFFFFFF, 0x000000, false},
        {24, QStringLiteral("PREDIVE\nLOW BATT"), 0x0000FF, 0x0000FF, 0x000000, false},
        {34, QStringLiteral("CO2 HIGH"), 0xFF0000, 0xFF0000, 0xFFFFFF, true},
        {40, QString(), 0xFFFFFF, 0xFFFFFF, 0x000000, false},
    };
    for (const Case &c : cases) {
        select(w, c.row);
        QCOMPARE(w.panel->alarmBox()->toPlainText().trimmed(), c.alarm);
        QCOMPARE(bgrFromColor(backColor(w.panel->alarmBox())), c.back);
        QCOMPARE(bgrFromColor(backColor(w.Text8)), c.boxBack);
        QCOMPARE(bgrFromColor(w.Text8->palette().color(QPalette::WindowText)), c.boxFore);
        QCOMPARE(w.panel->markBox()->isVisibleTo(w.panel), c.mark);
        QCOMPARE(w.Text8->text().contains(QStringLiteral("! MARK !")), c.mark);
        if (!c.alarm.isEmpty())
            QVERIFY(w.Text8->text().endsWith(c.alarm));
    }
}

void TestViewerPoint::computedPpo2OnADiveWithoutPpo2()
{
    // Without PPO2 readings the dive has no PPO2 box: the PPO2 comes from 10.03 m on NX50,
    // (1.003 + 1) x 0.50 = 1.00 bar, segments 0 to nint(10 x (1.0016 / 1.4 + 0.01)) = 7.
    ViewerWindow &w = open(diveOfLines(40, {}, {}, false, "0"));
    QVERIFY(w.Check[3]->isHidden());
    select(w, 20);
    QVERIFY(w.Text8->text().split(QLatin1Char('\n')).contains(QStringLiteral("PPO2: 1.00bar")));
    QCOMPARE(panelLabel(w, "lblppo2avg")->text(), QStringLiteral("1.00"));
    const PanelBarView *bar = w.panel->barView(PanelBar::Ppo2);
    QCOMPARE(bar->segments(), BarSegments::upTo(7));
    QVERIFY(bar->backgroundShown());
}

void TestViewerPoint::corruptSampleClampsItsBarsAndShowsItsDigits()
{
    // A damaged file's sample: a PPO2 of 1e38 bar and a ceiling of 1e30 m at 1 m. Clicked in the
    // grid, the PPO2 bar lights whole, as the other bars do past their scale, and the ceiling box
    // reads the ratio's digits rather than a wrapped negative figure.
    const QByteArray whole = viewerDive();
    QByteArray bytes = whole.left(whole.indexOf("Profile\r\n") + 9);
    bytes += "0,10,0,1e38,M0,T22,C1e30\r\n";
    for (int i = 1; i < 10; ++i)
        bytes += QByteArray::number(i) + ",107,1,130,M0,T20,C0,B310\r\n";
    bytes += "End\r\n\r\n";
    ViewerWindow &w = open(bytes);
    select(w, 5);
    select(w, 4);
    QCOMPARE(w.panel->barView(PanelBar::Ppo2)->segments(), BarSegments::upTo(13));
    QVERIFY(w.panel->ceilingPercentBox()->isVisibleTo(w.panel));
    QCOMPARE(w.panel->ceilingPercentBox()->text(), QStringLiteral("100000000000000005366162204393472%"));
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(::test::drawnFromStart(w.panel->ceilingPercentBox()), QString());
    QCOMPARE(w.panel->barView(PanelBar::Ceiling)->segments(), BarSegments::upTo(13));
}

void TestViewerPoint::tissueFiguresFollowThePoint_data()
{
    QTest::addColumn<QStringList>("cells");   // columns 1 to 8 of the point's tissue row
    QTest::addColumn<QString>("mean");
    QTest::addColumn<QString>("stress");
    QTest::newRow("empty row") << QStringList{} << "0" << "99";
    QTest::newRow("rising") << QStringList{"1", "2", "3", "4", "5", "6", "7", "8"} << "4.5" << "0";
    QTest::newRow("text counts as 0")
        << QStringList{"0", "0", "0", "0", "10", "10", "x", ""} << "2.5" << "65";
}

void TestViewerPoint::tissueFiguresFollowThePoint()
{
    QFETCH(QStringList, cells);
    QFETCH(QString, mean);
    QFETCH(QString, stress);
    ViewerWindow &w = open();
    QCOMPARE(w.MSFlexGrid2->rows(), 8000);
    QCOMPARE(w.MSFlexGrid2->cols(), 12);
    for (int n = 0; n < cells.size(); ++n)
        w.MSFlexGrid2->setTextMatrix(120, n + 1, cells[n]);
    select(w, 120);
    QCOMPARE(w.panel->tissueBox(0)->text(), mean);
    QCOMPARE(w.panel->tissueBox(1)->text(), stress);
    // The next point reads its own, empty row.
    select(w, 121);
    QCOMPARE(w.panel->tissueBox(0)->text(), QStringLiteral("0"));
    QCOMPARE(w.panel->tissueBox(1)->text(), QStringLiteral("99"));
}

void TestViewerPoint::panelCoversFollowTheDive_data()
{
    QTest::addColumn<bool>("full");
    QTest::addColumn<QList<bool>>("hidden");   // Frame4(0) to (5) after the first point
    // Cells and cylinders take their covers away; the ceiling's and the temperature's go with
    // the first point, whose row has both.
    QTest::newRow("cells and cylinders") << true << QList<bool>{true, true, true, true, false, true};
    QTest::newRow("neither") << false << QList<bool>{false, true, false, true, false, false};
}

void TestViewerPoint::panelCoversFollowTheDive()
{
    QFETCH(bool, full);
    QFETCH(QList<bool>, hidden);
    ViewerWindow &w = open(diveOfLines(40, {}, {}, full));
    QList<bool> got;
    for (int i = 0; i < 6; ++i)
        got << w.panel->coverHidden(i);
    QCOMPARE(got, hidden);
}

void TestViewerPoint::replayTicks_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("doublings");
    QTest::addColumn<int>("next");
    QTest::addColumn<QString>("label");
    QTest::newRow("speed 1") << 1 << 0 << 2 << "1 x";
    QTest::newRow("speed 4") << 97 << 2 << 101 << "4 x";
    QTest::newRow("to the last visited point") << 358 << 2 << 362 << "4 x";
    QTest::newRow("past it wraps to 1") << 359 << 2 << 1 << "4 x";
    QTest::newRow("speed 64 wraps") << 300 << 7 << 1 << "64 x";
}

void TestViewerPoint::replayTicks()
{
    QFETCH(int, start);
    QFETCH(int, doublings);
    QFETCH(int, next);
    QFETCH(QString, label);
    ViewerWindow &w = open();
    select(w, start);
    for (int i = 0; i < doublings; ++i)
        QTest::mouseClick(w.Command6[0], Qt::LeftButton);
    QTest::mouseClick(w.Picture8, Qt::LeftButton);
    QVERIFY(w.Timer3->isActive());
    w.Timer3_Timer();
    QCOMPARE(viewerState().CurrentPoint, next);
    QCOMPARE(viewerState().shownpoint, next);
    QCOMPARE(w.MSFlexGrid1->row(), next);
    QCOMPARE(w.Label18->text(), label);
    QVERIFY(w.Picture10->isVisibleTo(w.Frame3));
    QVERIFY(rowColoured(w, next, 0, 40, kBlue));
    QVERIFY(rowColoured(w, start, 0, 43, QColor()));
    QCOMPARE(stripCursor(w), next);
    QVERIFY(w.Text8->isVisibleTo(w.Frame3));
    QVERIFY(!w.replay().busy());
    QCOMPARE(viewerState().playbusy, 0);
}

void TestViewerPoint::speedButtonsAndLabel()
{
    ViewerWindow &w = open();
    QTest::mouseClick(w.Command6[1], Qt::LeftButton);   // 1 halved stays 1
    QCOMPARE(w.replay().speed(), 1);
    for (int i = 0; i < 8; ++i)
        QTest::mouseClick(w.Command6[0], Qt::LeftButton);
    QCOMPARE(w.replay().speed(), 64);
    QCOMPARE(viewerState().playspeed, 64);
    // The label shows the speed only from the next tick.
    QCOMPARE(w.Label18->text(), QStringLiteral("1 x"));
    w.Timer3_Timer();
    QCOMPARE(w.Label18->text(), QStringLiteral("64 x"));
    QCOMPARE(viewerState().CurrentPoint, 65);
    QTest::mouseClick(w.Command6[1], Qt::LeftButton);
    QCOMPARE(w.replay().speed(), 32);
    // Stepping by the speed, back past the start to the last visited point.
    QTest::mouseClick(w.Command7[0], Qt::LeftButton);
    QCOMPARE(viewerState().CurrentPoint, 33);
    QTest::mouseClick(w.Command7[0], Qt::LeftButton);
    QCOMPARE(viewerState().CurrentPoint, 1);
    QTest::mouseClick(w.Command7[0], Qt::LeftButton);
    QCOMPARE(viewerState().CurrentPoint, 362);
    QTest::mouseClick(w.Command7[1], Qt::LeftButton);
    QCOMPARE(viewerState().CurrentPoint, 1);
    QCOMPARE(stripCursor(w), 1);
}

void TestViewerPoint::playAndStop()
{
    ViewerWindow &w = open();
    // The buttons show in the window beside the pictures, each where the mouse finds it.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (QPushButton *b : {w.PlayDive, w.StopPlayDive}) {
        QVERIFY2(b->isVisible(), qPrintable(b->text()));
        QCOMPARE(w.childAt(b->mapTo(&w, b->rect().center())), b);
    }
    QCOMPARE(w.PlayDive->text(), QStringLiteral("Play"));
    QCOMPARE(w.StopPlayDive->text(), QStringLiteral("Stop"));
    QTest::mouseClick(w.Picture8, Qt::LeftButton);
    QVERIFY(w.Timer3->isActive());
    w.Timer3_Timer();
    QVERIFY(w.Picture10->isVisibleTo(w.Frame3));
    QTest::mouseClick(w.Picture9, Qt::LeftButton);
    QVERIFY(!w.Timer3->isActive());
    QVERIFY(w.Picture10->isHidden());
    QTest::mouseClick(w.PlayDive, Qt::LeftButton);
    QVERIFY(w.Timer3->isActive());
    QTest::mouseClick(w.StopPlayDive, Qt::LeftButton);
    QVERIFY(!w.Timer3->isActive());
}

void TestViewerPoint::zoomedReplayTurnsThePageOnlyWhilePlaying_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<int>("page");
    // Page 1 of 363 samples holds 1 to 36; 30 + 8 leaves it.
    QTest::newRow("replay running") << true << 2;
    QTest::newRow("stepping, replay stopped") << false << 1;
}

void TestViewerPoint::zoomedReplayTurnsThePageOnlyWhilePlaying()
{
    QFETCH(bool, playing);
    QFETCH(int, page);
    ViewerWindow &w = open();
    w.Command2_Click(0);
    QCOMPARE(viewerState().zoomfactor, 10);
    select(w, 30);
    QCOMPARE(w.chart().currentRow(), 0);   // no chart marker while zoomed
    for (int i = 0; i < 3; ++i)
        w.Command6_Click(0);
    if (playing) {
        w.PlayDive_Click();
        w.Timer3_Timer();
    } else {
        w.Command7_Click(1);
    }
    QCOMPARE(viewerState().CurrentPoint, 38);
    QCOMPARE(viewerState().panpage, page);
    // The box stands over the point on the page shown, or is hidden by the page's plot.
    if (page == 1)
        QVERIFY(w.Text8->isVisibleTo(w.Frame3));
}

void TestViewerPoint::closeDuringReplayStopsTheTimerFirst()
{
    ViewerWindow &w = open();
    w.PlayDive_Click();
    // A replay due at once: the closing lets events run while it takes its picture.
    w.Timer3->setInterval(0);
    const int before = viewerState().CurrentPoint;
    unloadForm<ViewerWindow>();
    QCoreApplication::processEvents();
    QVERIFY(!viewer());
    QCOMPARE(viewerState().CurrentPoint, before);
    QVERIFY(!app().ViewerOpen);
}

void TestViewerPoint::steppingOnTinyDives_data()
{
    QTest::addColumn<int>("lines");   // -1: the dive's text file is missing
    QTest::addColumn<QList<int>>("forward");
    QTest::addColumn<int>("back");
    QTest::addColumn<int>("ticked");
    // One sample line: rows 1 to 3, the visited points 1 and 2.
    QTest::newRow("one sample line") << 1 << QList<int>{2, 1, 2} << 1 << 2;
    // No samples: nothing moves.
    QTest::newRow("failed load") << -1 << QList<int>{0, 0, 0} << 0 << 0;
}

void TestViewerPoint::steppingOnTinyDives()
{
    QFETCH(int, lines);
    QFETCH(QList<int>, forward);
    QFETCH(int, back);
    QFETCH(int, ticked);
    ViewerWindow *w = nullptr;
    if (lines < 0) {
        m_log->addNewFile(QStringLiteral("MyDive.txt"), viewerDive());
        m_log->dialogs().expectBox(kDone);
        RecordingHost host;
        Importer importer(host);
        importer.setClock(fixedTime);
        importer.run();
        const QString id = app().CurrentDiveID;
        QVERIFY(QFile::remove(m_log->path("dbtxt/") + mainField(id, "dbtxtname").toString()));
        m_log->dialogs().expectBox(QStringLiteral("bad file - delete record and try another"));
        app().CurrentSystemID = QStringLiteral("QK3");
        showForm<ViewerWindow>();
        w = viewer();
    } else {
        w = &open(diveOfLines(lines));
    }
    QVERIFY(w);
    for (int expected : forward) {
        w->Command7_Click(1);
        QCOMPARE(viewerState().CurrentPoint, expected);
    }
    w->Command7_Click(0);
    QCOMPARE(viewerState().CurrentPoint, back);
    w->PlayDive_Click();
    w->Timer3_Timer();
    QCOMPARE(viewerState().CurrentPoint, ticked);
    QVERIFY(!w->replay().busy());
    QCOMPARE(viewerState().playbusy, 0);
    // The strip, the chart and the searches select within the dive, or nothing without one.
    QTest::mouseRelease(w->Picture1, Qt::LeftButton, {}, QPoint(0, 3));
    QCOMPARE(viewerState().CurrentPoint, lines < 0 ? 0 : 1);
    w->MSChart1_MouseUp(1, 0, 10710, 100);
    QCOMPARE(viewerState().CurrentPoint, lines < 0 ? 0 : 2);
    w->AlarmNext_Click();
    w->MarkNext_Click();
    QCOMPARE(viewerState().CurrentPoint, lines < 0 ? 0 : 2);
}


void TestViewerPoint::replayTickRepaintsOnlyWhatItChanges()
{
    ViewerWindow &w = startReplay(open(diveOfLines(3000, {{1500, "LOW BATT"}}, {700})));
    QCustomPlot *plot = w.chart().plot();
    QCOMPARE(plot->itemCount(), 1);   // the marker
    const QPoint before = static_cast<QCPItemTracer *>(plot->item(0))->position->pixelPosition().toPoint();
    ::test::PaintRegions paints;
    w.Timer3_Timer();
    QCoreApplication::processEvents();
    QCOMPARE(viewerState().CurrentPoint, 129);
    const QPoint after = static_cast<QCPItemTracer *>(plot->item(0))->position->pixelPosition().toPoint();
    QVERIFY(after != before);

    // The chart: where the marker was and is (and where the point box and line were), not all.
    const QRegion chart = paints.of(plot);
    QVERIFY(chart.contains(before));
    QVERIFY(chart.contains(after));
    QVERIFY2(area(chart) < plot->width() * plot->height() / 4,
             qPrintable(QStringLiteral("%1 of %2 pixels").arg(area(chart)).arg(plot->width() * plot->height())));
    // The strip: its old and new cursor only.
    const QRegion strip = paints.of(w.Picture1);
    QVERIFY(!strip.isEmpty());
    QVERIFY(strip.boundingRect().width() < w.Picture1->width() / 4);
    // The grid's fixed row stays as it is; its time column repaints the rows it scrolls to.
    QVERIFY(paints.of(w.MSFlexGrid1->horizontalHeader()->viewport()).isEmpty());
    // The alarm box keeps its (empty) text without a repaint.
    auto *alarm = w.panel->findChild<QPlainTextEdit *>(QStringLiteral("Alarm_Text"));
    QVERIFY(alarm);
    QVERIFY(paints.of(alarm->viewport()).isEmpty());
}

void TestViewerPoint::replayScreenMatchesAWholeRepaint_data()
{
    QTest::addColumn<bool>("zoomed");
    QTest::addColumn<int>("timerMs");   // the replay timer's own interval
    QTest::newRow("whole dive") << false << 1000;
    QTest::newRow("zoomed") << true << 1000;
    // A machine so busy that the timer's second passes between every two of the test's ticks.
    QTest::newRow("whole dive, timer due at every pass") << false << 0;
    QTest::newRow("zoomed, timer due at every pass") << true << 0;
}

void TestViewerPoint::replayScreenMatchesAWholeRepaint()
{
    // What the partial repaints leave on the screen is what the window draws afresh.
    QFETCH(bool, zoomed);
    QFETCH(int, timerMs);
    ViewerWindow &w = open(diveOfLines(3000, {{1500, "LOW BATT"}, {1600, "PREDIVE"}}, {700, 2000}));
    if (zoomed)
        w.Command2_Click(0);
    startReplay(w);
    w.Timer3->setInterval(timerMs);
    QVERIFY(w.Timer3->isActive());
    QScreen *screen = w.screen();
    for (int tick = 1; tick <= 60; ++tick) {
        w.Timer3_Timer();
        QCoreApplication::processEvents();
        if (tick % 12 != 0)
            continue;
        const QImage shown = screen->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), fresh.size());
        QVERIFY2(shown == fresh, qPrintable(QStringLiteral("tick %1, point %2").arg(tick).arg(viewerState().CurrentPoint)));
    }
}

QTEST_MAIN(TestViewerPoint)
#include "tst_viewerpoint.moc"
