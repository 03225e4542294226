// The main window's menus, its timers (import watcher, status mirror, the delayed dive list) and
// the manual dive file find.
#include "app/MainWindow.h"

#include "app/GettingStarted.h"
#include "app/ImportFrame.h"
#include "app/TipsWindow.h"
#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "divelog/DiveListWindow.h"
#include "link/LinkWindow.h"
#include "platform/CommPort.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/RawTextBox.h"
#include "reprog/ReprogWindow.h"
#include "settings/SettingsWindow.h"
#include "store/Maintenance.h"
#include "store/SafeWrite.h"
#include "platform/Guarded.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

namespace marlune {

// Each menu entry goes through the act helper, so every action gets an object name and a guarded
// connection to its click handler. The handler is connected on this window, and the helper hands
// the same action back so it can be stored in its member field in one expression.
void MainWindow::buildMenus()
{
    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("menuBar"));
    // The bar is set as the layout's menu bar, so it sits above the layout's content instead of
    // being one of its rows.
    layout()->setMenuBar(bar);
    auto act = [this](QAction *a, const char *name, std::function<void()> f) {
        a->setObjectName(QString::fromLatin1(name));
        connectGuarded(a, &QAction::triggered, this, f);
        return a;
    };

    mnuUnits = bar->addMenu(QStringLiteral("&Units"));
    mnuUnits->setObjectName(QStringLiteral("mnuUnits"));
    mnuMeters = act(mnuUnits->addAction(QStringLiteral("&Metres")), "mnuMeters", [this] { mnuMetres_Click(); });
    // Metres and Feet are each checkable. setUnits sets both check marks on every change, so
    // exactly one of them stays checked.
    mnuMeters->setCheckable(true);
    mnuFeet = act(mnuUnits->addAction(QStringLiteral("&Feet")), "mnuFeet", [this] { mnuFeet_Click(); });
    mnuFeet->setCheckable(true);
    mnuReprogIR = act(bar->addAction(QStringLiteral("&ReProgram")), "mnuReprogIR", [this] { mnuReprogIR_Click(); });
    mnuexit = act(bar->addAction(QStringLiteral("&Exit")), "mnuexit", [this] { mnuExit_Click(); });
    mnuWindow = bar->addMenu(QStringLiteral("&Window"));
    mnuWindow->setObjectName(QStringLiteral("mnuWindow"));
    mnuDiveList = act(mnuWindow->addAction(QStringLiteral("&My Dives")), "mnuDiveList", [this] { mnuDiveList_Click(); });
    cmdcommandsend = act(mnuWindow->addAction(QStringLiteral("&Download Dives")), "cmdcommandsend",
                         [this] { cmdcommandsend_Click(); });
    mnuSetupGas = act(mnuWindow->addAction(QStringLiteral("Setup and &Gas")), "mnuSetupGas",
                      [this] { mnuSetupGas_Click(); });
    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuGets = act(mnuHelp->addAction(QStringLiteral("&Getting Started")), "mnuGets", [this] { mnuGets_Click(); });
    mnuTips = act(mnuHelp->addAction(QStringLiteral("&Connection Tips")), "mnuTips", [this] { mnuTips_Click(); });
    mnuHTMLhelp = act(mnuHelp->addAction(QStringLiteral("Manual File")), "mnuHTMLhelp", [this] { mnuHTMLhelp_Click(); });
    mnuAbout = act(mnuHelp->addAction(QStringLiteral("&About")), "mnuAbout", [this] { mnuAbout_Click(); });
}

// Stores the unit choice in the first row of the Display table, then mirrors it into the check
// marks, the Units menu title and AppState::DisplayUnits. The stored word is "Feet" or "metre",
// while the menu title reads "Feet" or "metres". There is no try here, so a database error reaches
// the caller; formLoad makes this call inside skipOnError.
void MainWindow::setUnits(bool feet)
{
    AppState &s = app();
    mnuFeet->setChecked(feet);
    mnuMeters->setChecked(!feet);
    s.SqlText = QStringLiteral("SELECT * FROM Display ");
    Recordset display;
    display.open(s.db(), s.SqlText);
    display.moveFirst();
    display.edit();
    // formLoad reads this field back and treats any value other than exactly "Feet" as metres.
    display.setValue(QStringLiteral("display"), feet ? QStringLiteral("Feet") : QStringLiteral("metre"));
    display.update();
    mnuUnits->setTitle(feet ? QStringLiteral("Feet") : QStringLiteral("metres"));
    s.DisplayUnits = feet ? QStringLiteral("Feet") : QStringLiteral("metre");
}

void MainWindow::mnuMetres_Click()
{
    setUnits(false);
}

void MainWindow::mnuFeet_Click()
{
    setUnits(true);
}

