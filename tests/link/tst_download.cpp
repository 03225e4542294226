// The download of dives against the simulated instrument: the grid's selection, the selected,
// all, new, single and full-backup downloads and the files they write into `new`, the import
// offer, an instrument that falls silent or answers "PPPPPPPP", and the refusals.

#include "LinkFixture.h"

#include "app/MainWindow.h"
#include "common/AppState.h"
#include "link/DiveListText.h"
#include "platform/CommPort.h"
#include "platform/Grid.h"
#include "platform/RawTextBox.h"
#include "store/DiveFile.h"
#include "store/Maintenance.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace marlune;
using marlune::sim::InstrumentSim;
using marlune::test::LinkCase;
using marlune::test::readFile;
using marlune::test::testData;

namespace {

const QColor kBlue(0, 0, 255);
const QColor kWhite(255, 255, 255);
const QColor kYellow(255, 255, 0);

const QStringList kSoundDives = {
    testData(QStringLiteral("dives/sound-dive.txt")),
    testData(QStringLiteral("dives/sound-dive-2.txt")),
    testData(QStringLiteral("dives/sound-dive-3.txt")),
};

const QString kCountMessage = QStringLiteral("  Dives Downloaded.");
const QString kDownloadError = QStringLiteral("Error downloading.. Click Refresh and try again!");
const QString kImportQuestion = QStringLiteral("It is advised to import downloaded dives into database now. Proceed?");
const QString kManualImport = QStringLiteral("To put dives into database manually, close this PC_Link "
                                             "window. Dives will not be updated while link screen is open!");
const QString kImported = QStringLiteral("Dive(s) put into database.");

// The back colour of a cell, or an invalid colour for the grid's own.
QColor back(const Grid *grid, int row, int column)
{
    return grid->cellBackColor(row, column);
}

bool rowMarked(const Grid *grid, int row)
{
    for (int c = 1; c < grid->cols(); ++c) {
        if (back(grid, row, c) != kBlue || grid->cellForeColor(row, c) != kWhite)
            return false;
    }
    return back(grid, row, 0) != kBlue;
}

bool rowNormal(const Grid *grid, int row)
{
    for (int c = 1; c < grid->cols(); ++c)
        if (back(grid, row, c).isValid())
            return false;
    return true;
}

QList<bool> marks(const Grid *grid)
{
    QList<bool> out;
    for (int r = 1; r < grid->rows(); ++r)
        out << rowMarked(grid, r);
    return out;
}

// A click on the row's start date, scrolled into sight, on whichever part of the grid shows it
// (the heading band for the header row).
void clickRow(LinkWindow &w, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (row >= w.Mgrid->fixedRows())
        w.Mgrid->scrollTo(w.Mgrid->cells().index(row, 2));
    const QPoint at = w.Mgrid->cellRect(row, 2).center();
    QWidget *shown = w.Mgrid->childAt(at);
    QVERIFY(shown);
    QTest::mouseClick(shown, Qt::LeftButton, modifiers, shown->mapFrom(w.Mgrid, at));
}

// What the download writes for dive file `source`: the same file again, as the instrument
// sends the dive's text.
QByteArray diveReply(const QString &source)
{
    QByteArray text = readFile(source);
    return text.mid(14, text.size() - 16);
}

QStringList newFiles(LinkCase &c)
{
    return QDir(c.folder().file(QStringLiteral("new"))).entryList({"*.txt"}, QDir::Files, QDir::Name);
}

// Runs the watcher until the request for the dive is answered whole, then once more.
bool finishDive(LinkCase &c, const QByteArray &reply)
{
    LinkWindow &w = c.window();
    if (!c.waitForReceivedSize(reply.size()))
        return false;
    w.Timer3_Timer();
    return true;
}

// The texts of every message box shown, whole, in order.
QStringList boxTexts(LinkCase &c)
{
    QStringList texts;
    for (const MsgBoxRequest &box : c.folder().dialogs().boxes)
        texts << box.text;
    return texts;
}

} // namespace

class TestDownload : public QObject {
    Q_OBJECT
private slots:
    void requestCharacters_data();
    void requestCharacters();
    void progress_data();
    void progress();

    void selectionByClickShiftCtrl();
    void downloads_data();
    void downloads();
    void yesToTheImportOfferImports();
    void silentInstrumentEndsTheWait_data();
    void silentInstrumentEndsTheWait();
    void lostInstrumentEndsTheDownloadAndComesBack();
    void brokenOffRepliesAreNotCounted_data();
    void brokenOffRepliesAreNotCounted();
    void idleMarkersSkipADive();
    void noSelectionAndNothingNew();
    void singleDiveEndsThroughTheMonitor();
    void downloadButtonEndsAPendingSingleDive();
    void dive74IsNeverRequested();
    void seriesNameLeavingTheFolderIsRefused();
    void singleDiveThatCannotBeWrittenEndsOnce();
    void diveNumberBeyondTheLongRangeWritesNoFile();
    void brokenBackupKeepsItsFirstRecords();
    void backup();
    void backupNeedsConnected();
    void newFolderWatcherStopsAtTheCount();
};

