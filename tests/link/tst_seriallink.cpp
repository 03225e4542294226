// The link window against the simulated instrument: its loading and closing, the port number
// box and the instrument port, and the link monitor's status.

#include "LinkFixture.h"

#include "app/MainWindow.h"
#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "platform/CommPort.h"
#include "platform/Controls.h"
#include "platform/Helpers.h"
#include "platform/RawTextBox.h"

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include "platform/Grid.h"
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <QDeadlineTimer>
#include <thread>

using namespace marlune;
using marlune::sim::InstrumentSim;
using marlune::test::LinkCase;

namespace {

const QColor kGreen = rgb(0, 255, 0);
const QColor kYellow = rgb(255, 255, 0);
const QColor kCyan = rgb(0, 255, 255);
const QColor kBlue = rgb(0, 0, 255);
const QColor kPink = rgb(255, 192, 192);
const QColor kLightGreen = rgb(192, 255, 192);

QByteArray record(const QByteArray &text)
{
    return QByteArray(1, char(text.size())) + QByteArray(1, '\0') + text;
}

bool commandArrived(InstrumentSim &instrument, const QByteArray &command, int msecs)
{
    return QTest::qWaitFor([&] { return instrument.commands().contains(command); }, msecs);
}

// Sends one command line through the console's send, as the console and the setup items do.
void sendCommand(LinkWindow &w, const QString &letter, const QString &value = QString(),
                 const QString &suffix = QString())
{
    w.Text3->setText(letter);
    w.Text11->clear();
    w.Text9->setText(value);
    w.Text10->setText(suffix);
    w.Command2_Click();
}

} // namespace

class TestSerialLink : public QObject {
    Q_OBJECT
private slots:
    void loadingByMode_data();
    void loadingByMode();
    void loadingFillsDataBoxAndDefaults();
    void portNumberBoxOpensAndClosesThePort();
    void statusFollowsTheInstrument();
    void closedPortKeepsTheStatus();
    void lostInstrumentGoesNotConnectedAndComesBack();
    void ticksReadThePortFirst_data();
    void ticksReadThePortFirst();
    void bytesDuringGatheringArrive();
    void steadyStreamWakesTheProgramOncePerGathering();
    void acknowledgementShowsDataUpdatedForFiveTicks();
    void savingMarkerShowsSaving();
    void commandWithoutAnswerGoesNotConnectedAfter50Ticks();
    void intervalReplyFillsTheBoxes_data();
    void intervalReplyFillsTheBoxes();
    void closingSavesAChangedPortOnly_data();
    void closingSavesAChangedPortOnly();
    void closingFreesThePort();
    void helpTextsCycleAcrossReloads();
    void exitUnloadsSettingsAndLink();
};

void TestSerialLink::loadingByMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<bool>("sendsList");
    QTest::newRow("none") << "" << "Setup Utilities" << false;
    QTest::newRow("Dive") << "Dive" << "Dive Download" << true;
    QTest::newRow("Command") << "Command" << "Setup Utilities" << true;
    QTest::newRow("one character") << "D" << "Setup Utilities" << false;
}

void TestSerialLink::loadingByMode()
{
    QFETCH(QString, mode);
    QFETCH(QString, heading);
    QFETCH(bool, sendsList);
    LinkCase c;
    InstrumentSim &instrument = c.instrument(3);
    QVERIFY(test::writeFile(c.comPortFile(), record("3")));

    LinkWindow &w = c.load(mode);
    QCOMPARE(w.lblheading->text(), heading);
    // The saved port was open for the first command; the search then closed it.
    // Everything written has reached the instrument and been answered: "M" came or never will.
    QVERIFY(c.settle());
    QCOMPARE(instrument.commands().contains("M"), sendsList);
    QCOMPARE(w.CommandTicks, sendsList ? 0 : 100);
    QVERIFY(!w.MSComm1->isOpen());
    QCOMPARE(w.ComNum->text(), QString());
    QCOMPARE(w.AFLabel3->text(), QStringLiteral("Searching.."));
    QVERIFY(w.Timer8->isActive());
    QCOMPARE(test::readFile(c.comPortFile()), record("3"));
}

