// The download of dives: the grid's selection, the three download buttons, the request of one
// dive after the other, the watcher `Timer3` that ends each dive and the download, the single
// dive, the full backup, the new-folder watcher and the dive file writer.

#include "link/LinkWindow.h"
#include "platform/Grid.h"

#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "link/DiveListText.h"
#include "platform/CommPort.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Helpers.h"
#include "platform/RawTextBox.h"
#include "store/DiveFile.h"
#include "platform/Guarded.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>

namespace marlune {

namespace {

const QColor kBlue = rgb(0, 0, 255);
const QColor kWhite = rgb(255, 255, 255);
const QColor kYellow = rgb(255, 255, 0);



bool hasBack(const Grid *grid, int row, int column, const QColor &color)
{
    return grid->cellBackColor(row, column) == color;
}

} // namespace

// ---- Wiring and grid colours ----------------------------------------------------------------

void LinkWindow::wireDiveList()
{
    auto click = [this](QPushButton *b, void (LinkWindow::*handler)()) {
        connectGuarded(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    click(cmdstore, &LinkWindow::cmdstore_Click);
    click(cmddownload, &LinkWindow::cmddownload_Click);
    click(cmddownloadall, &LinkWindow::cmddownloadall_Click);
    click(cmddownloadnew, &LinkWindow::cmddownloadnew_Click);
    click(Command1, &LinkWindow::Command1_Click);
    click(Command9, &LinkWindow::Command9_Click);
    click(Command10, &LinkWindow::Command10_Click);
    click(savetodatabase, &LinkWindow::savetodatabase_Click);
    connectGuarded(Label10, &ClickLabel::clicked, this, [this] { Label10_Click(); });
    for (int i = 0; i < 2; ++i) {
        connectGuarded(Picture1[i], &ClickLabel::clicked, this, [this, i] { Picture1_Click(i); });
        connectGuarded(Picture2[i], &ClickLabel::clicked, this, [this, i] { Picture2_Click(i); });
        connectGuarded(Picture3[i], &ClickLabel::clicked, this, [this, i] { Picture3_Click(i); });
        connectGuarded(Picture5[i], &ClickLabel::clicked, this, [this, i] { Picture5_Click(i); });
    }
    connectGuarded(mnubackdive, &QAction::triggered, this, [this] { mnubackdive_Click(); });
    connectGuarded(startdivenum, &QLineEdit::textChanged, this, &LinkWindow::startdivenum_Change);

    connectGuarded(Mgrid, &Grid::mouseUp, this, [this](int button, int shift) {
        Mgrid_MouseUp(button, shift);
    });
    connectGuarded(Mgrid, &Grid::click, this, [this] { Mgrid_Click(); });
}

void LinkWindow::markRow(int row)
{
    Mgrid->setRowColors(row, kBlue, kWhite, 1);
}

void LinkWindow::normalRow(int row)
{
    Mgrid->setRowColors(row, QColor(), QColor(), 1);
}

bool LinkWindow::cellIsBlue(int row, int column) const
{
    return hasBack(Mgrid, row, column, kBlue);
}

bool LinkWindow::cellIsYellow(int row, int column) const
{
    return hasBack(Mgrid, row, column, kYellow);
}

QList<RowMarks> LinkWindow::rowMarks() const
{
    QList<RowMarks> marks;
    for (int r = 1; r < Mgrid->rows(); ++r) {
        RowMarks row;
        row.first = cellIsBlue(r, 1);
        for (int c = 1; c < Mgrid->cols() && !row.any; ++c)
            row.any = cellIsBlue(r, c);
        marks << row;
    }
    return marks;
}

// ---- Selection -----------------------------------------------------------------------------

void LinkWindow::Mgrid_Click()
{
    CurrentGridRow = Mgrid->row();
}

void LinkWindow::Mgrid_MouseUp(int, int shift)
{
    GridShiftState = shift & 7;
    CurrentGridRow = Mgrid->row();
    if (CurrentGridRow <= 0 || CurrentGridRow >= Mgrid->rows())
        return;
    const ReleaseMarking marking = releaseMarking(GridShiftState, Mgrid->row(), Mgrid->rowSel());
    if (marking.clearFirst) {
        // The stored marking goes together with the old selection.
        for (int r = 0; r < Mgrid->rows(); ++r) {
            if (cellIsYellow(r, 1) || cellIsBlue(r, 1))
                normalRow(r);
        }
    }
    const int from = qMax(1, marking.firstRow);
    const int to = qMin(Mgrid->rows() - 1, marking.lastRow);
    for (int r = from; r <= to; ++r)
        markRow(r);
    if (marking.clearFirst && Mgrid->cols() > 1)
        Mgrid->setCol(1);
}

// ---- The three download buttons --------------------------------------------------------------

void LinkWindow::cmddownload_Click()
{
    AppState &s = app();
    // A single dive still awaited would be ended, and counted, a second time by the monitor.
    SingleDiveMode = 0;
    DivesReceived = 0;
    DivesNotWritten.clear();
    s.DiveFileCount = 0;
    DownloadIdle = false;
    const QList<RowMarks> marks = rowMarks();
    s.DiveFileCount = int(markedRowCount(marks));
    const NextMarkedRow first = nextMarkedRow(marks);
    MoreSelected = first.index.has_value();
    if (first.index)
        CurrentGridRow = int(*first.index) + 1;
    if (MoreSelected)
        startDownload();
    else
        msgBox(QStringLiteral("No dive(s) selected"));
    Timer5->start();
}

void LinkWindow::cmddownloadall_Click()
{
    AppState &s = app();
    SingleDiveMode = 0;
    DivesReceived = 0;
    DivesNotWritten.clear();
    s.DiveFileCount = 0;
    DownloadIdle = false;
    for (int r = 1; r < Mgrid->rows(); ++r)
        markRow(r);
    CurrentGridRow = 1;
    startDownload();
    s.DiveFileCount = Mgrid->rows() - 1;
    Timer5->start();
}

void LinkWindow::cmddownloadnew_Click()
{
    AppState &s = app();
    SingleDiveMode = 0;
    DivesReceived = 0;
    DivesNotWritten.clear();
    s.DiveFileCount = 0;
    DownloadIdle = false;
    for (int r = 1; r < Mgrid->rows(); ++r) {
        for (int c = 1; c < Mgrid->cols(); ++c) {
            if (!cellIsYellow(r, c)) {
                Mgrid->setCellBackColor(r, c, kBlue);
                Mgrid->setCellForeColor(r, c, kWhite);
            }
        }
    }
    const QList<RowMarks> marks = rowMarks();
    s.DiveFileCount = int(markedRowCount(marks));
    if (const NextMarkedRow first = nextMarkedRow(marks); first.index) {
        CurrentGridRow = int(*first.index) + 1;
        startDownload();
    }
    Timer5->start();
}

void LinkWindow::startDownload()
{
    // A first dive that has no request character: nothing goes out.
    try {
        DownloadNextSelected();
    } catch (const std::exception &) {
        msgBox(downloadErrorText());
    }
}

void LinkWindow::Picture1_Click(int index)
{
    if (index == 1)
        cmddownloadnew_Click();
}

void LinkWindow::Picture2_Click(int index)
{
    if (index == 1)
        cmddownloadall_Click();
}

void LinkWindow::Picture5_Click(int index)
{
    if (index == 1)
        cmddownload_Click();
}

// ---- Requests ----------------------------------------------------------------------------------

void LinkWindow::DownloadNextSelected()
{
    setBusyCursor(true);
    struct Restore {
        ~Restore() { setBusyCursor(false); }
    } restore;
    if (CurrentGridRow < 1 || CurrentGridRow > Mgrid->rows() - 1)
        return;
    bool blue = false;
    for (int c = 1; c < Mgrid->cols(); ++c)
        blue = blue || cellIsBlue(CurrentGridRow, c);
    if (!blue)
        return;
    Mgrid->setRow(CurrentGridRow);
    startdivenum->setText(Mgrid->textMatrix(CurrentGridRow, 0).mid(4));
    RequestDive();
    CommandTicks = 0;
    DiveFileWritten = 0;
}

void LinkWindow::RequestDive()
{
    Text4->setText(QString());
    ReceiveBuffer.clear();
    CommandTicks = 1;
    const std::optional<QByteArray> request = m_replyWatch.startDive(startdivenum->text(), ClockMsecs(), DownloadSilenceLimit);
    if (!request)
        throw std::runtime_error("no request character for dive " + startdivenum->text().toStdString());
    FieldValue = QString::fromLatin1(*request);
    Timer3->start();
    if (MSComm1->isOpen())
        MSComm1->write(*request);
}

// ---- The watcher ---------------------------------------------------------------------------------

void LinkWindow::showWaitPanel()
{
    for (QPushButton *b : {cmdstore, cmddownload, cmddownloadall, cmddownloadnew})
        b->setEnabled(false);
    for (ClickLabel *p : {Picture1[1], Picture2[1], Picture5[1]})
        p->hide();
    Frame5->show();
    TXTWait[1]->show();
    TXTWait[0]->setText(QStringLiteral("Downloading\r\nPlease wait..\r\n"));
}

void LinkWindow::hideWaitPanel()
{
    for (QPushButton *b : {cmdstore, cmddownload, cmddownloadall, cmddownloadnew})
        b->setEnabled(true);
    for (ClickLabel *p : {Picture1[1], Picture2[1], Picture5[1]})
        p->show();
    Frame5->hide();
    TXTWait[1]->hide();
}

qint64 LinkWindow::steadyClockMsecs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

void LinkWindow::endSilentWait()
{
    // The instrument fell silent: the wait ends; the files written so far stay in `new`, the
    // rows not yet downloaded stay marked.
    Timer3->stop();
    BackupMode = 0;
    hideWaitPanel();
    Text4->setText(QString::fromLatin1(ReceiveBuffer));
    msgBox(downloadErrorText());
}

void LinkWindow::Timer3_Timer()
{
    // A message box inside the tick runs a nested event loop in which the timer would fire
    // again.
    const TickGuard tick(m_inTimer3);
    if (!tick.entered())
        return;
    // The port is read first, so that the tick sees everything that has arrived.
    MSComm1_OnComm();
    try {
        // The common part.
        Text4->setText(QString::fromLatin1(ReceiveBuffer));
        showWaitPanel();
        ProgressBar1->setValue(qMin(downloadProgress(ReceiveBuffer.size()), ProgressBar1->maximum()));
        lblBytes->setText(QString::number(ReceiveBuffer.size()) + QStringLiteral("  Bytes received"));
        const ReplyWatch::Outcome outcome = m_replyWatch.tick(ReceiveBuffer, ClockMsecs());
        if (outcome == ReplyWatch::Outcome::Silent)
            endSilentWait();
        else if (outcome == ReplyWatch::Outcome::Waiting)
            return;
        else if (BackupMode == 1)
            watcherBackupStep();
        else
            watcherDiveStep(outcome);
    } catch (const std::exception &) {
        msgBox(downloadErrorText());
    }
}

void LinkWindow::watcherDiveStep(ReplyWatch::Outcome outcome)
{
    Timer3->stop();
    hideWaitPanel();
    Text4->setText(QString::fromLatin1(ReceiveBuffer));
    // Only a dive written is counted; a reply that ended in the idle markers without "End"
    // (it broke off, or the instrument has no such dive) is named at the end instead.
    if (!DownloadIdle) {
        if (outcome == ReplyWatch::Outcome::Reply) {
            WriteDiveFile();
            DivesReceived += 1;
        } else {
            const QString name = Mgrid->textMatrix(CurrentGridRow, 0);
            DivesNotWritten << (!name.isEmpty() ? name : QStringLiteral("Dive") + startdivenum->text());
        }
    }
    // The row goes back to normal, written or not.
    if (CurrentGridRow >= 1 && CurrentGridRow < Mgrid->rows())
        normalRow(CurrentGridRow);
    const NextMarkedRow next = nextMarkedRow(rowMarks());
    MoreSelected = next.more;
    // The next marked row, or the end of the download.
    bool unloaded = false;
    if (!DownloadIdle) {
        if (MoreSelected) {
            if (next.index) {
                CurrentGridRow = int(*next.index) + 1;
                DownloadNextSelected();
            }
        } else {
            QPointer<LinkWindow> self(this);
            endChosenDownload();
            unloaded = !self || WindowRegistry::instance().loadedForm(QString::fromLatin1(FormName)) != self;
        }
    }
    // The main window closed during the import it was handed (the program is ending, or the
    // reprogramming window took over): no link window is loaded again.
    if (unloaded && !WindowRegistry::instance().isLoaded(QString::fromLatin1(MainWindowPeer::FormName)))
        return;
    // The window's controls; after an unloading they belong to the window loaded again.
    LinkWindow &w = unloaded ? form<LinkWindow>() : *this;
    w.CommandTicks = 0;
    w.txtstatus2->hide();
}

QString LinkWindow::notWrittenText(const QStringList &dives)
{
    return QStringLiteral("These dives were not saved, their replies broke off: ") + dives.join(QStringLiteral(", "));
}

void LinkWindow::endChosenDownload()
{
    msgBox(QString::number(DivesReceived) + QStringLiteral("  Dives Downloaded."));
    if (!DivesNotWritten.isEmpty())
        msgBox(notWrittenText(DivesNotWritten));
    // Nothing written, nothing to import.
    if (DivesReceived == 0)
        return;
    if (msgBox(QStringLiteral("It is advised to import downloaded dives into database now. Proceed?"),
               MsgButtons::YesNo, QStringLiteral("Import to database"))
        == MsgAnswer::Yes) {
        unloadMe();
        peer<MainWindowPeer>().importDownloadedDives();
        return;
    }
    msgBox(QStringLiteral("To put dives into database manually, close this PC_Link window. Dives will not be updated while link screen is open!"));
}

void LinkWindow::watcherBackupStep()
{
    // The backup reply is in: the watch ends.
    Timer3->stop();
    BackupMode = 0;
    MoreSelected = false;
    DownloadIdle = false;
    Text4->setText(QString::fromLatin1(ReceiveBuffer));
    // No record in the reply: the wait panel stays.
    if (cutBackupReply(ReceiveBuffer).outcome == BackupCut::NoRecord)
        return;
    // The dives of the reply become files in the new folder.
    const BackupCut cut = writeBackupDiveFiles(programPath(QStringLiteral("new")), ReceiveBuffer);
    if (!cut.records.isEmpty()) {
        SingleDiveMode = 0;
        DiveFileWritten = 1;
    }
    if (cut.outcome == BackupCut::Broken)
        throw std::runtime_error("backup reply cannot be cut");
    msgBox(QString::number(cut.records.size()) + QStringLiteral("  Dives Downloaded."));
    TXTWait[1]->hide();
    Frame5->hide();
    unloadMe();
    peer<MainWindowPeer>().importDownloadedDives();
}

// ---- Single dive, backup, database -------------------------------------------------------------

void LinkWindow::Command1_Click()
{
    // A fresh receive buffer, emptied of what was waiting at the port.
    Text4->setText(QString());
    if (MSComm1->isOpen())
        ReceiveBuffer += MSComm1->readAll();
    ReceiveBuffer.clear();
    // A dive number without a request character sends nothing and starts nothing.
    const std::optional<QByteArray> request = diveRequest(startdivenum->text());
    if (!request)
        return;
    SingleDiveMode = 1;
    CommandWatch = 0;
    LastSent = QString::fromLatin1(*request);
    Text4->setText(LastSent);
    ReceiveBuffer.clear();
    CommandWatch = 1;
    DiveFileWritten = 0;
    // Send the request.
    if (MSComm1->isOpen())
        MSComm1->write(*request);
}

void LinkWindow::Command9_Click()
{
    startdivenum->setText(QStringLiteral("0"));
    Command1_Click();
}

void LinkWindow::Command10_Click() {}

void LinkWindow::mnubackdive_Click()
{
    if (app().LinkStatus != QLatin1String("Connected")) {
        msgBox(QStringLiteral("QK not connected\r\nCheck connection tips"));
        return;
    }
    BackupMode = 1;
    Text4->setText(QString());
    ReceiveBuffer.clear();
    CommandTicks = 1;
    const QByteArray command = m_replyWatch.startBackup(ClockMsecs(), DownloadSilenceLimit);
    FieldValue = QString::fromLatin1(command);
    Timer3->start();
    if (MSComm1->isOpen())
        MSComm1->write(command);
}

void LinkWindow::savetodatabase_Click()
{
    peer<MainWindowPeer>().Command4_Click();
}

void LinkWindow::startdivenum_Change()
{
    downloadingdive->setText(startdivenum->text());
}

void LinkWindow::Timer5_Timer()
{
    skipOnError([this] {
        const QDir folder(programPath(QStringLiteral("new")));
        File1->clear();
        File1->addItems(folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name));
        const int expected = app().DiveFileCount;
        if (expected > 0 && File1->count() == expected)
            Timer5->stop();
    });
}

bool LinkWindow::seriesNameAccepted(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1String(".."));
}

const QString &LinkWindow::downloadErrorText()
{
    static const QString text = QStringLiteral("Error downloading.. Click Refresh and try again!");
    return text;
}

void LinkWindow::WriteDiveFile()
{
    const QString series = DiveSeriesName->text();
    if (!seriesNameAccepted(series))
        throw std::runtime_error("series name leaves the dive folder");
    writeDiveFile(programPath(QStringLiteral("new")), series, startdivenum->text(), ReceiveBuffer);
    SingleDiveMode = 0;
    DiveFileWritten = 1;
}

} // namespace marlune
