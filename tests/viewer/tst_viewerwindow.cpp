// The viewer window on dives imported into a fresh dive log: its header boxes, gas list, data
// grid, the chart array it feeds, the gas strip, zoom and pan through its handlers, the unit
// store and reload, closing, and a closing while the dive is being read.

#include "store/StoreFixture.h"
#include "support/ShownText.h"

#include "common/AppState.h"
#include "platform/Grid.h"
#include "platform/Controls.h"
#include "viewer/Capture.h"
#include "viewer/ChartView.h"
#include "viewer/ProfileChart.h"
#include "viewer/ProfileReader.h"
#include "viewer/ViewerState.h"
#include "viewer/ViewerWindow.h"

#include <qcustomplot.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cmath>

using namespace marlune;
using namespace marlune::test;

namespace {

const QString kDone = QStringLiteral("Dive(s) put into database.");
const QString kBadRecord = QStringLiteral("Bad record. Use Delete to remove");

// Every generated dive below starts from this file, so its header and gases match the viewer
// dive's.
QByteArray viewerDive()
{
    return readFile(testData(QStringLiteral("viewer/viewer-dive.txt")));
}

// The viewer dive's header with `lines` generated samples (depth 10 m, gas 1) and "End".
QByteArray diveOfLines(int lines)
{
    // 9 is the length of "Profile\r\n", so the cut keeps that heading line and drops the file's
    // own samples.
    const QByteArray whole = viewerDive();
    QByteArray out = whole.left(whole.indexOf("Profile\r\n") + 9);
    // Every line is the same sample except for its leading count i; the tests find the viewer
    // counts lines + 2 samples (98 lines give 100, 3,635 give 3,637 and 5,000 give 5,002).
    for (int i = 0; i < lines; ++i)
        out += QByteArray::number(i) + ",107,1,130,M0,T20,C0,B310\r\n";
    out += "End\r\n\r\n";
    return out;
}

// A dive of one gas (air) whose 30 samples name gas 0 and gas 2, which it does not have.
QByteArray oneGasDive()
{
    const QByteArray whole = viewerDive();
    // The header is cut just before the first gas row, then a single gas row and a new Profile
    // heading are added.
    QByteArray out = whole.left(whole.indexOf("Gas 0001"));
    out += "Gas 0001, 79, 0, 560, 1\r\nProfile\r\n";
    // Samples 0 to 19 name gas 0 and samples 20 to 29 name gas 2; with lines read from position 4
    // on, grid row 25 holds sample 21, one that names gas 2.
    for (int i = 0; i < 30; ++i)
        out += QByteArray::number(i) + ",213," + (i < 20 ? "0" : "2") + ",0,M0,T18,C0\r\n";
    out += "End\r\n\r\n";
    return out;
}

// The viewer dive's header and gases without a "Profile" section.
QByteArray diveWithoutProfile()
{
    const QByteArray whole = viewerDive();
    // The heading and everything after it are dropped, so End follows the gases directly; opening
    // such a dive brings the "end of file unexpected" box.
    return whole.left(whole.indexOf("Profile\r\n")) + "End\r\n\r\n";
}

ViewerWindow *viewer()
{
    // The form is found by its registered name; callers check the pointer for null before use, as
    // open does.
    return static_cast<ViewerWindow *>(
        WindowRegistry::instance().loadedForm(QStringLiteral("rbinterface")));
}

// What is wrong with the time labels' places, empty when nothing: each centred under the
// instant it names (the plot area's left edge, its quarters and its right edge), under the chart.
QString timeLabelPlaces(ViewerWindow &w)
{
    // Lets pending resizes and layouts take effect, so the positions read below are current.
    QCoreApplication::processEvents();
    const ProfileChartWidget *chart = w.MSChart1;
    // The plot area's left edge in window coordinates, so label centres and instants are compared
    // in one space.
    const int left = chart->mapTo(&w, QPoint(chart->plotLeftPixel(), 0)).x();
    const int width = chart->plotWidthPixels();
    for (int k = 1; k <= 5; ++k) {
        const QLineEdit *t = w.Text[k];
        const int centre = t->mapTo(&w, t->rect().center()).x();
        // k = 1 to 5 give the left edge, the three quarters and the right edge; with a plot 801
        // pixels wide, k = 2 lands 801 / 4 = 200 pixels in, by integer division.
        const int instant = left + width * (k - 1) / 4;
        // A difference of one pixel is allowed for the rounding of widths that do not divide by
        // four.
        if (std::abs(centre - instant) > 1)
            return QStringLiteral("Text%1 at %2, its instant at %3").arg(k).arg(centre).arg(instant);
        // A label's top must be at or below the chart's bottom edge.
        if (t->mapTo(&w, QPoint(0, 0)).y() < chart->mapTo(&w, QPoint(0, chart->height())).y())
            return QStringLiteral("Text%1 over the chart").arg(k);
    }
    return QString();
}

// The part of a picture that differs from its top left pixel (the background), cut out.
QImage ink(const QImage &picture)
{
    // Converted so that every pixel is compared in one format, whatever format the grab produced.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb background = image.pixel(0, 0);
    QRect box;
    // The box grows to the smallest rectangle that holds every pixel differing from the
    // background.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return image.copy(box);
}

// What a time label shows is its whole text: its picture as shown holds the same ink as a box
// of its kind that is wide enough for any text. Empty when it does, else what is wrong.
QString labelCut(QLineEdit *t)
{
    // A fresh line edit that matches t in every setting that changes drawing, but 400 pixels
    // wider, so its text has room to be drawn whole.
    QLineEdit whole;
    whole.setFont(t->font());
    whole.setFrame(t->hasFrame());
    whole.setAlignment(t->alignment());
    whole.setReadOnly(true);
    whole.setPalette(t->palette());
    whole.setText(t->text());
    whole.resize(t->width() + 400, t->height());
    // Cropping both pictures to their ink removes the difference in width and in alignment offset,
    // so any difference left comes from text that t does not fully draw.
    const QImage shown = ink(t->grab().toImage());
    const QImage expected = ink(whole.grab().toImage());
    // A null reference picture means no text was drawn, and no comparison would mean anything.
    if (expected.isNull())
        return QStringLiteral("%1: no text drawn").arg(t->objectName());
    // The message gives both ink widths and t's own width, showing how much of the text is
    // missing.
    if (shown != expected)
        return QStringLiteral("%1 \"%2\" cut: %3 of %4 pixels of ink shown, in a box %5 wide")
            .arg(t->objectName(), t->text())
            .arg(shown.width())
            .arg(expected.width())
            .arg(t->width());
    return QString();
}

QString displayWord()
{
    // Every row of Display is read and joined with '|', so two rows show as "metre|Feet" and fail
    // a comparison with a single word.
    const auto r = rows(QStringLiteral("SELECT display FROM Display"));
    QStringList words;
    for (const QVariantList &row : r)
        words << row.first().toString();
    return words.join(QLatin1Char('|'));
}

} // namespace

