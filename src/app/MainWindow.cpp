#include "app/MainWindow.h"

#include "app/ImportFrame.h"
#include "app/ImportRun.h"
#include "app/Startup.h"
#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "platform/CommPort.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Helpers.h"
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

namespace {

// Runs one step of a handler that skips every failing step and goes on with the next.
template <class F> void step(F &&f)
{
    try {
        f();
    } catch (const std::exception &) {
    }
}

} // namespace

MainWindow::MainWindow() : Form(QString::fromLatin1(FormName))
{
    buildUi();
}

void MainWindow::buildUi()
{
    setWindowTitle(QStringLiteral("Marlune"));
    auto *layout = new QVBoxLayout(this);
    auto *menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    layout->setMenuBar(menuBar);

    mnuUnits = menuBar->addMenu(QStringLiteral("&Units"));
    mnuUnits->setObjectName(QStringLiteral("mnuUnits"));
    mnuMeters = mnuUnits->addAction(QStringLiteral("&Metres"));
    mnuMeters->setObjectName(QStringLiteral("mnuMeters"));
    mnuMeters->setCheckable(true);
    mnuFeet = mnuUnits->addAction(QStringLiteral("&Feet"));
    mnuFeet->setObjectName(QStringLiteral("mnuFeet"));
    mnuFeet->setCheckable(true);
    connect(mnuMeters, &QAction::triggered, this, [this] { guard([this] { mnuMetres_Click(); }); });
    connect(mnuFeet, &QAction::triggered, this, [this] { guard([this] { mnuFeet_Click(); }); });
    mnuexit = menuBar->addAction(QStringLiteral("&Exit"));
    mnuexit->setObjectName(QStringLiteral("mnuexit"));
    connect(mnuexit, &QAction::triggered, this, [this] { unloadMe(); });

    lblstatus = new QLabel(this);
    lblstatus->setObjectName(QStringLiteral("lblstatus"));
    lbltotaldive = new QLabel(this);
    lbltotaldive->setObjectName(QStringLiteral("lbltotaldive"));
    Shape3 = new QLabel(this);
    Shape3->setObjectName(QStringLiteral("Shape3"));
    Shape3->setFrameShape(QFrame::Box);
    Shape3->setFixedHeight(4);
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setWordWrap(true);
    Frame2 = new ImportFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->hide();
    Command4 = new QPushButton(QStringLiteral("import dives"), this);
    Command4->setObjectName(QStringLiteral("Command4"));
    Command4->hide();
    connect(Command4, &QPushButton::clicked, this, [this] { guard([this] { Command4_Click(); }); });
    Picture9 = new QLabel(this);
    Picture9->setObjectName(QStringLiteral("Picture9"));
    Picture9->hide();

    // Hidden helpers of the importer.
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->hide();
    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    File1->hide();
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->hide();

    layout->addWidget(lblstatus);
    layout->addWidget(lbltotaldive);
    layout->addWidget(Shape3);
    layout->addWidget(Label6);
    layout->addWidget(Frame2);
    layout->addWidget(Command4);
    layout->addWidget(Picture9);
    layout->addStretch();

    Timer4 = new QTimer(this);
    Timer4->setObjectName(QStringLiteral("Timer4"));
    Timer4->setInterval(2000);
    connect(Timer4, &QTimer::timeout, this, &MainWindow::Timer4_Timer);
}

void MainWindow::formLoad()
{
    AppState &s = app();
    WindowRegistry &windows = WindowRegistry::instance();
    s.ViewerOpen = false;
    s.ImportRunning = false;
    windows.unload(QStringLiteral("ReProg_Link"));
    s.ProductType = QStringLiteral("OTHER");
    LastNewFileCount = 0;

    pointFileList(programFolder(), QStringLiteral("rb.mdb"));
    if (!fileListNames().contains(QStringLiteral("rb.mdb"))) {
        const MsgAnswer answer = msgBox(
            QStringLiteral("Main Database not found, Would you like to duplicate from the backup "
                           "database?"),
            MsgButtons::YesNo, QStringLiteral("Comfirmation"), MsgIcon::Critical, true);
        if (answer != MsgAnswer::Yes) {
            unloadMe();
            requestProgramEnd();
            return;
        }
        // Only a backup that opens as a dive log may become rb.mdb.
        const QString backup = programPath(QStringLiteral("backup.mdb"));
        if (!Database::holdsTables(backup, {QStringLiteral("main"), QStringLiteral("SERIALNO")})) {
            msgBox(QStringLiteral("The backup database backup.mdb is missing or is not a dive log "
                                  "database. rb.mdb could not be restored."));
        } else if (!copyOver(backup, programPath(QStringLiteral("rb.mdb")))) {
            msgBox(QStringLiteral("The backup database could not be copied. rb.mdb could not be "
                                  "restored."));
        }
    }
    s.MainWindowLoaded = true;

    if (anotherCopyRunning()) {
        unloadMe();
        requestProgramEnd();
        return;
    }

    move(0, y());
    resize(twipsToPixels(14505), twipsToPixels(10440));
    step([&] { s.openDiveLog(); });
    move(x(), 0);
    step([] { UpdateSerialNo(); });
    step([&] {
        s.SqlText = QStringLiteral("SELECT * FROM Display ");
        s.AuxRecordset.open(s.db(), s.SqlText);
        s.AuxRecordset.moveFirst();
        s.DisplayUnits = s.AuxRecordset.text(QStringLiteral("display"));
    });
    step([&] {
        if (s.DisplayUnits != QLatin1String("Feet"))
            mnuMetres_Click();
        else
            mnuFeet_Click();
    });
    s.CurrentSystemID = QStringLiteral("Vezezuded");
    lbltotaldive->hide();
    Shape3->hide();
    step([&] { Frame2->lblprogress->hide(); });
    step([&] { lblodl_Click(0); });
    Timer4->start();
}

