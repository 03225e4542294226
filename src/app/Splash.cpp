/*
 * Runs the splash window at start. After 1500 ms, or a mouse release on its frame, it unloads
 * itself and opens the Getting Started window. If the main window has not loaded yet, the dive log
 * is checked first. Any key press ends the program. The FIX DATABASE button pauses the timer, lets
 * the user replace rb.mdb with a chosen dive log file, and then restarts the timer.
 */
#include "app/Splash.h"

#include "app/Startup.h"
#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Helpers.h"
#include "store/Maintenance.h"
#include "platform/Guarded.h"
#include "platform/Yield.h"

#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace marlune {

SplashWindow::SplashWindow() : Form(QString::fromLatin1(FormName))
{
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Marlune"));
    auto *outer = new QVBoxLayout(this);
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::Box);
    // The frame has no click signal, so its mouse release is caught in eventFilter instead.
    Frame1->installEventFilter(this);
    outer->addWidget(Frame1);
    auto *layout = new QVBoxLayout(Frame1);
    lblProductName = new QLabel(Frame1);
    lblProductName->setObjectName(QStringLiteral("lblProductName"));
    QFont big = lblProductName->font();
    big.setPointSize(28);
    big.setBold(true);
    lblProductName->setFont(big);
    lblProductName->setAlignment(Qt::AlignCenter);
    lblVersion = new QLabel(Frame1);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setAlignment(Qt::AlignCenter);
    Command1 = new QPushButton(QStringLiteral("FIX DATABASE"), Frame1);
    Command1->setObjectName(QStringLiteral("Command1"));
    setBackColor(Command1, rgb(255, 255, 0));
    layout->addStretch();
    layout->addWidget(lblProductName);
    layout->addWidget(lblVersion);
    layout->addStretch();
    layout->addWidget(Command1, 0, Qt::AlignRight);
    resize(520, 320);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1500);
    connectGuarded(Timer1, &QTimer::timeout, this, &SplashWindow::Timer1_Timer);
    connectGuarded(Command1, &QPushButton::clicked, this, &SplashWindow::Command1_Click);
    // The window previews every key, whichever of its controls has the focus.
    Command1->installEventFilter(this);
    // Filtering the window, Command1 and Frame1 sends key presses to eventFilter, whichever of
    // them has the focus.
    installEventFilter(this);
}

void SplashWindow::formLoad()
{
    lblProductName->setText(QStringLiteral("Marlune"));
    lblVersion->setText(QStringLiteral("Dive log and instrument companion, version %1")
                            .arg(QCoreApplication::applicationVersion()));
    Timer1->start();
}

void SplashWindow::Timer1_Timer()
{
    // Stopping the timer first makes the timeout act only once, even though Frame1_Click stops it
    // too.
    Timer1->stop();
    Frame1_Click();
}

void SplashWindow::Frame1_Click()
{
    Timer1->stop();
    unloadMe();
    // Pending events are processed after the unload and before anything else starts.
    yieldEvents();
    // Ended from outside during the yield: nothing more starts.
    if (programEndRequested())
        return;
    // A log that does not open as one is never rotated over the backups: the user restores it
    // from a backup or ends the program here.
    if (!app().MainWindowLoaded && !checkDiveLogAtStart()) {
        requestProgramEnd();
        return;
    }
    WindowRegistry::instance().show(QStringLiteral("frmGetS"));
}

void SplashWindow::Command1_Click()
{
    Timer1->stop();
    const MsgAnswer answer = msgBox(
        QStringLiteral("Restore backup database file to fix database corruption. Note, most recent "
                       "planned dives willbe lost! Backup2.mdb is most recent backup file\r\n"
                       "Fix Database?"),
        MsgButtons::YesNo, QStringLiteral("Restore backup database"));
    if (answer == MsgAnswer::Yes) {
        FileDialogRequest request;
        request.filter = QStringLiteral("*.mdb | *.mdb");
        request.initialFolder = programFolder();
        const QString chosen = dialogs().openFile(request);
        // A path that does not end in "mdb", including an empty one, changes nothing. The check is
        // case-sensitive, so "x.MDB" is ignored.
        if (chosen.endsWith(QLatin1String("mdb"))) {
            // Only a file that opens as a dive log may replace rb.mdb.
            if (!Database::holdsTables(chosen, {QStringLiteral("main"), QStringLiteral("SERIALNO")})) {
                msgBox(QStringLiteral("The chosen file is not a dive log database. rb.mdb was not "
                                      "changed."));
            } else if (!copyOver(chosen, programPath(QStringLiteral("rb.mdb")))) {
                msgBox(QStringLiteral("The database could not be copied. rb.mdb was not changed."));
            } else {
                // The button's new colour is the only sign that the copy succeeded.
                setBackColor(Command1, colorFromBgr(0xFF00));
            }
        }
    }
    Timer1->start();
}

void SplashWindow::keyPressed()
{
    Timer1->stop();
    unloadMe();
    requestProgramEnd();
}

bool SplashWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Key presses are consumed before they reach the watched object. So Space or Enter on Command1
    // ends the program instead of pressing the button, which leaves the button usable by mouse
    // only.
    if (event->type() == QEvent::KeyPress) {
        keyPressed();
        return true;
    }
    if (watched == Frame1 && event->type() == QEvent::MouseButtonRelease) {
        Frame1_Click();
        return true;
    }
    return Form::eventFilter(watched, event);
}

} // namespace marlune
