// The reprogramming window against the simulated instrument in its boot state, over a real
// pseudo-terminal: the loading on the saved port, the way to reprogramming mode, a send that is
// verified and ends in "OK to Restart", each fault of the instrument and its outcome, the
// controls during a send, a close during a send, and the port record on closing.

#include "InstrumentSim.h"

#include "common/ProgramFolder.h"
#include "link/ComPortFile.h"
#include "platform/CommPort.h"
#include "platform/WindowRegistry.h"
#include "reprog/ReprogWindow.h"
#include "reprog/SogChecksum.h"
#include "support/Fixture.h"
#include "support/ModalScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>

using namespace marlune;
using marlune::sim::InstrumentSim;

Q_DECLARE_METATYPE(marlune::sim::InstrumentSim::FirmwareFault)

namespace {

const QString LoadWarning = QStringLiteral(
    "CLOSE ALL OTHER PROGRAMS FOR MOST RELIABLE LINK. DO NOT USE MOUSE OR KEYBOARD WHEN UNIT IS PROGRAMMING.");
const QString NotReprogrammed = QStringLiteral(
    "Not reprogrammed! Click refresh, and try again.\r\n"
    "Problem probably due to leaving QK too long before clicking Download OK!");

// A small image keeps each send short; it still spans several blocks.
constexpr int ImageRecords = 3;

// The sends' waits. The simulated instrument takes an image as ended after its gap without a
// byte (600 ms), and the idle time after the image is the instrument's own (2000 ms), whose
// first half outlasts that gap, so the count comes in the rounds. Both hold on a busy machine:
// the gap outlasts the time the program can be held up between two blocks, which would split
// the image, and the half outlasts the gap by enough for the instrument's thread to get its
// turn and see the gap before the next "&", which would otherwise join the image. The trigger
// and the verification rounds are shortened, as the simulated instrument answers within
// milliseconds; a count that comes after its round's end is still read in the next round, and
// the eleven rounds leave a count that comes late (LateCount) most of a second to arrive.
ReprogSend::Waits quickWaits()
{
    ReprogSend::Waits waits;
    waits.trigger = 1000;
    waits.idle = SendIdleMsecs;
    waits.verifyRound = 100;
    return waits;
}

// An image of `records` records whose trailer holds `checksum`, starting with "*".
QByteArray image(int records, quint16 checksum)
{
    QByteArray bytes(138 * records, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 31 + 7) % 251);
    bytes[0] = '*';
    bytes += char(checksum >> 8);
    bytes += char(checksum & 0xFF);
    return bytes;
}

// An image of `length` bytes that is no whole number of records: "*", data, and `checksum` in
// its last two bytes.
QByteArray shortImage(int length, quint16 checksum)
{
    QByteArray bytes(length, '\0');
    for (int i = 1; i < length - 2; ++i)
        bytes[i] = char((i * 57 + 3) % 253);
    bytes[0] = '*';
    bytes[length - 2] = char(checksum >> 8);
    bytes[length - 1] = char(checksum & 0xFF);
    return bytes;
}

// One case: a program folder whose port 3 is the simulated instrument waiting for firmware,
// comport.txt naming it, and the instrument's image with its checksum list in Reprog.
class ReprogCase {
public:
    // The instrument waits for firmware in its boot state, or is in its link mode (`boot` false).
    explicit ReprogCase(const QString &savedPort = QStringLiteral("3"), bool boot = true)
    {
        instrument.setPresenceInterval(0);
        instrument.setFinalTaskPace(0);
        instrument.setSilentAfterImageBytes(ImageRecords * 138 / 2);
        if (boot)
            instrument.enterReprogramming();
        if (!instrument.start(folder.path(), 3))
            qFatal("the simulated instrument did not start");
        writeComPortRecord(comPortFilePath(), savedPort);
        QDir().mkpath(reprogFolder());
        imagePath = reprogFolder() + QStringLiteral("/hdcqk3chk.sog");
        test::writeFile(imagePath, image(ImageRecords, 0x0123));
        test::writeFile(checksumListPath(), "hdcqk3chk.sog  chksum= 0123\r\n");
        m_writtenBefore = CommPort::totalBytesWritten();
        m_readBefore = CommPort::totalBytesRead();
    }
    ~ReprogCase()
    {
        WindowRegistry::instance().unloadAll();
        instrument.stop();
    }

    ReprogWindow &load()
    {
        folder.dialogs().expectBox(LoadWarning);
        ReprogWindow &w = form<ReprogWindow>();
        // The test runs the ticks itself.
        w.Timer1->stop();
        w.Check1->setChecked(false);   // 38400 baud: the image goes out four times faster
        w.setSendWaits(quickWaits());
        return w;
    }

    // Everything written reached the instrument and everything it had to say was sent.
    bool settle()
    {
        return QTest::qWaitFor([this] {
            return instrument.bytesTaken() >= CommPort::totalBytesWritten() - m_writtenBefore
                && instrument.settled();
        }, 5000);
    }

    // Everything the instrument sent has reached the window's port: read, or waiting there.
    bool arrived(ReprogWindow &w)
    {
        return QTest::qWaitFor([&] {
            return CommPort::totalBytesRead() - m_readBefore + w.MSComm1->bytesWaiting()
                >= instrument.bytesSent();
        }, 5000);
    }