void TestDownload::requestCharacters_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QByteArray>("request");   // empty: no request
    QTest::newRow("dive 1") << "1" << QByteArray("D0");
    QTest::newRow("dive 10") << "10" << QByteArray("D9");
    QTest::newRow("dive 11") << "11" << QByteArray("D:");
    QTest::newRow("dive 208") << "208" << QByteArray("D\xff");
    QTest::newRow("get dives") << "0" << QByteArray("D/");
    QTest::newRow("007") << "007" << QByteArray("D6");
    QTest::newRow("2.5 rounds to even") << "2.5" << QByteArray("D1");
    QTest::newRow("dive 209") << "209" << QByteArray();
    QTest::newRow("dive 74 would be the backup") << "74" << QByteArray();
    QTest::newRow("no number") << "x" << QByteArray();
}

void TestDownload::requestCharacters()
{
    QFETCH(QString, number);
    QFETCH(QByteArray, request);
    QCOMPARE(diveRequest(number).value_or(QByteArray()), request);
}

void TestDownload::progress_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<int>("shown");
    QTest::newRow("1499") << qint64(1499) << 1;
    QTest::newRow("2500 halves to even") << qint64(2500) << 2;
    QTest::newRow("300000") << qint64(300000) << 300;
    QTest::newRow("300500") << qint64(300500) << 300;
    QTest::newRow("301000") << qint64(301000) << 60;
}

void TestDownload::progress()
{
    QFETCH(qint64, bytes);
    QFETCH(int, shown);
    QCOMPARE(downloadProgress(bytes), shown);
}

void TestDownload::selectionByClickShiftCtrl()
{
    LinkCase c;
    QStringList dives = kSoundDives;
    dives << kSoundDives;   // six dives
    LinkWindow &w = c.refreshed(2, dives);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Dive 2 stored: yellow.
    for (int col = 1; col < 12; ++col)
        w.Mgrid->setCellBackColor(2, col, kYellow);

    // A plain click: the stored marking goes, only the clicked row is blue.
    clickRow(w, 4);
    QCOMPARE(marks(w.Mgrid), QList<bool>({false, false, false, true, false, false}));
    QVERIFY(rowNormal(w.Mgrid, 2));
    QCOMPARE(w.CurrentGridRow, 4);
    QCOMPARE(w.Mgrid->col(), 1);

    // Shift extends from the current row, both ends included; Ctrl marks one more.
    clickRow(w, 6, Qt::ShiftModifier);
    QCOMPARE(marks(w.Mgrid), QList<bool>({false, false, false, true, true, true}));
    clickRow(w, 1, Qt::ControlModifier);
    QCOMPARE(marks(w.Mgrid), QList<bool>({true, false, false, true, true, true}));

    // Ctrl never unmarks; a Ctrl drag over rows marks nothing.
    clickRow(w, 2, Qt::ControlModifier);
    clickRow(w, 2, Qt::ControlModifier);
    QCOMPARE(marks(w.Mgrid), QList<bool>({true, true, false, true, true, true}));
    QTest::mousePress(w.Mgrid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      w.Mgrid->cellCentre(3, 2));
    QTest::mouseMove(w.Mgrid->viewport(), w.Mgrid->cellCentre(5, 2));
    QTest::mouseRelease(w.Mgrid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                        w.Mgrid->cellCentre(5, 2));
    QCOMPARE(marks(w.Mgrid), QList<bool>({true, true, false, true, true, true}));

    // A click on the header row changes nothing.
    clickRow(w, 0);
    QCOMPARE(marks(w.Mgrid), QList<bool>({true, true, false, true, true, true}));
}

void TestDownload::downloads_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<int>>("dives");          // dive numbers requested, in order
    QTest::newRow("selected") << "selected" << QList<int>{1, 3};
    QTest::newRow("all") << "all" << QList<int>{1, 2, 3};
    QTest::newRow("new") << "new" << QList<int>{1, 3};
}

