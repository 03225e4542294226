// The instrument port `MSComm1`: opened and closed from the port number box, and its receive
// path into `ReceiveBuffer`.

#include "link/LinkText.h"
#include "link/LinkWindow.h"

#include "platform/CommPort.h"

#include <QLineEdit>

namespace marlune {

void LinkWindow::ComNum_Change()
{
    OpenComPort();
}

void LinkWindow::OpenComPort()
{
    const QString text = ComNum->text();
    if (text.isEmpty()) {
        if (MSComm1->isOpen())
            MSComm1->close();
        ShowChoosePort();
        return;
    }
    // Text that is not a port number leaves the port and the status as they were.
    const std::optional<int> number = portNumberFromText(text);
    if (!number)
        return;
    if (MSComm1->isOpen())
        MSComm1->close();
    MSComm1->setPortNumber(*number);
    MSComm1->setSettings(QStringLiteral("9600,N,8,1"));
    // A missing or busy port stays closed, silently; the status keeps its caption.
    if (!MSComm1->open())
        return;
    ShowConnecting();
}

void LinkWindow::MSComm1_OnComm()
{
    // Everything waiting is taken in reads; a read that leaves the buffer ending in a
    // printable character counts as a chunk, which tells the monitor that text arrived.
    while (MSComm1->isOpen() && MSComm1->bytesWaiting() > 0) {
        ReceiveBuffer += MSComm1->readAll();
        if (endsInPrintable(ReceiveBuffer))
            RxChunkCount += 1;
    }
}

} // namespace marlune