void TestSerialLink::loadingFillsDataBoxAndDefaults()
{
    LinkCase c;
    QByteArray data;
    for (int i = 0; i < 800; ++i)
        data += char(i % 256);
    QVERIFY(test::writeFile(QDir(c.folder().path()).filePath(QStringLiteral("gdata.txt")), data));
    QFile::remove(c.comPortFile());

    LinkWindow &w = c.load();
    QCOMPARE(w.Text7->text(), QString::fromLatin1(data.left(500)));
    QCOMPARE(w.Text7->text().size(), 500);
    // A missing comport.txt is created empty and leaves the port number empty.
    QVERIFY(QFile::exists(c.comPortFile()));
    QCOMPARE(QFile(c.comPortFile()).size(), 0);
    QCOMPARE(w.ComNum->text(), QString());
    QCOMPARE(w.Command2->text(), QStringLiteral("Quit"));
    QVERIFY(w.mnuQuitQK->isChecked());
    for (QAction *a : {w.mnuLogo, w.mnuIntget, w.mnuIntSend, w.mnuGasUp, w.mnuBookUp,
                       w.mnuPersSend, w.mnuOther})
        QVERIFY2(!a->isChecked(), qPrintable(a->objectName()));
    QVERIFY(w.mnuTips->isChecked());
    QCOMPARE(w.x(), twipsToPixels(2955));
    QCOMPARE(w.y(), twipsToPixels(760));
    QCOMPARE(w.ReplyMarker, QStringLiteral("will no be in"));
    QCOMPARE(w.UploadFileName, QStringLiteral("Find file to open using File menu"));
    QCOMPARE(w.RxChunkCount, 0);
    QVERIFY(w.DownloadIdle);
    QCOMPARE(app().ProductType, QStringLiteral("OTHER"));
    // The port search leaves an empty grid, which the first connection refreshes.
    QCOMPARE(w.Mgrid->rows(), 1);
    QCOMPARE(w.Mgrid->cols(), 1);
    QCOMPARE(w.Mgrid->textMatrix(0, 0), QStringLiteral("Dive No"));
    QCOMPARE(w.windowTitle(), QStringLiteral("PC Link"));
}

void TestSerialLink::portNumberBoxOpensAndClosesThePort()
{
    LinkCase c;
    LinkWindow &w = c.load();
    // The instruments come after the search started, so no scan port holds their ports.
    c.instrument(1);
    c.instrument(12);

    w.ComNum->setText(QStringLiteral("1"));
    QVERIFY(w.MSComm1->isOpen());
    QCOMPARE(w.MSComm1->portNumber(), 1);
    QCOMPARE(w.MSComm1->settings(), QStringLiteral("9600,N,8,1"));
    QCOMPARE(w.AFLabel3->text(), QStringLiteral("Connecting.."));
    QCOMPARE(backColor(w.ComNum), kLightGreen);
    QVERIFY(w.Command2->isEnabled());
    QCOMPARE(w.CommandWatch, 1);

    // Typing a second digit makes port 12.
    w.ComNum->setText(QStringLiteral("12"));
    QVERIFY(w.MSComm1->isOpen());
    QCOMPARE(w.MSComm1->portNumber(), 12);
    QVERIFY(c.connect());

    // Numbers beyond 16 and text that is no number leave the port and the status alone.
    for (const char *typed : {"17", "0", "x1"}) {
        w.ComNum->setText(QString::fromLatin1(typed));
        QVERIFY2(w.MSComm1->isOpen(), typed);
        QCOMPARE(w.MSComm1->portNumber(), 12);
        QCOMPARE(w.AFLabel3->text(), QStringLiteral("Connected"));
    }

    // A number without a port: closed, silently, the status as it was.
    w.ComNum->setText(QStringLiteral("7"));
    QVERIFY(!w.MSComm1->isOpen());
    QCOMPARE(w.AFLabel3->text(), QStringLiteral("Connected"));

    w.ComNum->setText(QStringLiteral("1"));
    QVERIFY(w.MSComm1->isOpen());
    w.ComNum->setText(QString());
    QVERIFY(!w.MSComm1->isOpen());
    QCOMPARE(w.AFLabel3->text(), QStringLiteral("Choose Com Port:"));
    QCOMPARE(backColor(w.AFLabel3), kPink);
    QCOMPARE(backColor(w.ComNum), kPink);
    QVERIFY(!w.Command2->isEnabled());
}