void TestDownload::downloads()
{
    QFETCH(QString, kind);
    QFETCH(QList<int>, dives);
    LinkCase c;
    LinkWindow &w = c.refreshed(3, kSoundDives);
    InstrumentSim &instrument = c.instrument(3);
    // Each dive's answer comes a moment after its request, so a tick sees the wait first.
    instrument.setReplyDelay(200);
    w.DiveSeriesName->setText(QStringLiteral("Reef"));

    if (kind == QLatin1String("selected")) {
        w.Mgrid->setRow(1);
        w.Mgrid_MouseUp(1, 0);
        w.Mgrid->setRow(3);
        w.Mgrid_MouseUp(1, 2);
        w.cmddownload_Click();
    } else if (kind == QLatin1String("all")) {
        w.cmddownloadall_Click();
    } else {
        for (int col = 1; col < 12; ++col)
            w.Mgrid->setCellBackColor(2, col, kYellow);
        w.cmddownloadnew_Click();
        QCOMPARE(back(w.Mgrid, 2, 1), kYellow);
    }
    QCOMPARE(app().DiveFileCount, dives.size());
    QVERIFY(!w.DownloadIdle);
    QVERIFY(w.Timer5->isActive());

    c.folder().dialogs().expectBox(QString::number(dives.size()) + kCountMessage);
    c.folder().dialogs().expectBox(kImportQuestion, MsgAnswer::No);
    c.folder().dialogs().expectBox(kManualImport);
    for (int i = 0; i < dives.size(); ++i) {
        const int n = dives.at(i);
        QCOMPARE(w.startdivenum->text(), QString::number(n));
        QCOMPARE(w.downloadingdive->text(), QString::number(n));
        QVERIFY(w.Timer3->isActive());
        QVERIFY(QTest::qWaitFor([&] { return instrument.commands().size() == i + 1; }, 3000));
        QCOMPARE(instrument.commands().last(), QByteArray("D") + char(n + 47));
        // A tick before the end shows the wait panel.
        w.Timer3_Timer();
        QVERIFY(shown(w.Frame5));
        QVERIFY(shown(w.TXTWait[1]));
        QVERIFY(!w.cmdstore->isEnabled());
        QVERIFY(finishDive(c, diveReply(kSoundDives.at(n - 1))));
        QVERIFY(rowNormal(w.Mgrid, n));
    }
    QVERIFY(!w.Timer3->isActive());
    QVERIFY(!shown(w.Frame5));
    QVERIFY(!shown(w.TXTWait[1]));
    QCOMPARE(c.folder().dialogs().pending(), 0);

    QStringList expected;
    for (int n : dives)
        expected << QStringLiteral("Reef%1.txt").arg(n);
    expected.sort();
    QCOMPARE(newFiles(c), expected);
    for (int n : dives)
        QCOMPARE(readFile(c.folder().file(QStringLiteral("new/Reef%1.txt").arg(n))),
                 readFile(kSoundDives.at(n - 1)));
    QCOMPARE(instrument.commands().size(), dives.size());
    QVERIFY(isLoaded<LinkWindow>());
}

void TestDownload::yesToTheImportOfferImports()
{
    LinkCase c;
    LinkWindow &w = c.refreshed(4, kSoundDives);
    LinkWindow *first = &w;
    // The dive log as the start-up maintenance leaves it.
    QVERIFY(widenTables());
    c.folder().dialogs().expectBox(QStringLiteral("3") + kCountMessage);
    c.folder().dialogs().expectBox(kImportQuestion, MsgAnswer::Yes);
    c.folder().dialogs().expectBox(kImported);
    w.cmddownloadall_Click();
    for (int n = 1; n <= 3; ++n)
        QVERIFY(finishDive(c, diveReply(kSoundDives.at(n - 1))));
    QCOMPARE(c.folder().dialogs().pending(), 0);

    // The files went into the database: new is empty, one row per file.
    QVERIFY(newFiles(c).isEmpty());
    AppState &s = app();
    Recordset rows;
    rows.open(s.db(), QStringLiteral("SELECT Location, Startcode, Interval, dbtxtname FROM main ORDER BY Startcode"));
    QStringList found;
    for (int n = 1; !rows.eof(); rows.moveNext(), ++n) {
        found << rows.text(0) + QLatin1Char(' ') + rows.text(1) + QLatin1Char(' ') + rows.text(2);
        // The viewer's copy is the downloaded file.
        QCOMPARE(readFile(c.folder().file(QStringLiteral("dbtxt/") + rows.text(3))),
                 readFile(kSoundDives.at(n - 1)));
    }
    QCOMPARE(found, QStringList({"MyLatestDives1.txt 995278354 10",
                                 "MyLatestDives2.txt 995360405 10",
                                 "MyLatestDives3.txt 995371200 5"}));
    // The link window was unloaded; the watcher's last step loaded it again, hidden.
    QVERIFY(WindowRegistry::instance().journal().contains(QStringLiteral("unload:PC_Link_1")));
    QVERIFY(isLoaded<LinkWindow>());
    QVERIFY(&c.window() != first);
    QVERIFY(!c.window().isVisible());
    QVERIFY(form<MainWindow>().isVisible());
}

void TestDownload::silentInstrumentEndsTheWait_data()
{
    QTest::addColumn<bool>("backup");
    QTest::newRow("chosen dives") << false;
    QTest::newRow("full backup") << true;
}

