// The simulated instrument, talked to over a real pseudo-terminal through marlune::CommPort,
// and the port-number resolution of CommPort.

#include "InstrumentSim.h"
#include "common/ProgramFolder.h"
#include "platform/CommPort.h"
#include "reprog/ImageTransfer.h"
#include "support/Fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <unistd.h>

using marlune::CommPort;
using marlune::sim::InstrumentSim;
using marlune::sim::LogEntry;

Q_DECLARE_METATYPE(InstrumentSim::Upload)
Q_DECLARE_METATYPE(InstrumentSim::BootMarker)

namespace {

constexpr char kEsc = 27;
constexpr int kPort = 3;

QString fixture(const QString &name)
{
    return QStringLiteral(SIM_TEST_DATA "/") + name;
}

QByteArray fileBytes(const QString &path)
{
    return marlune::test::readFile(path);
}

// Reads until `marker` has arrived (true) or `msecs` have passed (false); every wait is a
// wait for bytes, bounded in time.
bool readUntil(CommPort &port, QByteArray *into, const QByteArray &marker, int msecs = 3000)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        *into += port.readAll();
        if (into->contains(marker))
            return true;
        const qint64 left = msecs - clock.elapsed();
        if (left <= 0)
            return false;
        port.waitForReadyRead(int(left));
    }
}

// Everything waiting, and whatever more arrives within `msecs`: a window in which nothing more
// may come, after a wait for what must come (the simulator's count of the bytes it sent).
QByteArray readFor(CommPort &port, int msecs)
{
    QByteArray bytes;
    readUntil(port, &bytes, QByteArray(), 0);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < msecs) {
        port.waitForReadyRead(int(msecs - clock.elapsed()));
        bytes += port.readAll();
    }
    return bytes;
}

// A dive file as the link writes it: 14 blanks, the reply, CR LF.
QByteArray asDiveFile(const QByteArray &reply)
{
    return QByteArray(14, ' ') + reply + "\r\n";
}

// The link's reading of one dive-list value: the value starts at the 8th character after the
// keyword and runs to a CR that has to come within `window` characters.
QByteArray listValue(const QByteArray &block, const QByteArray &keyword, int window)
{
    const int at = block.indexOf(keyword);
    if (at < 0)
        return "<missing>";
    const int start = at + keyword.size() + 7;
    const int cr = block.indexOf('\r', start);
    if (cr < 0 || cr - start + 1 > window)
        return "<no CR in window>";
    return block.mid(start, cr - start);
}

} // namespace

class TestInstrumentSim : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void portResolution_data();
    void portResolution();
    void systemPortOrder_data();
    void systemPortOrder();
    void linkLifecycle();
    void portsFolderGoesWhenMadeAndEmpty_data();
    void portsFolderGoesWhenMadeAndEmpty();
    void portNumbers_data();
    void portNumbers();
    void programRefusesPortNumbers_data();
    void programRefusesPortNumbers();
    void programRemovesItsLinkWhenStopped();
    void programMakesAnImage_data();
    void programMakesAnImage();
    void programRefusesImages_data();
    void programRefusesImages();
    void openCloseReopen();
    void portOutlivesItsDevice();
    void closedPortTakesNoDeviceUp();
    void settingsText_data();
    void settingsText();
    void receiveSignalHeldDuringWait();

    void presenceMarker();
    void presenceNeverInsideAnswer();
    void diveList();
    void diveDownload_data();
    void diveDownload();
    void fullBackup();
    void settingsRecord_data();
    void settingsRecord();
    void interval_data();
    void interval();
    void upload_data();
    void upload();
    void settingsUploadReplacesRecord();
    void readings();
    void pushedReadingsFollowAMarker();
    void quitLeavesPcLink();
    void bootMarkers_data();
    void bootMarkers();
    void imageTrailerWhateverItsLength_data();
    void imageTrailerWhateverItsLength();
    void recoveryRepeatsTheReprogrammingThenGivesUp();

    void faultSilent();
    void faultDelay();
    void faultCut();
    void faultCutOneDive();
    void faultNoise();
    void faultLineRate();
    void byteLog();

private:
    // Starts the instrument on kPort with the two fixture dives and opens the port.
    void startAndOpen();
    // In the reprogramming state: reprogramming mode, then `image` as the reprogramming window
    // writes it (its lead, its first byte alone, its blocks, the two closing "&"), taken as
    // ended and its count asked for, into `reply`. The window's "y" is the caller's.
    void sendImage(const QByteArray &image, QByteArray *reply);
    QByteArray exchange(const QByteArray &command, const QByteArray &until, int msecs = 3000);
    // Runs the simulator program on the test's folder with `arguments`: it must end at once with
    // status 2 and `message` on its error output.
    void runRefused(const QStringList &arguments, const QString &message);

    std::unique_ptr<marlune::test::ProgramFolder> m_folder;
    std::unique_ptr<InstrumentSim> m_sim;
    std::unique_ptr<CommPort> m_port;
};

void TestInstrumentSim::init()
{
    m_folder = std::make_unique<marlune::test::ProgramFolder>(false);
    QVERIFY(qEnvironmentVariable("MARLUNE_HOME") == m_folder->path());
    m_sim = std::make_unique<InstrumentSim>();
    m_sim->setPresenceInterval(0);   // markers only when a case sends them
    m_port = std::make_unique<CommPort>(marlune::programPath(QStringLiteral("ports")));
}

void TestInstrumentSim::cleanup()
{
    m_port.reset();
    m_sim.reset();
    m_folder.reset();
}

void TestInstrumentSim::startAndOpen()
{
    QString error;
    QVERIFY2(m_sim->setDives({fixture("dive1.txt"), fixture("dive2.txt")}, &error), qPrintable(error));
    QVERIFY2(m_sim->start(m_folder->path(), kPort, &error), qPrintable(error));
    m_port->setPortNumber(kPort);
    QVERIFY2(m_port->open(), qPrintable(m_port->errorString()));
}

QByteArray TestInstrumentSim::exchange(const QByteArray &command, const QByteArray &until, int msecs)
{
    m_port->write(command);
    QByteArray reply;
    readUntil(*m_port, &reply, until, msecs);
    return reply;
}

void TestInstrumentSim::portResolution_data()
{
    QTest::addColumn<QString>("link");     // what ports/com<number> is
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("isPort");

    QTest::newRow("link to the instrument") << "instrument" << 3 << true;
    QTest::newRow("no link of that number") << "none" << 4 << false;
    QTest::newRow("link to nothing") << "dangling" << 5 << false;
    QTest::newRow("number 16 is the last") << "instrument" << 16 << true;
    QTest::newRow("number 17 is never a port") << "instrument" << 17 << false;
    QTest::newRow("number 0 is never a port") << "instrument" << 0 << false;
}