    // One tick of the watch once the instrument has said what it had to say and all of it
    // came through the pseudo-terminal, which may hand it on a while after it was written: a
    // tick that saw only part of an answer would act on it.
    void tick(ReprogWindow &w)
    {
        QVERIFY(settle());
        QVERIFY(arrived(w));
        w.Timer1_Timer();
    }

    // Ticks until `done`, at most `ticks` times.
    bool tickUntil(ReprogWindow &w, const std::function<bool()> &done, int ticks = 20)
    {
        for (int i = 0; i < ticks && !done(); ++i)
            tick(w);
        return done();
    }

    // From the loading to "Send to QK" enabled: the menu, the entry into reprogramming mode,
    // the status and the instrument's own image.
    bool readyToSend(ReprogWindow &w)
    {
        return tickUntil(w, [&w] { return w.Label4[3]->text() == QStringLiteral("Ready to Send"); })
            && w.Command2->isEnabled();
    }

    test::ProgramFolder folder;
    InstrumentSim instrument;
    QString imagePath;

private:
    qint64 m_writtenBefore = 0;
    qint64 m_readBefore = 0;
};

// The window as on a busy machine: each of its repaints takes a while.
class SlowRepaint : public QObject {
public:
    explicit SlowRepaint(QWidget &window)
        : m_window(&window)
    {
        window.installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint)
            QThread::msleep(6);
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

class TestReprogWindow : public QObject {
    Q_OBJECT
private slots:
    void loadingOpensTheSavedPortAndRefreshes();
    void reachesReprogrammingModeByItself();
    void sendVerifiesAndEndsInOkToRestart();
    void faultsEndInTheirOutcome_data();
    void faultsEndInTheirOutcome();
    void wrongChecksumAsksToTryAgain();
    void shortImagesReachOkToRestart_data();
    void shortImagesReachOkToRestart();
    void recoveryEndsInTryAgain_data();
    void recoveryEndsInTryAgain();
    void silentInstrumentEndsTheRecoveryDisplay();
    void controlsAreHeldDuringASend();
    void closeDuringASendClosesAfterIt();
    void refusedImageWritesNothingOfIt();
    void portRecordOnClosing_data();
    void portRecordOnClosing();
    void unreadablePortRecordIsReplacedOnClosing();
    void baudRate();
    void cancelledChoiceStillLooksUpTheChecksum();
    void imageDialogOffersTheImage();
    void panelFieldsGoOutOnTheWindowsPort_data();
    void panelFieldsGoOutOnTheWindowsPort();
    void optionsEmptyTheImageBoxUntilTheNextTick_data();
    void optionsEmptyTheImageBoxUntilTheNextTick();
    void getDiveCapturesTheDiveForStoring();
    void advancedShowsTheCommandFrame();
    void roundsShowTheInstrumentsTextUnderTheVerdict();
    void sendingNoticeFollowsTheFirstByte_data();
    void sendingNoticeFollowsTheFirstByte();
};

void TestReprogWindow::loadingOpensTheSavedPortAndRefreshes()
{
    ReprogCase c;
    ReprogWindow &w = c.load();
    QCOMPARE(w.Text7->text(), QStringLiteral("3"));
    QVERIFY(w.MSComm1->isOpen());
    QVERIFY(c.settle());
    QCOMPARE(c.instrument.receivedBytes(), QByteArray("1"));
    QCOMPARE(w.Text5->text(), reprogFolder() + QStringLiteral("/bpcsp2shchk.sog"));
    QVERIFY(c.folder.dialogs().unexpected.isEmpty());
    c.tick(w);
    QCOMPARE(w.Label4[0]->text(), QStringLiteral("OK"));
    QCOMPARE(w.Text8->text(), QStringLiteral("3"));
}

void TestReprogWindow::reachesReprogrammingModeByItself()
{
    ReprogCase c;
    ReprogWindow &w = c.load();
    QVERIFY(c.readyToSend(w));
    // "1" at loading, then "R" and "1" from the watch on seeing the menu.
    QCOMPARE(c.instrument.receivedBytes(), QByteArray("1R1"));
    QCOMPARE(w.Text5->text(), c.imagePath);
    QCOMPARE(w.Text13->text(), QStringLiteral("0123"));
    QCOMPARE(w.Label4[2]->text(), QStringLiteral("OK"));
    QCOMPARE(w.Label4[3]->text(), QStringLiteral("Ready to Send"));
}

void TestReprogWindow::sendVerifiesAndEndsInOkToRestart()
{
    ReprogCase c;
    ReprogWindow &w = c.load();
    QVERIFY(c.readyToSend(w));
    c.instrument.clearLog();
    w.Command2_Click();
    QVERIFY(!w.transferring());
    QVERIFY(w.Timer1->isActive());
    w.Timer1->stop();
    QCOMPARE(w.screen().phase, 2);
    QVERIFY(w.screen().codeSent);
    // The instrument got the whole image behind its lead "&", and the verdict.
    QVERIFY(c.settle());
    const QByteArray file = test::readFile(c.imagePath);
    const QByteArray taken = c.instrument.firmwareImage();
    QCOMPARE(taken.size() % 129, 1);
    QCOMPARE(taken.left(file.size()), file);
    QCOMPARE(c.instrument.firmwareChecksum(), quint16(0x0123));
    QVERIFY(c.instrument.commands().contains("y"));
    QVERIFY(c.folder.dialogs().unexpected.isEmpty());

    // A tick takes the instrument's report, the next compares it for light 4.
    QVERIFY(c.tickUntil(w, [&w] { return w.Label4[4]->text() == QStringLiteral("OK to Restart"); }));
    QVERIFY(w.panel->SendCh[KeyRestart]->isEnabled());
    // The reported 0123 shows as 123 and agrees with the list's 0123.
    QCOMPARE(w.Text14->text(), QStringLiteral("123"));
    QVERIFY(w.Frame5->isVisibleTo(&w));
    for (int i = 0; i < 60 && w.screen().phase <= FinalTasksLastPhase; ++i)
        w.Timer1_Timer();
    w.Timer1_Timer();
    // The final tasks ended quietly.
    QVERIFY(!w.Frame5->isVisibleTo(&w));
    QVERIFY(!w.Frame6->isVisibleTo(&w));
    QCOMPARE(w.Label4[4]->text(), QStringLiteral("OK to Restart"));

    // "Restart QK": the instrument restarts with its new code, however long the window takes
    // for its 202 "Q"s and the repaints between them (here more than a second): the "Q"s end
    // inside the restart, none reaches the restarted instrument.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const SlowRepaint slow(w);
    w.panel->SendCh_Click(KeyRestart);
    QVERIFY(c.settle());
    QCOMPARE(w.Text4->toPlainText(), QString());
    QVERIFY(QTest::qWaitFor([&] { return c.instrument.state() == InstrumentSim::State::PcLink; }, 10000));
    QCOMPARE(c.instrument.commands().count("Q"), 1);
}

void TestReprogWindow::faultsEndInTheirOutcome_data()
{
    QTest::addColumn<InstrumentSim::FirmwareFault>("fault");
    QTest::addColumn<QString>("box");
    QTest::addColumn<char>("verdict");
    using F = InstrumentSim::FirmwareFault;
    QTest::newRow("count too small") << F::WrongCount << NotReprogrammed << 'n';
    QTest::newRow("no count") << F::NoCount << NotReprogrammed << 'n';
    QTest::newRow("silence half way") << F::SilentMidTransfer << NotReprogrammed << 'n';
    QTest::newRow("late count") << F::LateCount << QString() << 'y';
}

void TestReprogWindow::faultsEndInTheirOutcome()
{
    QFETCH(InstrumentSim::FirmwareFault, fault);
    QFETCH(QString, box);
    QFETCH(char, verdict);
    ReprogCase c;
    c.instrument.setFirmwareFault(fault);
    ReprogWindow &w = c.load();
    QVERIFY(c.readyToSend(w));
    if (!box.isEmpty())
        c.folder.dialogs().expectBox(box);
    w.Command2_Click();
    QVERIFY(c.folder.dialogs().unexpected.isEmpty());
    QCOMPARE(c.folder.dialogs().pending(), 0);
    QCOMPARE(w.screen().phase, verdict == 'y' ? 2 : 0);
    QVERIFY(c.settle());
    if (fault != InstrumentSim::FirmwareFault::SilentMidTransfer)
        QVERIFY(c.instrument.commands().contains(QByteArray(1, verdict)));
    // The window is back: the watch runs and the keys answer.
    QVERIFY(w.Timer1->isActive());
    QVERIFY(w.panel->SendCh[KeyRefresh]->isEnabled());
}

void TestReprogWindow::wrongChecksumAsksToTryAgain()
{
    ReprogCase c;
    c.instrument.setFirmwareFault(InstrumentSim::FirmwareFault::WrongChecksum);
    ReprogWindow &w = c.load();
    QVERIFY(c.readyToSend(w));
    w.Command2_Click();
    w.Timer1->stop();
    QCOMPARE(w.screen().phase, 2);
    QVERIFY(c.tickUntil(w, [&w] {
        return w.Label4[4]->text() == QStringLiteral("QK Not same Check sum as chosen file");
    }));
    for (int i = 0; i < 60 && w.screen().phase < FinalTasksLastPhase; ++i)
        w.Timer1_Timer();
    QCOMPARE(w.screen().phase, 60);
    c.folder.dialogs().expectBox(QStringLiteral("Data not the same\r\nTry again?"), MsgAnswer::No);
    w.Timer1_Timer();
    QCOMPARE(c.folder.dialogs().pending(), 0);
    QCOMPARE(w.screen().phase, 0);
    QVERIFY(!w.Frame6->isVisibleTo(&w));
}

void TestReprogWindow::shortImagesReachOkToRestart_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("madeBySimulator");   // with its --make-image, else by the test
    QTest::newRow("100 bytes") << 100 << false;
    QTest::newRow("one record and a byte") << 2 + 138 + 1 << false;
    QTest::newRow("100 bytes from --make-image") << 100 << true;
}