// Each test runs on its own dive log folder and a reset viewer state; the viewer is reached
// through the window registry, and its handlers are called directly.
class TestViewerWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Forms must be registered before showForm and unloadForm can reach them.
        registerForm<ViewerWindow>();
        registerForm<CaptureWindow>();   // the viewer's closing takes its picture
    }
    void init()
    {
        // Viewer state outlives its windows (closingKeepsTheMembers relies on that), so it is
        // reset here and no test sees another test's dive.
        resetViewerState();
        m_log = std::make_unique<DiveLogFolder>();
        // The load and unload journal starts empty, which the journal counts in the unit tests
        // depend on.
        WindowRegistry::instance().journal().clear();
    }
    void cleanup()
    {
        // Windows are unloaded first, so any box raised while closing is counted before the
        // checks.
        WindowRegistry::instance().unloadAll();
        // Fails on any box that was not expected with expectBox.
        QVERIFY2(m_log->dialogs().unexpected.isEmpty(),
                 qPrintable(m_log->dialogs().unexpected.join(" | ")));
        // Fails on any expected box that never appeared.
        QCOMPARE(m_log->dialogs().pending(), 0);
        // The folder is destroyed last, after every window is gone.
        m_log.reset();
    }

    void headerBoxes_data();
    void headerBoxes();
    void longStoredFiguresShowTheirStart();
    void newestDiveOfItsKindWhenNoneIsCurrent();
    void gasListAndNames();
    void diveWithoutMainRowReadsNoEarlierFile();
    void diveWithoutGasRows();
    void missingDiveFileEndsTheLoading();
    void storedNameLeavingDbtxtIsNotRead_data();
    void storedNameLeavingDbtxtIsNotRead();
    void traceReplacesAPlantedLink_data();
    void traceReplacesAPlantedLink();
    void channelBoxesShownForTheDivesData();
    void gridTexts_data();
    void gridTexts();
    void gridRowCount();
    void gridClickMakesTheRowCurrent();
    void chartFedAndReplotted();
    void chartShowsEmptyCellsAsGaps();
    void gasStripOfTheDive();
    void zoomAndPanThroughTheHandlers();
    void timeLabelsStandUnderTheirInstants();
    void timeLabelsShowTheirWholeText_data();
    void timeLabelsShowTheirWholeText();
    void zoomNeedsMoreThan100Samples_data();
    void zoomNeedsMoreThan100Samples();
    void menuPanKeepsTheHiddenButtons();
    void greyBackdropToggles();
    void tpmPhaseBoxesExcludeEachOther();
    void unitStoreAndReload_data();
    void unitStoreAndReload();
    void loadingSetsTheOptionsWithoutStoring();
    void missingDisplayRowIsAdded();
    void closingKeepsTheMembers();
    void closingDuringTheReadingCancelsIt();
    void everyOpeningStartsFromAnEmptyDive_data();
    void everyOpeningStartsFromAnEmptyDive();
    void intervalTooLargeToReadLeavesTheTimeLabels();
    void unitChangeDuringTheReadingWaitsForIt();

private:
    // What the open viewer shows of its dive: grid, chart, strip, time labels, gas list, and
    // the point text (with the PPO2 computed from depth and gas) of every sample.
    QStringList shownDive(ViewerWindow &w);
    // Imports `bytes` as `name` and returns its DiveID.
    QString import(const QByteArray &bytes, const QString &name = QStringLiteral("MyDive.txt"));
    // Imports the viewer dive and opens the viewer on it.
    ViewerWindow &open(const QString &systemId = QStringLiteral("QK3"));
    // Created in init and dropped in cleanup, so each test has its own log folder.
    std::unique_ptr<DiveLogFolder> m_log;
};

QString TestViewerWindow::import(const QByteArray &bytes, const QString &name)
{
    // The file is added to the folder as a new file, and the importer's success box is expected
    // before the importer runs.
    m_log->addNewFile(name, bytes);
    m_log->dialogs().expectBox(kDone);
    RecordingHost host;
    Importer importer(host);
    // A fixed clock keeps anything the import stamps with the time the same on every run.
    importer.setClock(fixedTime);
    importer.run();
    // The import leaves the new dive current, and that is how its DiveID is found; two imports
    // give two different ids.
    return app().CurrentDiveID;
}

ViewerWindow &TestViewerWindow::open(const QString &systemId)
{
    import(viewerDive());
    // The system id is set after the import and before the viewer opens; chartFedAndReplotted
    // passes a different one.
    app().CurrentSystemID = systemId;
    showForm<ViewerWindow>();
    ViewerWindow *w = viewer();
    // qFatal ends the whole run, because no reference could be returned otherwise.
    if (!w)
        qFatal("the viewer did not open");
    return *w;
}

void TestViewerWindow::headerBoxes_data()
{
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("maxdepth");
    QTest::addColumn<QString>("label");
    // The unit words are spelt as the viewer uses them, "metre" and "Feet"; in the metre case the
    // label reads "metres".
    QTest::newRow("metres") << "metre" << "42" << "metres";
    QTest::newRow("feet") << "Feet" << "138.45" << "Feet";
}

void TestViewerWindow::headerBoxes()
{
    QFETCH(QString, units);
    // Set before opening, so the loading uses these units; app().DisplayUnits is found equal to
    // them afterwards.
    viewerState().ViewerUnits = units;
    ViewerWindow &w = open();
    const QString id = app().CurrentDiveID;
    QVERIFY(!id.isEmpty());
    QCOMPARE(w.txtdiveid->text(), id);
    QCOMPARE(w.txtduration->text(), mainField(id, "Duration").toString());
    QTEST(w.txtmaxdepth->text(), "maxdepth");
    QTEST(w.lblmaxdepth->text(), "label");
    QCOMPARE(w.txttimedown->text(), QStringLiteral("15/Jul/2023 10:12:34"));
    QCOMPARE(w.txtinterval->text(), QStringLiteral("10"));
    QCOMPARE(w.txtversion->text(), mainField(id, "Version").toString());
    QCOMPARE(w.txtotu->text(), QStringLiteral("61"));
    QCOMPARE(w.txtatmos->text(), QStringLiteral("1013"));
    QCOMPARE(w.txtdusageh->text(), QStringLiteral("35"));
    QCOMPARE(w.windowTitle(), QStringLiteral("RO Deradud - MyDive.txt"));
    QCOMPARE(app().locationname, QStringLiteral("MyDive.txt"));
    QCOMPARE(app().DisplayUnits, units);
    QVERIFY(app().ViewerOpen);
    // After a complete load the stage is 2, the first sample is current and the busy cursor is
    // gone.
    QCOMPARE(viewerState().loadstage, 2);
    QCOMPARE(viewerState().CurrentPoint, 1);
    QVERIFY(!busyCursorShown());
}