void TestInstrumentSim::portResolution()
{
    QFETCH(QString, link);
    QFETCH(int, number);
    QFETCH(bool, isPort);

    QString error;
    if (link == QLatin1String("instrument")) {
        // The instrument takes 1 to 16 only; a link "com0" or "com17" is made by hand next to com1.
        const bool inRange = number >= 1 && number <= 16;
        QVERIFY2(m_sim->start(m_folder->path(), inRange ? number : 1, &error), qPrintable(error));
        if (!inRange)
            QVERIFY(QFile::link(m_sim->devicePath(), m_folder->file(QStringLiteral("ports/com%1").arg(number))));
    } else {
        QVERIFY2(m_sim->start(m_folder->path(), 3, &error), qPrintable(error));
        if (link == QLatin1String("dangling"))
            QVERIFY(QFile::link(m_folder->file("no-such-device"),
                                m_folder->file(QStringLiteral("ports/com%1").arg(number))));
    }

    const QString device = CommPort::deviceForPort(marlune::programPath(QStringLiteral("ports")), number);
    m_port->setPortNumber(number);
    if (isPort) {
        QCOMPARE(device, m_sim->devicePath());
        QVERIFY2(m_port->open(), qPrintable(m_port->errorString()));
        QCOMPARE(m_port->devicePath(), m_sim->devicePath());
    } else {
        QVERIFY(device.isEmpty());
        QVERIFY(!m_port->open());
        QVERIFY(!m_port->isOpen());
    }
}

void TestInstrumentSim::systemPortOrder_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("ordered");

    QTest::newRow("adapters first, each group by name")
        << QStringList{"ttyS1", "ttyUSB1", "ttyS0", "ttyACM0", "ttyUSB0"}
        << QStringList{"ttyACM0", "ttyUSB0", "ttyUSB1", "ttyS0", "ttyS1"};
    QTest::newRow("numbers compare as numbers")
        << QStringList{"ttyS10", "ttyS2", "ttyUSB10", "ttyUSB9", "ttyS1"}
        << QStringList{"ttyUSB9", "ttyUSB10", "ttyS1", "ttyS2", "ttyS10"};
    QTest::newRow("no adapters") << QStringList{"ttyS3", "rfcomm0", "ttyAMA0"}
                                 << QStringList{"rfcomm0", "ttyAMA0", "ttyS3"};
    QTest::newRow("none") << QStringList{} << QStringList{};
}

// Without a ports folder the system's own listing is used; the tests never touch it, so only
// the order that maps names to numbers is checked here.
void TestInstrumentSim::systemPortOrder()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, ordered);
    QCOMPARE(CommPort::orderedPortNames(names), ordered);
}

void TestInstrumentSim::linkLifecycle()
{
    const QString ports = m_folder->file("ports");
    QVERIFY(QDir().mkpath(ports));
    // A link left over from an earlier run is replaced.
    QVERIFY(QFile::link(m_folder->file("gone"), ports + "/com2"));
    QString error;
    QVERIFY2(m_sim->start(m_folder->path(), 2, &error), qPrintable(error));
    QCOMPARE(QFileInfo(ports + "/com2").symLinkTarget(), m_sim->devicePath());
    m_sim->stop();
    QVERIFY(!QFileInfo(ports + "/com2").isSymLink());

    // Something that is not a link is left alone, and the instrument does not start.
    QVERIFY(marlune::test::writeFile(ports + "/com4", "not a link"));
    InstrumentSim other;
    QVERIFY(!other.start(m_folder->path(), 4, &error));
    QVERIFY(error.contains("com4"));
    QCOMPARE(fileBytes(ports + "/com4"), QByteArray("not a link"));
}

void TestInstrumentSim::portsFolderGoesWhenMadeAndEmpty_data()
{
    QTest::addColumn<bool>("folderBefore");   // a ports folder stood before the start
    QTest::addColumn<bool>("otherLink");      // another link is in it at the stop
    QTest::addColumn<bool>("folderAfter");
    QTest::newRow("made and empty: removed") << false << false << false;
    QTest::newRow("made, another link in it: kept") << false << true << true;
    QTest::newRow("there before: kept") << true << false << true;
}

// A ports folder left behind hides the machine's real serial ports from the program.
void TestInstrumentSim::portsFolderGoesWhenMadeAndEmpty()
{
    QFETCH(bool, folderBefore);
    QFETCH(bool, otherLink);
    QFETCH(bool, folderAfter);
    const QString ports = m_folder->file("ports");
    QDir(ports).removeRecursively();
    if (folderBefore)
        QVERIFY(QDir().mkpath(ports));
    QString error;
    QVERIFY2(m_sim->start(m_folder->path(), 6, &error), qPrintable(error));
    QVERIFY(QFileInfo(ports + "/com6").isSymLink());
    if (otherLink)
        QVERIFY(QFile::link(m_sim->devicePath(), ports + "/com7"));
    m_sim->stop();
    QVERIFY(!QFileInfo(ports + "/com6").isSymLink());
    QCOMPARE(QFileInfo(ports).isDir(), folderAfter);
    if (otherLink)
        QVERIFY(QFileInfo(ports + "/com7").isSymLink());
}

void TestInstrumentSim::portNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");   // 0: refused
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("16") << "16" << 16;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("17") << "17" << 0;
    QTest::newRow("99") << "99" << 0;
    QTest::newRow("-1") << "-1" << 0;
    QTest::newRow("abc") << "abc" << 0;
    QTest::newRow("2.5") << "2.5" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestInstrumentSim::portNumbers()
{
    QFETCH(QString, text);
    QFETCH(int, port);
    QString error;
    const std::optional<int> got = InstrumentSim::portFromText(text, &error);
    QCOMPARE(got.value_or(0), port);
    if (port == 0) {
        QCOMPARE(error, QStringLiteral("the port number must be a whole number from 1 to 16, not \"%1\"").arg(text));
        // The instrument itself refuses such a number too, and links nothing.
        bool ok = false;
        const int number = text.toInt(&ok);
        if (ok) {
            QVERIFY(!m_sim->start(m_folder->path(), number, &error));
            QCOMPARE(error, QStringLiteral("port number %1 is not one of 1 to 16").arg(number));
            QVERIFY(!QFileInfo(m_folder->file(QStringLiteral("ports/com%1").arg(number))).exists());
        }
    }
}