// An instrument that falls silent ends the wait after the silence limit, counted from the last
// byte or request, with the download's message; what was written stays.
void TestDownload::silentInstrumentEndsTheWait()
{
    QFETCH(bool, backup);
    QCOMPARE(LinkWindow::DownloadSilenceMsecs, qint64(60000));
    LinkCase c;
    LinkWindow &w = c.refreshed(5, kSoundDives);
    InstrumentSim &instrument = c.instrument(5);
    QCOMPARE(w.DownloadSilenceLimit, LinkWindow::DownloadSilenceMsecs);
    qint64 now = 1000;
    w.ClockMsecs = [&now] { return now; };

    if (backup) {
        instrument.sendPresence();
        QVERIFY(c.waitForReceived("PPP"));
        w.Timer1_Timer();
        QCOMPARE(w.AFLabel3->text(), QStringLiteral("Connected"));
        instrument.setSilent(true);
        w.mnubackdive_Click();
    } else {
        w.cmddownloadall_Click();
        QVERIFY(c.waitForReceivedSize(diveReply(kSoundDives.at(0)).size()));
        // The instrument falls silent mid-download, after the first dive and before the
        // second request.
        instrument.setSilent(true);
        now += 40000;
        w.Timer3_Timer();
        QCOMPARE(w.FieldValue, QStringLiteral("D1"));
    }
    const qint64 waitFrom = now;
    now = waitFrom + LinkWindow::DownloadSilenceMsecs - 1;
    w.Timer3_Timer();
    QVERIFY(w.Timer3->isActive());
    QVERIFY(shown(w.Frame5));
    QVERIFY(shown(w.TXTWait[1]));
    QVERIFY(!w.cmdstore->isEnabled());
    QVERIFY(c.folder().dialogs().boxes.isEmpty());

    now = waitFrom + LinkWindow::DownloadSilenceMsecs;
    c.folder().dialogs().expectBox(kDownloadError);
    w.Timer3_Timer();
    QCOMPARE(boxTexts(c), QStringList{kDownloadError});
    QVERIFY(!w.Timer3->isActive());
    QCOMPARE(w.BackupMode, 0);
    QVERIFY(!shown(w.Frame5));
    QVERIFY(!shown(w.TXTWait[1]));
    for (QPushButton *b : {w.cmdstore, w.cmddownload, w.cmddownloadall, w.cmddownloadnew})
        QVERIFY(b->isEnabled());
    if (backup) {
        QVERIFY(newFiles(c).isEmpty());
    } else {
        QCOMPARE(newFiles(c), QStringList{"MyLatestDives1.txt"});
        QCOMPARE(readFile(c.folder().file(QStringLiteral("new/MyLatestDives1.txt"))), readFile(kSoundDives.at(0)));
        // The dives not downloaded stay marked for another try.
        QCOMPARE(marks(w.Mgrid), QList<bool>({false, true, true}));
    }
}

// The instrument goes away in the middle of a dive: the download ends with its message after the
// silence limit and the dive written before stays; the status turns "Not Connected". Back on
// the same port, the dives still marked come with Get Selected Dives.
void TestDownload::lostInstrumentEndsTheDownloadAndComesBack()
{
    LinkCase c;
    LinkWindow &w = c.refreshed(7, kSoundDives);
    InstrumentSim &instrument = c.instrument(7);
    qint64 now = 1000;
    w.ClockMsecs = [&now] { return now; };
    instrument.setCutDive(2, 300);

    w.cmddownloadall_Click();
    QVERIFY(finishDive(c, diveReply(kSoundDives.at(0))));
    QCOMPARE(w.FieldValue, QStringLiteral("D1"));
    QVERIFY(c.waitForReceivedSize(300));
    instrument.stop();
    QCoreApplication::processEvents();
    w.Timer3_Timer();
    QVERIFY(w.Timer3->isActive());
    QVERIFY(w.MSComm1->isOpen());

    now += LinkWindow::DownloadSilenceMsecs;
    c.folder().dialogs().expectBox(kDownloadError);
    w.Timer3_Timer();
    QCOMPARE(boxTexts(c), QStringList{kDownloadError});
    QVERIFY(!w.Timer3->isActive());
    QVERIFY(!shown(w.TXTWait[1]));
    QCOMPARE(newFiles(c), QStringList{"MyLatestDives1.txt"});
    QCOMPARE(readFile(c.folder().file(QStringLiteral("new/MyLatestDives1.txt"))), readFile(kSoundDives.at(0)));
    QCOMPARE(marks(w.Mgrid), QList<bool>({false, true, true}));

    // Nothing came in the 51 monitor ticks after the last request.
    for (int tick = 1; tick <= 51; ++tick) {
        QCoreApplication::processEvents();
        w.Timer1_Timer();
    }
    QCOMPARE(w.AFLabel3->text(), QStringLiteral("Not Connected"));

    // Back, whole dives this time.
    instrument.setCutDive(0, 0);
    instrument.clearLog();
    QString error;
    QVERIFY2(instrument.start(c.folder().path(), 7, &error), qPrintable(error));
    c.folder().dialogs().expectBox(QStringLiteral("2") + kCountMessage);
    c.folder().dialogs().expectBox(kImportQuestion, MsgAnswer::No);
    c.folder().dialogs().expectBox(kManualImport);
    w.cmddownload_Click();
    QVERIFY(finishDive(c, diveReply(kSoundDives.at(1))));
    QVERIFY(finishDive(c, diveReply(kSoundDives.at(2))));
    QCOMPARE(c.folder().dialogs().pending(), 0);
    QCOMPARE(instrument.commands(), QList<QByteArray>({"D1", "D2"}));
    QCOMPARE(newFiles(c), QStringList({"MyLatestDives1.txt", "MyLatestDives2.txt", "MyLatestDives3.txt"}));
    for (int n = 2; n <= 3; ++n)
        QCOMPARE(readFile(c.folder().file(QStringLiteral("new/MyLatestDives%1.txt").arg(n))),
                 readFile(kSoundDives.at(n - 1)));
}