// Unloading before showing makes the dive list a fresh instance, rebuilt from the log rather than
// just redisplayed. The import host calls this after a completed run.
void MainWindow::mnucurrentmain_Click()
{
    WindowRegistry &w = WindowRegistry::instance();
    w.unload(QString::fromLatin1(DiveListWindow::FormName));
    w.show(QString::fromLatin1(DiveListWindow::FormName));
}

// The chosen path goes into AppState::DatabasePath before the dive list is shown. Any
// std::exception from the dialog or the window is swallowed, and the busy cursor is cleared on
// both paths.
void MainWindow::mnuOpen_Click()
{
    AppState &s = app();
    try {
        FileDialogRequest request;
        request.title = QStringLiteral("Open");
        request.initialFolder = QDir::rootPath();
        request.filter = QStringLiteral("mdb (*.mdb)|*.mdb|All Files (*.*)|*.*");
        s.DatabasePath = dialogs().openFile(request);
        setBusyCursor(true);
        WindowRegistry::instance().show(QString::fromLatin1(DiveListWindow::FormName));
    } catch (const std::exception &) {
    }
    setBusyCursor(false);
}

void MainWindow::mnuconnectdevice_Click()
{
    // The link window opens only while the import frame is hidden, so a download cannot start in
    // the middle of an import.
    if (Frame2->isHidden())
        WindowRegistry::instance().show(QString::fromLatin1(LinkWindow::FormName));
}

void MainWindow::mnuExit_Click()
{
    unloadMe();
}

void MainWindow::mnuDiveList_Click()
{
    Command1_Click();
}

void MainWindow::cmdcommandsend_Click()
{
    // LinkMode is set before the link window is shown, so the window finds it already set when it
    // opens. The same import-frame guard then applies.
    app().LinkMode = QStringLiteral("Command");
    if (Frame2->isHidden())
        WindowRegistry::instance().show(QString::fromLatin1(LinkWindow::FormName));
}

void MainWindow::mnuSetupGas_Click()
{
    WindowRegistry &w = WindowRegistry::instance();
    w.show(QString::fromLatin1(SettingsWindow::FormName));
    // After show, the settings window is also set back to its normal window state.
    w.form(QString::fromLatin1(SettingsWindow::FormName))->setWindowStateNormal();
}

void MainWindow::mnuGets_Click()
{
    try {
        // A database error while storing the Getting Started setting is ignored, so the window
        // still opens.
        storeGetStarted(QStringLiteral("Open"));
    } catch (const DbError &) {
    }
    WindowRegistry::instance().show(QStringLiteral("frmGetS"));
}

void MainWindow::mnuTips_Click()
{
    storeShowTipsAtStartup(QStringLiteral("1"));
    WindowRegistry::instance().show(QString::fromLatin1(TipsWindow::FormName));
    Frame4->show();
}

void MainWindow::mnuHTMLhelp_Click()
{
    openManual();
}

void MainWindow::mnuAbout_Click()
{
    WindowRegistry::instance().show(QStringLiteral("frmAbout"));
}

// Closes MSComm1 and every open port in MSComm2, skipping null entries, before the reprogramming
// window appears. unloadMe then runs formUnload, which finds the reprogramming window loaded and
// so does not end the program.
void MainWindow::mnuReprogIR_Click()
{
    LinkWindow &link = form<LinkWindow>();
    if (link.MSComm1->isOpen())
        link.MSComm1->close();
    for (CommPort *port : link.MSComm2)
        if (port && port->isOpen())
            port->close();
    WindowRegistry::instance().show(QString::fromLatin1(ReprogWindow::FormName));
    unloadMe();
}

// Lets the user pick a dive file, starting in the program's "old" folder, copies it into "new/"
// under its own name, and runs the importer on it.
void MainWindow::Command3_Click()
{
    const QString folder = programPath(QStringLiteral("old")) + QLatin1Char('/');
    QString chosen;
    try {
        FileDialogRequest request;
        request.title = QStringLiteral("Open");
        request.initialFolder = folder;
        request.filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
        chosen = dialogs().openFile(request);
        // An empty path from the dialog returns at once, after clearing the busy cursor.
        if (chosen.isEmpty()) {
            setBusyCursor(false);
            return;
        }
        const QString title = QFileInfo(chosen).fileName();
        const int dot = title.lastIndexOf(QLatin1Char('.'));
        // The extension is the text after the last dot of the file name, and the comparison is
        // case-sensitive. For example, "dive.a.txt" gives "txt" and is accepted; "DIVE.TXT" gives
        // "TXT" and is refused; a name with no dot gives an empty extension and is refused.
        const QString extension = dot < 0 ? QString() : title.mid(dot + 1);
        if (extension != QLatin1String("txt")) {
            msgBox(QStringLiteral("File Extention is wrong !"));
        } else if (!copyFileSafely(chosen, programPath(QStringLiteral("new/")) + title)) {
            // A copy that fails is reported, never passed over in silence.
            msgBox(QStringLiteral("Error reading data file. ") + chosen);
        } else {
            Command4_Click();
            // The import yields: the window may have been closed meanwhile.
            if (!isUnloaded())
                Frame2->hide();
        }
    } catch (const std::exception &) {
        // Covers a throw from the dialog, the copy or the import. If the dialog itself threw,
        // chosen is still empty in the message.
        msgBox(QStringLiteral("Error reading data file. ") + chosen);
    }
    setBusyCursor(false);
}