void TestInstrumentSim::programRefusesPortNumbers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString refused = QStringLiteral(
        "marlune-instrument-sim: the port number must be a whole number from 1 to 16, not \"%1\"\n");
    QTest::newRow("none") << QStringList{} << QStringLiteral("marlune-instrument-sim: --port N is required (N = 1 to 16)\n");
    QTest::newRow("0") << QStringList{"--port", "0"} << refused.arg("0");
    QTest::newRow("17") << QStringList{"--port", "17"} << refused.arg("17");
    QTest::newRow("99") << QStringList{"--port", "99"} << refused.arg("99");
    QTest::newRow("abc") << QStringList{"--port", "abc"} << refused.arg("abc");
}

void TestInstrumentSim::runRefused(const QStringList &arguments, const QString &message)
{
    QProcess sim;
    sim.start(QStringLiteral(SIM_PROGRAM), arguments + QStringList{"--home", m_folder->path()});
    QVERIFY(sim.waitForFinished(10000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 2);
    QCOMPARE(QString::fromLocal8Bit(sim.readAllStandardError()), message);
}

void TestInstrumentSim::programRefusesPortNumbers()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    runRefused(arguments, message);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QDir(m_folder->file("ports")).entryList({"com*"}, QDir::AllEntries | QDir::System).isEmpty());
}

void TestInstrumentSim::programRemovesItsLinkWhenStopped()
{
    const QString ports = m_folder->file("ports");
    QDir(ports).removeRecursively();
    QProcess sim;
    sim.start(QStringLiteral(SIM_PROGRAM), {"--port", "9", "--home", m_folder->path(), "--presence", "0"});
    QVERIFY(sim.waitForStarted(5000));
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(ports + "/com9").isSymLink(); }, 10000));
    sim.terminate();
    QVERIFY(sim.waitForFinished(10000));
    QCOMPARE(sim.exitCode(), 0);
    QVERIFY(!QFileInfo(ports + "/com9").isSymLink());
    QVERIFY(!QFileInfo(ports).exists());
}

void TestInstrumentSim::programMakesAnImage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("listBefore");   // chklst.txt before; empty: none
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("listKept");     // the lines of the list before that stay
    QTest::newRow("the window's own name, eight records")
        << QStringList{"--make-image", "hdcqk3chk.sog"} << QByteArray() << "hdcqk3chk.sog" << 2 + 138 * 8
        << QByteArray();
    QTest::newRow("100 bytes") << QStringList{"--make-image", "test.sog", "--image-bytes", "100"} << QByteArray()
                               << "test.sog" << 100 << QByteArray();
    QTest::newRow("3 bytes, .SOG") << QStringList{"--make-image", "TINY.SOG", "--image-bytes", "3"} << QByteArray()
                                   << "TINY.SOG" << 3 << QByteArray();
    QTest::newRow("its line replaced, the others kept")
        << QStringList{"--make-image", "hdcqk3chk.sog", "--image-bytes", "131"}
        << QByteArray("bpcsp2shchk.sog  chksum= 1111\r\nHDCQK3CHK.SOG  chksum= 2222\r\nnote\n")
        << "hdcqk3chk.sog" << 131 << QByteArray("bpcsp2shchk.sog  chksum= 1111\r\nnote\n");
}

// "--make-image" writes an image the walk-through sends: "*", data, and a checksum in its last
// two bytes that its line in the checksum list names and that the instrument reads back from
// the blocks the window writes.
void TestInstrumentSim::programMakesAnImage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, listBefore);
    QFETCH(QString, name);
    QFETCH(int, length);
    QFETCH(QByteArray, listKept);
    const QString reprog = m_folder->file(QStringLiteral("Reprog"));
    if (!listBefore.isEmpty())
        QVERIFY(QDir().mkpath(reprog) && marlune::test::writeFile(reprog + QStringLiteral("/chklst.txt"), listBefore));
    QProcess sim;
    sim.start(QStringLiteral(SIM_PROGRAM), arguments + QStringList{"--home", m_folder->path()});
    QVERIFY(sim.waitForFinished(10000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    QCOMPARE(sim.readAllStandardError(), QByteArray());

    const QByteArray image = fileBytes(reprog + QLatin1Char('/') + name);
    QCOMPARE(image.size(), length);
    QCOMPARE(image.at(0), '*');
    const quint16 trailer = InstrumentSim::trailerChecksum(image);
    const QByteArray hex = QByteArray::number(trailer, 16).toUpper().rightJustified(4, '0');
    QCOMPARE(fileBytes(reprog + QStringLiteral("/chklst.txt")), listKept + name.toLatin1() + "  chksum= " + hex + "\r\n");
    QVERIFY(sim.readAllStandardOutput().contains("checksum " + hex));

    const auto frames = marlune::frameImage(reprog + QLatin1Char('/') + name, image);
    QVERIFY(frames);
    QCOMPARE(InstrumentSim::imageInBlocks(frames->wireBytes().mid(frames->lead.size())), image);
}

void TestInstrumentSim::programRefusesImages_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString name = QStringLiteral(
        "marlune-instrument-sim: --make-image takes a plain file name ending in .sog, not \"%1\"\n");
    const QString length = QStringLiteral(
        "marlune-instrument-sim: --image-bytes takes a length from 3 to 500000\n");
    QTest::newRow("a path") << QStringList{"--make-image", "../x.sog"} << name.arg("../x.sog");
    QTest::newRow("not .sog") << QStringList{"--make-image", "x.bin"} << name.arg("x.bin");
    // The window sends a file as an image only when its name holds ".sog" or ".SOG".
    QTest::newRow(".Sog") << QStringList{"--make-image", "x.Sog"} << name.arg("x.Sog");
    QTest::newRow("no name") << QStringList{"--make-image", ""} << name.arg("");
    QTest::newRow("2 bytes") << QStringList{"--make-image", "x.sog", "--image-bytes", "2"} << length;
    QTest::newRow("not a number") << QStringList{"--make-image", "x.sog", "--image-bytes", "many"} << length;
}

void TestInstrumentSim::programRefusesImages()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    runRefused(arguments, message);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("Reprog"))));
}