void TestDownload::brokenOffRepliesAreNotCounted_data()
{
    QTest::addColumn<int>("cutDive");           // 0: every dive's reply breaks off
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("messages");
    const QString question = kImportQuestion;
    QTest::newRow("the second of three")
        << 2 << QStringList{"MyLatestDives1.txt", "MyLatestDives3.txt"}
        << QStringList{"2" + kCountMessage, "These dives were not saved, their replies broke off: Dive2",
                       question, kManualImport};
    // Nothing written: nothing to import, so no offer.
    QTest::newRow("all three")
        << 0 << QStringList{}
        << QStringList{"0" + kCountMessage,
                       "These dives were not saved, their replies broke off: Dive1, Dive2, Dive3"};
}

// A reply that breaks off and ends in the idle markers writes no file: the count, its message
// and the import offer cover the dives written, and the others are named in one message.
void TestDownload::brokenOffRepliesAreNotCounted()
{
    QFETCH(int, cutDive);
    QFETCH(QStringList, written);
    QFETCH(QStringList, messages);
    LinkCase c;
    LinkWindow &w = c.refreshed(15, kSoundDives);
    InstrumentSim &instrument = c.instrument(15);
    if (cutDive)
        instrument.setCutDive(cutDive, 300);
    else
        instrument.setCutAfter(300);
    for (const QString &text : messages)
        c.folder().dialogs().expectBox(text, text == kImportQuestion ? MsgAnswer::No : MsgAnswer::Ok);
    w.cmddownloadall_Click();
    for (int n = 1; n <= 3; ++n) {
        QVERIFY(QTest::qWaitFor([&] { return instrument.commands().size() == n; }, 3000));
        const bool cut = cutDive == 0 || cutDive == n;
        if (!cut) {
            QVERIFY(finishDive(c, diveReply(kSoundDives.at(n - 1))));
            continue;
        }
        QVERIFY(c.waitForReceivedSize(300));
        w.Timer3_Timer();
        QVERIFY(w.Timer3->isActive());   // a cut reply alone is not the end
        // The instrument goes back to its presence markers; three add up to the idle marker.
        for (int marker = 1; marker <= 3; ++marker) {
            instrument.sendPresence();
            QVERIFY(c.waitForReceivedSize(300 + 3 * marker));
        }
        QVERIFY(w.ReceiveBuffer.contains(IdleRunMarker));
        QVERIFY(!w.ReceiveBuffer.contains(ListEndMarker));
        w.Timer3_Timer();
    }
    QVERIFY(!w.Timer3->isActive());
    QCOMPARE(boxTexts(c), messages);
    QCOMPARE(c.folder().dialogs().pending(), 0);
    QCOMPARE(w.DivesReceived, written.size());
    QCOMPARE(newFiles(c), written);
}

void TestDownload::idleMarkersSkipADive()
{
    LinkCase c;
    LinkWindow &w = c.refreshed(6, kSoundDives);
    InstrumentSim &instrument = c.instrument(6);
    // The second row names a dive the instrument does not have: it answers "PPPPPPPP".
    w.Mgrid->setTextMatrix(2, 0, QStringLiteral("Dive9"));
    // Only the dives written are counted; the one not written is named.
    const QStringList messages = {"2" + kCountMessage,
                                  "These dives were not saved, their replies broke off: Dive9",
                                  kImportQuestion, kManualImport};
    c.folder().dialogs().expectBox(messages.at(0));
    c.folder().dialogs().expectBox(messages.at(1));
    c.folder().dialogs().expectBox(kImportQuestion, MsgAnswer::No);
    c.folder().dialogs().expectBox(kManualImport);
    w.cmddownloadall_Click();
    QVERIFY(finishDive(c, diveReply(kSoundDives.at(0))));
    QVERIFY(finishDive(c, IdleRunMarker));
    QVERIFY(rowNormal(w.Mgrid, 2));
    QVERIFY(finishDive(c, diveReply(kSoundDives.at(2))));
    QCOMPARE(instrument.commands(), QList<QByteArray>({"D0", "D8", "D2"}));
    QCOMPARE(newFiles(c), QStringList({"MyLatestDives1.txt", "MyLatestDives3.txt"}));
    QCOMPARE(c.folder().dialogs().pending(), 0);
    QCOMPARE(boxTexts(c), messages);
}