void TestSerialLink::statusFollowsTheInstrument()
{
    LinkCase c;
    InstrumentSim &instrument = c.instrument(4);
    LinkWindow &w = c.load();
    const QColor searching = backColor(w.AFLabel3);
    QVERIFY(c.findInstrument(4));
    QCOMPARE(w.AFLabel3->text(), QStringLiteral("Connecting.."));
    QCOMPARE(backColor(w.AFLabel3), searching);

    QVERIFY(c.connect());
    QCOMPARE(backColor(w.AFLabel3), kGreen);
    // The main window's mirror shows the status on its own tick.
    MainWindow &main = form<MainWindow>();
    main.Timer2_Timer();
    QCOMPARE(main.lblstatus->text(), QStringLiteral("Connected"));
    QCOMPARE(backColor(main.lblstatus), kGreen);
    QVERIFY(!shown(w.Text14));
    QVERIFY(w.RxChunkCount > 0);
    // The first connected tick asks for the recording interval.
    QCOMPARE(w.Text16[1]->text(), QStringLiteral("0.1"));

    // The instrument falls silent: "Connected" holds while printable text came within the last
    // 12 ticks, then the old command gives "Not Connected".
    instrument.setSilent(true);
    QVERIFY(c.settle());   // bytes already on the line land
    w.Timer1_Timer();
    int ticks = 0;
    for (;;) {
        const int idle = w.IdleTicks;
        w.Timer1_Timer();
        ++ticks;
        if (idle < 12) {
            QCOMPARE(w.AFLabel3->text(), QStringLiteral("Connected"));
        } else {
            QCOMPARE(idle, 12);
            QCOMPARE(w.AFLabel3->text(), QStringLiteral("Not Connected"));
            break;
        }
        QVERIFY(ticks < 20);
    }
    QCOMPARE(backColor(w.AFLabel3), kYellow);
    main.Timer2_Timer();
    QCOMPARE(main.lblstatus->text(), QStringLiteral("Not Connected"));
    QCOMPARE(backColor(main.lblstatus), kYellow);
    QVERIFY(shown(w.Text14));
    QVERIFY(!w.cmddownload->isEnabled());

    // It speaks again: the tick that sees the new text resets the idle count, the next
    // evaluates "Connected".
    const int chunks = w.RxChunkCount;
    instrument.setSilent(false);
    QVERIFY(QTest::qWaitFor([&] { return w.RxChunkCount > chunks; }, 5000));
    w.Timer1_Timer();
    QCOMPARE(w.IdleTicks, 0);
    w.Timer1_Timer();
    QCOMPARE(w.AFLabel3->text(), QStringLiteral("Connected"));
    QCOMPARE(backColor(w.AFLabel3), kGreen);

    // While a download runs the main window reads "Downloading".
    w.TXTWait[1]->show();
    w.Timer1_Timer();
    main.Timer2_Timer();
    QCOMPARE(main.lblstatus->text(), QStringLiteral("Downloading"));
    QCOMPARE(backColor(main.lblstatus), kGreen);
}

void TestSerialLink::ticksReadThePortFirst_data()
{
    QTest::addColumn<int>("timer");
    QTest::newRow("link monitor") << 1;
    QTest::newRow("dive list refresh") << 2;
    QTest::newRow("download watcher") << 3;
}