// An image of any length, with its line in the checksum list, is verified and ends in "OK to
// Restart" with no recovery: the instrument reports the checksum in the image's last two bytes.
void TestReprogWindow::shortImagesReachOkToRestart()
{
    QFETCH(int, length);
    QFETCH(bool, madeBySimulator);
    ReprogCase c;
    QByteArray image;
    if (madeBySimulator) {
        QProcess sim;
        sim.start(QStringLiteral(SIM_PROGRAM), {QStringLiteral("--make-image"), QStringLiteral("hdcqk3chk.sog"),
                                                QStringLiteral("--image-bytes"), QString::number(length),
                                                QStringLiteral("--home"), c.folder.path()});
        QVERIFY(sim.waitForFinished(10000));
        QCOMPARE(sim.exitCode(), 0);
        image = test::readFile(c.imagePath);
        QCOMPARE(image.size(), length);
    } else {
        image = shortImage(length, 0x1A2B);
        test::writeFile(c.imagePath, image);
        test::writeFile(checksumListPath(), "hdcqk3chk.sog  chksum= 1A2B\r\n");
    }
    const QString trailer = QString::number(InstrumentSim::trailerChecksum(image), 16).toUpper();
    ReprogWindow &w = c.load();
    QVERIFY(c.readyToSend(w));
    QCOMPARE(w.Text5->text(), c.imagePath);
    QCOMPARE(w.Text13->text(), trailer.rightJustified(4, QLatin1Char('0')));
    w.Command2_Click();
    w.Timer1->stop();
    QCOMPARE(w.screen().phase, 2);
    QVERIFY(c.tickUntil(w, [&w] { return w.Label4[4]->text() == QStringLiteral("OK to Restart"); }));
    QCOMPARE(w.Text14->text(), trailer);
    while (w.screen().phase > 0 && w.screen().phase <= FinalTasksLastPhase)
        w.Timer1_Timer();
    w.Timer1_Timer();
    QVERIFY(!w.Frame5->isVisibleTo(&w));
    QVERIFY(!w.Frame6->isVisibleTo(&w));
    QCOMPARE(w.Label4[4]->text(), QStringLiteral("OK to Restart"));
    QVERIFY(c.folder.dialogs().unexpected.isEmpty());
}