// A damaged log's row with figures far wider than the header's boxes: each box shows the
// figure's first digits, as the grid does, not its last ones.
void TestViewerWindow::longStoredFiguresShowTheirStart()
{
    // In feet the depth is the stored figure times 3.28084, with all its digits.
    viewerState().ViewerUnits = QStringLiteral("Feet");
    const QString id = import(viewerDive());
    // Forty digits, far wider than any header box.
    const QString figure = QStringLiteral("1234567890123456789012345678901234567890");
    // The row is changed after the import and before opening, so the viewer reads these figures
    // straight from main.
    app().db().execute(QStringLiteral("UPDATE main SET Duration = ?, MaxDepth = ?, Interval = ?, "
                                      "Version = ?, otu = ?, datmos = ?, Dusage = ? WHERE DiveID = ?"),
                       {figure, QStringLiteral("12345678901278901234"), figure, figure, figure,
                        figure, figure, id});
    app().CurrentSystemID = QStringLiteral("QK3");
    showForm<ViewerWindow>();
    ViewerWindow *w = viewer();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The duration box shows the stored text unchanged.
    QCOMPARE(w->txtduration->text(), figure);
    // Each box must show the start of its text, which drawnFromStart checks.
    for (QLineEdit *box : {w->txtduration, w->txtmaxdepth, w->txtinterval, w->txtversion, w->txtotu,
                           w->txtatmos, w->txtdusageh})
        QCOMPARE(::test::drawnFromStart(box), QString());
}

void TestViewerWindow::newestDiveOfItsKindWhenNoneIsCurrent()
{
    const QString first = import(viewerDive(), QStringLiteral("One.txt"));
    const QString second = import(viewerDive(), QStringLiteral("Two.txt"));
    QVERIFY(second != first);
    // With no current dive, the viewer takes the later of the two imports, makes it current and
    // titles the window with its file name.
    app().CurrentDiveID.clear();
    app().CurrentSystemID = QStringLiteral("QK3");
    showForm<ViewerWindow>();
    QCOMPARE(app().CurrentDiveID, second);
    QCOMPARE(viewer()->txtdiveid->text(), second);
    QCOMPARE(viewer()->windowTitle(), QStringLiteral("RO Deradud - Two.txt"));
}

void TestViewerWindow::gasListAndNames()
{
    ViewerWindow &w = open();
    const ViewerGases &g = viewerState().gases;
    QCOMPARE(g.gasname[0], QStringLiteral("TX18/45"));
    QCOMPARE(g.gasname[1], QStringLiteral("NX50"));
    QCOMPARE(g.gasname[2], QStringLiteral("NX100"));
    // The first four lines of the list; gas 3 is not in the dive and shows as NX0 at 0 m, Off.
    QCOMPARE(w.gasList->toPlainText().split(QLatin1Char('\n')).mid(0, 4),
             (QStringList{"0: TX18/45  60m  On", "1: NX50  21m  On", "2: NX100  6m  On",
                          "3: NX0  0m  Off"}));
    QVERIFY(!w.gasList->isHidden());
    // The check box hides and shows the list.
    w.gaslistCheck->setChecked(false);
    QVERIFY(w.gasList->isHidden());
    w.gaslistCheck->setChecked(true);
    QVERIFY(!w.gasList->isHidden());
}

void TestViewerWindow::diveWithoutMainRowReadsNoEarlierFile()
{
    // A first opening sets dbtxtfile, so the test can see whether the next opening clears it.
    open();
    QVERIFY(!viewerState().dbtxtfile.isEmpty());
    unloadForm<ViewerWindow>();
    app().CurrentDiveID = QStringLiteral("NOSUCHDIVE");
    // A DiveID with no main row brings the bad-record box.
    m_log->dialogs().expectBox(kBadRecord);
    showForm<ViewerWindow>();
    QCOMPARE(viewer()->txtdiveid->text(), QStringLiteral("NOSUCHDIVE"));
    QCOMPARE(viewer()->txtmaxdepth->text(), QString());
    // The earlier dive's file name is cleared, so the reading cannot fall back to that file.
    QCOMPARE(viewerState().dbtxtfile, QString());
}

void TestViewerWindow::diveWithoutGasRows()
{
    const QString id = import(viewerDive());
    // With every GAS row of the dive deleted, gas 0 keeps the name of an empty gas, and the grid
    // still gets all its 364 rows.
    app().db().execute(QStringLiteral("DELETE FROM GAS WHERE diveid = ?"), {id});
    m_log->dialogs().expectBox(kBadRecord);
    app().CurrentSystemID = QStringLiteral("QK3");
    showForm<ViewerWindow>();
    QCOMPARE(m_log->dialogs().boxes.last().text, kBadRecord);
    QCOMPARE(viewerState().gases.gasname[0], QStringLiteral("NX0"));
    // The loading goes on: the grid and the graph are there.
    QCOMPARE(viewer()->gridRows(), 364);
    QVERIFY(viewer()->chart().chartData().columnUsed(1));
}

void TestViewerWindow::missingDiveFileEndsTheLoading()
{
    const QString id = import(viewerDive());
    // The dive's file under dbtxt is removed after the import, so the main row points to nothing.
    QVERIFY(QFile::remove(m_log->path("dbtxt/") + mainField(id, "dbtxtname").toString()));
    m_log->dialogs().expectBox(QStringLiteral("bad file - delete record and try another"));
    app().CurrentSystemID = QStringLiteral("QK3");
    showForm<ViewerWindow>();
    ViewerWindow *w = viewer();
    QVERIFY(w);
    QCOMPARE(m_log->dialogs().boxes.last().text,
             QStringLiteral("bad file - delete record and try another"));
    // badfile becomes 1, and the loading stops after the header.
    QCOMPARE(viewerState().badfile, 1);
    QCOMPARE(w->txtmaxdepth->text(), QStringLiteral("42"));   // header boxes filled
    QCOMPARE(w->gridRows(), 1);                               // no grid
    QVERIFY(!w->chart().chartData().columnUsed(1));           // no plot
    // Neither unit option is checked when the loading stops this early.
    QVERIFY(!w->Option1->isChecked() && !w->Option2->isChecked());
    QVERIFY(!busyCursorShown());
}

void TestViewerWindow::storedNameLeavingDbtxtIsNotRead_data()
{
    QTest::addColumn<QString>("dbtxtname");
    QTest::addColumn<QString>("copy");   // where a copy of the dive file lies, beside old's
    // Each name leads to an existing file, but outside dbtxt or into a folder under it; the raw
    // copy in old is already there after the import.
    QTest::newRow("the raw copy in old") << "../old/MyDive.txt" << "";
    QTest::newRow("a file in the program folder") << "../MyDive.txt" << "MyDive.txt";
    QTest::newRow("a file in a folder of dbtxt") << "sub/MyDive.txt" << "dbtxt/sub/MyDive.txt";
}

void TestViewerWindow::storedNameLeavingDbtxtIsNotRead()
{
    QFETCH(QString, dbtxtname);
    QFETCH(QString, copy);
    const QString id = import(viewerDive());
    if (!copy.isEmpty()) {
        // The copy's folder is made first, because a nested path may not exist yet.
        QVERIFY(QDir().mkpath(QFileInfo(m_log->path(copy)).path()));
        QVERIFY(writeFile(m_log->path(copy), viewerDive()));
    }
    // The named file exists, so the bad-file box can only come from where the name leads, not from
    // a missing file.
    QVERIFY(QFileInfo(m_log->path("dbtxt/" + dbtxtname)).isFile());
    app().db().execute(QStringLiteral("UPDATE main SET dbtxtname = ? WHERE DiveID = ?"), {dbtxtname, id});
    m_log->dialogs().expectBox(QStringLiteral("bad file - delete record and try another"));
    app().CurrentSystemID = QStringLiteral("QK3");
    showForm<ViewerWindow>();
    ViewerWindow *w = viewer();
    QVERIFY(w);
    // The name is kept as stored yet treated as a bad file: only the header row is in the grid and
    // there is no depth plot.
    QCOMPARE(viewerState().dbtxtfile, dbtxtname);
    QCOMPARE(viewerState().badfile, 1);
    QCOMPARE(w->gridRows(), 1);
    QVERIFY(!w->chart().chartData().columnUsed(1));
}