void TestSerialLink::ticksReadThePortFirst()
{
    // The port is not watched for a moment after each receive signal, so bytes can wait at the
    // port when a tick comes: the tick reads them before it looks at what was received.
    QFETCH(int, timer);
    LinkCase c;
    InstrumentSim &instrument = c.instrument(5);
    LinkWindow &w = c.load();
    QVERIFY(c.findInstrument(5));
    QVERIFY(c.connect());
    instrument.setPresenceInterval(0);
    QVERIFY(c.settle());
    instrument.clearLog();

    // Bytes reach the program's side of the line while no event is handled.
    instrument.sendNoise(40);
    const QDeadlineTimer deadline(5000);
    while (instrument.unreadByProgram() < 40 && !deadline.hasExpired())
        std::this_thread::yield();
    QCOMPARE(instrument.unreadByProgram(), 40);
    const QByteArray sent = instrument.sentBytes();
    QCOMPARE(sent.size(), 40);
    QVERIFY(!w.ReceiveBuffer.endsWith(sent));

    switch (timer) {
    case 1: w.Timer1_Timer(); break;
    case 2: w.Timer2_Timer(); break;
    default: w.Timer3_Timer(); break;
    }
    QVERIFY(w.ReceiveBuffer.endsWith(sent));
    QVERIFY(w.Text4->text().toLatin1().endsWith(sent));
    QCOMPARE(instrument.unreadByProgram(), 0);
}

void TestSerialLink::bytesDuringGatheringArrive()
{
    // After a receive signal the port is not watched for a moment; what comes meanwhile is
    // signalled once the moment is over, with no tick reading the port.
    LinkCase c;
    InstrumentSim &instrument = c.instrument(6);
    LinkWindow &w = c.load();
    QVERIFY(c.findInstrument(6));
    QVERIFY(c.connect());
    instrument.setPresenceInterval(0);
    QVERIFY(c.settle());
    instrument.clearLog();
    for (QTimer *t : {w.Timer1, w.Timer2, w.Timer3})
        t->stop();
    const qsizetype before = w.ReceiveBuffer.size();
    for (int burst = 1; burst <= 3; ++burst) {
        instrument.sendNoise(10);
        QVERIFY(QTest::qWaitFor([&] { return w.ReceiveBuffer.size() >= before + 10 * burst; }, 5000));
    }
    QCOMPARE(w.ReceiveBuffer.mid(before), instrument.sentBytes());
}

void TestSerialLink::steadyStreamWakesTheProgramOncePerGathering()
{
    // The gathering pauses the serial port's own watch of its device. Should that watch no
    // longer be found (it is the serial port's, not ours), the port would still deliver every
    // byte, only the program would wake once per byte: this counts the wake-ups.
    LinkCase c;
    InstrumentSim &instrument = c.instrument(6);
    LinkWindow &w = c.load();
    QVERIFY(c.findInstrument(6));
    QVERIFY(c.connect());
    instrument.setPresenceInterval(0);
    QVERIFY(c.settle());
    for (QTimer *t : {w.Timer1, w.Timer2, w.Timer3})
        t->stop();
    w.MSComm1->setGatherMsecs(CommPort::GatherMsecs);
    instrument.clearLog();
    // 300 bytes at 9600 baud: a steady stream of about 310 ms.
    const int bytes = 300;
    instrument.setLineRate(960);
    int wakeUps = 0;
    const QMetaObject::Connection counting =
        QObject::connect(w.MSComm1, &CommPort::received, [&] { ++wakeUps; });
    QElapsedTimer clock;
    clock.start();
    const qsizetype before = w.ReceiveBuffer.size();
    instrument.sendNoise(bytes);
    QVERIFY(QTest::qWaitFor([&] { return w.ReceiveBuffer.size() >= before + bytes; }, 5000));
    const qint64 took = clock.elapsed();
    QObject::disconnect(counting);
    QCOMPARE(w.ReceiveBuffer.mid(before), instrument.sentBytes());
    // One wake-up per gathering time the stream lasted, and a few more for the edges; waking
    // per byte would come to about 300.
    const qint64 most = took / CommPort::GatherMsecs + 4;
    QVERIFY2(wakeUps <= most, qPrintable(QStringLiteral("%1 receive signals for %2 bytes in %3 ms")
                                             .arg(wakeUps).arg(bytes).arg(took)));
    QVERIFY(wakeUps >= 2);
}