void TestInstrumentSim::openCloseReopen()
{
    startAndOpen();
    m_sim->sendPresence();
    QByteArray got;
    QVERIFY(readUntil(*m_port, &got, "PPP"));

    // The port is the program's alone while it is open.
    CommPort second(marlune::programPath(QStringLiteral("ports")));
    second.setPortNumber(kPort);
    QVERIFY(!second.open());

    m_port->close();
    QVERIFY(!m_port->isOpen());
    QCOMPARE(m_port->write("M"), qint64(-1));
    QVERIFY(m_port->readAll().isEmpty());

    // The instrument goes on while the port is closed; what it sent waits on the line.
    m_sim->sendPresence();
    QVERIFY(QTest::qWaitFor([&] { return m_sim->sentBytes() == "PPPPPP"; }, 3000));
    QVERIFY(second.open());
    got.clear();
    QVERIFY(readUntil(second, &got, "PPP"));
    QCOMPARE(got, QByteArray("PPP"));
    QCOMPARE(second.write("M"), qint64(1));
    got.clear();
    QVERIFY(readUntil(second, &got, "End"));
    second.close();

    QVERIFY(m_port->open());
    m_sim->sendPresence();
    got.clear();
    QVERIFY(readUntil(*m_port, &got, "PPP"));
}

// The instrument goes away and comes back on the same port: the open port stays open without a
// device, loses what is written meanwhile, and takes the new device up by itself.
void TestInstrumentSim::portOutlivesItsDevice()
{
    startAndOpen();
    m_sim->sendPresence();
    QByteArray got;
    QVERIFY(readUntil(*m_port, &got, "PPP"));
    QVERIFY(m_port->hasDevice());

    m_sim->stop();
    QVERIFY(m_port->readAll().isEmpty());
    QVERIFY(m_port->isOpen());
    QVERIFY(!m_port->hasDevice());
    QVERIFY(m_port->devicePath().isEmpty());
    QCOMPARE(m_port->bytesWaiting(), qint64(0));
    QVERIFY(!m_port->waitForReadyRead(20));
    const qint64 handedOver = CommPort::totalBytesWritten();
    QCOMPARE(m_port->write("M"), qint64(1));
    QCOMPARE(CommPort::totalBytesWritten(), handedOver);

    // Back on a new pseudo-terminal, linked again as the same port; another program holds it
    // for a moment, so the port cannot take it yet.
    QString error;
    QVERIFY2(m_sim->start(m_folder->path(), kPort, &error), qPrintable(error));
    {
        CommPort other(marlune::programPath(QStringLiteral("ports")));
        other.setPortNumber(kPort);
        QVERIFY(other.open());
        QVERIFY(m_port->readAll().isEmpty());
        QVERIFY(!m_port->hasDevice());
    }

    // Free again: the port takes it up with the event loop alone, and its receive signal comes.
    QSignalSpy received(m_port.get(), &CommPort::received);
    m_sim->sendPresence();
    QVERIFY(QTest::qWaitFor([&] { return received.count() > 0; }, 5000));
    QVERIFY(m_port->hasDevice());
    QCOMPARE(m_port->devicePath(), m_sim->devicePath());
    QCOMPARE(m_port->readAll(), QByteArray("PPP"));
    QCOMPARE(exchange("R", "\r\n").left(6), QByteArray("r= 010"));
    // What was written while it was away never reached it.
    QCOMPARE(m_sim->commands(), QList<QByteArray>{"R"});
}

// A port closed while its device was away stays closed when the device comes back.
void TestInstrumentSim::closedPortTakesNoDeviceUp()
{
    startAndOpen();
    m_sim->stop();
    QVERIFY(m_port->readAll().isEmpty());
    QVERIFY(!m_port->hasDevice());
    m_port->close();

    QString error;
    QVERIFY2(m_sim->start(m_folder->path(), kPort, &error), qPrintable(error));
    m_sim->sendPresence();
    QVERIFY(QTest::qWaitFor([&] { return m_sim->settled() && m_sim->unreadByProgram() == 3; }, 5000));
    QVERIFY(!m_port->isOpen());
    QVERIFY(m_port->readAll().isEmpty());
    QCOMPARE(m_port->write("M"), qint64(-1));
    CommPort other(marlune::programPath(QStringLiteral("ports")));
    other.setPortNumber(kPort);
    QVERIFY(other.open());
    QByteArray got;
    QVERIFY(readUntil(other, &got, "PPP"));
}

void TestInstrumentSim::settingsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("link") << "9600,N,8,1" << true;
    QTest::newRow("reprogramming, lower case") << "38400,n,8,1" << true;
    QTest::newRow("even parity, two stop bits") << "9600,E,7,2" << true;
    QTest::newRow("unknown parity") << "9600,X,8,1" << false;
    QTest::newRow("nine data bits") << "9600,N,9,1" << false;
    QTest::newRow("no baud rate") << ",N,8,1" << false;
    QTest::newRow("three parts") << "9600,N,8" << false;
    QTest::newRow("not settings") << "fast" << false;
}

void TestInstrumentSim::settingsText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    startAndOpen();
    QCOMPARE(m_port->setSettings(text), valid);
    QCOMPARE(m_port->settings(), valid ? text : QStringLiteral("9600,N,8,1"));
    // The port keeps working whatever the line settings of a pseudo-terminal.
    QCOMPARE(exchange("R", "\r\n").left(6), QByteArray("r= 010"));
}