void TestDownload::noSelectionAndNothingNew()
{
    LinkCase c;
    LinkWindow &w = c.refreshed(7, kSoundDives);
    InstrumentSim &instrument = c.instrument(7);
    c.folder().dialogs().expectBox(QStringLiteral("No dive(s) selected"));
    w.cmddownload_Click();
    QCOMPARE(c.folder().dialogs().pending(), 0);
    QVERIFY(w.Timer5->isActive());
    QVERIFY(!w.Timer3->isActive());

    // Every dive stored: Get New Dives sends nothing and says nothing.
    for (int r = 1; r <= 3; ++r)
        for (int col = 1; col < 12; ++col)
            w.Mgrid->setCellBackColor(r, col, kYellow);
    w.cmddownloadnew_Click();
    QVERIFY(!w.Timer3->isActive());
    QVERIFY(c.settle());
    QVERIFY(instrument.receivedBytes().isEmpty());
    QCOMPARE(c.folder().dialogs().boxes.size(), 1);
}

void TestDownload::singleDiveEndsThroughTheMonitor()
{
    LinkCase c;
    LinkWindow &w = c.refreshed(8, kSoundDives);
    InstrumentSim &instrument = c.instrument(8);
    w.DiveSeriesName->setText(QString());
    w.startdivenum->setText(QStringLiteral("002"));
    w.Command1_Click();
    QCOMPARE(w.SingleDiveMode, 1);
    QVERIFY(!w.Timer3->isActive());
    QVERIFY(c.waitForReceivedSize(diveReply(kSoundDives.at(1)).size()));
    QCOMPARE(instrument.commands(), QList<QByteArray>{"D1"});
    w.Timer1_Timer();
    QCOMPARE(w.SingleDiveMode, 0);
    QCOMPARE(w.DiveCount->text(), QStringLiteral("1"));
    QCOMPARE(newFiles(c), QStringList{"2.txt"});
    QCOMPARE(readFile(c.folder().file(QStringLiteral("new/2.txt"))), readFile(kSoundDives.at(1)));
    // A later tick with "End" still in the buffer writes nothing more.
    w.Timer1_Timer();
    QCOMPARE(w.DiveCount->text(), QStringLiteral("1"));

    // "Get Dives" asks for dive 0; this instrument has none and falls back to its markers.
    w.Command9_Click();
    QCOMPARE(w.startdivenum->text(), QStringLiteral("0"));
    QVERIFY(c.waitForReceived(IdleRunMarker));
    QCOMPARE(instrument.commands(), QList<QByteArray>({"D1", "D/"}));
    w.Timer1_Timer();
    QCOMPARE(newFiles(c), QStringList{"2.txt"});
}

void TestDownload::downloadButtonEndsAPendingSingleDive()
{
    LinkCase c;
    LinkWindow &w = c.refreshed(9, kSoundDives);
    InstrumentSim &instrument = c.instrument(9);
    // A Get Dive whose reply never ended, then Get All Dives.
    w.startdivenum->setText(QStringLiteral("1"));
    instrument.setSilent(true);
    w.Command1_Click();
    QCOMPARE(w.SingleDiveMode, 1);
    QVERIFY(c.settle());
    instrument.setSilent(false);
    c.folder().dialogs().expectBox(QStringLiteral("3") + kCountMessage);
    c.folder().dialogs().expectBox(kImportQuestion, MsgAnswer::No);
    c.folder().dialogs().expectBox(kManualImport);
    w.cmddownloadall_Click();
    QCOMPARE(w.SingleDiveMode, 0);
    QVERIFY(c.waitForReceivedSize(diveReply(kSoundDives.at(0)).size()));
    // The monitor sees the "End" first: it neither writes nor requests.
    w.Timer1_Timer();
    QCOMPARE(w.DiveCount->text(), QString());
    for (int n = 1; n <= 3; ++n) {
        if (n > 1)
            QVERIFY(c.waitForReceivedSize(diveReply(kSoundDives.at(n - 1)).size()));
        w.Timer3_Timer();
    }
    // Each dive was asked for once (the silent instrument did not take the Get Dive).
    QCOMPARE(instrument.commands(), QList<QByteArray>({"D0", "D1", "D2"}));
    QCOMPARE(w.DivesReceived, 3);
    QCOMPARE(c.folder().dialogs().pending(), 0);
}