void TestViewerWindow::traceReplacesAPlantedLink_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("link to a file") << true;
    QTest::newRow("link to no file yet") << false;
}

void TestViewerWindow::traceReplacesAPlantedLink()
{
    QFETCH(bool, targetExists);
    // The link is planted at test.txt before the viewer opens; targetExists decides whether it
    // points to a file that already exists.
    const PlantedLink link(m_log->path("test.txt"), targetExists);
    ViewerWindow &w = open();
    QCOMPARE(w.gridRows(), 364);
    QString why;
    // On failure, why holds the reason, which QVERIFY2 prints.
    QVERIFY2(link.replaced(&why), qPrintable(why));
    // The trace of the dive just read.
    ProfileChannels channels;
    // The trace is worked out again from the same bytes, so the file must hold exactly what
    // readProfile gives.
    const QByteArray trace = readProfile(viewerDive(), channels).trace;
    QVERIFY(!trace.isEmpty());
    QCOMPARE(readFile(m_log->path("test.txt")), trace);
}

void TestViewerWindow::channelBoxesShownForTheDivesData()
{
    ViewerWindow &w = open();
    QList<int> shown;
    // Boxes 1 to 14 are checked; the viewer dive's data shows eight of them.
    for (int k = 1; k <= 14; ++k)
        if (!w.Check[k]->isHidden())
            shown << k;
    QCOMPARE(shown, (QList<int>{1, 3, 5, 7, 8, 9, 10, 11}));
}

void TestViewerWindow::gridTexts_data()
{
    QTest::addColumn<QString>("units");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("cells");   // columns 0 to 15
    // The header row's column names, in the order the cells are read.
    QTest::newRow("header") << "metre" << 0
        << QStringList{"Time", "Depth", "Gas", "PO2", "Ceiling", "Temp", "#errors", "Filter%",
                       "Bat1", "Bat2", "HPdil", "HPo2", "Cella", "Cellb", "Cellc", "Setpoint"};
    // Rows 1 to 3 come before the first sample and show zeros, yet each row's time is its number
    // times the 10 s interval: row 1 reads 00:00:10, row 4 00:00:40 and row 304 00:50:40 (3,040
    // s).
    QTest::newRow("row 1, never read") << "metre" << 1
        << QStringList{"00:00:10", "0", "TX18/45", "0.00", "0", "0", "0", "0", "0", "0", "0",
                       "0", "0.00", "0.00", "0.00", "0.00"};
    QTest::newRow("row 4, the first sample") << "metre" << 4
        << QStringList{"00:00:40", "0", "TX18/45", "0.68", "0", "22", "0", "0", "3.12", "3.05",
                       "200", "190", "0.69", "0.67", "0.68", "0.70"};
    QTest::newRow("row 6 in metres") << "metre" << 6
        << QStringList{"00:01:00", "4.69", "TX18/45", "1.32", "0", "22", "0", "0", "3.12",
                       "3.05", "200", "190", "1.33", "1.31", "1.32", "1.30"};
    // In feet the temperature 22 reads 72 (22 × 9/5 + 32 = 71.6), and HPdil and HPo2 are 14.7
    // times their metre values: 200 gives 2940 and 190 gives 2793.
    QTest::newRow("row 6 in feet") << "Feet" << 6
        << QStringList{"00:01:00", "15.1", "TX18/45", "1.32", "0", "72", "0", "0", "3.12",
                       "3.05", "2940", "2793", "1.33", "1.31", "1.32", "1.30"};
    QTest::newRow("row 304, an alarm") << "metre" << 304
        << QStringList{"00:50:40", "3", "NX100", "1.28", "4", "22", "1", "0", "3.05", "2.99",
                       "150", "160", "1.29", "1.27", "1.28", "1.30"};
}

void TestViewerWindow::gridTexts()
{
    QFETCH(QString, units);
    QFETCH(int, row);
    // The units are set before open, so the grid is built in them.
    viewerState().ViewerUnits = units;
    QFETCH(QStringList, cells);
    ViewerWindow &w = open();
    QStringList got;
    for (int c = 0; c < cells.size(); ++c)
        got << w.gridText(row, c);
    QCOMPARE(got, cells);
}

void TestViewerWindow::gridRowCount()
{
    ViewerWindow &w = open();
    // 361 samples at positions 4 to 364: 364 rows with the header, the last position unshown.
    QCOMPARE(viewerState().channels.samplecount, 363);
    QCOMPARE(w.gridRows(), 364);
    // Row 363 holds the last shown sample, and row 364 lies past the grid, so its text is empty.
    QVERIFY(!w.gridText(363, 0).isEmpty());
    QVERIFY(w.gridText(364, 0).isEmpty());
}

void TestViewerWindow::gridClickMakesTheRowCurrent()
{
    ViewerWindow &w = open();
    // After the loading, the grid's current row is 1.
    QCOMPARE(w.MSFlexGrid1->row(), 1);
    // Column 7 is clicked, but the click moves the cursor back to column 1.
    w.MSFlexGrid1->setCurrentCell(120, 7);
    w.MSFlexGrid1_Click();
    QCOMPARE(viewerState().CurrentPoint, 120);
    QCOMPARE(w.MSFlexGrid1->col(), 1);
    // The clicked row becomes the current point, and the grid scrolls so that it sits four rows
    // below the top: 120 − 4 = 116.
    QCOMPARE(w.MSFlexGrid1->topRow(), 116);
    // The header row makes nothing current.
    w.MSFlexGrid1->setCurrentCell(0, 3);
    w.MSFlexGrid1_Click();
    // CurrentPoint becomes 0, and the column still returns to 1.
    QCOMPARE(viewerState().CurrentPoint, 0);
    QCOMPARE(w.MSFlexGrid1->col(), 1);
}