void TestSerialLink::closedPortKeepsTheStatus()
{
    LinkCase c;
    LinkWindow &w = c.load();
    QVERIFY(!w.MSComm1->isOpen());
    const int idle = w.IdleTicks;
    for (int tick = 1; tick <= 3; ++tick) {
        w.Timer1_Timer();
        QCOMPARE(w.AFLabel3->text(), QStringLiteral("Searching.."));
        QCOMPARE(w.IdleTicks, idle + tick);
    }
    QCOMPARE(w.CommandTicks, 100);
}

// The instrument goes away (its adapter pulled out, the simulator stopped): the port stays
// open, the ticks count the silence, and twelve ticks after the last text the status reads
// "Not Connected". Back on the same port, the port takes it up by itself, without a new
// search, and its presence markers give "Connected" again.
void TestSerialLink::lostInstrumentGoesNotConnectedAndComesBack()
{
    LinkCase c;
    InstrumentSim &instrument = c.instrument(7);
    LinkWindow &w = c.load();
    QVERIFY(c.findInstrument(7));
    QVERIFY(c.connect());
    instrument.setPresenceInterval(0);
    QVERIFY(c.settle());
    // The last text before it goes, taken in by a tick.
    instrument.sendPresence();
    const int chunks = w.RxChunkCount;
    QVERIFY(QTest::qWaitFor([&] { return w.RxChunkCount > chunks; }, 5000));
    w.Timer1_Timer();
    QCOMPARE(w.IdleTicks, 0);
    QCOMPARE(w.AFLabel3->text(), QStringLiteral("Connected"));
    QVERIFY(w.CommandTicks > 50);

    // The event loop notices the loss, as it does in the program long before the ticks add up.
    instrument.stop();
    QVERIFY(QTest::qWaitFor([&] { return !w.MSComm1->hasDevice(); }, 5000));
    for (int tick = 1; tick <= 13; ++tick) {
        // The event loop runs between ticks, as in the program.
        QCoreApplication::processEvents();
        w.Timer1_Timer();
        QCOMPARE(w.AFLabel3->text(), tick <= 12 ? QStringLiteral("Connected") : QStringLiteral("Not Connected"));
    }
    QCOMPARE(backColor(w.AFLabel3), kYellow);
    QVERIFY(!w.cmddownload->isEnabled());
    QVERIFY(w.MSComm1->isOpen());
    QVERIFY(!w.MSComm1->hasDevice());
    MainWindow &main = form<MainWindow>();
    main.Timer2_Timer();
    QCOMPARE(main.lblstatus->text(), QStringLiteral("Not Connected"));
    QCOMPARE(backColor(main.lblstatus), kYellow);

    // Back on the same port: its markers come in with the event loop alone.
    QString error;
    QVERIFY2(instrument.start(c.folder().path(), 7, &error), qPrintable(error));
    const int before = w.RxChunkCount;
    instrument.sendPresence();
    QVERIFY(QTest::qWaitFor([&] { return w.RxChunkCount > before; }, 5000));
    QCOMPARE(w.MSComm1->devicePath(), instrument.devicePath());
    // The tick that sees the new text resets the idle count, the next evaluates "Connected".
    w.Timer1_Timer();
    QCOMPARE(w.IdleTicks, 0);
    w.Timer1_Timer();
    QCOMPARE(w.AFLabel3->text(), QStringLiteral("Connected"));
    QCOMPARE(backColor(w.AFLabel3), kGreen);
    main.Timer2_Timer();
    QCOMPARE(main.lblstatus->text(), QStringLiteral("Connected"));
    // The same port all along: no new search.
    QCOMPARE(w.ComNum->text(), QStringLiteral("7"));
    QVERIFY(!w.Timer8->isActive());
}

