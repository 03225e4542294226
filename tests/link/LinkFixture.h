#pragma once
// A link test case: a fresh program folder whose `ports` folder holds only the links of this
// case's simulated instruments, the main window and the link window loaded with their timers
// held (tests run the ticks themselves), and the instruments stopped after the windows.

#include "InstrumentSim.h"
#include "link/LinkWindow.h"
#include "support/Fixture.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

namespace marlune::test {

class LinkCase {
public:
    LinkCase();
    ~LinkCase();

    ProgramFolder &folder() { return m_folder; }

    // A simulated instrument linked as port `port`, started; `setup` runs before it starts,
    // so that its first bytes already follow it.
    sim::InstrumentSim &instrument(int port,
                                   const std::function<void(sim::InstrumentSim &)> &setup = {});

    // Loads the main window and then the link window with `mode` as LinkMode.
    LinkWindow &load(const QString &mode = QString());
    LinkWindow &window();

    // Holds the timers of every loaded window: their ticks run only when a test calls them.
    void holdTimers();

    // Waits (bounded) until the scan port `port` has text holding `marker`.
    bool waitForScanText(int port, const QByteArray &marker, int msecs = 5000);
    // Waits (bounded) until the receive buffer holds `marker`.
    bool waitForReceived(const QByteArray &marker, int msecs = 5000);
    // Runs the port search's tick until it finds port `port` (the instrument's marker having
    // arrived first). Returns whether it did.
    bool findInstrument(int port);
    // Waits until the instrument port has received "PPP" and runs the monitor's tick, with a
    // dive row in the grid so that the tick starts no refresh of the list.
    bool connect();

    // The barrier: runs the event loop until every instrument of the case has read all that
    // was written to it and sent all it queued, and the link window has taken in what came on
    // its instrument port. Bounded; false when that did not happen in time.
    bool settle(int msecs = 5000);

    QString comPortFile() const;

    // An instrument holding `diveFiles` on `port`, found and connected, its presence markers
    // stopped, and a refresh run to its end: the list in the grid, the record handed over, the
    // timers of the windows it loaded held.
    LinkWindow &refreshed(int port, const QStringList &diveFiles);
    // The refresh sequence's two steps once "M" went out: the list, then the settings record.
    bool runRefresh();
    // Waits (bounded) until the receive buffer holds exactly `size` bytes.
    bool waitForReceivedSize(qsizetype size, int msecs = 5000);

private:
    ProgramFolder m_folder;
    qint64 m_writtenBefore = 0;   // bytes the program's ports wrote before this case
    std::map<int, std::unique_ptr<sim::InstrumentSim>> m_instruments;
};

} // namespace marlune::test