void TestViewerWindow::chartFedAndReplotted()
{
    ViewerWindow &w = open(QStringLiteral("Vezezuded"));
    QCOMPARE(app().CurrentSystemID, QStringLiteral("Vezezuded"));
    // For this system Check13 is checked yet hidden, and still only depth is drawn.
    QVERIFY(w.Check[13]->isChecked());
    QVERIFY(w.Check[13]->isHidden());
    const ProfileChannels &ch = viewerState().channels;
    const ChartArray &data = w.chart().chartData();
    // Row r of the chart holds sample r, 363 rows for the whole dive.
    QCOMPARE(data.lastRow(), 363);
    for (int r : {1, 4, 100, 363})
        QCOMPARE(data.at(r, 1), double(ch.at(DepthPlot, r)));
    // At first only column 1, the depth, carries data.
    for (int c = 0; c < ChartArray::ColumnCount; ++c)
        QCOMPARE(data.columnUsed(c), c == 1);
    // Depth is drawn against the right axis, every other series against the left one.
    QCOMPARE(w.chart().plot()->graphCount(), 1);
    QCOMPARE(w.chart().plot()->graph(0)->valueAxis(), w.chart().plot()->yAxis2);

    // Checking PO2 fills column 3 from the Ppo2 channel and adds a second graph on the left axis.
    w.Check[3]->setChecked(true);   // PO2
    QCOMPARE(w.chart().chartData().at(100, 3), double(ch.at(Ppo2, 100)));
    QCOMPARE(w.chart().plot()->graphCount(), 2);
    QCOMPARE(w.chart().plot()->graph(1)->valueAxis(), w.chart().plot()->yAxis);
    // Unchecking depth empties column 1 again.
    w.Check[1]->setChecked(false);
    QVERIFY(!w.chart().chartData().columnUsed(1));
}

void TestViewerWindow::chartShowsEmptyCellsAsGaps()
{
    ProfileChartWidget chart;
    // An array of 3 rows filled directly, with no dive: depth at rows 1 and 3, and column 3 only
    // at row 2.
    ChartArray data(3);
    data.set(1, 1, -5);
    data.set(3, 1, -7);
    data.set(2, 3, 1.2);
    chart.setChartData(data);
    // One graph for each used column: depth and column 3.
    QCOMPARE(chart.plot()->graphCount(), 2);
    const auto depth = chart.plot()->graph(0)->data();
    QCOMPARE(depth->size(), 3);
    QCOMPARE(depth->at(0)->value, -5.0);
    // The unset row 2 of depth becomes NaN, which the plot draws as a gap rather than as zero.
    QVERIFY(std::isnan(depth->at(1)->value));
    QCOMPARE(depth->at(2)->value, -7.0);
    // The same holds for row 1 of column 3, which was never set.
    QVERIFY(std::isnan(chart.plot()->graph(1)->data()->at(0)->value));
    // The chart keeps the array as it was given.
    QCOMPARE(chart.chartData().at(2, 3), 1.2);
}

void TestViewerWindow::gasStripOfTheDive()
{
    // In the strip checked below, NX50 starts at character 57 (the 8 characters of "TX18/45 " and
    // 49 spaces) and NX100 at character 88 (57 + 4 + 27).
    ViewerWindow &w = open();
    // Gas 0 up to position 153, gas 1 from 154, gas 2 from 236, of 363 samples.
    QCOMPARE(w.txtGas->text(), QStringLiteral("TX18/45 ") + QString(49, QLatin1Char(' '))
                                   + QStringLiteral("NX50") + QString(27, QLatin1Char(' '))
                                   + QStringLiteral("NX100"));
}

void TestViewerWindow::zoomAndPanThroughTheHandlers()
{
    ViewerWindow &w = open();
    ViewerState &v = viewerState();
    const ProfileChannels &ch = v.channels;
    // Before any zoom the menu reads just "Zoom".
    QCOMPARE(w.mnudivezoom->text(), QStringLiteral("Zoom"));

    // Picture6 zooms in by 10 and shows the first page; it hides itself and shows Picture7,
    // Picture12 and Picture13, the last two turning pages back and forward.
    w.Picture6_Click();
    QCOMPARE(v.zoomfactor, 10);
    QCOMPARE(v.panpage, 1);
    QVERIFY(w.Picture6->isHidden() && !w.Picture7->isHidden());
    QVERIFY(!w.Picture12->isHidden() && !w.Picture13->isHidden());
    // On page 1 only the forward menu item, mnuzoompan2, is enabled.
    QVERIFY(!w.mnuzoompan->isEnabled() && w.mnuzoompan2->isEnabled());
    QCOMPARE(w.mnudivezoom->text(), QStringLiteral("Zoom 10"));
    QCOMPARE(w.Command2[0]->text(), QStringLiteral("Zoom 10"));
    // 363 samples: a tenth is nint(36.3) = 36 rows from sample 1.
    QCOMPARE(w.chart().chartData().lastRow(), 36);
    QCOMPARE(w.chart().chartData().at(1, 1), double(ch.at(DepthPlot, 1)));
    QCOMPARE(w.Text[1]->text(), QStringLiteral("00:00:00"));
    // The last label marks 36.3 samples × 10 s = 363 s, shown as 00:06:03.
    QCOMPARE(w.Text[5]->text(), QStringLiteral("00:06:03"));

    // Twelve clicks stop at page 10, the last of the 10 pages at zoom 10.
    for (int i = 0; i < 12; ++i)
        w.Picture13_Click();
    QCOMPARE(v.panpage, 10);
    // On the last page the forward controls, mnuzoompan2 and Command2[2], are disabled and the
    // backward ones enabled.
    QVERIFY(w.mnuzoompan->isEnabled() && !w.mnuzoompan2->isEnabled());
    QVERIFY(w.Command2[1]->isEnabled() && !w.Command2[2]->isEnabled());
    // s = nint(36.3 x 9) = 327: row 1 is sample 328.
    QCOMPARE(w.chart().chartData().at(1, 1), double(ch.at(DepthPlot, 328)));
    // The first label marks 36.3 × 9 × 10 s = 3,267 s (00:54:27), and the last marks 3,630 s
    // (01:00:30), the dive's end.
    QCOMPARE(w.Text[1]->text(), QStringLiteral("00:54:27"));
    QCOMPARE(w.Text[5]->text(), QStringLiteral("01:00:30"));

    // One page back enables going forward again.
    w.Picture12_Click();
    QCOMPARE(v.panpage, 9);
    QVERIFY(w.mnuzoompan2->isEnabled());

    // When zoomed, the menu item zooms out: factor 1, page 1, pictures and menus as before the
    // zoom, and the whole 363 rows.
    w.mnudivezoom_Click();
    QCOMPARE(v.zoomfactor, 1);
    QCOMPARE(v.panpage, 1);
    QVERIFY(!w.Picture6->isHidden() && w.Picture7->isHidden());
    QVERIFY(w.Picture12->isHidden() && w.Picture13->isHidden());
    QVERIFY(!w.mnuzoompan->isEnabled() && !w.mnuzoompan2->isEnabled());
    // The menu now reads "Zoom 1", not the plain "Zoom" of a fresh load.
    QCOMPARE(w.mnudivezoom->text(), QStringLiteral("Zoom 1"));
    QCOMPARE(w.chart().chartData().lastRow(), 363);
    QCOMPARE(w.Text[5]->text(), QStringLiteral("01:00:30"));
}

void TestViewerWindow::timeLabelsStandUnderTheirInstants()
{
    // Each time label is centred under the instant it names: the plot area's left edge, its
    // quarters and its right edge, at the window's first size and after it is widened.
    ViewerWindow &w = open();
    // The window must be shown and exposed, so the widget geometry is real.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(timeLabelPlaces(w), QString());
    // After widening by 300 pixels, the labels must still stand under their instants.
    w.resize(w.width() + 300, w.height());
    QCOMPARE(timeLabelPlaces(w), QString());
}