void TestSerialLink::acknowledgementShowsDataUpdatedForFiveTicks()
{
    LinkCase c;
    InstrumentSim &instrument = c.instrument(2);
    LinkWindow &w = c.load();
    QVERIFY(c.findInstrument(2));
    QVERIFY(c.connect());

    // An interval send: the instrument echoes "s" and acknowledges with "+^+".
    sendCommand(w, QStringLiteral("S"), QStringLiteral("030"), QStringLiteral("F\r\n"));
    QCOMPARE(w.AFLabel3->text(), QStringLiteral("Checking.."));
    QCOMPARE(backColor(w.AFLabel3), kYellow);
    QVERIFY(commandArrived(instrument, "S030F", 3000));
    QVERIFY(c.waitForReceived("+^+"));
    // The presence marker comes back after the answer; both are in the buffer now.
    QVERIFY(c.waitForReceived("PPP"));
    for (int tick = 1; tick <= 5; ++tick) {
        w.Timer1_Timer();
        QCOMPARE(w.AFLabel3->text(), QStringLiteral("Data Updated"));
        QCOMPARE(backColor(w.AFLabel3), kCyan);
    }
    w.Timer1_Timer();
    QCOMPARE(w.AFLabel3->text(), QStringLiteral("Connected"));
    QCOMPARE(instrument.interval(), 30);
}

void TestSerialLink::savingMarkerShowsSaving()
{
    LinkCase c;
    InstrumentSim &instrument = c.instrument(9);
    LinkWindow &w = c.load();
    QVERIFY(c.findInstrument(9));
    QVERIFY(c.connect());

    // Leaving PC Link mode: the instrument says it is saving, then stays quiet.
    sendCommand(w, QStringLiteral("Q"));
    QVERIFY(commandArrived(instrument, "Q", 3000));
    QVERIFY(c.waitForReceived("Wait.."));
    w.Timer1_Timer();
    QCOMPARE(w.AFLabel3->text(), QStringLiteral("Saving.."));
    QCOMPARE(backColor(w.AFLabel3), kYellow);
}

void TestSerialLink::commandWithoutAnswerGoesNotConnectedAfter50Ticks()
{
    LinkCase c;
    InstrumentSim &instrument = c.instrument(3);
    LinkWindow &w = c.load();
    QVERIFY(c.findInstrument(3));
    QVERIFY(c.connect());
    instrument.setSilent(true);
    QVERIFY(c.settle());   // bytes already on the line land

    sendCommand(w, QStringLiteral("C"));
    QCOMPARE(w.CommandTicks, 0);
    for (int tick = 1; tick <= 50; ++tick) {
        w.Timer1_Timer();
        QCOMPARE(w.AFLabel3->text(), QStringLiteral("Command Sent.."));
    }
    QCOMPARE(backColor(w.AFLabel3), kBlue);
    w.Timer1_Timer();
    QCOMPARE(w.AFLabel3->text(), QStringLiteral("Not Connected"));
    // The count stops at 100.
    for (int tick = 0; tick < 60; ++tick)
        w.Timer1_Timer();
    QCOMPARE(w.CommandTicks, 100);
}

void TestSerialLink::intervalReplyFillsTheBoxes_data()
{
    QTest::addColumn<bool>("hudShown");
    QTest::newRow("HUD frame hidden") << false;
    QTest::newRow("HUD frame shown") << true;
}

void TestSerialLink::intervalReplyFillsTheBoxes()
{
    QFETCH(bool, hudShown);
    LinkCase c;
    InstrumentSim &instrument = c.instrument(8);
    instrument.setInterval(10);
    LinkWindow &w = c.load();
    QVERIFY(c.findInstrument(8));
    QVERIFY(c.connect());
    w.Frame4->setVisible(hudShown);
    for (int i = 2; i <= 6; ++i)
        w.Text16[i]->setText(QStringLiteral("x"));

    // "Interval Get" selected with its reply marker, as the console configures it.
    w.Option1[1]->setChecked(true);
    w.ReplyMarker = QStringLiteral("r");
    w.ReplyLength = 3;
    w.ReplyParsed = 0;
    sendCommand(w, QStringLiteral("R"));
    QVERIFY(c.waitForReceived("E160"));
    w.Timer1_Timer();
    QCOMPARE(w.Text16[1]->text(), QStringLiteral("10"));
    QCOMPARE(w.Text16[0]->text(), QStringLiteral("10"));
    QCOMPARE(w.ReplyParsed, 1);
    const QStringList hud = hudShown ? QStringList{"50", "0.40", "0.50", "1.50", "1.60"}
                                     : QStringList{"x", "x", "x", "x", "x"};
    for (int i = 2; i <= 6; ++i)
        QCOMPARE(w.Text16[i]->text(), hud.at(i - 2));

    // Read once: a later reply is not read until a new request clears the flag.
    w.Text16[1]->setText(QStringLiteral("99"));
    w.Timer1_Timer();
    QCOMPARE(w.Text16[1]->text(), QStringLiteral("99"));
}