void MainWindow::formUnload()
{
    Timer4->stop();
    WindowRegistry &windows = WindowRegistry::instance();
    for (const char *name : {"PC_Link_1", "rbdetails", "rbmain", "rbinterface", "GasBlend",
                             "PC_Link_1", "frmTip", "frmGetS", "frmAbout", "frmSplash",
                             "BlinkForm"})
        windows.unload(QString::fromLatin1(name));
    // A reprogramming window that took over stays; the program ends when it closes.
    if (!windows.isLoaded(QStringLiteral("ReProg_Link")))
        requestProgramEnd();
}

void MainWindow::formActivate()
{
    WindowRegistry::instance().form(QStringLiteral("frmTip"));
}

void MainWindow::Command4_Click()
{
    runImport(*this);
}

void MainWindow::mnucurrentmain_Click()
{
    WindowRegistry &windows = WindowRegistry::instance();
    windows.unload(QStringLiteral("rbmain"));
    windows.show(QStringLiteral("rbmain"));
}

void MainWindow::setUnits(bool feet)
{
    AppState &s = app();
    mnuFeet->setChecked(feet);
    mnuMeters->setChecked(!feet);
    s.SqlText = QStringLiteral("SELECT * FROM Display ");
    s.DiveRecordset.open(s.db(), s.SqlText);
    s.DiveRecordset.moveFirst();
    s.DiveRecordset.edit();
    s.DiveRecordset.setValue(QStringLiteral("display"),
                             feet ? QStringLiteral("Feet") : QStringLiteral("metre"));
    s.DiveRecordset.update();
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

void MainWindow::lblodl_Click(int)
{
    UpdateDashboard();
}

void MainWindow::UpdateDashboard()
{
    AppState &s = app();
    // Each refresh points the shared connection at rb.mdb again.
    s.openDiveLog();
    s.SqlText = QStringLiteral("SELECT COUNT(*) FROM main ");
    s.CountRecordset.open(s.db(), s.SqlText);
    const int count = s.CountRecordset.value(0).toInt();
    QString last;
    s.SqlText = QStringLiteral("SELECT * FROM MAIN  order by Startdate ");
    s.DiveRecordset.open(s.db(), s.SqlText);
    if (s.DiveRecordset.recordCount() > 0) {
        s.DiveRecordset.moveLast();
        last = s.DiveRecordset.text(QStringLiteral("startdate"));
    }
    lbltotaldive->setText(QStringLiteral("%1 dives   Last dive: %2").arg(count).arg(last));
}

void MainWindow::mnuReprogIR_Click()
{
    // The link window's instrument port and its seventeen scan ports are all its CommPorts.
    Form *link = WindowRegistry::instance().form(QStringLiteral("PC_Link_1"));
    for (CommPort *port : link->findChildren<CommPort *>())
        if (port->isOpen())
            port->close();
    WindowRegistry::instance().show(QStringLiteral("ReProg_Link"));
    unloadMe();
}

void MainWindow::Timer4_Timer()
{
    try {
        WindowRegistry::instance().show(QStringLiteral("rbmain"));
        if (Form *list = WindowRegistry::instance().loadedForm(QStringLiteral("rbmain"))) {
            list->setFocus();
            list->setWindowStateNormal();
        }
        Timer4->stop();
    } catch (const std::exception &) {
        // Timer4 stays on: the next tick tries again 2000 ms later.
    }
}

void MainWindow::pointFileList(const QString &folder, const QString &pattern)
{
    File1->clear();
    const QStringList names =
        QDir(folder).entryList({pattern}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    File1->addItems(names);
}

QStringList MainWindow::fileListNames() const
{
    QStringList names;
    for (int i = 0; i < File1->count(); ++i)
        names << File1->item(i)->text();
    return names;
}

} // namespace marlune