void TestViewerWindow::timeLabelsShowTheirWholeText_data()
{
    QTest::addColumn<QString>("view");
    // The whole dive ends at 360,063 s (100:01:03), and its quarter, 90,015.75 s, shows as
    // 25:00:15.
    QTest::addColumn<QStringList>("labels");
    // A dive of 3,637 samples 99 seconds apart: 360,063 s, a tenth of it 36,006.3 s.
    QTest::newRow("whole dive, 100 hours")
        << "whole" << QStringList{"00:00:00", "25:00:15", "50:00:31", "75:00:46", "100:01:03"};
    // The zoomed page ends at a tenth of the dive, 36,006.3 s, shown with its fraction as
    // 10:00:06.3; its quarter, 9,001.575 s, shows as 02:30:01.
    QTest::newRow("zoomed, end with a fraction past 10 h")
        << "zoomed" << QStringList{"00:00:00", "02:30:01", "05:00:03", "07:30:04", "10:00:06.3"};
    QTest::newRow("zoomed, page turned by the replay")
        << "replay" << QStringList{"10:00:06", "12:30:07", "15:00:09", "17:30:11", "20:00:12.6"};
    // Page 10 ends at the dive's end, the same 100:01:03 as the whole view.
    QTest::newRow("zoomed, last page")
        << "last page" << QStringList{"90:00:57", "92:30:58", "95:00:59", "97:31:01", "100:01:03"};
}

void TestViewerWindow::timeLabelsShowTheirWholeText()
{
    // Each label shows its whole text, however long, and stays centred under its instant, also
    // after the window is narrowed to its least width.
    QFETCH(QString, view);
    QFETCH(QStringList, labels);
    // 3,635 lines make 3,637 samples.
    QByteArray dive = diveOfLines(3635);
    // At 99 s between samples the labels run to 100:01:03, the longest text they must fit.
    dive.replace("Recint=10\r\n", "Recint=99\r\n");
    import(dive);
    app().CurrentSystemID = QStringLiteral("QK3");
    showForm<ViewerWindow>();
    ViewerWindow *shown = viewer();
    QVERIFY(shown);
    ViewerWindow &w = *shown;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(viewerState().channels.samplecount, 3637);
    // Every view except the whole one starts with a zoom by 10.
    if (view != QLatin1String("whole"))
        w.Picture6_Click();
    if (view == QLatin1String("replay")) {
        // Page 1 holds samples 1 to 364: a replay at speed 8 from 360 turns to page 2.
        w.MSFlexGrid1->setRow(360);
        // The grid click makes sample 360 current, and the replay starts from there.
        w.MSFlexGrid1_Click();
        // Three clicks of Command6, then one timer tick between play and stop, are what carry the
        // replay past sample 364.
        for (int i = 0; i < 3; ++i)
            w.Command6_Click(0);
        w.PlayDive_Click();
        w.Timer3_Timer();
        w.StopPlayDive_Click();
        QCOMPARE(viewerState().panpage, 2);
    }
    // Nine forward turns reach page 10, the last.
    if (view == QLatin1String("last page"))
        for (int i = 0; i < 9; ++i)
            w.Picture13_Click();
    // Checked at the window's current size and again at its least size, where the labels have the
    // least room.
    for (const QSize &size : {w.size(), w.minimumSizeHint()}) {
        w.resize(size);
        QCoreApplication::processEvents();
        QStringList texts;
        for (int k = 1; k <= 5; ++k)
            texts << w.Text[k]->text();
        QCOMPARE(texts, labels);
        // Each label must draw its whole text, not a clipped or scrolled part of it.
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(labelCut(w.Text[k]), QString());
        QCOMPARE(timeLabelPlaces(w), QString());
    }
}

void TestViewerWindow::zoomNeedsMoreThan100Samples_data()
{
    // The sample count is lines + 2, so 98 lines give 100 samples and no zoom, while 99 lines give
    // 101 and a zoom by 10.
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("samplecount");
    QTest::addColumn<int>("zoomfactor");
    // Lines at positions 4 on; the last position read is not shown.
    QTest::newRow("100 samples shown") << 98 << 100 << 1;
    QTest::newRow("101 samples shown") << 99 << 101 << 10;
}

void TestViewerWindow::zoomNeedsMoreThan100Samples()
{
    QFETCH(int, lines);
    import(diveOfLines(lines));
    app().CurrentSystemID = QStringLiteral("QK3");
    showForm<ViewerWindow>();
    ViewerWindow &w = *viewer();
    QTEST(viewerState().channels.samplecount, "samplecount");
    // Command2_Click(0) zooms as Picture6 does; with 100 samples it leaves the factor at 1 and the
    // menu at "Zoom 1".
    w.Command2_Click(0);
    QTEST(viewerState().zoomfactor, "zoomfactor");
    QFETCH(int, zoomfactor);
    QCOMPARE(w.mnudivezoom->text(), QStringLiteral("Zoom %1").arg(zoomfactor));
    // Picture7 is shown only when zoomed.
    QCOMPARE(w.Picture7->isHidden(), zoomfactor == 1);
}

void TestViewerWindow::menuPanKeepsTheHiddenButtons()
{
    ViewerWindow &w = open();
    w.Picture6_Click();
    // Command2[1] is disabled by hand, to see whether the menu pan touches it.
    w.Command2[1]->setEnabled(false);
    w.mnuzoompan2_Click();
    QCOMPARE(viewerState().panpage, 2);
    QVERIFY(w.mnuzoompan->isEnabled());
    QVERIFY(!w.Command2[1]->isEnabled());   // the menu leaves the buttons as they are
    // Two steps back from page 2 stop at page 1, where going back is disabled.
    w.mnuzoompan_Click();
    w.mnuzoompan_Click();
    QCOMPARE(viewerState().panpage, 1);
    QVERIFY(!w.mnuzoompan->isEnabled());
}

void TestViewerWindow::greyBackdropToggles()
{
    ViewerWindow &w = open();
    // The menu item is not visible, yet its handler still works when called.
    QVERIFY(!w.mnuColorGrey->isVisible());
    // Each click flips the backdrop between grey 240 and white, for the chart and the time label
    // Text3 alike, and the item's check follows.
    w.mnuColorGrey_Click();
    QCOMPARE(w.chart().backdrop(), QColor(240, 240, 240));
    QCOMPARE(backColor(w.Text[3]), QColor(240, 240, 240));
    QVERIFY(w.mnuColorGrey->isChecked());
    w.mnuColorGrey_Click();
    QCOMPARE(w.chart().backdrop(), QColor(255, 255, 255));
    QCOMPARE(backColor(w.Text[3]), QColor(255, 255, 255));
    QVERIFY(!w.mnuColorGrey->isChecked());
}