void TestDownload::dive74IsNeverRequested()
{
    LinkCase c;
    LinkWindow &w = c.refreshed(10, kSoundDives);
    InstrumentSim &instrument = c.instrument(10);
    // Get Dive: nothing goes out.
    w.startdivenum->setText(QStringLiteral("74"));
    w.Command1_Click();
    QCOMPARE(w.SingleDiveMode, 0);
    // A marked row of dive 74: the download's message, nothing goes out.
    w.Mgrid->setTextMatrix(1, 0, QStringLiteral("Dive74"));
    w.Mgrid->setRow(1);
    w.Mgrid_MouseUp(1, 0);
    c.folder().dialogs().expectBox(kDownloadError);
    w.cmddownload_Click();
    QCOMPARE(c.folder().dialogs().pending(), 0);
    QVERIFY(!w.Timer3->isActive());
    // Reached by the watcher after another dive: the download stops with the message.
    w.Mgrid->setTextMatrix(1, 0, QStringLiteral("Dive1"));
    w.Mgrid->setTextMatrix(2, 0, QStringLiteral("Dive74"));
    c.folder().dialogs().expectBox(kDownloadError);
    w.cmddownloadall_Click();
    QVERIFY(finishDive(c, diveReply(kSoundDives.at(0))));
    QCOMPARE(c.folder().dialogs().pending(), 0);
    QVERIFY(!w.Timer3->isActive());
    QVERIFY(c.settle());
    QCOMPARE(instrument.commands(), QList<QByteArray>{"D0"});
    QCOMPARE(newFiles(c), QStringList{"MyLatestDives1.txt"});
}

void TestDownload::seriesNameLeavingTheFolderIsRefused()
{
    LinkCase c;
    LinkWindow &w = c.refreshed(11, kSoundDives);
    const QString outside = c.folder().file(QStringLiteral("Reef1.txt"));
    const QByteArray reply = diveReply(kSoundDives.at(0));
    for (const QString &name : {QStringLiteral("../Reef"), QStringLiteral("..\\Reef"), QStringLiteral("a/b")}) {
        // The watcher: the download's message, no file; the download stops.
        w.DiveSeriesName->setText(name);
        w.Mgrid->setRow(1);
        w.Mgrid_MouseUp(1, 0);
        c.folder().dialogs().expectBox(kDownloadError);
        w.cmddownload_Click();
        QVERIFY(finishDive(c, reply));
        QCOMPARE(c.folder().dialogs().pending(), 0);
        QVERIFY(!w.Timer3->isActive());
    }
    // The monitor's single dive: the same message once, and the single dive ends.
    for (int r = 1; r < w.Mgrid->rows(); ++r) {
        for (int col = 1; col < w.Mgrid->cols(); ++col)
            w.Mgrid->setCellBackColor(r, col, QColor());
    }
    w.startdivenum->setText(QStringLiteral("1"));
    w.Command1_Click();
    QVERIFY(c.waitForReceivedSize(reply.size()));
    c.folder().dialogs().expectBox(kDownloadError);
    w.Timer1_Timer();
    w.Timer1_Timer();
    QCOMPARE(c.folder().dialogs().pending(), 0);
    QCOMPARE(w.SingleDiveMode, 0);

    QVERIFY(newFiles(c).isEmpty());
    QVERIFY(!QFile::exists(outside));
    QCOMPARE(c.folder().dialogs().boxes.size(), 4);
}

void TestDownload::singleDiveThatCannotBeWrittenEndsOnce()
{
    LinkCase c;
    LinkWindow &w = c.refreshed(13, kSoundDives);
    // Without the `new` folder the dive file cannot be written.
    QVERIFY(QDir(c.folder().file(QStringLiteral("new"))).removeRecursively());
    const QString before = w.DiveCount->text();
    w.startdivenum->setText(QStringLiteral("1"));
    w.Command1_Click();
    QVERIFY(c.waitForReceivedSize(diveReply(kSoundDives.at(0)).size()));
    c.folder().dialogs().expectBox(kDownloadError);
    for (int tick = 0; tick < 4; ++tick)
        w.Timer1_Timer();
    QCOMPARE(c.folder().dialogs().boxes.size(), 1);
    QCOMPARE(w.SingleDiveMode, 0);
    QCOMPARE(w.DiveCount->text(), before);
}

// The dive number edited to the fuzzer's "1e30" while the reply arrived: no file name can be
// made, as for a number that is no number; the download's message once, the single dive ends.
void TestDownload::diveNumberBeyondTheLongRangeWritesNoFile()
{
    LinkCase c;
    LinkWindow &w = c.refreshed(16, kSoundDives);
    w.DiveSeriesName->setText(QString());
    w.startdivenum->setText(QStringLiteral("1"));
    w.Command1_Click();
    QVERIFY(c.waitForReceivedSize(diveReply(kSoundDives.at(0)).size()));
    w.startdivenum->setText(QStringLiteral("1e30"));
    c.folder().dialogs().expectBox(kDownloadError);
    for (int tick = 0; tick < 3; ++tick)
        w.Timer1_Timer();
    QCOMPARE(c.folder().dialogs().boxes.size(), 1);
    QCOMPARE(w.SingleDiveMode, 0);
    QVERIFY(newFiles(c).isEmpty());
}

