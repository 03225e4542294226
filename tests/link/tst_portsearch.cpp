// The port search against simulated instruments: the find on the linked port, the first of
// two, comport.txt, the hand-over on boot markers, the restarts and the connection tips.

#include "LinkFixture.h"

#include "app/MainWindow.h"
#include "app/TipsWindow.h"
#include "common/AppState.h"
#include "link/ComPortFile.h"
#include "platform/CommPort.h"
#include "platform/RawTextBox.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include "platform/Grid.h"
#include <QTest>
#include <QTimer>

using namespace marlune;
using marlune::sim::InstrumentSim;
using marlune::test::LinkCase;

Q_DECLARE_METATYPE(marlune::sim::InstrumentSim::BootMarker)

namespace {

QByteArray record(const QByteArray &text)
{
    return QByteArray(1, char(text.size())) + QByteArray(1, '\0') + text;
}

bool anyScanPortOpen(LinkWindow &w)
{
    for (CommPort *p : w.MSComm2)
        if (p->isOpen())
            return true;
    return false;
}

bool tipsShown()
{
    return isLoaded<TipsWindow>() && form<TipsWindow>().isVisible();
}

} // namespace

class TestPortSearch : public QObject {
    Q_OBJECT
private slots:
    void findsTheInstrumentOnItsLinkedPort();
    void firstOfTwoPortsWins();
    void fixedFilesNeverGoThroughAPlantedLink_data();
    void fixedFilesNeverGoThroughAPlantedLink();
    void unchangedPortIsNotRewritten();
    void markerSplitOverTwoReadsIsFound();
    void presenceGoesBeforeBootMarkers();
    void bootMarkersHandOverToReprogramming_data();
    void bootMarkersHandOverToReprogramming();
    void bootMarkersWithoutSavedPortStopTheSearch();
    void restartsAfterElevenFruitlessTicksAndShowsTipsOnce();
    void instrumentAttachedLaterIsFoundAfterTheRestart_data();
    void instrumentAttachedLaterIsFoundAfterTheRestart();
    void tipsAlreadyShowingWaitForALaterRestart();
    void findAgainWhileConnected();
    void helpMenuShowsTips();
};

void TestPortSearch::findsTheInstrumentOnItsLinkedPort()
{
    LinkCase c;
    c.instrument(12);
    QFile::remove(c.comPortFile());
    LinkWindow &w = c.load();
    QVERIFY(w.MSComm2[12]->isOpen());
    QCOMPARE(w.MSComm2[12]->settings(), QStringLiteral("9600,n,8,1"));
    // Numbers without a link take no part.
    QVERIFY(!w.MSComm2[11]->isOpen());

    QVERIFY(c.findInstrument(12));
    QCOMPARE(w.MSComm1->portNumber(), 12);
    QCOMPARE(w.AFLabel3->text(), QStringLiteral("Connecting.."));
    QVERIFY(!w.Timer8->isActive());
    QCOMPARE(w.Label8->text(), QString());
    QVERIFY(!anyScanPortOpen(w));
    // The found port is saved, byte for byte.
    QCOMPARE(test::readFile(c.comPortFile()), test::readFile(test::testData("link/comport-12.txt")));
    QVERIFY(c.connect());
}

void TestPortSearch::firstOfTwoPortsWins()
{
    LinkCase c;
    c.instrument(5);
    c.instrument(2);
    LinkWindow &w = c.load();
    QVERIFY(c.waitForScanText(5, "PPP"));
    QVERIFY(c.waitForScanText(2, "PPP"));
    w.Timer8_Timer();
    QCOMPARE(w.ComNum->text(), QStringLiteral("2"));
    QVERIFY(w.MSComm1->isOpen());
    QVERIFY(!w.MSComm2[5]->isOpen());
    QString saved;
    QVERIFY(readComPortRecord(c.comPortFile(), &saved));
    QCOMPARE(saved, QStringLiteral("2"));
}

void TestPortSearch::fixedFilesNeverGoThroughAPlantedLink_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("comport.txt, link to a file") << "comport.txt" << true;
    QTest::newRow("comport.txt, link to no file yet") << "comport.txt" << false;
    QTest::newRow("gdata.txt, link to a file") << "gdata.txt" << true;
    QTest::newRow("gdata.txt, link to no file yet") << "gdata.txt" << false;
}