// The receive signal comes from the event loop, never from inside a wait; bytes the wait left
// unread raise it afterwards, bytes it read do not.
void TestInstrumentSim::receiveSignalHeldDuringWait()
{
    startAndOpen();
    QSignalSpy received(m_port.get(), &CommPort::received);

    m_sim->sendPresence();
    QVERIFY(m_port->waitForReadyRead(3000));
    QCOMPARE(received.count(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(received.count(), 1);
    QCOMPARE(m_port->readAll(), QByteArray("PPP"));

    m_sim->sendPresence();
    QVERIFY(m_port->waitForReadyRead(3000));
    QCOMPARE(m_port->readAll(), QByteArray("PPP"));
    QCoreApplication::processEvents();
    QCOMPARE(received.count(), 1);

    // With the event loop running, arrivals raise it by themselves.
    m_sim->sendPresence();
    QVERIFY(QTest::qWaitFor([&] { return received.count() == 2; }, 3000));
    QCOMPARE(m_port->bytesWaiting(), qint64(3));
}

void TestInstrumentSim::presenceMarker()
{
    startAndOpen();
    m_sim->sendPresence();
    QByteArray got;
    QVERIFY(readUntil(*m_port, &got, "PPP"));
    QCOMPARE(got, QByteArray("PPP"));

    // Periodic markers while idle.
    m_sim->setPresenceInterval(20);
    got.clear();
    QVERIFY(readUntil(*m_port, &got, "PPPPPPPPP"));
    QVERIFY(got.count('P') == got.size());
}

void TestInstrumentSim::presenceNeverInsideAnswer()
{
    startAndOpen();
    const QByteArray dive = fileBytes(fixture("dive1.txt")).mid(14).chopped(2);
    m_sim->setQuietAfterAnswer(0);
    m_sim->setLineRate(20000);   // the answer lasts many marker periods
    m_sim->setPresenceInterval(5);
    QByteArray got;
    QVERIFY(readUntil(*m_port, &got, "PPP"));

    m_port->write("D0");
    QVERIFY(readUntil(*m_port, &got, "End"));
    QVERIFY(readUntil(*m_port, &got, "EndPPP"));   // and back to markers afterwards
    const int start = got.indexOf("ver=");
    QVERIFY(start > 0);
    QVERIFY(got.left(start).count('P') == start);
    QCOMPARE(got.mid(start, dive.size()), dive);
}

void TestInstrumentSim::diveList()
{
    startAndOpen();
    const QByteArray reply = exchange("M", "End");
    const QByteArray firstBlock = "ver=V3.14 QK3\r\n"
                                  "Recint=10\r\n"
                                  "Start     , 1016359200\r\n"
                                  "Finish     , 1016361907\r\n"
                                  "Status     , 0\r\n"
                                  "Descend prob     , 0\r\n"
                                  "DAtmos     , 1013\r\n"
                                  "DStack     , 95\r\n"
                                  "DUsage     , 12\r\n"
                                  "MaxD     , 18.6\r\n"
                                  "OTU     , 12\r\n"
                                  "HPCylinder     , 200\r\n";
    QVERIFY(reply.startsWith(firstBlock));
    QVERIFY(reply.endsWith("End"));
    QCOMPARE(reply.count("End"), 1);
    QCOMPARE(reply.count("ver"), 2);

    // Each block read by the link's windows gives the values of its dive file's header.
    const QList<QByteArray> blocks = reply.chopped(3).split('v').mid(1);
    QCOMPARE(blocks.size(), 2);
    const struct {
        QByteArray recint, start, finish, maxd, status, otu, descend, hp, dstack, dusage, datmos;
    } expected[] = {
        {"10", "1016359200", "1016361907", "18.6", "0", "12", "0", "200", "95", "12", "1013"},
        {"20", "1016375400", "1016379000", "31.2", "1", "25", "2", "185", "88", "20", "1011"},
    };
    for (int i = 0; i < 2; ++i) {
        const QByteArray block = "v" + blocks.at(i);
        const auto &e = expected[i];
        const int recint = block.indexOf("Recint=") + 7;
        QCOMPARE(block.mid(recint, block.indexOf('\r', recint) - recint), e.recint);
        QCOMPARE(listValue(block, "Start", 13), e.start);
        QCOMPARE(listValue(block, "Finish", 13), e.finish);
        QCOMPARE(listValue(block, "MaxD", 7), e.maxd);
        QCOMPARE(listValue(block, "Status", 7), e.status);
        QCOMPARE(listValue(block, "OTU", 7), e.otu);
        QCOMPARE(listValue(block, "Descend prob", 7), e.descend);
        QCOMPARE(listValue(block, "HPCylinder", 11), e.hp);
        QCOMPARE(listValue(block, "DStack", 5), e.dstack);
        QCOMPARE(listValue(block, "DUsage", 5), e.dusage);
        QCOMPARE(listValue(block, "DAtmos", 7), e.datmos);
    }
    QCOMPARE(m_sim->commands(), QList<QByteArray>{"M"});
}

void TestInstrumentSim::diveDownload_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("file");   // empty: no such dive

    QTest::newRow("dive 1 is D0") << QByteArray("D0") << "dive1.txt";
    QTest::newRow("dive 2 is D1") << QByteArray("D1") << "dive2.txt";
    QTest::newRow("dive 3 does not exist") << QByteArray("D2") << QString();
    QTest::newRow("dive 0 does not exist") << QByteArray("D/") << QString();
}

void TestInstrumentSim::diveDownload()
{
    QFETCH(QByteArray, command);
    QFETCH(QString, file);
    startAndOpen();
    if (file.isEmpty()) {
        // Back to idle at once: the idle run ends the link's wait without a file.
        const QByteArray reply = exchange(command, "PPPPPPPP");
        QCOMPARE(reply, QByteArray("PPPPPPPP"));
    } else {
        const QByteArray reply = exchange(command, "End");
        QVERIFY(reply.startsWith("ver="));
        QVERIFY(reply.endsWith("End"));
        // Written as the link writes it, the reply is the dive file again, byte for byte.
        QCOMPARE(asDiveFile(reply), fileBytes(fixture(file)));
    }
    QCOMPARE(m_sim->commands(), QList<QByteArray>{command});
}

void TestInstrumentSim::fullBackup()
{
    startAndOpen();
    const QByteArray reply = exchange("Dy", "backsenddonePPPPPPPP");
    QVERIFY(reply.endsWith("End\r\nbacksenddonePPPPPPPP"));

    // Cut as the link cuts it: from each "ver" to the "End" after it, while more than 50
    // characters follow.
    QList<QByteArray> files;
    int pos = 0;
    while (pos < reply.size() - 51) {
        const int v = reply.indexOf("ver", pos);
        QVERIFY(v >= 0);
        const int e = reply.indexOf("End", v);
        QVERIFY(e >= 0);
        files << asDiveFile(reply.mid(v, e + 3 - v));
        pos = e + 2;
    }
    QCOMPARE(files.size(), 2);
    QCOMPARE(files.at(0), fileBytes(fixture("dive1.txt")));
    QCOMPARE(files.at(1), fileBytes(fixture("dive2.txt")));
    QCOMPARE(m_sim->commands(), QList<QByteArray>{"Dy"});
}

void TestInstrumentSim::settingsRecord_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("N after a V3 list") << QByteArray("N");
    QTest::newRow("H otherwise") << QByteArray("H");
}

void TestInstrumentSim::settingsRecord()
{
    QFETCH(QByteArray, command);
    startAndOpen();
    const QByteArray reply = exchange(command, QByteArray(1, kEsc));
    const int a = reply.indexOf("A079");
    QVERIFY(a >= 0);
    const QByteArray record = reply.mid(a);
    QCOMPARE(record.size(), 226);
    QCOMPARE(record.at(221), 'Y');
    QVERIFY(record.endsWith(QByteArray("Z") + kEsc));
    QCOMPARE(record, InstrumentSim::defaultSettingsRecord());
    // What stands in front names the type and ends in two blanks, which the record readers
    // skip.
    QCOMPARE(reply.left(a), QByteArray("QK3  "));
}