void TestReprogWindow::recoveryEndsInTryAgain_data()
{
    QTest::addColumn<bool>("again");
    QTest::newRow("No") << false;
    QTest::newRow("Yes: a new send") << true;
}

// The instrument's recovery: its new code fails the check, the window shows "System Recovery"
// while the instrument does its reprogramming again, and "OOOO" asks "Try again?".
void TestReprogWindow::recoveryEndsInTryAgain()
{
    QFETCH(bool, again);
    ReprogCase c;
    c.instrument.setFirmwareFault(InstrumentSim::FirmwareFault::Recovery);
    // Reports 100 ms apart, the recovery's 500 ms apart: "OOOO" comes some 4 s after "y".
    c.instrument.setFinalTaskPace(100);
    ReprogWindow &w = c.load();
    QVERIFY(c.readyToSend(w));
    w.Command2_Click();
    w.Timer1->stop();
    QCOMPARE(w.screen().phase, 2);
    c.folder.dialogs().expectBox(QStringLiteral("Data not the same\r\nTry again?"),
                                 again ? MsgAnswer::Yes : MsgAnswer::No);
    // The final tasks' display goes by in ticks; then each tick waits for the instrument's next
    // report, up to the question.
    bool recoveryWhileRepeating = false;
    QElapsedTimer clock;
    clock.start();
    while (c.folder.dialogs().pending() > 0 && clock.elapsed() < 30000) {
        // A report that does not come within the second still lets the display count on.
        if (w.screen().phase > FinalTasksLastPhase)
            static_cast<void>(QTest::qWaitFor([&w] { return w.MSComm1->bytesWaiting() > 0; }, 1000));
        w.Timer1_Timer();
        const QString text = w.Text4->toPlainText();
        if (w.Frame6->isVisibleTo(&w) && w.ProgressBar3->value() > 0 && text.contains(QStringLiteral("shell:"))
            && text.count(QStringLiteral("MEMORY A Erased")) == 2 && !text.contains(QStringLiteral("OOOO")))
            recoveryWhileRepeating = true;
    }
    // A send restarts the watch when it ends.
    w.Timer1->stop();
    QCOMPARE(c.folder.dialogs().pending(), 0);
    QVERIFY(recoveryWhileRepeating);
    QVERIFY(!w.Frame6->isVisibleTo(&w));
    QVERIFY(c.folder.dialogs().unexpected.isEmpty());
    // Yes sends the image again, which the instrument, waiting for one, takes and verifies.
    QCOMPARE(w.screen().phase, again ? 2 : 0);
    QVERIFY(c.settle());
    QCOMPARE(c.instrument.commands().count("image"), again ? 2 : 1);
    QCOMPARE(c.instrument.commands().count("y"), again ? 2 : 1);
}

