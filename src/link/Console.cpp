// The parts of the command console that the window's loading and the link monitor use: the
// send of a command line, the Command menu's "Quit QK", and the calls the monitor makes.

#include "link/LinkWindow.h"

#include "link/RawTextBox.h"
#include "platform/CommPort.h"
#include "platform/Controls.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

namespace marlune {

// The command line: the letter, prefix, value and suffix as they stand, in one write, after
// what was received is emptied. Not built yet: the checks of a logo file and an interval value
// before it, and the wait for the echo character and the body after it.
void LinkWindow::Command2_Click()
{
    CommandTicks = 0;
    AckCount = 0;
    setStatus(QStringLiteral("Checking.."), rgb(255, 255, 0));

    if (MSComm1->isOpen())
        MSComm1->readAll();
    ReceiveBuffer.clear();
    Text4->setText(QString());
    SingleDiveMode = 0;
    CommandWatch = 1;
    LastSent = Text3->text();
    Text4->setText(LastSent);
    if (Option1[8]->isChecked() && Text9->maxLength() == 32) {
        QString value = Text9->text();
        while (value.size() < Text9->maxLength())
            value += QLatin1Char(' ');
        Text9->setText(value);
    }
    if (Option1[2]->isChecked()) {
        QString value = Text9->text();
        while (value.size() < Text9->maxLength())
            value.prepend(QLatin1Char('0'));
        Text9->setText(value);
    }
    if (MSComm1->isOpen())
        MSComm1->write((LastSent + Text11->text() + Text9->text() + Text10->text()).toLatin1());
}

void LinkWindow::UncheckCommandMenus()
{
    for (QAction *a : mnuCommand->actions())
        a->setChecked(false);
}

void LinkWindow::mnuQuitQK_Click()
{
    UncheckCommandMenus();
    mnuQuitQK->setChecked(true);
    Command2->setText(mnuQuitQK->text());
    infotext->setText(QStringLiteral("Quit QK brings the QK out of PC link mode and stores data to EE memory. The QK may take upto 30 seconds to come out of PC Link."));
}

// Not built yet: the reply value of the selected command.
void LinkWindow::ShowResponseValue() {}

// Not built yet: the setup items (the monitor asks for the recording interval through item 1).
void LinkWindow::Label19_Click(int) {}

// Not built yet: the live readings.
void LinkWindow::Timer6_Timer() {}
void LinkWindow::Timer7_Timer() {}

} // namespace marlune