void TestInstrumentSim::interval_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("5 seconds") << QByteArray("005") << QByteArray("005");
    QTest::newRow("240 seconds, the most") << QByteArray("240") << QByteArray("240");
    QTest::newRow("300 seconds is refused") << QByteArray("300") << QByteArray("010");
    QTest::newRow("nothing typed") << QByteArray() << QByteArray("010");
}

void TestInstrumentSim::interval()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, after);
    startAndOpen();
    // "r", two characters, three digits; then the HUD brightness and the PO2 alarm levels.
    QCOMPARE(exchange("R", "\r\n"), QByteArray("r= 010 A050 B040 C050 D150 E160\r\n"));

    m_port->write("S" + value + "F\r\n");
    QByteArray got;
    QVERIFY(readUntil(*m_port, &got, "+^+"));
    QVERIFY(readUntil(*m_port, &got, "+^+00" + after));
    QCOMPARE(got, "s+^+00" + after);
    QCOMPARE(exchange("R", "\r\n").mid(3, 3), after);
}

void TestInstrumentSim::upload_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("echo");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("ending");   // what ends the body
    QTest::addColumn<QByteArray>("ack");
    QTest::addColumn<InstrumentSim::Upload>("kind");

    QTest::newRow("logo") << QByteArray("L") << QByteArray("l") << QByteArray("0F0F1E1E")
                          << QByteArray(1, kEsc) << QByteArray("+++") << InstrumentSim::Upload::Logo;
    QTest::newRow("book, with its closing") << QByteArray("B") << QByteArray("b")
                                            << QByteArray("Chapter one: the reef.")
                                            << QByteArray(1, kEsc) + " * * " << QByteArray("+++")
                                            << InstrumentSim::Upload::Book;
    QTest::newRow("setup data") << QByteArray("G") << QByteArray("g") << QByteArray("   A079 000")
                                << QByteArray(1, kEsc) << QByteArray("+=+")
                                << InstrumentSim::Upload::Setup;
    QTest::newRow("personal details")
        << QByteArray("A") << QByteArray("a")
        << QByteArray("^Jo") + QByteArray(30, ' ') + "B*@ " + QByteArray(30, 'C')
        << QByteArray("\r\n") << QByteArray("+++") << InstrumentSim::Upload::PersonalDetails;
}

// The echo, then the body one character per write up to its end, then the acknowledgement.
void TestInstrumentSim::upload()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, echo);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, ending);
    QFETCH(QByteArray, ack);
    QFETCH(InstrumentSim::Upload, kind);
    startAndOpen();

    QCOMPARE(exchange(command, echo), echo);
    for (char c : body + ending)
        m_port->write(QByteArray(1, c));
    QByteArray got;
    QVERIFY(readUntil(*m_port, &got, ack));
    QCOMPARE(got, ack);
    QCOMPARE(m_sim->upload(kind), body);
    // Nothing of the body or its closing is taken as a command.
    QCOMPARE(m_sim->commands(), QList<QByteArray>{command});
    QVERIFY(exchange("M", "End").endsWith("End"));
}

void TestInstrumentSim::settingsUploadReplacesRecord()
{
    startAndOpen();
    QByteArray record = InstrumentSim::defaultSettingsRecord();
    record.replace("P130", "P115");
    // As the settings window sends it: "G", three blanks, the record and one more ESC, CR LF.
    m_port->write("G   " + record + kEsc + "\r\n");
    QByteArray got;
    QVERIFY(readUntil(*m_port, &got, "+=+"));
    QCOMPARE(got, QByteArray("g+=+"));
    QCOMPARE(m_sim->settingsRecord(), record);
    QCOMPARE(exchange("N", QByteArray(1, kEsc)), "QK3  " + record);

    // A body that is no whole record leaves the record as it was.
    m_port->write(QByteArray("G   A079 000") + kEsc);
    got.clear();
    QVERIFY(readUntil(*m_port, &got, "+=+"));
    QCOMPARE(m_sim->settingsRecord(), record);
}

void TestInstrumentSim::readings()
{
    startAndOpen();
    const QByteArray asked = exchange("J", "\r\n");
    QVERIFY(asked.startsWith("R0000,"));
    QVERIFY(asked.endsWith("\r\n"));
    QCOMPARE(asked.count(','), 24);
    const QList<QByteArray> fields = asked.chopped(2).split(',');
    QCOMPARE(fields.at(1), QByteArray("0128"));   // four characters of depth
    QVERIFY(fields.at(4).startsWith('M') && fields.at(4).size() == 5);
    QCOMPARE(fields.at(15), QByteArray("J12"));

    m_sim->pushReadings();
    QByteArray pushed;
    QVERIFY(readUntil(*m_port, &pushed, "\r\n"));
    QCOMPARE(pushed, "R-001" + asked.mid(5));
}

// Pushed readings never keep the presence marker away: each waits for the next marker, which
// goes out on its own before it, so that the link finds a marker between any two readings
// however often they are pushed. Pushes before the reading went out give one reading.
void TestInstrumentSim::pushedReadingsFollowAMarker()
{
    startAndOpen();
    m_sim->setPresenceInterval(300);   // the program's default
    QByteArray got;
    QVERIFY(readUntil(*m_port, &got, "PPP"));
    m_sim->clearLog();
    for (int round = 0; round < 3; ++round) {
        for (int push = 0; push < 3; ++push)
            m_sim->pushReadings();
        QByteArray bytes;
        QVERIFY2(readUntil(*m_port, &bytes, "\r\n", 5000), qPrintable(QString::number(round)));
        // Since the previous reading: markers, then one reading.
        const qsizetype at = bytes.indexOf("R-001");
        QVERIFY2(at >= 3, bytes.constData());
        QCOMPARE(bytes.left(at).count('P'), at);
        QCOMPARE(bytes.count("R-001"), 1);
        QVERIFY(bytes.endsWith("\r\n"));
    }
    // After the third reading the markers come back, and no reading comes before them.
    QByteArray after;
    QVERIFY(readUntil(*m_port, &after, "PPP", 5000));
    QVERIFY(!after.contains("R-001"));
    // Each marker in front of a reading is a burst of its own, not the reading's first bytes.
    const QList<LogEntry> log = m_sim->log();
    int readings = 0;
    for (int i = 0; i < log.size(); ++i) {
        if (!log.at(i).bytes.startsWith("R-001"))
            continue;
        ++readings;
        QVERIFY(i > 0);
        QCOMPARE(log.at(i - 1).direction, LogEntry::Direction::ToProgram);
        QVERIFY(log.at(i - 1).bytes.endsWith("PPP"));
    }
    QCOMPARE(readings, 3);
}