// An instrument that says nothing more after a checksum the window does not expect (here the
// checksum list names another): the "System Recovery" display counts its 300 ticks and then
// ends with "Not reprogrammed!", instead of waiting for ever.
void TestReprogWindow::silentInstrumentEndsTheRecoveryDisplay()
{
    ReprogCase c;
    test::writeFile(c.imagePath, shortImage(100, 0x0123));
    test::writeFile(checksumListPath(), "hdcqk3chk.sog  chksum= 0124\r\n");
    ReprogWindow &w = c.load();
    QVERIFY(c.readyToSend(w));
    w.Command2_Click();
    w.Timer1->stop();
    QCOMPARE(w.screen().phase, 2);
    QVERIFY(c.tickUntil(w, [&w] {
        return w.Label4[4]->text() == QStringLiteral("QK Not same Check sum as chosen file");
    }));
    c.instrument.setSilent(true);
    while (w.screen().phase <= FinalTasksLastPhase)
        w.Timer1_Timer();
    QVERIFY(w.Frame6->isVisibleTo(&w));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    c.folder.dialogs().showRealBoxes();
    c.folder.dialogs().boxes.clear();
    struct Seen {
        int boxes = 0;
        bool recoveryUnderBox = true;
        int barUnderBox = -1;
    } seen;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, &w, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            ++seen.boxes;
            seen.recoveryUnderBox = w.Frame6->isVisible();
            seen.barUnderBox = w.ProgressBar3->value();
            box->button(QMessageBox::Ok)->click();
        }
    });
    watch.start();
    for (int tick = 2; tick < RecoveryBarMax; ++tick)
        w.Timer1_Timer();
    QVERIFY(w.Frame6->isVisible());
    QCOMPARE(w.ProgressBar3->value(), RecoveryBarMax - 1);
    QCOMPARE(seen.boxes, 0);
    w.Timer1_Timer();
    watch.stop();
    QCOMPARE(seen.boxes, 1);
    QCOMPARE(c.folder.dialogs().boxes.size(), 1);
    QCOMPARE(c.folder.dialogs().boxes.first().text, NotReprogrammed);
    QVERIFY(!seen.recoveryUnderBox);
    QCOMPARE(seen.barUnderBox, 0);
    QCOMPARE(w.screen().phase, 0);
    for (int tick = 0; tick < 10; ++tick)
        w.Timer1_Timer();
    QVERIFY(!w.Frame6->isVisible());
    QCOMPARE(c.folder.dialogs().boxes.size(), 1);
}

void TestReprogWindow::controlsAreHeldDuringASend()
{
    ReprogCase c;
    ReprogWindow &w = c.load();
    QVERIFY(c.readyToSend(w));
    w.Timer1->start();
    struct Seen {
        bool probed = false, transferring = false, panel = true, option = true, send = true,
             key = true, watch = true, blink = false;
    } seen;
    // Looks at the window once the image's blocks are going out (the do-not-switch-off window
    // comes up with the first block).
    QTimer probe;
    probe.setInterval(2);
    QObject::connect(&probe, &QTimer::timeout, &w, [&] {
        if (seen.probed || !WindowRegistry::instance().isLoaded(QStringLiteral("BlinkForm")))
            return;
        seen.probed = true;
        probe.stop();
        seen.transferring = w.transferring();
        seen.panel = w.panel->Command4->isEnabled();
        seen.option = w.panel->Option1[OptionIntervalGet]->isEnabled();
        seen.send = w.Command2->isEnabled();
        seen.key = w.panel->SendCh[0]->isEnabled();
        seen.watch = w.Timer1->isActive();
        seen.blink = true;
        // No second send starts from inside the first, and no key or panel command writes.
        w.Command2_Click();
        w.Command5_Click();
        w.panel->SendCh_Click(KeyYes);
        w.panel->Command9_Click();
    });
    probe.start();
    c.instrument.clearLog();
    w.Command2_Click();
    QVERIFY(seen.probed);
    QVERIFY(seen.transferring);
    QVERIFY(!seen.panel);
    QVERIFY(!seen.option);
    QVERIFY(!seen.send);
    QVERIFY(!seen.key);
    QVERIFY(!seen.watch);
    QVERIFY(seen.blink);
    QVERIFY(!WindowRegistry::instance().isLoaded(QStringLiteral("BlinkForm")));
    QCOMPARE(c.instrument.commands().count("image"), 1);
    // The image went out whole and unbroken by the key's "Y" or the panel's "Q".
    QVERIFY(c.settle());
    const QByteArray file = test::readFile(c.imagePath);
    QCOMPARE(c.instrument.firmwareImage().size() % 129, 1);
    QCOMPARE(c.instrument.firmwareImage().left(file.size()), file);
    QVERIFY(w.panel->Command4->isEnabled());
    QVERIFY(w.panel->SendCh[0]->isEnabled());
    QVERIFY(w.Timer1->isActive());
}

void TestReprogWindow::closeDuringASendClosesAfterIt()
{
    ReprogCase c;
    ReprogWindow &w = c.load();
    QVERIFY(c.readyToSend(w));
    QTimer::singleShot(0, &w, [&w] { w.close(); });
    w.Command2_Click();
    // Still there while the send returns; gone right after.
    QVERIFY(WindowRegistry::instance().isLoaded(QString::fromLatin1(ReprogWindow::FormName)));
    QVERIFY(QTest::qWaitFor([] { return !WindowRegistry::instance().isLoaded(QStringLiteral("ReProg_Link")); }, 2000));
    QVERIFY(c.settle());
    QVERIFY(!c.instrument.commands().contains("y"));
    QVERIFY(!c.instrument.commands().contains("n"));
}