// The window reads comport.txt and gdata.txt as it loads (making each when missing) and saves
// the port the search found in comport.txt: a link planted under either name is never followed,
// so the file it points at outside the folder stays as it was, or is never made.
void TestPortSearch::fixedFilesNeverGoThroughAPlantedLink()
{
    QFETCH(QString, file);
    QFETCH(bool, targetExists);
    LinkCase c;
    c.instrument(12);
    const QString path = c.folder().file(file);
    const test::PlantedLink link(path, targetExists);
    LinkWindow &w = c.load();
    // What the link points at is not taken for the file's bytes.
    QCOMPARE(w.ComNum->text(), QString());
    if (file == QLatin1String("gdata.txt"))
        QCOMPARE(w.Text7->text(), QString());
    QVERIFY(c.findInstrument(12));
    QCOMPARE(w.MSComm1->portNumber(), 12);
    unloadForm<LinkWindow>();
    if (file == QLatin1String("comport.txt")) {
        // The found port went into a plain file in the link's place.
        QString why;
        QVERIFY2(link.replaced(&why), qPrintable(why));
        QCOMPARE(test::readFile(path), test::readFile(test::testData("link/comport-12.txt")));
    } else {
        // gdata.txt is only read: the link stays, and nothing went through it.
        const QFileInfo outside(QFileInfo(path).symLinkTarget());
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(outside.exists(), targetExists);
        if (targetExists)
            QCOMPARE(test::readFile(outside.filePath()), QByteArray(test::PlantedLink::OutsideBytes));
    }
}

void TestPortSearch::unchangedPortIsNotRewritten()
{
    LinkCase c;
    InstrumentSim &instrument = c.instrument(5);
    // Bytes after the record show whether the file was written again.
    const QByteArray stored = record("5") + "tail";
    QVERIFY(test::writeFile(c.comPortFile(), stored));
    instrument.clearLog();
    LinkWindow &w = c.load();
    // The saved port opened during loading (status "Connecting.."), then the search closed it.
    QVERIFY(!w.MSComm1->isOpen());
    QVERIFY(c.findInstrument(5));
    QCOMPARE(test::readFile(c.comPortFile()), stored);
    unloadForm<LinkWindow>();
    QCOMPARE(test::readFile(c.comPortFile()), stored);
}

void TestPortSearch::markerSplitOverTwoReadsIsFound()
{
    LinkCase c;
    LinkWindow &w = c.load();
    w.ScanBuffer[7] = "\x81PP";
    w.Timer8_Timer();
    QCOMPARE(w.Label8->text(), QStringLiteral("Scanning.."));
    QCOMPARE(w.ScanTicks, 1);
    QVERIFY(w.Timer8->isActive());
    w.ScanBuffer[7] += "P";
    w.Timer8_Timer();
    QCOMPARE(w.ComNum->text(), QStringLiteral("7"));
    QCOMPARE(w.Label8->text(), QString());
    QVERIFY(!w.Timer8->isActive());
    // A find does not reset the search's count.
    QCOMPARE(w.ScanTicks, 1);
}

void TestPortSearch::presenceGoesBeforeBootMarkers()
{
    LinkCase c;
    LinkWindow &w = c.load();
    w.ScanBuffer[3] = QByteArray(11, 'o') + "PPP";
    w.Timer8_Timer();
    QCOMPARE(w.ComNum->text(), QStringLiteral("3"));
    QVERIFY(isLoaded<MainWindow>());
    QVERIFY(!WindowRegistry::instance().isLoaded(QStringLiteral("ReProg_Link")));
}

void TestPortSearch::bootMarkersHandOverToReprogramming_data()
{
    QTest::addColumn<InstrumentSim::BootMarker>("marker");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("eleven o") << InstrumentSim::BootMarker::Lower << QByteArray(11, 'o');
    QTest::newRow("nine O") << InstrumentSim::BootMarker::Upper << QByteArray(9, 'O');
}

