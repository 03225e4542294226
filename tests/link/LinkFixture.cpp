#include "LinkFixture.h"

#include "app/MainWindow.h"
#include "common/AppState.h"
#include "platform/CommPort.h"
#include "platform/WindowRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include "platform/Grid.h"
#include <QTest>
#include <QTimer>

namespace marlune::test {

LinkCase::LinkCase()
{
    // Only this case's links: the machine's own serial ports are never touched.
    QDir(m_folder.path()).mkpath(QStringLiteral("ports"));
    m_writtenBefore = CommPort::totalBytesWritten();
}

LinkCase::~LinkCase()
{
    // The windows close their ports before the instruments go.
    WindowRegistry::instance().unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (auto &[port, instrument] : m_instruments)
        instrument->stop();
}

sim::InstrumentSim &LinkCase::instrument(int port,
                                         const std::function<void(sim::InstrumentSim &)> &setup)
{
    auto &slot = m_instruments[port];
    if (!slot) {
        slot = std::make_unique<sim::InstrumentSim>();
        if (setup)
            setup(*slot);
        QString error;
        if (!slot->start(m_folder.path(), port, &error))
            qFatal("instrument on port %d: %s", port, qPrintable(error));
    }
    return *slot;
}

LinkWindow &LinkCase::load(const QString &mode)
{
    form<MainWindow>();
    holdTimers();
    app().LinkMode = mode;
    LinkWindow &w = form<LinkWindow>();
    holdTimers();
    // The simulated instrument answers at once, so every exchange would wait out the port's
    // whole gathering time; a short one keeps the cases quick (tst_seriallink covers the
    // gathering itself, bench_download the program's own time).
    w.MSComm1->setGatherMsecs(5);
    return w;
}

LinkWindow &LinkCase::window()
{
    return form<LinkWindow>();
}

void LinkCase::holdTimers()
{
    WindowRegistry &r = WindowRegistry::instance();
    for (const QString &name : r.loadedNames()) {
        if (Form *f = r.loadedForm(name)) {
            for (QTimer *t : f->findChildren<QTimer *>())
                t->blockSignals(true);
        }
    }
}

bool LinkCase::waitForScanText(int port, const QByteArray &marker, int msecs)
{
    LinkWindow &w = window();
    return QTest::qWaitFor([&] { return w.ScanBuffer[port].contains(marker); }, msecs);
}

bool LinkCase::waitForReceived(const QByteArray &marker, int msecs)
{
    LinkWindow &w = window();
    return QTest::qWaitFor([&] { return w.ReceiveBuffer.contains(marker); }, msecs);
}

bool LinkCase::findInstrument(int port)
{
    if (!waitForScanText(port, "PPP"))
        return false;
    LinkWindow &w = window();
    w.Timer8_Timer();
    return w.ComNum->text() == QString::number(port) && w.MSComm1->isOpen();
}

bool LinkCase::connect()
{
    if (!waitForReceived("PPP"))
        return false;
    LinkWindow &w = window();
    // A listed dive, so that the connected tick does not start a refresh of the list.
    if (w.Mgrid->rows() < 2)
        w.Mgrid->setRows(2);
    w.Timer1_Timer();
    return w.AFLabel3->text() == QLatin1String("Connected");
}

bool LinkCase::settle(int msecs)
{
    auto done = [this] {
        LinkWindow *w = isLoaded<LinkWindow>() ? &window() : nullptr;
        // Every byte the program wrote has reached an instrument: the ports folder holds only
        // this case's instruments.
        qint64 taken = 0;
        for (auto &[port, instrument] : m_instruments)
            taken += instrument->bytesTaken();
        if (taken < CommPort::totalBytesWritten() - m_writtenBefore)
            return false;
        for (auto &[port, instrument] : m_instruments) {
            if (!instrument->settled())
                return false;
            // What came on the instrument port is read into the receive buffer.
            if (w && w->MSComm1->isOpen() && w->MSComm1->devicePath() == instrument->devicePath()
                && instrument->unreadByProgram() > 0)
                return false;
        }
        return !w || !w->MSComm1->isOpen() || w->MSComm1->bytesWaiting() == 0;
    };
    return QTest::qWaitFor(done, msecs);
}

QString LinkCase::comPortFile() const
{
    return QDir(m_folder.path()).filePath(QStringLiteral("comport.txt"));
}

LinkWindow &LinkCase::refreshed(int port, const QStringList &diveFiles)
{
    sim::InstrumentSim &i = instrument(port, [&](sim::InstrumentSim &sim) {
        QString error;
        if (!sim.setDives(diveFiles, &error))
            qFatal("dives: %s", qPrintable(error));
    });
    LinkWindow &w = load();
    if (!findInstrument(port) || !connect())
        qFatal("the instrument on port %d was not found", port);
    i.setPresenceInterval(0);
    if (!settle())   // a marker already on the line lands before the refresh
        qFatal("the instrument on port %d did not settle", port);
    w.cmdstore_Click();
    if (!runRefresh())
        qFatal("the refresh did not end");
    // The refresh loaded the settings window, whose one-second tick would ask for the product
    // type once the link is "Connected" on a machine slow enough to let it run.
    holdTimers();
    i.clearLog();
    return w;
}

bool LinkCase::runRefresh()
{
    LinkWindow &w = window();
    if (!waitForReceived("End"))
        return false;
    w.Timer2_Timer();
    // The settings record ends with "Z" and ESC.
    if (!waitForReceived("Y1 Z\x1b"))
        return false;
    w.Timer2_Timer();
    return !w.Timer2->isActive();
}

bool LinkCase::waitForReceivedSize(qsizetype size, int msecs)
{
    LinkWindow &w = window();
    return QTest::qWaitFor([&] { return w.ReceiveBuffer.size() >= size; }, msecs)
        && w.ReceiveBuffer.size() == size;
}

} // namespace marlune::test