void TestReprogWindow::refusedImageWritesNothingOfIt()
{
    ReprogCase c;
    const QString bad = reprogFolder() + QStringLiteral("/hdcqk3chk.sog");
    QByteArray bytes = image(ImageRecords, 0x0123);
    bytes[0] = '#';
    test::writeFile(bad, bytes);
    ReprogWindow &w = c.load();
    QVERIFY(c.readyToSend(w));
    c.instrument.clearLog();
    c.folder.dialogs().expectBox(QStringLiteral("Bad input file. Make sure correct file is selected!"));
    w.Command2_Click();
    QCOMPARE(c.folder.dialogs().pending(), 0);
    QVERIFY(c.settle());
    QCOMPARE(c.instrument.receivedBytes(), QByteArray("Q"));
    QVERIFY(w.Timer1->isActive());
    QVERIFY(w.panel->SendCh[0]->isEnabled());
}

void TestReprogWindow::portRecordOnClosing_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("typed");     // empty: left as it was
    QTest::addColumn<QString>("stored");
    QTest::newRow("changed from 3 to 4") << "3" << "4" << "4";
    QTest::newRow("unchanged") << "3" << "" << "3";
    QTest::newRow("same number written otherwise") << "03" << "" << "03";
}

void TestReprogWindow::portRecordOnClosing()
{
    QFETCH(QString, saved);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    ReprogCase c(saved);
    InstrumentSim second;
    second.setPresenceInterval(0);
    QVERIFY(second.start(c.folder.path(), 4));
    ReprogWindow &w = c.load();
    QVERIFY(w.MSComm1->isOpen());
    if (!typed.isEmpty()) {
        w.Text7->setText(typed);
        QCOMPARE(w.MSComm1->portNumber(), typed.toInt());
        QVERIFY(w.MSComm1->isOpen());
    }
    WindowRegistry::instance().unload(QString::fromLatin1(ReprogWindow::FormName));
    QString record;
    QVERIFY(readComPortRecord(comPortFilePath(), &record));
    QCOMPARE(record, stored);
    second.stop();
}

// A port record whose number is too large to read ("&H" and 17 digits: an overflow) opens no
// port and differs from any: closing writes the port chosen since over it.
void TestReprogWindow::unreadablePortRecordIsReplacedOnClosing()
{
    ReprogCase c(QStringLiteral("&H11111111111111111"));
    InstrumentSim second;
    second.setPresenceInterval(0);
    QVERIFY(second.start(c.folder.path(), 4));
    c.folder.dialogs().expectBox(LoadWarning);
    c.folder.dialogs().expectBox(QStringLiteral(
        "Choose different com port number. Check which comport the serial port is using windows "
        "System control panel.\r\nExit ReProg and check comport number!"));
    ReprogWindow &w = form<ReprogWindow>();
    w.Timer1->stop();
    QVERIFY(!w.MSComm1->isOpen());
    w.Text7->setText(QStringLiteral("4"));
    QVERIFY(w.MSComm1->isOpen());
    WindowRegistry::instance().unload(QString::fromLatin1(ReprogWindow::FormName));
    QString record;
    QVERIFY(readComPortRecord(comPortFilePath(), &record));
    QCOMPARE(record, QStringLiteral("4"));
    second.stop();
}

void TestReprogWindow::baudRate()
{
    ReprogCase c;
    ReprogWindow &w = c.load();
    w.Check1->setChecked(true);
    QCOMPARE(w.MSComm1->settings().toLower(), QStringLiteral("9600,n,8,1"));
    w.Check1->setChecked(false);
    QCOMPARE(w.MSComm1->settings().toLower(), QStringLiteral("38400,n,8,1"));
}

void TestReprogWindow::cancelledChoiceStillLooksUpTheChecksum()
{
    ReprogCase c;
    ReprogWindow &w = c.load();
    test::writeFile(checksumListPath(), "bpcsp2shchk.sog  chksum= 0ABC\r\n");
    c.folder.dialogs().expectFile(QString());
    w.Command7_Click();
    QVERIFY(w.screen().userChoseFile);
    QCOMPARE(w.Text13->text(), QStringLiteral("0ABC"));
    QCOMPARE(w.Text15->text(), QStringLiteral("2377"));
    QCOMPARE(c.folder.dialogs().fileDialogs.last().filter,
             QStringLiteral("Text Files (*.sog)|*.sog|All Files (*.*)|*.*"));
    QCOMPARE(c.folder.dialogs().fileDialogs.last().initialFolder, reprogFolder());
}