void TestInstrumentSim::quitLeavesPcLink()
{
    startAndOpen();
    QCOMPARE(exchange("Q", "Wait.."), QByteArray("Wait.."));
    QCOMPARE(m_sim->state(), InstrumentSim::State::Off);
    m_sim->sendPresence();
    m_port->write("M");
    QCOMPARE(readFor(*m_port, 300), QByteArray());

    m_sim->setState(InstrumentSim::State::PcLink);
    m_sim->sendPresence();
    QByteArray got;
    QVERIFY(readUntil(*m_port, &got, "PPP"));
}

void TestInstrumentSim::bootMarkers_data()
{
    QTest::addColumn<InstrumentSim::BootMarker>("marker");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("eleven o") << InstrumentSim::BootMarker::Lower << QByteArray(11, 'o');
    QTest::newRow("nine O") << InstrumentSim::BootMarker::Upper << QByteArray(9, 'O');
}

void TestInstrumentSim::bootMarkers()
{
    QFETCH(InstrumentSim::BootMarker, marker);
    QFETCH(QByteArray, expected);
    startAndOpen();
    m_sim->enterReprogramming(marker);
    m_sim->sendPresence();
    QByteArray got;
    QVERIFY(readUntil(*m_port, &got, expected));
    QCOMPARE(got, expected);
    // The link's commands get no answer in this state.
    m_port->write("M");
    QCOMPARE(readFor(*m_port, 300), QByteArray());
    QCOMPARE(m_sim->receivedBytes(), QByteArray("M"));
}

namespace {

// An image of `length` bytes: `first`, data, and `checksum` in its last two bytes.
QByteArray imageOf(int length, char first, quint16 checksum)
{
    QByteArray image(length, '\0');
    image[0] = first;
    for (int i = 1; i < length - 2; ++i)
        image[i] = char((i * 31 + 7) % 251);
    image[length - 2] = char(checksum >> 8);
    image[length - 1] = char(checksum & 0xFF);
    return image;
}

// The byte the window repeats on the line after an image's last byte: the one of the block
// before at the same place, 0 in the first block.
quint8 byteUnderTheEnd(const QByteArray &image)
{
    const qsizetype last = image.size() - 1;
    return last - 129 >= 1 ? quint8(image.at(last - 129)) : 0;
}

} // namespace

void TestInstrumentSim::sendImage(const QByteArray &image, QByteArray *reply)
{
    startAndOpen();
    m_sim->enterReprogramming();
    QByteArray got;
    m_port->write("1");
    QVERIFY(readUntil(*m_port, &got, "R, Enter"));
    m_port->write("R");
    const auto frames = marlune::frameImage(QStringLiteral("Reprog/test.sog"), image);
    QVERIFY(frames);
    m_port->write(frames->wireBytes() + "&&");
    QVERIFY(QTest::qWaitFor([&] { return m_sim->bootStage() == InstrumentSim::BootStage::AfterImage; }, 10000));
    m_port->write("&");
    QVERIFY(readUntil(*m_port, reply, "Prog count"));
}

void TestInstrumentSim::imageTrailerWhateverItsLength_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::newRow("100 bytes") << imageOf(100, '*', 0x1A2B);
    QTest::newRow("3 bytes: the checksum right after the first") << imageOf(3, '*', 0x0102);
    QTest::newRow("one record") << imageOf(2 + 138, '*', 0x0123);
    QTest::newRow("eight records") << imageOf(2 + 138 * 8, '*', 0xBEEF);
    QTest::newRow("two bytes into the second block") << imageOf(1 + 129 + 2, '*', 0x4567);
    QTest::newRow("trailer across two blocks") << imageOf(1 + 129 + 1, '*', 0x89AB);
    QTest::newRow("whole blocks") << imageOf(1 + 129 * 2, '*', 0x0F0E);
    QTest::newRow("first byte &") << imageOf(500, '&', 0x7FFF);
    QTest::newRow("5,000 bytes") << imageOf(5000, '*', 0xC001);
}

// Whatever the image's length, the instrument reports the checksum of its last two bytes:
// the block that ends it goes out whole, its rest repeating the block before, and none of
// that rest is taken for the image's end.
void TestInstrumentSim::imageTrailerWhateverItsLength()
{
    QFETCH(QByteArray, image);
    QVERIFY2(quint8(image.back()) != byteUnderTheEnd(image), "the image's end cannot be told");
    const quint16 trailer = quint16((quint8(image.at(image.size() - 2)) << 8) | quint8(image.back()));
    m_sim->setFinalTaskPace(0);
    QByteArray reply;
    sendImage(image, &reply);
    if (QTest::currentTestFailed())
        return;
    m_port->write("y");
    QVERIFY(readUntil(*m_port, &reply, "MEMORY C Programmed"));
    QVERIFY(readUntil(*m_port, &reply, "shell:"));
    QVERIFY(readUntil(*m_port, &reply, "\r\n", 3000) && reply.endsWith("\r\n"));
    const qsizetype shell = reply.indexOf("shell:");
    QCOMPARE(reply.mid(shell + 29, 4), QByteArray::number(trailer, 16).toUpper().rightJustified(4, '0'));
    QCOMPARE(m_sim->firmwareChecksum(), trailer);
    // And on "1", the status reports the same.
    reply.clear();
    m_port->write("1");
    QVERIFY(readUntil(*m_port, &reply, "shell:"));
    QVERIFY(readUntil(*m_port, &reply, "\r\n"));
    QCOMPARE(reply.mid(reply.indexOf("shell:") + 29, 4),
             QByteArray::number(trailer, 16).toUpper().rightJustified(4, '0'));
}

