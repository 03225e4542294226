#pragma once
// A link test case: a fresh program folder whose `ports` folder holds only the links of this
// case's simulated instruments, the main window and the link window loaded with their timers
// held (tests run the ticks themselves), and the instruments stopped after the windows.

#include "InstrumentSim.h"
#include "link/LinkWindow.h"
#include "support/Fixture.h"

#include <QByteArray>
#include <QString>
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
    // Waits until the instrument port has received "PPP" and runs the monitor's tick.
    bool connect();

    QString comPortFile() const;

private:
    ProgramFolder m_folder;
    std::map<int, std::unique_ptr<sim::InstrumentSim>> m_instruments;
};

} // namespace marlune::test