// "Choose File" in the real dialog: it opens in Reprog offering the default image, and next time
// the image chosen.
void TestReprogWindow::imageDialogOffersTheImage()
{
    ReprogCase c;
    ReprogWindow &w = c.load();
    const QString other = reprogFolder() + QStringLiteral("/other.sog");
    QVERIFY(test::writeFile(other, image(ImageRecords, 0x0123)));
    c.folder.dialogs().useRealFileDialogs();
    QStringList offered;
    QStringList folders;
    test::ModalScript script;
    script.then([&](QWidget *dialog) {
        offered << test::fileNameEdit(dialog)->text();
        folders << test::fileDialogFolder(dialog);
        test::typeAndAccept(dialog, QStringLiteral("other.sog"));
    }).then([&](QWidget *dialog) {
        offered << test::fileNameEdit(dialog)->text();
        folders << test::fileDialogFolder(dialog);
        test::cancelDialog(dialog);
    });
    w.Command7->click();
    QCOMPARE(w.Text5->text(), other);
    w.Command7->click();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(offered, (QStringList{QStringLiteral("bpcsp2shchk.sog"), QStringLiteral("other.sog")}));
    QCOMPARE(folders, (QStringList{reprogFolder(), reprogFolder()}));
    QCOMPARE(w.Text5->text(), other);
}

void TestReprogWindow::panelFieldsGoOutOnTheWindowsPort_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("value");   // typed into the value box; empty: as the option left it
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QString>("boxAfter");
    const QByteArray details = "^Ann Diver" + QByteArray(23, ' ') + "B*@ " + QByteArray(30, 'C') + "\r\n";
    QTest::newRow("Interval Send, Send to QK") << int(OptionIntervalSend) << "5" << "Command2"
                                               << QByteArray("S005F\r\n") << "005";
    QTest::newRow("Interval Send, Send File/Text") << int(OptionIntervalSend) << "7" << "Command5"
                                                   << QByteArray("007F\r\n") << "007";
    QTest::newRow("Personal Data, Send to QK") << int(OptionPersonalData) << "Ann Diver" << "Command2"
                                               << "A" + details << "Ann Diver" + QString(23, QLatin1Char(' '));
    QTest::newRow("Dive Summary, Send Command") << int(OptionDiveSummary) << "" << "Command4"
                                                << QByteArray("M") << "";
    QTest::newRow("Summary Last, Special") << int(OptionSummaryLast) << "" << "Command9"
                                           << QByteArray("C") << "";
}

// The panel's command fields are what the window's sends read, and its buttons write on the
// window's port: here to the instrument in its link mode, which answers the triggers.
void TestReprogWindow::panelFieldsGoOutOnTheWindowsPort()
{
    QFETCH(int, option);
    QFETCH(QString, value);
    QFETCH(QString, button);
    QFETCH(QByteArray, wire);
    QFETCH(QString, boxAfter);
    ReprogCase c(QStringLiteral("3"), false);
    ReprogWindow &w = c.load();
    QVERIFY(c.settle());
    c.instrument.clearLog();
    w.panel->Option1[std::size_t(option)]->click();
    if (!value.isEmpty())
        w.panel->Text9->setText(value);
    auto *pressed = w.findChild<QPushButton *>(button);
    QVERIFY(pressed);
    QVERIFY(pressed->isEnabled());
    pressed->click();
    QVERIFY(c.settle());
    QCOMPARE(c.instrument.receivedBytes(), wire);
    QCOMPARE(w.panel->Text9->text(), boxAfter);
    QVERIFY(c.folder.dialogs().unexpected.isEmpty());
    QVERIFY(!w.transferring());
    QVERIFY(w.panel->SendCh[KeyRefresh]->isEnabled());
}

void TestReprogWindow::optionsEmptyTheImageBoxUntilTheNextTick_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("emptied");
    QTest::newRow("Logo keeps it") << int(OptionLogo) << false;
    QTest::newRow("Interval Get") << int(OptionIntervalGet) << true;
    QTest::newRow("Gas Upload") << int(OptionGasUpload) << true;
    QTest::newRow("Quit") << int(OptionQuit) << true;
}

void TestReprogWindow::optionsEmptyTheImageBoxUntilTheNextTick()
{
    QFETCH(int, option);
    QFETCH(bool, emptied);
    // The instrument in its link mode: the watch's own image choice of reprogramming mode stays out.
    ReprogCase c(QStringLiteral("3"), false);
    ReprogWindow &w = c.load();
    const QString shown = w.Text5->text();
    QVERIFY(!shown.isEmpty());
    // From another option, so that a click on the starting "Quit" is a change too.
    w.panel->Option1[OptionOther]->click();
    c.tick(w);
    QCOMPARE(w.Text5->text(), shown);
    w.panel->Option1[std::size_t(option)]->click();
    QCOMPARE(w.Text5->text(), emptied ? QString() : shown);
    c.tick(w);
    QCOMPARE(w.Text5->text(), shown);
}