void TestPortSearch::bootMarkersHandOverToReprogramming()
{
    QFETCH(InstrumentSim::BootMarker, marker);
    QFETCH(QByteArray, text);
    LinkCase c;
    c.instrument(6, [marker](InstrumentSim &i) { i.enterReprogramming(marker); });
    // The reprogramming window's warning as it loads.
    c.folder().dialogs().expectBox(QStringLiteral("CLOSE ALL OTHER PROGRAMS FOR MOST RELIABLE LINK. DO NOT USE MOUSE OR KEYBOARD WHEN UNIT IS PROGRAMMING."));
    LinkWindow &w = c.load();
    QVERIFY(c.waitForScanText(6, text));
    CommPort *instrumentPort = w.MSComm1;
    w.Timer8_Timer();
    // The port was saved first: the reprogramming window starts on it.
    QCOMPARE(test::readFile(c.comPortFile()), record("6"));
    QVERIFY(!instrumentPort->isOpen());
    WindowRegistry &r = WindowRegistry::instance();
    QVERIFY(r.isLoaded(QStringLiteral("ReProg_Link")));
    QVERIFY(r.loadedForm(QStringLiteral("ReProg_Link"))->isVisible());
    QVERIFY(!isLoaded<MainWindow>());
    QVERIFY(!isLoaded<LinkWindow>());
}

void TestPortSearch::bootMarkersWithoutSavedPortStopTheSearch()
{
    LinkCase c;
    c.instrument(6, [](InstrumentSim &i) { i.enterReprogramming(); });
    // comport.txt cannot be written: the reprogramming window would start on another port.
    QFile::remove(c.comPortFile());
    QVERIFY(QDir().mkpath(c.comPortFile()));
    LinkWindow &w = c.load();
    QVERIFY(c.waitForScanText(6, QByteArray(11, 'o')));
    w.Timer8_Timer();
    QVERIFY(isLoaded<MainWindow>());
    QVERIFY(!WindowRegistry::instance().isLoaded(QStringLiteral("ReProg_Link")));
    QVERIFY(!w.Timer8->isActive());
    QVERIFY(!anyScanPortOpen(w));
}

void TestPortSearch::restartsAfterElevenFruitlessTicksAndShowsTipsOnce()
{
    LinkCase c;
    LinkWindow &w = c.load();
    app().CurrentTip = 3;
    for (int tick = 1; tick <= 10; ++tick) {
        w.Timer8_Timer();
        QCOMPARE(w.ScanTicks, tick);
        QCOMPARE(w.Label8->text(), QStringLiteral("Scanning.."));
    }
    QVERIFY(!tipsShown());
    w.setStatus(QStringLiteral("Not Connected"));
    w.Timer8_Timer();   // the 11th: the search starts again, with the tips
    QCOMPARE(w.ScanTicks, 0);
    QCOMPARE(w.AFLabel3->text(), QStringLiteral("Searching.."));
    QVERIFY(w.Timer8->isActive());
    QVERIFY(tipsShown());
    QCOMPARE(app().CurrentTip, 1);
    QVERIFY(w.TipsShown);

    form<TipsWindow>().hide();
    for (int tick = 1; tick <= 11; ++tick)
        w.Timer8_Timer();
    QCOMPARE(w.ScanTicks, 0);
    QVERIFY(!tipsShown());

    // Once per loading of the window.
    unloadForm<LinkWindow>();
    LinkWindow &again = c.load();
    QVERIFY(!again.TipsShown);
    for (int tick = 1; tick <= 11; ++tick)
        again.Timer8_Timer();
    QVERIFY(tipsShown());
}

// The instrument is attached after the search started: its port was missing when the scan
// ports were opened, so it takes no part until the search starts again on its 11th fruitless
// tick; the tick after that finds it.
void TestPortSearch::instrumentAttachedLaterIsFoundAfterTheRestart_data()
{
    QTest::addColumn<bool>("reprogramming");
    QTest::addColumn<QByteArray>("marker");
    QTest::newRow("PC Link mode") << false << QByteArray("PPP");
    QTest::newRow("reprogramming state") << true << QByteArray(11, 'o');
}

