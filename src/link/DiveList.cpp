// The instrument's dive list in the grid: the refresh, the sequence of requests and replies
// that `Timer2` drives (the list, the follow-up "N" or "H", the settings record handed to the
// settings window, the interval request), the list's reading and the marking of stored dives.

#include "link/LinkWindow.h"
#include "platform/Grid.h"

#include "common/AppState.h"
#include "link/DiveListText.h"
#include "platform/CommPort.h"
#include "platform/Controls.h"
#include "platform/Helpers.h"
#include "platform/Guarded.h"
#include "platform/RawTextBox.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace marlune {

namespace {

void writeCells(Grid *grid, int row, const DiveListCells &cells)
{
    if (row < 0 || row >= grid->rows())
        return;
    for (int c = 0; c < DiveGridColumns; ++c) {
        // A column the grid does not have takes no value.
        if (cells.cells[c] && c < grid->cols())
            grid->setTextMatrix(row, c, *cells.cells[c]);
    }
}

} // namespace

void LinkWindow::InitDiveGrid()
{
    static const char *const headers[12] = {"Dive No", "Start Code", "Start Date", "End Date",
                                            "Duration", "Interval", "MaxDepth", "Status", "OTU",
                                            "DecendProb", "HPCylinder", "DAtmos"};
    Mgrid->setCols(12);
    Mgrid->setCurrentCell(0, 0);
    for (int c = 0; c < 12; ++c)
        Mgrid->setTextMatrix(0, c, QString::fromLatin1(headers[c]));
    Mgrid->setColWidth(1, 0);
    // The date columns start at 1800 twips and widen to their texts (fitDateColumns).
    Mgrid->setColWidth(2, 1800);
    Mgrid->setColWidth(3, 1800);
    fitDateColumns();
}

void LinkWindow::fitDateColumns()
{
    // A date text is wider than 1800 twips at most desktop fonts: the columns widen so that
    // no date is cut off.
    Mgrid->fitColWidth(2);
    Mgrid->fitColWidth(3);
}

void LinkWindow::prepareDiveSummary()
{
    // "M" goes out alone: a prefix, value or suffix left by an earlier command could carry
    // letters the instrument takes as commands of their own.
    Text3->setText(QStringLiteral("M"));
    Text6->clear();
    Text11->clear();
    Text9->clear();
    Text10->clear();
    Text5->clear();
    OptionFileName.clear();
    Option1[3]->setChecked(true);
}

void LinkWindow::cmdstore_Click()
{
    // An empty grid.
    Mgrid->setCols(1);
    Mgrid->setRows(1);
    // The console prepared for the dive summary.
    prepareDiveSummary();
    Text5->hide();
    Command2->hide();
    Shape1->hide();
    // Send.
    Command2_Click();
    // The dive grid's headings; the refresh sequence starts again and the tick watches for it.
    InitDiveGrid();
    refreshSequence.restart();
    Timer2->start();
}

void LinkWindow::Label10_Click()
{
    cmdstore_Click();
}

void LinkWindow::Picture3_Click(int)
{
    cmdstore_Click();
}

void LinkWindow::Timer2_Timer()
{
    // A message box of the record step runs a nested event loop in which the timer would
    // fire again.
    const TickGuard tick(m_inTimer2);
    if (!tick.entered())
        return;
    // The port is read first, so that the tick sees everything that has arrived.
    MSComm1_OnComm();

    skipOnError([this] { Text4->setText(QString::fromLatin1(ReceiveBuffer)); });
    const RefreshSequence::Answer answer = refreshSequence.tick(Text4->text().toLatin1(), ClockMsecs());
    switch (answer.step) {
    case RefreshSequence::Step::List:
        skipOnError([this] { Timer2->stop(); });
        skipOnError([this] { ParseDiveList(); });
        skipOnError([this] { MarkDivesInDatabase(); });
        skipOnError([&] {
            if (MSComm1->isOpen())
                MSComm1->write(answer.write);
        });
        skipOnError([this] {
            ReceiveBuffer.clear();
            Text4->setText(QString());
        });
        skipOnError([this] { Timer2->start(); });
        return;
    case RefreshSequence::Step::SettingsRecord:
        skipOnError([this] {
            Text7->setText(Text4->text());
            peer<SettingsWindowPeer>().showSettingsRecord(Text7->text());
        });
        skipOnError([this] { Timer2->stop(); });
        skipOnError([] {
            peer<SettingsWindowPeer>().readSettingsRecord();
        });
        skipOnError([this] { Label19_Click(1); });
        return;
    case RefreshSequence::Step::RecordTimedOut:
        // The record did not come in time: the sequence ends.
        Timer2->stop();
        return;
    case RefreshSequence::Step::Nothing:
        return;
    }
}

void LinkWindow::ParseDiveList()
{
    setBusyCursor(true);
    const DiveListParse parse = parseDiveList(Text4->text().toLatin1());
    // Values before the first block land in the row selected before the parse.
    skipOnError([&] { writeCells(Mgrid, Mgrid->row(), parse.beforeFirstBlock); });
    for (int n = 1; n <= parse.rows.size(); ++n) {
        skipOnError([&] {
            const int row = Mgrid->rows();
            Mgrid->setRows(row + 1);
            Mgrid->setCurrentCell(row, 0);
            if (n < Mgrid->rows())
                Mgrid->setRowHeight(n, 300);
            writeCells(Mgrid, row, parse.rows.at(n - 1));
        });
    }
    skipOnError([this] { fitDateColumns(); });
    setBusyCursor(false);
}

void LinkWindow::MarkDivesInDatabase()
{
    AppState &s = app();
    for (int r = 1; r < Mgrid->rows(); ++r) {
        skipOnError([&] {
            const QString startCode = Mgrid->textMatrix(r, 1).trimmed();
            // A row without a start code cannot be a stored dive.
            if (startCode.isEmpty())
                return;
            s.SqlText = QStringLiteral("SELECT * FROM main WHERE startcode = ? ");
            Recordset rs;
            rs.open(s.db(), s.SqlText, {startCode});
            if (!rs.eof()) {
                for (int c = 1; c < Mgrid->cols() && c < DiveGridColumns; ++c)
                    Mgrid->setCellBackColor(r, c, rgb(255, 255, 0));
            }
        });
    }
}

} // namespace marlune
