// The port search: listens on serial ports 1 to 16 at once for the instrument's presence
// marker or its boot markers; the first port that shows one becomes the instrument port. Also
// the window's Help menu and the View menu's "Tips".

#include "link/LinkText.h"
#include "link/LinkWindow.h"

#include "common/AppState.h"
#include "link/ComPortFile.h"
#include "platform/CommPort.h"
#include "platform/Grid.h"
#include "platform/Helpers.h"
#include "platform/Guarded.h"
#include "platform/RawTextBox.h"
#include "platform/UserSettings.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace marlune {

void LinkWindow::mnuFindQK_Click()
{
    // An empty grid: once the instrument is connected, the monitor refreshes the list.
    skipOnError([this] {
        Mgrid->setCols(1);
        Mgrid->setRows(1);
    });
    // All scan ports closed; an empty port number closes the instrument port.
    closeScanPorts(0, ScanPortCount - 1);
    skipOnError([this] { ComNum->setText(QString()); });
    // Listen on ports 1 to 16; a missing or busy port takes no part.
    for (int k = 1; k <= 16; ++k) {
        skipOnError([this, k] {
            ScanBuffer[k].clear();
            CommPort *port = MSComm2[k];
            port->setPortNumber(k);
            if (port->open()) {
                port->close();
                port->setSettings(QStringLiteral("9600,n,8,1"));
                port->open();
            }
        });
    }
    // Searching.
    if (!Timer8->isActive())
        Timer8->start();
    setStatus(QStringLiteral("Searching.."));
    Text4->setText(QString());
    ReceiveBuffer.clear();
    ScanTicks = 0;
}

void LinkWindow::MSComm2_OnComm(int index)
{
    if (index < 1 || index > 16)
        return;
    CommPort *port = MSComm2[index];
    while (port->isOpen() && port->bytesWaiting() > 0)
        ScanBuffer[index] += port->readAll();
}

void LinkWindow::Timer8_Timer()
{
    const TickGuard tick(m_inTimer8);
    if (!tick.entered())
        return;

    int found = 0;
    bool handOver = false;
    try {
        // The first port, in number order, whose text shows a marker wins; the ports after
        //    it are not read in this tick.
        for (int k = 1; k <= 16; ++k) {
            CommPort *port = MSComm2[k];
            if (port->isOpen())
                ScanBuffer[k] += port->readAll();
            const ScanFind find = scanFind(ScanBuffer[k]);
            if (find != ScanFind::None) {
                found = k;
                handOver = find == ScanFind::Boot;
                break;
            }
        }

        // Nothing yet.
        if (found == 0) {
            Label8->setText(QStringLiteral("Scanning.."));
            ScanTicks += 1;
            if (ScanTicks > 10) {
                mnuFindQK_Click();
                // The connection tips, once per loading of this window, unless they show.
                const bool tipsVisible = WindowRegistry::instance()
                                             .form(QString::fromLatin1(TipsWindowPeer::FormName))
                                             ->isVisible();
                if (!tipsVisible && !TipsShown) {
                    app().CurrentTip = 0;
                    peer<TipsWindowPeer>().DoNextTip();
                    showForm<TipsWindowPeer>();
                    TipsShown = true;
                }
            }
            return;
        }

        // Found on port `found`.
        MSComm2[found]->close();
        Timer8->stop();
        Label8->setText(QString());
        closeScanPorts(1, 16);
        // A number typed while the search held the port opened nothing: open it now, as the
        // unchanged text raises no change of its own.
        if (ComNum->text() == QString::number(found))
            OpenComPort();
        else
            ComNum->setText(QString::number(found));
        // The reprogramming window starts on the port saved here: without it, no hand-over.
        if (saveComPortIfChanged(comPortFilePath(), ComNum->text()) == ComPortSave::Failed)
            return;
    } catch (const std::exception &) {
        // A failed tick leaves no scan port open; the search's state stays as it was.
        closeScanPorts(1, 16);
        return;
    }

    // The instrument waits for new firmware: the reprogramming window takes over, on the
    //    port just saved.
    if (handOver)
        peer<MainWindowPeer>().mnuReprogIR_Click();
}

void LinkWindow::mnuConnectProb_Click()
{
    storeShowTipsAtStartup(QStringLiteral("1"));
    showForm<TipsWindowPeer>();
}

void LinkWindow::mnuTips_Click()
{
    infotext->show();
    mnuDetOff->setChecked(false);
    mnuTips->setChecked(true);
    move(twipsToPixels(2955), y());
}

} // namespace marlune