// Import watcher. It does nothing while an import runs. It checks the "new" folder only when the
// link status contains "Search" in any case, or when the link window is hidden.
void MainWindow::Timer1_Timer()
{
    AppState &s = app();
    if (s.ImportRunning)
        return;
    LinkWindow &link = form<LinkWindow>();
    const QString status = s.LinkStatus;
    if (status.contains(QLatin1String("Search"), Qt::CaseInsensitive) || link.isHidden()) {
        pointFileList(programPath(QStringLiteral("new")), QStringLiteral("*.txt"));
        const int n = File1->count();
        // Only a count above the last one starts a run. With LastNewFileCount at 2, a count of 2
        // does nothing, while 3 starts an import. importStarting sets the count to 999 during a
        // run, and the end of this block stores the real count afterwards.
        if (n > 0 && n > LastNewFileCount) {
            setBackColor(Command4, rgb(0, 255, 0));
            Command4->show();
            Picture9->show();
            Timer4->stop();
            // The dashboard switches to its Database Update item before the import starts.
            DashboardItem = DatabaseUpdate;
            UpdateDashboard();
            Shape3->show();
            Frame2->lblprogress->show();
            Frame2->show();
            repaint();
            Command4_Click();
            // Closed while the import yielded: the run has ended after the file in hand and the
            // program is ending, so nothing of this window, or of others, is touched again.
            if (isUnloaded())
                return;
            Frame2->hide();
            WindowRegistry &w = WindowRegistry::instance();
            // A visible dive list is left as it is; the import host reloads a loaded one itself. A
            // hidden one is rebuilt fresh here by unload then show.
            if (w.form(QString::fromLatin1(DiveListWindow::FormName))->isHidden()) {
                w.unload(QString::fromLatin1(DiveListWindow::FormName));
                w.show(QString::fromLatin1(DiveListWindow::FormName));
            }
        }
        // File1 is counted again rather than reusing n, because a run lists it anew through the
        // import host.
        const int now = File1->count();
        if (now == 0) {
            setBackColor(Command4, rgb(255, 0, 0));
            Command4->hide();
            setForeColor(lblmdu, rgb(0, 0, 255));
            Picture9->hide();
        } else {
            setBackColor(Command4, rgb(0, 255, 0));
            Command4->show();
        }
        LastNewFileCount = now;
    }
    // LinkConnected is 1 only for the exact status "Connected". The current tip is redisplayed on
    // every tick that gets this far.
    s.LinkConnected = s.LinkStatus == QLatin1String("Connected") ? 1 : 0;
    form<TipsWindow>().DisplayCurrentTip();
}

// Status mirror. Like Timer1, it does nothing while an import runs.
void MainWindow::Timer2_Timer()
{
    if (app().ImportRunning)
        return;
    LinkWindow &link = form<LinkWindow>();
    // The one place the mirror is written: the link status with its colour, "Downloading"
    // while the link window's wait panel shows.
    const AppState &s = app();
    lblstatus->setText(shown(link.TXTWait[1]) ? QStringLiteral("Downloading") : s.LinkStatus);
    // A negative colour leaves the label's previous background in place.
    if (s.LinkStatusColour >= 0)
        setBackColor(lblstatus, colorFromBgr(static_cast<unsigned int>(s.LinkStatusColour)));
    // Text14 shows for any text but exactly "Connected", and so also while "Downloading" is shown.
    Text14->setVisible(lblstatus->text() != QLatin1String("Connected"));
}

// Shows the dive list, gives it focus and restores its normal state. Timer4 stops only after all
// of these succeed, so on success the timer acts once.
void MainWindow::Timer4_Timer()
{
    try {
        WindowRegistry &w = WindowRegistry::instance();
        w.show(QString::fromLatin1(DiveListWindow::FormName));
        Form *list = w.form(QString::fromLatin1(DiveListWindow::FormName));
        list->setFocus();
        list->setWindowStateNormal();
        Timer4->stop();
    } catch (const std::exception &) {
        // Timer4 stays on: the next tick tries again 2000 ms later.
    }
}

} // namespace marlune
