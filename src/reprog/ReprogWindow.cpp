#include "reprog/ReprogWindow.h"

#include "common/ProgramFolder.h"
#include "link/ComPortFile.h"
#include "link/LinkPeers.h"
#include "platform/CommPort.h"
#include "platform/Helpers.h"
#include "platform/Guarded.h"

#include <QFormLayout>
#include <QLineEdit>

namespace marlune {

ReprogWindow::ReprogWindow() : Form(QString::fromLatin1(FormName))
{
    setWindowTitle(QStringLiteral("QK Reprogramming Link"));
    auto *layout = new QFormLayout(this);
    Text7 = new QLineEdit(this);
    Text7->setObjectName(QStringLiteral("Text7"));
    Text7->setToolTip(QStringLiteral("Type in com port number that the QK/Corvanthe is connected on. "
                                     "Use Windows setup tocheck which com port number if you are not "
                                     "sure of number."));
    Text8 = new QLineEdit(this);
    Text8->setObjectName(QStringLiteral("Text8"));
    Text8->setReadOnly(true);
    layout->addRow(QStringLiteral("Com port"), Text7);
    layout->addRow(QStringLiteral("Port in use"), Text8);
    resize(640, 480);
    MSComm1 = new CommPort(programPath(QStringLiteral("ports")), this);
    MSComm1->setObjectName(QStringLiteral("MSComm1"));
}

void ReprogWindow::formLoad()
{
    // The port search saved the instrument's port just before it handed over.
    readComPortRecord(comPortFilePath(), &m_savedPort);
    Text7->setText(m_savedPort);
    Command6_Click();
    connectGuarded(Text7, &QLineEdit::textChanged, this, &ReprogWindow::Command6_Click);
}

void ReprogWindow::Command6_Click()
{
    if (MSComm1->isOpen())
        MSComm1->close();
    const QString text = Text7->text().trimmed();
    if (!isNumeric(text))
        return;
    const int number = int(val(text));
    if (number < CommPort::FirstPort || number > CommPort::LastPort)
        return;
    MSComm1->setPortNumber(number);
    MSComm1->setSettings(QStringLiteral("9600,n,8,1"));
    if (MSComm1->open())
        Text8->setText(QString::number(number));
}

void ReprogWindow::formUnload()
{
    if (MSComm1->isOpen())
        MSComm1->close();
    const QString port = Text7->text().trimmed();
    if (!port.isEmpty() && port != m_savedPort)
        saveComPortIfChanged(comPortFilePath(), port);
    showForm<MainWindowPeer>();
}

} // namespace marlune