// The recovery: the new code fails its check, the instrument does its reprogramming again,
// more slowly than the final tasks, gives up with "OOOO" and waits for a new image.
void TestInstrumentSim::recoveryRepeatsTheReprogrammingThenGivesUp()
{
    const QByteArray image = imageOf(2 + 138 * 3, '*', 0x0123);
    constexpr int pace = 20;
    m_sim->setFirmwareFault(InstrumentSim::FirmwareFault::Recovery);
    m_sim->setFinalTaskPace(pace);
    QByteArray reply;
    sendImage(image, &reply);
    if (QTest::currentTestFailed())
        return;
    reply.clear();
    QElapsedTimer clock;
    clock.start();
    m_port->write("y");
    // The final tasks, the bad report, the reprogramming again, then "OOOO".
    QVERIFY(readUntil(*m_port, &reply, "OOOO", 10000));
    const qint64 took = clock.elapsed();
    QVERIFY(reply.endsWith("OOOO\r\n") || readUntil(*m_port, &reply, "OOOO\r\n"));
    QCOMPARE(reply.count("MEMORY A Erased"), 2);
    QCOMPARE(reply.count("MEMORY C Programmed"), 2);
    QVERIFY(reply.indexOf("shell:") < reply.lastIndexOf("MEMORY A Erased"));
    const qsizetype shell = reply.indexOf("shell:");
    QVERIFY(reply.mid(shell + 29, 4) != QByteArray("0123"));
    // Seven reports at the final tasks' pace, seven more at five times it.
    QVERIFY2(took >= 7 * pace + 7 * pace * InstrumentSim::RecoveryPaceFactor, qPrintable(QString::number(took)));
    // It waits for a new image and takes it.
    QVERIFY(QTest::qWaitFor([&] { return m_sim->bootStage() == InstrumentSim::BootStage::ReprogMode; }, 5000));
    m_port->write("&*abc");
    QVERIFY(QTest::qWaitFor([&] { return m_sim->commands().count("image") == 2; }, 5000));
}

void TestInstrumentSim::faultSilent()
{
    startAndOpen();
    m_sim->setSilent(true);
    m_sim->setPresenceInterval(10);
    m_sim->sendPresence();
    m_port->write("M");
    QCOMPARE(readFor(*m_port, 300), QByteArray());
    QCOMPARE(m_sim->receivedBytes(), QByteArray("M"));

    m_sim->setSilent(false);
    QVERIFY(exchange("M", "End").endsWith("End"));
}

void TestInstrumentSim::faultDelay()
{
    startAndOpen();
    m_sim->setReplyDelay(400);
    QElapsedTimer clock;
    clock.start();
    m_port->write("R");
    QCOMPARE(readFor(*m_port, 200), QByteArray());
    QByteArray got;
    QVERIFY(readUntil(*m_port, &got, "\r\n"));
    QVERIFY(clock.elapsed() >= 400);
    QVERIFY(got.startsWith("r= 010"));
}

void TestInstrumentSim::faultCut()
{
    startAndOpen();
    m_sim->setCutAfter(40);
    m_port->write("D0");
    QByteArray got;
    readUntil(*m_port, &got, QByteArray(), 0);
    QVERIFY(QTest::qWaitFor([&] { return m_sim->sentBytes().size() >= 40; }, 3000));
    got += readFor(*m_port, 300);
    QCOMPARE(got, fileBytes(fixture("dive1.txt")).mid(14, 40));

    // Every answer is cut; a later one just as well: its 40 bytes are sent, and no more come.
    const qsizetype sent = m_sim->sentBytes().size();
    m_port->write("M");
    QVERIFY(QTest::qWaitFor([&] { return m_sim->sentBytes().size() >= sent + 40; }, 3000));
    QCOMPARE(readFor(*m_port, 300), marlune::sim::diveListReply(m_sim->dives()).left(40));
}

void TestInstrumentSim::faultCutOneDive()
{
    startAndOpen();
    m_sim->setCutDive(2, 40);
    // Dive 1 whole, dive 2 broken off, the dive list whole.
    QCOMPARE(exchange("D0", "End"), fileBytes(fixture("dive1.txt")).mid(14).chopped(2));
    m_port->write("D1");
    QVERIFY(QTest::qWaitFor([&] { return m_sim->sentBytes().size() >= fileBytes(fixture("dive1.txt")).size() - 16 + 40; }, 3000));
    QCOMPARE(readFor(*m_port, 300), fileBytes(fixture("dive2.txt")).mid(14, 40));
    QVERIFY(exchange("M", "End").endsWith("End"));
}

void TestInstrumentSim::faultNoise()
{
    startAndOpen();
    m_sim->sendNoise(64);
    QVERIFY(QTest::qWaitFor([&] { return m_sim->sentBytes().size() == 64; }, 3000));
    QByteArray got = readFor(*m_port, 300);
    QCOMPARE(got.size(), 64);
    for (char c : got)
        QVERIFY(quint8(c) >= 0x80);

    // In place of the presence marker.
    m_sim->setNoise(true);
    m_sim->sendPresence();
    QVERIFY(QTest::qWaitFor([&] { return m_sim->sentBytes().size() >= 64 + 8; }, 3000));
    got = readFor(*m_port, 300);
    QCOMPARE(got.size(), 8);
    QVERIFY(!got.contains("PPP"));
    QVERIFY(exchange("M", "End").endsWith("End"));   // commands are still answered
}

void TestInstrumentSim::faultLineRate()
{
    startAndOpen();
    m_sim->setLineRate(InstrumentSim::LineRate9600);
    const QByteArray dive = fileBytes(fixture("dive1.txt")).mid(14).chopped(2);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(exchange("D0", "End", 5000), dive);
    // 960 bytes a second: the last byte leaves (size - 1) / 960 seconds after the first.
    const qint64 least = (dive.size() - 1) * 1000 / InstrumentSim::LineRate9600;
    QVERIFY2(clock.elapsed() >= least, qPrintable(QString::number(clock.elapsed())));
    // And it keeps that pace rather than falling behind it: by the instrument's own log, the
    // answer takes about that long (with room for a busy machine).
    const QList<LogEntry> log = m_sim->log();
    const qint64 span = log.last().msecs - log.at(1).msecs;
    QVERIFY2(span <= least * 3 / 2 + 200, qPrintable(QString::number(span)));
}

void TestInstrumentSim::byteLog()
{
    startAndOpen();
    const QByteArray reply = exchange("M", "End");
    m_sim->sendPresence();
    QByteArray got;
    QVERIFY(readUntil(*m_port, &got, "PPP"));

    QCOMPARE(m_sim->receivedBytes(), QByteArray("M"));
    QCOMPARE(m_sim->sentBytes(), reply + "PPP");
    const QList<LogEntry> log = m_sim->log();
    QVERIFY(log.size() >= 2);
    QCOMPARE(log.first().direction, LogEntry::Direction::FromProgram);
    QCOMPARE(log.first().bytes, QByteArray("M"));
    QCOMPARE(log.last().direction, LogEntry::Direction::ToProgram);
    for (int i = 1; i < log.size(); ++i)
        QVERIFY(log.at(i).msecs >= log.at(i - 1).msecs);

    m_sim->clearLog();
    QVERIFY(m_sim->log().isEmpty());
    QVERIFY(m_sim->commands().isEmpty());
}

QTEST_GUILESS_MAIN(TestInstrumentSim)
#include "tst_instrumentsim.moc"