void TestSerialLink::closingSavesAChangedPortOnly_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QByteArray>("after");
    // Bytes after the record show whether the file was written.
    const QByteArray five = record("5") + "tail";
    QTest::newRow("unchanged") << five << "5" << five;
    QTest::newRow("changed") << five << "12" << test::readFile(test::testData("link/comport-12.txt"));
    QTest::newRow("no port") << five << "" << five;
}

void TestSerialLink::closingSavesAChangedPortOnly()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, port);
    QFETCH(QByteArray, after);
    LinkCase c;
    QVERIFY(test::writeFile(c.comPortFile(), stored));
    LinkWindow &w = c.load(QStringLiteral("Dive"));
    w.ComNum->setText(port);
    QCOMPARE(test::readFile(c.comPortFile()), stored);
    unloadForm<LinkWindow>();
    QCOMPARE(test::readFile(c.comPortFile()), after);
    QCOMPARE(app().LinkMode, QString());
}

void TestSerialLink::closingFreesThePort()
{
    LinkCase c;
    c.instrument(6);
    LinkWindow &w = c.load();
    QVERIFY(c.findInstrument(6));
    CommPort *port = w.MSComm1;
    unloadForm<LinkWindow>();
    QVERIFY(!port->isOpen());
    // Another window can open the port at once (ports are opened exclusively).
    CommPort other(marlune::programPath(QStringLiteral("ports")));
    other.setPortNumber(6);
    QVERIFY(other.open());
}

void TestSerialLink::helpTextsCycleAcrossReloads()
{
    // The five help texts written out, so a changed text or order shows.
    const QString texts[5] = {
        QStringLiteral("Choose the name of the dive under which the dives will be saved, by typing in the name of the series on the dive series box."),
        QStringLiteral("Items highlighted in yellow in the Dive list indicate the Dive was found in the database already, so does not need to be downloaded. However, you can choose to download again, and another copy of it will appear in database."),
        QStringLiteral("Get selected dives - Download the highlighted Dives"),
        QStringLiteral("Get all dives - Downloaded all the Dives"),
        QStringLiteral("Ensure QK or Corvanthe is in PC Link mode and connected to PC serial port using Infra-Red or direct cable system. See Accesories list on the web site for part number abd price"),
    };
    LinkCase c;
    LinkWindow *w = &c.load();
    int expected = LinkWindow::HelpTextIndex;
    for (int tick = 0; tick < 6; ++tick) {
        w->Timer4_Timer();
        expected = expected % 5 + 1;
        QCOMPARE(LinkWindow::HelpTextIndex, expected);
        QCOMPARE(w->infotext->text(), texts[expected - 1]);
    }
    QCOMPARE(backColor(w->infotext), rgb(128, 128, 255));

    unloadForm<LinkWindow>();
    w = &c.load();
    w->Timer4_Timer();
    QCOMPARE(LinkWindow::HelpTextIndex, expected % 5 + 1);
    QCOMPARE(w->infotext->text(), texts[expected % 5]);
}

void TestSerialLink::exitUnloadsSettingsAndLink()
{
    LinkCase c;
    LinkWindow &w = c.load();
    WindowRegistry::instance().form(QStringLiteral("GasBlend"));
    w.mnuExit_Click();
    QVERIFY(!WindowRegistry::instance().isLoaded(QStringLiteral("GasBlend")));
    QVERIFY(!isLoaded<LinkWindow>());
}

QTEST_MAIN(TestSerialLink)
#include "tst_seriallink.moc"
