// The setup-utilities screen's own menus (the advanced fields, the debug views) and the live
// readings: the wait for a requested reading, the watch for pushed ones, and the reading put
// into the settings window's readings panel.

#include "link/LinkWindow.h"

#include "common/AppState.h"
#include "link/ConsoleCommands.h"
#include "link/LiveReadings.h"
#include "platform/Controls.h"
#include "platform/Guarded.h"
#include "platform/Helpers.h"
#include "platform/RawTextBox.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace marlune {

void LinkWindow::wireSetupScreen()
{
    auto menu = [this](QAction *a, void (LinkWindow::*handler)()) {
        connectGuarded(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    menu(mnuAdvancedOption, &LinkWindow::mnuAdvancedOption_Click);
    menu(mnuDetOn, &LinkWindow::mnuDetOn_Click);
    menu(mnuDetOff, &LinkWindow::mnuDetOff_Click);
    menu(mnuLogoConv, &LinkWindow::mnuLogoConv_Click);
    connectGuarded(Command8, &QPushButton::clicked, this, [this] { ConvertLogo(); });
    connectGuarded(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
}

void LinkWindow::mnuAdvancedOption_Click()
{
    // The fields both directions switch; the file box and the two labels are only hidden here,
    // since the console shows them for the commands that take a file.
    const QList<QWidget *> switched = {Option1[OtherCommand], Text6, Text9, Text3, TextResponse,
                                       Command5, Text4, Text7, Command2, Shape1};
    if (mnuAdvancedOption->isChecked()) {
        mnuAdvancedOption->setChecked(false);
        for (QWidget *w : switched)
            w->hide();
        for (QWidget *w : {static_cast<QWidget *>(Text5), static_cast<QWidget *>(AFLabel4),
                           static_cast<QWidget *>(AFLabel2)})
            w->hide();
    } else {
        mnuAdvancedOption->setChecked(true);
        for (QWidget *w : switched)
            w->show();
    }
}

void LinkWindow::mnuDetOn_Click()
{
    Text4->show();
    Text7->show();
    mnuDetOn->setChecked(true);
    mnuDetOff->setChecked(false);
    move(twipsToPixels(2955), y());
}

void LinkWindow::mnuDetOff_Click()
{
    Text4->hide();
    Text7->hide();
    infotext->hide();
    mnuDetOff->setChecked(true);
    mnuDetOn->setChecked(false);
    mnuTips->setChecked(false);
    move(twipsToPixels(2955), y());
}

// ---- Live readings ----------------------------------------------------------------------------

void LinkWindow::Timer6_Timer()
{
    // No time limit: the wait lasts until a reply comes or the window closes. The receive
    // buffer keeps the reply.
    skipOnError([this] { Text4->setText(QString::fromLatin1(ReceiveBuffer)); });
    if (isRequestedReading(Text4->text())) {
        skipOnError([this] { ParseReadings(); });
        Timer6->stop();
    }
}

void LinkWindow::Timer7_Timer()
{
    // A requested reading is awaited: it is Timer6's alone.
    if (Timer6->isActive() || !isPushedReading(Text4->text()))
        return;
    skipOnError([this] { ParseReadings(); });
    Text4->setText(QString());
    ReceiveBuffer.clear();
}

void LinkWindow::ParseReadings()
{
    SettingsWindowPeer &settings = peer<SettingsWindowPeer>();
    ReadingsPanel panel = settings.readingsPanel();
    parseReadings(Text4->text(), app().DisplayUnits == QLatin1String("metre"), panel);
    setStatus(QStringLiteral("Status Update"), rgb(0, 255, 255));
    settings.showReadings(panel, AFLabel3->text(), backColor(AFLabel3));
}

} // namespace marlune
