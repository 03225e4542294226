/*
 * Loads and unloads the main window. formLoad checks for the dive log rb.mdb and offers to restore
 * it from backup.mdb. It then starts the watcher timers, leaves if anotherCopyRunning reports
 * true, and otherwise opens the log, reads the display units and selects the first dashboard item.
 * formUnload stops the timers, unloads the other windows and ends the program unless the
 * reprogramming window is loaded. The file-list helpers put File1 to use for the import host and
 * the timers.
 */
#include "app/MainWindow.h"

#include "app/ImportFrame.h"
#include "app/ImportRun.h"
#include "app/Startup.h"
#include "app/TipsWindow.h"
#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Helpers.h"
#include "reprog/ReprogWindow.h"
#include "store/DiveLog.h"
#include "store/Maintenance.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace marlune {

MainWindow::MainWindow() : Form(QString::fromLatin1(FormName))
{
    buildUi();
}

void MainWindow::formLoad()
{
    AppState &s = app();
    WindowRegistry &windows = WindowRegistry::instance();
    s.ViewerOpen = false;
    s.ImportRunning = false;
    windows.unload(QString::fromLatin1(ReprogWindow::FormName));
    s.ProductType = QStringLiteral("OTHER");
    LastNewFileCount = 0;
    DashboardItem = 0;

    // rb.mdb is found by listing the program folder with that exact name as the pattern.
    pointFileList(programFolder(), QStringLiteral("rb.mdb"));
    if (!fileListNames().contains(QStringLiteral("rb.mdb"))) {
        const MsgAnswer answer = msgBox(
            QStringLiteral("Main Database not found, Would you like to duplicate from the backup "
                           "database?"),
            MsgButtons::YesNo, QStringLiteral("Comfirmation"), MsgIcon::Critical, true);
        // Declining the restore unloads the window and ends the program before any timer has
        // started.
        if (answer != MsgAnswer::Yes) {
            unloadMe();
            requestProgramEnd();
            return;
        }
        // Only a backup that opens as a dive log may become rb.mdb.
        const QString backup = programPath(QStringLiteral("backup.mdb"));
        // The backup must hold both the "main" and "SERIALNO" tables. A failed restore is only
        // reported; loading goes on, and the later steps tolerate errors.
        if (!Database::holdsTables(backup, {QStringLiteral("main"), QStringLiteral("SERIALNO")})) {
            msgBox(QStringLiteral("The backup database backup.mdb is missing or is not a dive log "
                                  "database. rb.mdb could not be restored."));
        } else if (!copyOver(backup, programPath(QStringLiteral("rb.mdb")))) {
            msgBox(QStringLiteral("The backup database could not be copied. rb.mdb could not be "
                                  "restored."));
        }
    }
    s.MainWindowLoaded = true;
    // The watchers tick from here on: not while the missing-log question is still open.
    Timer1->start();
    Timer2->start();
    Timer3->start();

    // The timers are already running here, but unloadMe leads to formUnload, which stops all four.
    if (anotherCopyRunning()) {
        unloadMe();
        requestProgramEnd();
        return;
    }

    move(0, y());
    resize(twipsToPixels(14505), twipsToPixels(10440));
    // Each step runs under skipOnError, so a failing step does not stop the ones after it. For
    // example, if the Display table cannot be read, DisplayUnits stays as it was, and metres are
    // chosen unless it already held "Feet".
    skipOnError([&] { s.openDiveLog(); });
    move(x(), 0);
    skipOnError([] { UpdateSerialNo(); });
    skipOnError([&] {
        s.SqlText = QStringLiteral("SELECT * FROM Display ");
        Recordset display;
        display.open(s.db(), s.SqlText);
        display.moveFirst();
        s.DisplayUnits = display.text(QStringLiteral("display"));
    });
    skipOnError([&] {
        // Choosing a unit also writes it back to the Display table through setUnits.
        if (s.DisplayUnits != QLatin1String("Feet"))
            mnuMetres_Click();
        else
            mnuFeet_Click();
    });
    s.CurrentSystemID = QStringLiteral("Vezezuded");
    lbltotaldive->hide();
    Shape3->hide();
    Frame2->lblprogress->hide();
    skipOnError([&] { lblodl_Click(0); });
    // Timer4 shows the dive list once the window has finished loading.
    Timer4->start();
}

void MainWindow::formUnload()
{
    for (QTimer *t : {Timer1, Timer2, Timer3, Timer4})
        t->stop();
    WindowRegistry &windows = WindowRegistry::instance();
    // Each name is unloaded through the registry, whether or not it is loaded.
    for (const char *name : {"PC_Link_1", "rbdetails", "rbmain", "rbinterface", "GasBlend",
                             "PC_Link_1", "frmTip", "frmGetS", "frmAbout", "frmSplash",
                             "BlinkForm"})
        windows.unload(QString::fromLatin1(name));
    // A reprogramming window that took over stays; the program ends when it closes.
    if (!windows.isLoaded(QString::fromLatin1(ReprogWindow::FormName)))
        requestProgramEnd();
}

void MainWindow::formActivate()
{
    WindowRegistry::instance().form(QString::fromLatin1(TipsWindow::FormName));
}

void MainWindow::showHelpText(const QString &text)
{
    lbltotaldive->setText(text);
}

void MainWindow::importDownloadedDives()
{
    // The main window is shown and restored first. lblmdu_Click(1) then imports at once.
    showForm<MainWindow>();
    MainWindow &main = form<MainWindow>();
    main.setWindowStateNormal();
    main.lblmdu_Click(1);
}

void MainWindow::pointFileList(const QString &folder, const QString &pattern)
{
    marlune::pointFileList(File1, folder, pattern);
}

QStringList MainWindow::fileListNames() const
{
    return marlune::fileListNames(File1);
}

} // namespace marlune