void TestPortSearch::instrumentAttachedLaterIsFoundAfterTheRestart()
{
    QFETCH(bool, reprogramming);
    QFETCH(QByteArray, marker);
    LinkCase c;
    if (reprogramming)
        c.folder().dialogs().expectBox(QStringLiteral("CLOSE ALL OTHER PROGRAMS FOR MOST RELIABLE LINK. DO NOT USE MOUSE OR KEYBOARD WHEN UNIT IS PROGRAMMING."));
    LinkWindow &w = c.load();
    QVERIFY(!w.MSComm2[4]->isOpen());
    c.instrument(4, [reprogramming](InstrumentSim &i) {
        if (reprogramming)
            i.enterReprogramming();
    });
    for (int tick = 1; tick <= 10; ++tick) {
        w.Timer8_Timer();
        QCOMPARE(w.Label8->text(), QStringLiteral("Scanning.."));
        QVERIFY(!w.MSComm2[4]->isOpen());
        QVERIFY(w.ScanBuffer[4].isEmpty());
    }
    w.Timer8_Timer();   // the 11th: the search starts again and opens the port now there
    QCOMPARE(w.ScanTicks, 0);
    QVERIFY(w.MSComm2[4]->isOpen());
    QVERIFY(w.Timer8->isActive());

    QVERIFY(c.waitForScanText(4, marker));
    w.Timer8_Timer();
    QCOMPARE(test::readFile(c.comPortFile()), record("4"));
    WindowRegistry &r = WindowRegistry::instance();
    if (reprogramming) {
        QVERIFY(r.isLoaded(QStringLiteral("ReProg_Link")));
        QVERIFY(!isLoaded<LinkWindow>());
    } else {
        QCOMPARE(w.ComNum->text(), QStringLiteral("4"));
        QVERIFY(w.MSComm1->isOpen());
        QVERIFY(!w.Timer8->isActive());
        QVERIFY(!anyScanPortOpen(w));
        QVERIFY(!r.isLoaded(QStringLiteral("ReProg_Link")));
    }
}

void TestPortSearch::tipsAlreadyShowingWaitForALaterRestart()
{
    LinkCase c;
    LinkWindow &w = c.load();
    showForm<TipsWindow>();
    c.holdTimers();
    app().CurrentTip = 3;
    for (int tick = 1; tick <= 11; ++tick)
        w.Timer8_Timer();
    QCOMPARE(w.ScanTicks, 0);
    QVERIFY(!w.TipsShown);
    QCOMPARE(app().CurrentTip, 3);

    form<TipsWindow>().hide();
    for (int tick = 1; tick <= 11; ++tick)
        w.Timer8_Timer();
    QVERIFY(tipsShown());
    QVERIFY(w.TipsShown);
    QCOMPARE(app().CurrentTip, 1);
}

void TestPortSearch::findAgainWhileConnected()
{
    LinkCase c;
    c.instrument(4);
    LinkWindow &w = c.load();
    QVERIFY(c.findInstrument(4));
    QVERIFY(c.connect());
    w.Mgrid->setRows(3);

    w.mnuFindQK_Click();
    QVERIFY(!w.MSComm1->isOpen());
    QCOMPARE(w.ComNum->text(), QString());
    QCOMPARE(w.Mgrid->rows(), 1);
    QCOMPARE(w.Mgrid->cols(), 1);
    QCOMPARE(w.AFLabel3->text(), QStringLiteral("Searching.."));
    QVERIFY(w.ReceiveBuffer.isEmpty());
    QCOMPARE(w.Text4->text(), QString());
    QVERIFY(w.Timer8->isActive());
    QVERIFY(c.findInstrument(4));
    QVERIFY(c.connect());
}

void TestPortSearch::helpMenuShowsTips()
{
    LinkCase c;
    LinkWindow &w = c.load();
    storeShowTipsAtStartup(QStringLiteral("0"));
    w.mnuConnectProb_Click();
    QCOMPARE(showTipsAtStartup(), 1);
    QVERIFY(tipsShown());
}

QTEST_MAIN(TestPortSearch)
#include "tst_portsearch.moc"