void TestReprogWindow::getDiveCapturesTheDiveForStoring()
{
    ReprogCase c(QStringLiteral("3"), false);
    QString error;
    QVERIFY2(c.instrument.setDives({QString::fromUtf8(MARLUNE_SIM_DIVES_DIR) + QStringLiteral("/dive01-reef-morning.txt")}, &error),
             qPrintable(error));
    ReprogWindow &w = c.load();
    QVERIFY(c.settle());
    c.instrument.clearLog();
    QVERIFY(!w.panel->Command3->isEnabled());
    // The instrument reads the character of code 47 + n as dive n: "0" is its first dive.
    w.panel->Text1->setText(QStringLiteral("0"));
    w.panel->Command1->click();
    QCOMPARE(w.Text4->toPlainText(), QStringLiteral("D0"));
    QVERIFY(w.screen().getDiveMode);
    QVERIFY(!w.screen().portReady);
    // The watch reads the dive into the receive box and offers "Store Dive Text" once the
    // profile has come, one tick after it is in the box.
    QVERIFY(c.tickUntil(w, [&w] { return w.panel->Command3->isEnabled(); }));
    QVERIFY(w.Text4->toPlainText().startsWith(QStringLiteral("D0")));
    QVERIFY(w.Text4->toPlainText().contains(QStringLiteral("\nProfile")));
    QCOMPARE(c.instrument.receivedBytes(), QByteArray("D0"));

    const QString stored = c.folder.path() + QStringLiteral("/dive1.txt");
    c.folder.dialogs().expectFile(stored);
    w.panel->Command3->click();
    QVERIFY(test::readFile(stored).contains(w.screen().text4.toLatin1()));
}

void TestReprogWindow::advancedShowsTheCommandFrame()
{
    ReprogCase c;
    ReprogWindow &w = c.load();
    w.show();
    c.tick(w);
    QVERIFY(w.Frame3->isVisible());
    QVERIFY(!w.panel->Frame1->isVisible());
    QVERIFY(w.panel->SendCh[KeyRefresh]->isVisible());
    w.mnuAdvanced->setChecked(true);
    c.tick(w);
    QVERIFY(!w.Frame3->isVisible());
    QVERIFY(w.panel->Frame1->isVisible());
    QVERIFY(w.panel->SendCh[KeyRefresh]->isVisible());
}

// The instrument reports a count too small: its text shows in the receive box round by round,
// "Wait....." is gone before the rounds, and "Not reprogrammed!" (Qt's own box) comes over the
// instrument's last text.
void TestReprogWindow::roundsShowTheInstrumentsTextUnderTheVerdict()
{
    ReprogCase c;
    c.instrument.setFirmwareFault(InstrumentSim::FirmwareFault::WrongCount);
    ReprogWindow &w = c.load();
    // Rounds long enough for the instrument's answer to come inside each on a busy machine.
    ReprogSend::Waits waits = quickWaits();
    waits.verifyRound = 300;
    w.setSendWaits(waits);
    QVERIFY(c.readyToSend(w));
    w.show();
    c.folder.dialogs().showRealBoxes();
    c.folder.dialogs().boxes.clear();
    struct Seen {
        bool countShown = false;       // a round's count in the box while the send runs
        bool waitWithCount = false;    // "Wait....." still up while it was
        QString boxText;               // the receive box when the box came
        bool waitUnderBox = true;
    } seen;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, &w, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            seen.boxText = w.Text4->toPlainText();
            seen.waitUnderBox = w.Label5->isVisible();
            box->button(QMessageBox::Ok)->click();
            return;
        }
        if (w.transferring() && w.Text4->toPlainText().contains(QStringLiteral("Prog"))) {
            seen.countShown = true;
            seen.waitWithCount = seen.waitWithCount || w.Label5->isVisible();
        }
    });
    watch.start();
    w.Command2_Click();
    watch.stop();

    QCOMPARE(c.folder.dialogs().boxes.size(), 1);
    QCOMPARE(c.folder.dialogs().boxes.first().text, NotReprogrammed);
    QVERIFY(seen.countShown);
    QVERIFY(!seen.waitWithCount);
    QVERIFY2(seen.boxText.contains(QStringLiteral("00000030  Prog count")),
             qPrintable(seen.boxText));
    QVERIFY(!seen.waitUnderBox);
    QCOMPARE(w.screen().phase, 0);
}

void TestReprogWindow::sendingNoticeFollowsTheFirstByte_data()
{
    QTest::addColumn<char>("first");
    QTest::addColumn<bool>("notice");
    QTest::newRow("image starting with *") << '*' << true;
    QTest::newRow("image starting with &") << '&' << false;
}

// "Wait....." and "Sending. This can take 10mins+.." show while a "*" image goes out, not while
// one starting with "&" does.
void TestReprogWindow::sendingNoticeFollowsTheFirstByte()
{
    QFETCH(char, first);
    QFETCH(bool, notice);
    ReprogCase c;
    QByteArray bytes = image(ImageRecords, 0x0123);
    bytes[0] = first;
    test::writeFile(c.imagePath, bytes);
    ReprogWindow &w = c.load();
    QVERIFY(c.readyToSend(w));
    w.show();
    bool sending = false;
    bool wait = false;
    bool caption = false;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, &w, [&] {
        if (!w.transferring())
            return;
        sending = true;
        wait = wait || w.Label5->isVisible();
        caption = caption
            || w.Label4[3]->text() == QStringLiteral("Sending. This can take 10mins+..");
    });
    probe.start();
    w.Command2_Click();
    probe.stop();
    QVERIFY(sending);
    QCOMPARE(wait, notice);
    QCOMPARE(caption, notice);
    QCOMPARE(w.screen().phase, 2);
}

QTEST_MAIN(TestReprogWindow)
#include "tst_reprogwindow.moc"
