// The link monitor: `Timer1`, every 500 ms. It derives the link status from the received text
// and its counters, drives the activity indicator and mirrors the status into the main window.

#include "link/LinkText.h"
#include "link/LinkWindow.h"
#include "link/SingleDiveWatch.h"

#include "common/AppState.h"
#include "platform/CommPort.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Grid.h"
#include "platform/Helpers.h"
#include "platform/Guarded.h"
#include "platform/RawTextBox.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace marlune {

namespace {

const QColor kGreen = rgb(0, 255, 0);
const QColor kLightBlue = rgb(128, 128, 255);
const QColor kYellow = rgb(255, 255, 0);
const QColor kCyan = rgb(0, 255, 255);
const QColor kBlue = rgb(0, 0, 255);
const QColor kPink = rgb(255, 192, 192);
const QColor kLightGreen = rgb(192, 255, 192);


} // namespace

void LinkWindow::ShowConnecting()
{
    SingleDiveMode = 0;
    CommandWatch = 1;
    Command2->setEnabled(true);
    setStatus(QStringLiteral("Connecting.."));
    setBackColor(ComNum, kLightGreen);
}

void LinkWindow::ShowChoosePort()
{
    SingleDiveMode = 0;
    Command2->setEnabled(false);
    setStatus(QStringLiteral("Choose Com Port:"), kPink);
    setBackColor(ComNum, kPink);
}

void LinkWindow::Timer1_Timer()
{
    // A message box inside a handler this tick calls runs a nested event loop, in which the
    // timer would fire again.
    const TickGuard tick(m_inTimer1);
    if (!tick.entered())
        return;
    // The port is read first, so that the tick sees everything that has arrived.
    MSComm1_OnComm();
    AppState &s = app();

    // Single-dive watch.
    if (SingleDiveMode == 1 && MSComm1->isOpen()) {
        const SingleDiveTick step = singleDiveTick(Text4->text(), ReceiveBuffer, DiveFileWritten != 0);
        Command3->setEnabled(step.profileShown);
        RxCopy = ReceiveBuffer;
        Text4->setText(QString::fromLatin1(RxCopy));
        downloadingdive->show();
        Label5[2]->show();
        Text1->setText(QString::number(RxCopy.size()));
        if (step.diveComplete) {
            // A dive file that cannot be written (a series name that would leave the `new`
            // folder included) ends the single-dive wait with the download's message, once: the
            // dive is neither counted nor asked for again on the following ticks.
            bool written = true;
            try {
                WriteDiveFile();
            } catch (const std::exception &) {
                written = false;
                SingleDiveMode = 0;
                msgBox(downloadErrorText());
            }
            if (written) {
                skipOnError([this] { DownloadNextSelected(); });
                DivesReceived += 1;
                DiveCount->setText(QString::number(DivesReceived));
            }
        }
        DiveFileWritten = 0;
        ActivityTicks += 1;
    } else {
        downloadingdive->hide();
        Label5[2]->hide();
        if (ActivityTicks > 20000)
            ActivityTicks = 0;
        ActivityTicks += 1;
    }

    // The rest is evaluated only while the port is open and replies are watched.
    if (CommandWatch == 1 && MSComm1->isOpen()) {
        // Evaluation.
        RxCopy = ReceiveBuffer;
        const QString received = QString::fromLatin1(RxCopy);
        Text4->setText(received);
        CommandTicks += 1;
        if (CommandTicks > 100)
            CommandTicks = 100;
        switch (linkVerdict(received, AckCount, IdleTicks, CommandTicks)) {
        case LinkVerdict::DataUpdated:
            AckCount += 1;
            setStatus(QStringLiteral("Data Updated"), kCyan);
            if (Option1[2]->isChecked())
                Label19_Click(1);
            ActivityTicks += 1;
            break;
        case LinkVerdict::Connected: {
            setStatus(QStringLiteral("Connected"), kGreen);
            ActivityTicks += 1;
            // Ask for the recording interval until the box holds 1 or more.
            if (const std::optional<QString> next = nextIntervalProbe(Text16[1]->text())) {
                Label19_Click(1);
                Text16[1]->setText(*next);
            }
            if (Mgrid->rows() < 2)
                cmdstore_Click();
            showDownloadControls(true);
            break;
        }
        case LinkVerdict::Saving:
            setStatus(QStringLiteral("Saving.."), kYellow);
            break;
        case LinkVerdict::NotConnected:
            setStatus(QStringLiteral("Not Connected"), kYellow);
            showDownloadControls(false);
            break;
        case LinkVerdict::CommandSent:
            setStatus(QStringLiteral("Command Sent.."), kBlue);
            ActivityTicks += 1;
            break;
        }
        // Indicator and the main window's mirror.
        AnimateActivity();
    }

    // The settings data follows the data box, unless an upload body is loaded.
    if (!Option1[6]->isChecked() && !Option1[0]->isChecked()) {
        s.GasData = Text7->text();
        UploadBody.reset();
    }

    // Console fields.
    if (!OptionFileName.isEmpty())
        Text5->setText(UploadFileShown);
    Text12->setEnabled(Option1[6]->isChecked() || Option1[9]->isChecked());

    // Idle count: ticks without a new printable chunk.
    if (RxChunkCount == LastChunkCount)
        IdleTicks += 1;
    else
        IdleTicks = 0;
    LastChunkCount = RxChunkCount;

    // The console's reply value; the file box follows the last upload file.
    ShowResponseValue();
    UploadFileShown = UploadFileName;

    // The interval reply, once per request.
    if (Option1[1]->isChecked() && ReplyParsed == 0) {
        const QString text = Text4->text();
        if (const std::optional<int> interval = replyValue(text, ReplyMarker, ReplyLength)) {
            Text16[1]->setText(QString::number(*interval));
            Text16[0]->setText(Text16[1]->text());
            if (shown(Frame4)) {
                if (const std::optional<int> hud = valueAfterLetter(text, QLatin1Char('A')))
                    Text16[2]->setText(QString::number(*hud));
                const char letters[4] = {'B', 'C', 'D', 'E'};
                for (int i = 0; i < 4; ++i) {
                    if (const std::optional<int> level = valueAfterLetter(text, QLatin1Char(letters[i])))
                        Text16[3 + i]->setText(QString::number(*level / 100.0, 'f', 2));
                }
            }
            ReplyParsed = 1;
        }
    }

    // No dives listed: nothing to download.
    if (Mgrid->rows() < 2)
        showDownloadControls(false);

    // The indicator's cover, and a refresh when the instrument took new settings.
    const QString status = app().LinkStatus;
    if (status == QLatin1String("Connected")) {
        Text14->hide();
        if (Text4->text().contains(QLatin1String(RefreshAckMarker), Qt::CaseInsensitive))
            cmdstore_Click();
    } else if (status == QLatin1String("Command Sent..")) {
        Text14->hide();
    } else if (!shown(TXTWait[1])) {
        Text14->show();
    }
}

void LinkWindow::AnimateActivity()
{
    for (int i = 0; i < 10; ++i)
        setBackColor(AFShape1[i], activitySquareGreen(ActivityTicks, i) ? kGreen : kLightBlue);
    // A square whose colour changed repaints itself; the rest of the window is as it was.
    if (ActivityTicks > 40)
        ActivityTicks = 0;
}

} // namespace marlune