void TestViewerWindow::tpmPhaseBoxesExcludeEachOther()
{
    ViewerWindow &w = open();
    w.Check15[2]->setChecked(true);
    w.Check15[1]->setChecked(true);
    // With both boxes checked, the mouse-up on one unchecks the other.
    w.Check15_MouseUp(1);
    QVERIFY(w.Check15[1]->isChecked() && !w.Check15[2]->isChecked());
    w.Check15[2]->setChecked(true);
    w.Check15_MouseUp(2);
    QVERIFY(!w.Check15[1]->isChecked() && w.Check15[2]->isChecked());
}

void TestViewerWindow::unitStoreAndReload_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("byMenu");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("depthAtRow6");
    QTest::addColumn<QString>("label");
    // Each row gives the stored units, the way of changing them and the units asked for; the last
    // row asks for the units already shown.
    QTest::newRow("metres to feet by the option") << "metre" << false << "Feet" << "15.1" << "Feet";
    QTest::newRow("feet to metres by the option") << "Feet" << false << "metre" << "4.69" << "metres";
    QTest::newRow("metres to feet by the menu") << "metre" << true << "Feet" << "15.1" << "Feet";
    QTest::newRow("feet to metres by the menu") << "Feet" << true << "metre" << "4.69" << "metres";
    QTest::newRow("feet again by the menu") << "Feet" << true << "Feet" << "15.1" << "Feet";
}

void TestViewerWindow::unitStoreAndReload()
{
    QFETCH(QString, from);
    QFETCH(bool, byMenu);
    QFETCH(QString, to);
    // The stored word is set before opening, so the first load reads it into app().DisplayUnits.
    app().db().execute(QStringLiteral("UPDATE Display SET display = ?"), {from});
    ViewerWindow *before = &open();
    QCOMPARE(app().DisplayUnits, from);
    before->Picture6_Click();   // zoomed: the reload starts again from the whole dive
    const bool feet = to == QLatin1String("Feet");
    // The menu items and the option buttons are the two ways of changing; Option1 is feet and
    // Option2 metres.
    if (byMenu)
        feet ? before->mnuunitsfeet_Click() : before->mnuunitsmeters_Click();
    else
        (feet ? before->Option1 : before->Option2)->setChecked(true);

    // The change is stored in Display and both unit fields follow; the window is unloaded once and
    // loaded again as a new ViewerWindow object.
    QCOMPARE(displayWord(), to);
    QCOMPARE(viewerState().ViewerUnits, to);
    QCOMPARE(app().DisplayUnits, to);
    const QStringList journal = WindowRegistry::instance().journal();
    // Even asking for feet while feet are shown reloads the window.
    QCOMPARE(journal.count(QStringLiteral("unload:rbinterface")), 1);
    QCOMPARE(journal.count(QStringLiteral("load:rbinterface")), 2);
    QCOMPARE(journal.last(), QStringLiteral("load:rbinterface"));
    ViewerWindow *after = viewer();
    QVERIFY(after && after != before);
    // The new window's grid and label use the new units: row 6's depth is 15.1 in feet and 4.69 in
    // metres.
    QTEST(after->gridText(6, 1), "depthAtRow6");
    QTEST(after->lblmaxdepth->text(), "label");
    QCOMPARE(after->Option1->isChecked(), feet);
    QCOMPARE(after->Option2->isChecked(), !feet);
    QCOMPARE(after->mnuunitsfeet->isChecked(), feet);
    QCOMPARE(after->mnuunitsmeters->isChecked(), !feet);
    // The reload comes back unzoomed, showing the whole dive.
    QCOMPARE(viewerState().zoomfactor, 1);
    QCOMPARE(after->chart().chartData().lastRow(), 363);
}

void TestViewerWindow::loadingSetsTheOptionsWithoutStoring()
{
    viewerState().ViewerUnits = QStringLiteral("Feet");
    ViewerWindow &w = open();
    // Loading in feet checks Option1 but leaves the stored word unchanged and starts no reload.
    QVERIFY(w.Option1->isChecked());
    QCOMPARE(displayWord(), QStringLiteral("metre"));
    QCOMPARE(WindowRegistry::instance().journal().count(QStringLiteral("load:rbinterface")), 1);
}

void TestViewerWindow::missingDisplayRowIsAdded()
{
    app().db().execute(QStringLiteral("DELETE FROM Display"));
    ViewerWindow &w = open();
    // With no Display row, the units are empty.
    QCOMPARE(app().DisplayUnits, QString());
    QVERIFY(w.Option2->isChecked());   // anything but "Feet" shows metres
    // Checking feet adds the missing row; the window is fetched again through viewer() afterwards,
    // because a unit change reloads it.
    w.Option1->setChecked(true);
    QCOMPARE(displayWord(), QStringLiteral("Feet"));
    viewer()->Option2->setChecked(true);
    QCOMPARE(displayWord(), QStringLiteral("metre"));   // one row, changed in place
}

void TestViewerWindow::closingKeepsTheMembers()
{
    ViewerWindow &w = open();
    // A zoom, then two pages forward: page 3.
    w.Picture6_Click();
    w.Picture13_Click();
    w.Picture13_Click();
    // Closing clears ViewerOpen and unloads the form, but the state keeps its page and its
    // samples.
    unloadForm<ViewerWindow>();
    QVERIFY(!app().ViewerOpen);
    QVERIFY(!isLoaded<ViewerWindow>());
    QCOMPARE(viewerState().panpage, 3);
    QCOMPARE(viewerState().channels.samplecount, 363);

    showForm<ViewerWindow>();
    QVERIFY(app().ViewerOpen);
    // Opening again starts unzoomed, yet panpage still holds 3 until the next zoom sets it to 1.
    QCOMPARE(viewerState().zoomfactor, 1);
    QCOMPARE(viewerState().panpage, 3);   // not set by the loading
    viewer()->Picture6_Click();
    QCOMPARE(viewerState().panpage, 1);
}

void TestViewerWindow::closingDuringTheReadingCancelsIt()
{
    import(diveOfLines(5000));
    // The 5,000 lines imported above make the reading long enough to pass through the event loop
    // while it runs.
    app().CurrentSystemID = QStringLiteral("QK3");
    bool loadingWhenClosed = false;
    // Runs on the reading's first pass through the event loop, inside showForm: it records whether
    // the window is still loading, then closes it.
    QTimer::singleShot(0, [&] {
        loadingWhenClosed = viewer() && viewer()->loading();
        unloadForm<ViewerWindow>();
    });
    // showForm returns after the close: the window is gone, ViewerOpen is off and no busy cursor
    // is left.
    showForm<ViewerWindow>();
    QVERIFY(loadingWhenClosed);
    QVERIFY(!isLoaded<ViewerWindow>());
    QVERIFY(!app().ViewerOpen);
    QVERIFY(!busyCursorShown());
    // The reading stopped at its first yield, 2000 lines in.
    QVERIFY(viewerState().channels.samplecount < 2010);
    // The next opening reads the whole dive.
    showForm<ViewerWindow>();
    // 5,000 lines give 5,002 samples.
    QCOMPARE(viewerState().channels.samplecount, 5002);
}