void TestDownload::brokenBackupKeepsItsFirstRecords()
{
    LinkCase c;
    LinkWindow &w = c.refreshed(14, kSoundDives);
    InstrumentSim &instrument = c.instrument(14);
    instrument.sendPresence();
    QVERIFY(c.waitForReceived("PPP"));
    w.Timer1_Timer();
    QCOMPARE(w.AFLabel3->text(), QStringLiteral("Connected"));

    // The reply breaks off inside its third record; the presence markers that follow add up
    // to the idle marker, which ends the wait.
    const int firstTwo = diveReply(kSoundDives.at(0)).size() + diveReply(kSoundDives.at(1)).size();
    instrument.setCutAfter(firstTwo + 200);
    w.mnubackdive_Click();
    QVERIFY(c.waitForReceivedSize(firstTwo + 200));
    QVERIFY(QTest::qWaitFor([&] {
        instrument.sendPresence();
        return w.ReceiveBuffer.contains(IdleRunMarker);
    }, 5000));
    QVERIFY(!w.ReceiveBuffer.contains("backsenddone"));
    c.folder().dialogs().expectBox(kDownloadError);
    w.Timer3_Timer();
    QCOMPARE(c.folder().dialogs().pending(), 0);
    QCOMPARE(c.folder().dialogs().boxes.size(), 1);
    // The records before the break stay in new; no count, no import.
    QCOMPARE(newFiles(c), QStringList({"backdive1.txt", "backdive2.txt"}));
    QVERIFY(!w.Timer3->isActive());
}

void TestDownload::backup()
{
    LinkCase c;
    LinkWindow &w = c.refreshed(12, kSoundDives);
    InstrumentSim &instrument = c.instrument(12);
    QVERIFY(widenTables());
    // The backup needs the status "Connected".
    instrument.sendPresence();
    QVERIFY(c.waitForReceived("PPP"));
    w.Timer1_Timer();
    QCOMPARE(w.AFLabel3->text(), QStringLiteral("Connected"));

    w.mnubackdive_Click();
    QCOMPARE(w.BackupMode, 1);
    QCOMPARE(w.FieldValue, QStringLiteral("Dy"));
    QVERIFY(c.waitForReceived("backsenddone"));
    QVERIFY(c.waitForReceived(IdleRunMarker));
    c.folder().dialogs().expectBox(QStringLiteral("3") + kCountMessage);
    c.folder().dialogs().expectBox(kImported);
    w.Timer3_Timer();
    QCOMPARE(c.folder().dialogs().pending(), 0);
    QCOMPARE(instrument.commands(), QList<QByteArray>{"Dy"});
    // Imported without a question: each record was a file in new, now in the dive log.
    QVERIFY(newFiles(c).isEmpty());
    QStringList copies = QDir(c.folder().file(QStringLiteral("old")))
                             .entryList({"backdive*.txt"}, QDir::Files, QDir::Name);
    QCOMPARE(copies, QStringList({"backdive1.txt", "backdive2.txt", "backdive3.txt"}));
    for (int k = 1; k <= 3; ++k) {
        const QByteArray reply = diveReply(kSoundDives.at(k - 1));
        const QByteArray record = reply.left(reply.indexOf("End") + 3);
        QCOMPARE(readFile(c.folder().file(QStringLiteral("old/backdive%1.txt").arg(k))),
                 framedDiveFile(record));
    }
    Recordset rows;
    rows.open(app().db(), QStringLiteral("SELECT Startcode FROM main ORDER BY Startcode"));
    QCOMPARE(rows.recordCount(), 3);
    QVERIFY(!isLoaded<LinkWindow>() || &c.window() != &w);
}

void TestDownload::backupNeedsConnected()
{
    LinkCase c;
    LinkWindow &w = c.refreshed(13, kSoundDives);
    for (const char *status : {"Data Updated", "Command Sent.."}) {
        w.setStatus(QString::fromLatin1(status));
        c.folder().dialogs().expectBox(QStringLiteral("QK not connected\r\nCheck connection tips"));
        w.mnubackdive_Click();
        QCOMPARE(c.folder().dialogs().pending(), 0);
        QCOMPARE(w.BackupMode, 0);
        QVERIFY(!w.Timer3->isActive());
    }
    QVERIFY(c.settle());
    QVERIFY(c.instrument(13).receivedBytes().isEmpty());
}

void TestDownload::newFolderWatcherStopsAtTheCount()
{
    LinkCase c;
    LinkWindow &w = c.load();
    w.Timer5->start();
    app().DiveFileCount = 2;
    QVERIFY(marlune::test::writeFile(c.folder().file(QStringLiteral("new/a.txt")), "x"));
    w.Timer5_Timer();
    QVERIFY(w.Timer5->isActive());
    QCOMPARE(w.File1->count(), 1);
    QVERIFY(marlune::test::writeFile(c.folder().file(QStringLiteral("new/b.txt")), "x"));
    QVERIFY(marlune::test::writeFile(c.folder().file(QStringLiteral("new/c.bmp")), "x"));
    w.Timer5_Timer();
    QCOMPARE(w.File1->count(), 2);
    QVERIFY(!w.Timer5->isActive());
}

QTEST_MAIN(TestDownload)
#include "tst_download.moc"