QStringList TestViewerWindow::shownDive(ViewerWindow &w)
{
    QStringList shown;
    // The first entry holds the counts, so any difference in them shows at once.
    shown << QStringLiteral("samplecount %1, rows %2")
                 .arg(viewerState().channels.samplecount)
                 .arg(w.gridRows());
    // The rows from 1 on, below the header, and columns 0 to 5, from time to temperature.
    for (int r = 1; r < w.gridRows(); ++r) {
        QStringList cells;
        for (int c = 0; c <= 5; ++c)
            cells << w.gridText(r, c);
        shown << cells.join(QLatin1Char('|'));
    }
    const ChartArray &data = w.chart().chartData();
    shown << QStringLiteral("chart rows %1, depth used %2").arg(data.lastRow()).arg(data.columnUsed(1));
    // Every depth value of the chart, from row 1 to the last row.
    for (int r = 1; r <= data.lastRow(); ++r)
        shown << QString::number(data.at(r, 1));
    shown << QStringLiteral("strip ") + w.txtGas->text();
    for (int k = 1; k <= 5; ++k)
        shown << QStringLiteral("label ") + w.Text[k]->text();
    shown << w.gasList->toPlainText();
    // showpointinfo writes each sample's point text into Text8, which holds the PPO2.
    for (int p = 1; p <= viewerState().channels.samplecount; ++p) {
        w.showpointinfo(p);
        shown << w.Text8->text();
    }
    return shown;
}

// Each opening starts from an empty dive, as a new window does: a dive shows the same, whatever
// dive the viewer showed before it. Dive 1 has three gases and 361 samples; dive 2 one gas and
// samples naming a gas it lacks; dive 3 no "Profile" section.
void TestViewerWindow::everyOpeningStartsFromAnEmptyDive_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("more gases, then fewer") << 1 << 2;
    QTest::newRow("fewer gases, then more") << 2 << 1;
    QTest::newRow("with a profile, then without") << 1 << 3;
    QTest::newRow("without a profile, then with") << 3 << 1;
}

void TestViewerWindow::everyOpeningStartsFromAnEmptyDive()
{
    QFETCH(int, first);
    QFETCH(int, second);
    // ids[0] stays empty, so each dive's number is its index; the three imports run in this order
    // as the array is built.
    const QString ids[4] = {QString(), import(viewerDive(), QStringLiteral("Three.txt")),
                            import(oneGasDive(), QStringLiteral("One.txt")),
                            import(diveWithoutProfile(), QStringLiteral("None.txt"))};
    app().CurrentSystemID = QStringLiteral("QK3");
    // Opening dive 3 brings the "end of file unexpected" box, so that box is expected before every
    // such opening.
    const auto open = [&](int dive) -> ViewerWindow & {
        app().CurrentDiveID = ids[dive];
        if (dive == 3)
            m_log->dialogs().expectBox(QStringLiteral("end of file unexpected"));
        showForm<ViewerWindow>();
        return *viewer();
    };

    // The second dive in a new window.
    const QStringList alone = shownDive(open(second));
    unloadForm<ViewerWindow>();
    // The reference view was taken from a state as fresh as init leaves it; the state is reset
    // again, and the first dive is shown before the second.
    resetViewerState();

    open(first);
    unloadForm<ViewerWindow>();
    ViewerWindow &w = open(second);
    // The second dive must show exactly as it did from the fresh state, whatever the first dive
    // left behind.
    QCOMPARE(shownDive(w), alone);
    // Dive 2 has only gas 0, shown as Air at 56 m; gases 1 and 2 show as empty NX0 entries.
    if (second == 2) {
        // Gas 2 is no gas of this dive: all zero, as in a new window.
        QCOMPARE(w.gasList->toPlainText().split(QLatin1Char('\n')).mid(0, 3),
                 (QStringList{"0: Air  56m  On", "1: NX0  0m  Off", "2: NX0  0m  Off"}));
        // Row 25 holds sample 21, which names gas 2, so its gas reads NX0 and its PPO2 0.00 bar.
        QCOMPARE(w.gridText(25, 2), QStringLiteral("NX0"));
        w.showpointinfo(25);
        QVERIFY2(w.Text8->text().contains(QStringLiteral("PPO2: 0.00bar")), qPrintable(w.Text8->text()));
    }
    if (second == 3) {
        // Without a profile there are no samples: only the header row, no depth, and the last
        // label reads 00:00:00.
        QCOMPARE(viewerState().channels.samplecount, 0);
        QCOMPARE(w.gridRows(), 1);
        QVERIFY(!w.chart().chartData().columnUsed(1));
        QCOMPARE(w.Text[5]->text(), QStringLiteral("00:00:00"));
    }
}

// An interval field holding a number too large to read ("&H" and 17 digits: an overflow) is
// passed over: the dive loads, the time labels keep their texts and the grid has no times.
void TestViewerWindow::intervalTooLargeToReadLeavesTheTimeLabels()
{
    const QString id = import(viewerDive());
    app().db().execute(QStringLiteral("UPDATE main SET Interval = ? WHERE DiveID = ?"),
                       {QStringLiteral("&H11111111111111111"), id});
    app().CurrentSystemID = QStringLiteral("QK3");
    showForm<ViewerWindow>();
    ViewerWindow &w = *viewer();
    // The stored text is shown unchanged in the header box.
    QCOMPARE(w.txtinterval->text(), QStringLiteral("&H11111111111111111"));
    QCOMPARE(w.gridRows(), 364);
    // Row 4's time is empty while its depth still shows.
    QCOMPARE(w.gridText(4, 0), QString());
    QCOMPARE(w.gridText(4, 1), QStringLiteral("0"));
    // Text5 keeps its empty text both before and after the zoom.
    QCOMPARE(w.Text[5]->text(), QString());
    w.Picture6_Click();   // zoomed: the labels are worked out again
    QCOMPARE(viewerState().zoomfactor, 10);
    QCOMPARE(w.Text[5]->text(), QString());
}

void TestViewerWindow::unitChangeDuringTheReadingWaitsForIt()
{
    import(diveOfLines(5000));
    app().CurrentSystemID = QStringLiteral("QK3");
    // loadstage 2 marks the viewer as already loaded before this opening starts.
    viewerState().loadstage = 2;   // as a previous opening left it
    // Fires inside showForm while the dive is being read, asking for feet.
    QTimer::singleShot(0, [] { viewer()->Option1_Click(); });
    showForm<ViewerWindow>();
    // The first loading ran to its end; the change comes after it.
    QCOMPARE(viewerState().channels.samplecount, 5002);
    // showForm returns with all 5,002 samples read, the stored word unchanged and only one load.
    QCOMPARE(displayWord(), QStringLiteral("metre"));
    QCOMPARE(WindowRegistry::instance().journal().count(QStringLiteral("load:rbinterface")), 1);
    // The held-back change runs on the next pass of the event loop: Feet is stored, and the window
    // reloads in feet.
    QCoreApplication::processEvents();
    QCOMPARE(displayWord(), QStringLiteral("Feet"));
    QCOMPARE(WindowRegistry::instance().journal().count(QStringLiteral("load:rbinterface")), 2);
    QCOMPARE(viewer()->lblmaxdepth->text(), QStringLiteral("Feet"));
}

QTEST_MAIN(TestViewerWindow)
#include "tst_viewerwindow.moc"
