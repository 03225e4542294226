/*
 * Builds and runs the "My Dives" list window. A grid draws its headings, cell texts and row
 * colours from the DiveListGridCells provider `m_cells`, which holds the loaded DiveListTable and
 * one RowPaint per dive. formLoad reads the sort letter from dsort.txt, opens the log and loads
 * through the menu sort handlers, and formUnload writes the letter back. LoadDiveList fills the
 * table, runs checkListedDives to paint rows and fill the error panel, then sizes the grid. Mouse,
 * key and menu events mark rows through applyRelease, and the open, delete, CSV export and e-mail
 * handlers read the table, its paints and the shared AppState fields. Timer3 closes the window a
 * second after a load that found no dives or failed.
 */
#include "divelog/DiveListWindow.h"
#include "platform/Guarded.h"

#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "divelog/DiveListDeletion.h"
#include "divelog/DiveListExport.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Helpers.h"
#include "platform/MailSender.h"
#include "store/RecordChecks.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace marlune {

// ----- DiveListGridCells -----

QString DiveListGridCells::cellText(int row, int col) const
{
    // Grid row 0 is the single fixed heading row, so grid row 1 shows table row 0.
    if (row == 0)
        return table.headings.value(col);
    // Grid rows past the loaded table give an empty cell instead of reading outside `rows`.
    if (row < 1 || row > table.rowCount())
        return QString();
    return table.rows.at(row - 1).value(col);
}

QColor DiveListGridCells::cellBackColor(int row, int) const
{
    // Paints are indexed by table row. QVector::value returns a default-constructed RowPaint for
    // an index outside the vector, such as -1 for the heading row.
    switch (paints.value(row - 1)) {
    case RowPaint::Fault:
        return colorFromBgr(FaultRed);
    case RowPaint::Selected:
        return colorFromBgr(SelectionBlue);
    default:
        return QColor();
    }
}

QColor DiveListGridCells::cellForeColor(int row, int) const
{
    return paints.value(row - 1) == RowPaint::Selected ? colorFromBgr(SelectionText) : QColor();
}

// ----- The selection of a mouse release -----

std::optional<bool> applyRelease(QVector<RowPaint> &paints, int shift, int currentRow,
                                 int rangeEndRow)
{
    // releaseMarking decides whether the old selection is cleared and which row range is marked.
    // This function applies that decision and reports what the open button should become.
    const ReleaseMarking marking = releaseMarking(shift, currentRow, rangeEndRow);
    if (marking.clearFirst)
        for (RowPaint &p : paints)
            if (p == RowPaint::Selected)
                p = RowPaint::Normal;
    // The range is clamped to the painted rows. For example, firstRow -1 and lastRow 50 with 10
    // rows marks rows 0 to 9, and a range with lastRow below firstRow marks nothing.
    const int from = qMax(0, marking.firstRow);
    const int to = qMin(int(paints.size()) - 1, marking.lastRow);
    for (int r = from; r <= to; ++r)
        paints[r] = RowPaint::Selected;
    // Only the low three modifier bits decide the result. With Shift, opening is allowed only when
    // the range is a single row. With Ctrl, an empty range gives nullopt, which leaves the button
    // as it was. Otherwise opening is disabled, and a plain release enables it.
    switch (shift & 7) {
    case ShiftKey:
        return currentRow == rangeEndRow;
    case CtrlKey:
        if (marking.lastRow < marking.firstRow)
            return std::nullopt;
        return false;
    default:
        return true;
    }
}

// ----- DiveListWindow -----

namespace {

// Sets the object name so the control can be found by name.
QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

ClickLabel *label(const QString &name, const QString &caption, QWidget *parent)
{
    auto *l = new ClickLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

// Shown by Timer3_Timer when the load found no dives and stored no error.
const char NoDivesText[] = "No dives in database. Please download dives using Download to PC Window.";

} // namespace

// The window is created under FormName, which is the name cmdelete_Click later uses through
// WindowRegistry to unload and reopen it. The starting height comes from m_heightTwips.
DiveListWindow::DiveListWindow() : Form(QString::fromLatin1(FormName))
{
    setWindowTitle(QStringLiteral("My Dives"));
    buildControls();
    resize(twipsToPixels(12000), twipsToPixels(m_heightTwips));
}

void DiveListWindow::buildControls()
{
    auto *top = new QVBoxLayout(this);

    // Menu bar.
    auto *bar = new QMenuBar(this);
    top->setMenuBar(bar);
    // Adds a named action to a menu bar or menu. A null slot leaves the action unconnected, so the
    // caller can attach its own lambda to the action just added.
    auto addItem = [this](QWidget *target, const QString &name, const QString &text,
                          void (DiveListWindow::*slot)()) {
        QAction *a = target->addAction(text);
        a->setObjectName(name);
        if (slot)
            connectGuarded(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return a;
    };
    addItem(bar, QStringLiteral("mnuOpenDive"), QStringLiteral("&Open Dive"), nullptr);
    // actions().last() is the "Open Dive" action added just above. It sets the busy cursor before
    // opening.
    connectGuarded(bar->actions().last(), &QAction::triggered, this, [this] {
        setBusyCursor(true);
        cmdgo_Click();
    });
    addItem(bar, QStringLiteral("mnuDeleteDive"), QStringLiteral("&Delete Dive"),
            &DiveListWindow::cmdelete_Click);
    addItem(bar, QStringLiteral("mnuEmail"), QStringLiteral("E&mail"), nullptr);
    // The menu's E-mail item uses index 0, which only shows or hides the e-mail panel.
    connectGuarded(bar->actions().last(), &QAction::triggered, this, [this] { Picture5_Click(0); });
    QMenu *sort = bar->addMenu(QStringLiteral("&Sort"));
    sort->setObjectName(QStringLiteral("mnusort"));
    addItem(sort, QStringLiteral("mnusmd"), QStringLiteral("By &MaxDepth"),
            &DiveListWindow::mnusmd_Click);
    addItem(sort, QStringLiteral("mnusdate"), QStringLiteral("By &Start Date"),
            &DiveListWindow::mnusdate_Click);
    addItem(sort, QStringLiteral("mnussite"), QStringLiteral("By Si&te"),
            &DiveListWindow::mnussite_Click);
    addItem(sort, QStringLiteral("mnuslocation"), QStringLiteral("By &Dive Name"),
            &DiveListWindow::mnuslocation_Click);
    mnuSaveSpread = addItem(bar, QStringLiteral("mnuSaveSpread"),
                            QStringLiteral("&Save as Spreadsheet"), &DiveListWindow::ExportDiveListCsv);
    // Stays hidden unless formLoad finds FeatureFlag equal to 1.
    mnuSaveSpread->setVisible(false);
    addItem(bar, QStringLiteral("mnuExit"), QStringLiteral("&Exit"),
            &DiveListWindow::cmdclose_Click);

    // The grid's context menu.
    mnupopup = new QMenu(QStringLiteral("popup"), this);
    mnupopup->setObjectName(QStringLiteral("mnupopup"));
    addItem(mnupopup, QStringLiteral("mnupopprofile"), QStringLiteral("&Profile"),
            &DiveListWindow::cmdgo_Click);
    addItem(mnupopup, QStringLiteral("mnuDelete"), QStringLiteral("&Delete"),
            &DiveListWindow::cmdelete_Click);
    addItem(mnupopup, QStringLiteral("mnuerrorcode"), QStringLiteral("&Error Code"),
            &DiveListWindow::mnuerrorcode_Click);
    addItem(mnupopup, QStringLiteral("MNUSAVEDB"), QStringLiteral("&Save in DB"), nullptr);
    addItem(mnupopup, QStringLiteral("mnusavecsv"), QStringLiteral("Save as &CSV"),
            &DiveListWindow::ExportDiveListCsv);

    // The grid.
    MSFlexGrid1 = new Grid(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setFixedRows(1);
    MSFlexGrid1->setFixedCols(0);
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setCols(1);
    MSFlexGrid1->setCellProvider(m_cells);
    top->addWidget(MSFlexGrid1, 1);
    // A release with button 2 opens the popup menu; see MSFlexGrid1_MouseUp.
    connectGuarded(MSFlexGrid1, &Grid::mouseUp, this,
            [this](int button, int shift) { MSFlexGrid1_MouseUp(button, shift); });
    connectGuarded(MSFlexGrid1, &Grid::click, this, [this] { MSFlexGrid1_Click(); });
    connectGuarded(MSFlexGrid1, &Grid::dblClick, this, [this] { MSFlexGrid1_DblClick(); });
    connectGuarded(MSFlexGrid1, &Grid::keyDown, this,
            [this](int key, int) { MSFlexGrid1_KeyDown(key); });

    // Summary boxes, buttons and the error panel.
    auto *middle = new QHBoxLayout;
    top->addLayout(middle);
    auto *summary = new QGroupBox(QStringLiteral("Dive Summary"), this);
    auto *grid = new QGridLayout(summary);
    // Captions and sample widths follow SummaryBoxes by index.
    static const char *const captions[] = {"Dive ID",  "Duration",     "Max Depth",
                                           "Time Down", "Dive Name",   "Usage",
                                           "Interval", "OTU",          "Atmospheric"};
    // Each box is wide enough for the longest text it usually shows (a start date with its
    // time, a dive file's name), so a narrow window does not cut them.
    static const char *const widest[] = {"D0000000",    "0000mins", "0000ft",
                                         "Jun/07/1996 08:53:20", "MyLatestDives000.txt",
                                         "00000mins",   "000secs",  "0000",
                                         "0000mBar"};
    // Three boxes go in each layout row, with each caption in an even column and its box in the
    // next. For example, i = 4 (Dive Name) goes to row 1, with the caption in column 2 and the box
    // in column 3.
    for (int i = 0; i < int(SummaryBoxes.size()); ++i) {
        auto *box = new QLineEdit(summary);
        box->setObjectName(QString::fromLatin1(SummaryBoxes[i]));
        box->setReadOnly(true);
        // The box is the sample text's width plus 16 pixels.
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QString::fromLatin1(widest[i]))
                             + 16);
        // Maps each box by object name. ShowDiveSummary and Picture5_Click look boxes up here.
        summaryBoxes.insert(box->objectName(), box);
        grid->addWidget(new QLabel(QString::fromLatin1(captions[i]), summary), i / 3, (i % 3) * 2);
        grid->addWidget(box, i / 3, (i % 3) * 2 + 1);
    }
    middle->addWidget(summary, 1);

    auto *actions = new QGridLayout;
    middle->addLayout(actions);
    cmdgo = button(QStringLiteral("cmdgo"), QStringLiteral("Open"), this);
    cmdelete = button(QStringLiteral("cmdelete"), QStringLiteral("Delete Dive"), this);
    cmdclose = button(QStringLiteral("cmdclose"), QStringLiteral("Main Menu"), this);
    cmdSave = button(QStringLiteral("cmdSave"), QStringLiteral("Save as csv"), this);
    Label8 = label(QStringLiteral("Label8"), QStringLiteral("Open Dive"), this);
    Label9 = label(QStringLiteral("Label9"), QStringLiteral("Delete Dive"), this);
    Label10 = label(QStringLiteral("Label10"), QStringLiteral("Save as Spreadsheet"), this);
    Label11 = label(QStringLiteral("Label11"), QStringLiteral("Send as Email"), this);
    Label10->hide();
    QStyle *st = style();
    auto picture = [this](const QString &name, const QIcon &icon, const QString &tip) {
        auto *p = new ClickLabel(QString(), this);
        p->setObjectName(name);
        p->setPixmap(icon.pixmap(24, 24));
        p->setToolTip(tip);
        p->setCursor(Qt::PointingHandCursor);
        return p;
    };
    Picture1 = picture(QStringLiteral("Picture1"), st->standardIcon(QStyle::SP_DialogOpenButton),
                       QStringLiteral("Opens selected dive"));
    Picture2 = picture(QStringLiteral("Picture2"), st->standardIcon(QStyle::SP_TrashIcon),
                       QStringLiteral("Deletes selected dive"));
    Picture3 = picture(QStringLiteral("Picture3"), st->standardIcon(QStyle::SP_DialogSaveButton),
                       QStringLiteral(
                           "Converts selected dive to spreadsheet comma delimited file"));
    Picture3->hide();
    Picture4 = picture(QStringLiteral("Picture4"), st->standardIcon(QStyle::SP_ArrowBack),
                       QStringLiteral("Returns to menu screen"));
    Picture5[0] = picture(QStringLiteral("Picture5_0"),
                          QIcon::fromTheme(QStringLiteral("mail-message-new"),
                                           st->standardIcon(QStyle::SP_FileDialogContentsView)),
                          QStringLiteral("Opens up email window"));
    // Each layout row holds a button, a picture and a label. A null entry leaves its cell empty,
    // so Main Menu has no label and the e-mail row has no button.
    QWidget *const rows[][3] = {{cmdgo, Picture1, Label8},
                                {cmdelete, Picture2, Label9},
                                {cmdSave, Picture3, Label10},
                                {cmdclose, Picture4, nullptr},
                                {nullptr, Picture5[0], Label11}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            if (rows[r][c])
                actions->addWidget(rows[r][c], r, c);
    connectGuarded(Picture1, &ClickLabel::clicked, this, [this] { cmdgo_Click(); });
    connectGuarded(Picture2, &ClickLabel::clicked, this, [this] { cmdelete_Click(); });
    connectGuarded(Picture3, &ClickLabel::clicked, this, [this] { ExportDiveListCsv(); });
    connectGuarded(Picture4, &ClickLabel::clicked, this, [this] { cmdclose_Click(); });
    connectGuarded(Picture5[0], &ClickLabel::clicked, this, [this] { Picture5_Click(0); });
    connectGuarded(cmdgo, &QPushButton::clicked, this, [this] { cmdgo_Click(); });
    // Sets the busy cursor first, as the menu's Open Dive does.
    connectGuarded(Label8, &ClickLabel::clicked, this, [this] {
        setBusyCursor(true);
        guard([&] { cmdgo_Click(); });
    });
    connectGuarded(cmdelete, &QPushButton::clicked, this, [this] { cmdelete_Click(); });
    connectGuarded(Label9, &ClickLabel::clicked, this, [this] { cmdelete_Click(); });
    connectGuarded(cmdSave, &QPushButton::clicked, this, [this] { ExportDiveListCsv(); });
    connectGuarded(Label10, &ClickLabel::clicked, this, [this] { ExportDiveListCsv(); });
    connectGuarded(cmdclose, &QPushButton::clicked, this, [this] { cmdclose_Click(); });
    connectGuarded(Label11, &ClickLabel::clicked, this, [this] { Picture5_Click(0); });

    // The error panel stays hidden until LoadDiveList's check pass or mnuerrorcode_Click puts text
    // into Label16.
    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto *panel = new QVBoxLayout(Frame2);
    Label17 = new QLabel(QStringLiteral("Error message"), Frame2);
    Label17->setObjectName(QStringLiteral("Label17"));
    Label16 = new QLabel(Frame2);
    Label16->setObjectName(QStringLiteral("Label16"));
    panel->addWidget(Label17);
    panel->addWidget(Label16);
    Frame2->hide();
    middle->addWidget(Frame2);

    // The e-mail panel, the lower part of the window.
    EmailPanel = new QWidget(this);
    EmailPanel->setObjectName(QStringLiteral("EmailPanel"));
    auto *mail = new QGridLayout(EmailPanel);
    Option1[0] = new QRadioButton(QStringLiteral("WebSite"), EmailPanel);
    Option1[0]->setObjectName(QStringLiteral("Option1_0"));
    Option1[0]->setToolTip(QStringLiteral("Select to send email to Marlune web site"));
    Option1[1] = new QRadioButton(QStringLiteral("Contact:"), EmailPanel);
    Option1[1]->setObjectName(QStringLiteral("Option1_1"));
    Option1[1]->setToolTip(
        QStringLiteral("Click, then enter custom email address of friend on right"));
    // The web site is the default recipient, and Text2 starts with the support address.
    Option1[0]->setChecked(true);
    Text2 = new QLineEdit(supportMailAddress(), EmailPanel);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setToolTip(QStringLiteral("Enter custom email address here"));
    Text3 = new QTextEdit(EmailPanel);
    Text3->setObjectName(QStringLiteral("Text3"));
    Text3->setPlainText(QStringLiteral("Write comments for email here"));
    Text3->setToolTip(QStringLiteral("Enter extra email comments here, eg reason for sending"));
    Command1 = button(QStringLiteral("Command1"), QStringLiteral("          Send"), EmailPanel);
    Command1->setToolTip(QStringLiteral("Click to send email"));
    mail->addWidget(Option1[0], 0, 0);
    mail->addWidget(Option1[1], 1, 0);
    mail->addWidget(Text2, 1, 1);
    mail->addWidget(Text3, 2, 0, 1, 2);
    mail->addWidget(Command1, 3, 1, Qt::AlignLeft);
    // The panel is the window's lower part, shown by making the window taller: it takes that
    // extra height and no more, so the list above keeps its rows.
    Text3->setFixedHeight(Text3->fontMetrics().lineSpacing() * 3 + 8);
    EmailPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    mail->setContentsMargins(0, 0, 0, 0);
    // Index 2 makes Picture5_Click send the mail rather than toggle the panel.
    Picture5[2] = picture(QStringLiteral("Picture5_2"),
                          QIcon::fromTheme(QStringLiteral("mail-send"),
                                           st->standardIcon(QStyle::SP_ArrowForward)),
                          QString());
    // Reparented into the panel so that it is shown and hidden with the panel.
    Picture5[2]->setParent(EmailPanel);
    mail->addWidget(Picture5[2], 3, 0, Qt::AlignRight);
    connectGuarded(Command1, &QPushButton::clicked, this, [this] { Picture5_Click(2); });
    connectGuarded(Picture5[2], &ClickLabel::clicked, this, [this] { Picture5_Click(2); });
    EmailPanel->hide();
    top->addWidget(EmailPanel);

    // Each start of Timer3 closes the window one second later, through Timer3_Timer.
    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(1000);
    connectGuarded(Timer3, &QTimer::timeout, this, &DiveListWindow::Timer3_Timer);
}

// 8895 twips is the only height at which the e-mail panel is shown. Any other value hides the
// panel and resizes the window to that height.
void DiveListWindow::setHeightTwips(int twips)
{
    m_heightTwips = twips;
    EmailPanel->setVisible(twips == 8895);
    resize(width(), twipsToPixels(twips));
}

void DiveListWindow::formLoad()
{
    AppState &s = app();
    // A FeatureFlag of 1 reveals the three spreadsheet-export controls.
    if (s.FeatureFlag == 1) {
        Label10->show();
        Picture3->show();
        mnuSaveSpread->setVisible(true);
    }
    // A missing or unreadable dsort.txt gives an empty letter, which selects the identifier order.
    SortLetter = readSortLetter(programPath(QStringLiteral("dsort.txt")));
    // A configured DatabasePath is opened in place of the default dive log. A DbError from either
    // open is swallowed.
    try {
        if (!s.DatabasePath.isEmpty())
            s.openDiveDatabase(s.DatabasePath);
        else
            s.openDiveLog();
    } catch (const DbError &) {
        // The log already open stays in use.
    }
    setBusyCursor(true);
    move(twipsToPixels(2960), twipsToPixels(760));
    // When the load stores an error or finds no dives, ListRowCount stays 0. Timer3 then reports
    // LoadError or NoDivesText and closes the window.
    skipOnError([&] { loadWithLetter(); });
    setBusyCursor(false);
    // Scrolls to the last dive and makes it current. Grid row ListRowCount is the last dive
    // because row 0 holds the headings.
    if (ListRowCount > 0) {
        MSFlexGrid1->setTopRow(ListRowCount);
        MSFlexGrid1->setCurrentCell(ListRowCount, 1);
    }
    setHeightTwips(6855);
    if (ListRowCount == 0)
        Timer3->start();
}

// Loads through the menu handlers so that SortLetter ends as the mode's letter. For example, the
// letter text "ms" gives the site order, because "s" is searched first. The identifier order calls
// LoadDiveList directly, which leaves the "d" it sets.
void DiveListWindow::loadWithLetter()
{
    switch (sortModeForLetter(SortLetter)) {
    case SortBySite:
        mnussite_Click();
        break;
    case SortByMaxDepth:
        mnusmd_Click();
        break;
    case SortByLocation:
        mnuslocation_Click();
        break;
    case SortByStartDate:
        mnusdate_Click();
        break;
    default:
        LoadDiveList(SortById);
        break;
    }
}

void DiveListWindow::formUnload()
{
    // Saves the letter of the order last loaded, so the next formLoad starts in that order.
    writeSortLetter(programPath(QStringLiteral("dsort.txt")), SortLetter);
}

// Remembers the mode for ReloadDiveList. LoadError is cleared first so that each attempt reports
// only its own failure.
void DiveListWindow::LoadDiveList(int sortMode)
{
    AppState &s = app();
    DiveListTable table;
    m_sortMode = sortMode;
    try {
        LoadError.clear();
        // An empty main leaves the table, grid, ListRowCount and SelectedRow as they were, and
        // starts Timer3 to close the window.
        if (!loadDiveList(s.db(), sortMode, s.DisplayUnits, table)) {
            setBusyCursor(false);
            Timer3->start();
            return;
        }
    } catch (const std::exception &e) {
        // The error text is kept for Timer3_Timer, and the exception still propagates to the
        // caller.
        LoadError = QString::fromLocal8Bit(e.what());
        throw;
    }
    ListRowCount = table.rowCount();
    setBusyCursor(false);
    // The check pass yields one paint per dive and any error-panel text. Both are computed before
    // the table is moved into the provider.
    DiveListCheckPass pass = checkListedDives(table, programFolder());
    m_cells->table = std::move(table);
    m_cells->paints = std::move(pass.paints);
    const DiveListTable &t = m_cells->table;
    // The grid is cut to its heading row before the column count changes. It is then grown to one
    // row per dive plus the heading.
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setCols(t.columnCount());
    MSFlexGrid1->setRows(ListRowCount + 1);
    for (int c = 0; c < t.columnCount(); ++c) {
        MSFlexGrid1->setColWidth(c, t.widths.at(c));
        MSFlexGrid1->setColAlignment(c, Qt::AlignCenter);
    }
    // Tells the grid to fetch cell texts and colours from the updated provider.
    MSFlexGrid1->providerChanged();
    if (pass.panelShown) {
        Frame2->show();
        Label16->setText(pass.panelText);
    }
    // The last dive becomes the selected row, so the summary boxes show it after each load.
    SelectedRow = ListRowCount - 1;
    ShowDiveSummary();
    MSFlexGrid1->setTopRow(ListRowCount);
    MSFlexGrid1->setCurrentCell(ListRowCount, 0);
    cmdgo->setEnabled(true);
    // The menu sort handlers overwrite this letter right after the call returns.
    SortLetter = QStringLiteral("d");
}

void DiveListWindow::mnuslocation_Click()
{
    LoadDiveList(SortByLocation);
    SortLetter = sortLetterOf(SortByLocation);
}

void DiveListWindow::mnusmd_Click()
{
    LoadDiveList(SortByMaxDepth);
    SortLetter = sortLetterOf(SortByMaxDepth);
}

void DiveListWindow::mnusdate_Click()
{
    LoadDiveList(SortByStartDate);
    SortLetter = sortLetterOf(SortByStartDate);
}

void DiveListWindow::mnussite_Click()
{
    LoadDiveList(SortBySite);
    SortLetter = sortLetterOf(SortBySite);
}

// LoadDiveList always sets SortLetter to "d", so the letter is saved before the reload and
// restored afterwards.
void DiveListWindow::ReloadDiveList()
{
    const QString letter = SortLetter;
    skipOnError([&] { LoadDiveList(m_sortMode); });
    SortLetter = letter;
    // A list that was empty when it loaded now has dives: it no longer closes itself.
    if (ListRowCount > 0)
        Timer3->stop();
}

// A row outside the table leaves the boxes unchanged. summaryOf returns one text per box, in
// SummaryBoxes order.
void DiveListWindow::ShowDiveSummary()
{
    if (SelectedRow < 0 || SelectedRow >= table().rowCount())
        return;
    const QStringList texts = summaryOf(table().rows.at(SelectedRow));
    for (int i = 0; i < int(SummaryBoxes.size()); ++i)
        setTextFromStart(summaryBoxes.value(QString::fromLatin1(SummaryBoxes[i])), texts.at(i));
}

// Converts the grid's current row to a table row. It gives -1 for the heading row and for rows
// past the table.
int DiveListWindow::currentListRow() const
{
    const int r = MSFlexGrid1->row() - 1;
    return r >= 0 && r < table().rowCount() ? r : -1;
}

void DiveListWindow::repaintRows()
{
    MSFlexGrid1->providerChanged();
}

// Stopping first makes the timer fire only once. A non-empty LoadError marks a failed read rather
// than an empty log.
void DiveListWindow::Timer3_Timer()
{
    Timer3->stop();
    if (!LoadError.isEmpty())
        msgBox(QStringLiteral("The dive log could not be read.\r\n") + LoadError);
    else
        msgBox(QString::fromLatin1(NoDivesText));
    unloadMe();
}

// A right release pops up the context menu even on an empty list. Only a left release on a dive
// changes the selection.
void DiveListWindow::MSFlexGrid1_MouseUp(int button, int shift)
{
    if (button == 2) {
        mnupopup->popup(QCursor::pos());
        return;
    }
    if (button != 1 || ListRowCount == 0 || currentListRow() < 0)
        return;
    SelectedRow = currentListRow();
    // The other end of the grid selection becomes a table row, clamped into the list. For example,
    // grid row 0 (the heading) gives -1, which is clamped to 0.
    const int rowSel = qBound(0, MSFlexGrid1->rowSel() - 1, ListRowCount - 1);
    const std::optional<bool> open = applyRelease(paints(), shift, SelectedRow, rowSel);
    if (open)
        cmdgo->setEnabled(*open);
    // A plain release moves the current column back to 0.
    if ((shift & 7) != ShiftKey && (shift & 7) != CtrlKey)
        MSFlexGrid1->setCol(0);
    repaintRows();
}

// A click also runs the error check for the clicked dive, which may show the error panel.
void DiveListWindow::MSFlexGrid1_Click()
{
    if (ListRowCount == 0 || currentListRow() < 0)
        return;
    SelectedRow = currentListRow();
    ShowDiveSummary();
    mnuerrorcode_Click();
}

// Double-click opens only while the open button is enabled, that is, when applyRelease last
// allowed opening.
void DiveListWindow::MSFlexGrid1_DblClick()
{
    if (ListRowCount > 0 && currentListRow() >= 0 && cmdgo->isEnabled())
        cmdgo_Click();
}

void DiveListWindow::MSFlexGrid1_KeyDown(int key)
{
    if (key == Qt::Key_Delete)
        cmdelete_Click();
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        MSFlexGrid1_Enter();
}

// Enter closes the list and shows the viewer without changing CurrentDiveID.
void DiveListWindow::MSFlexGrid1_Enter()
{
    unloadMe();
    WindowRegistry::instance().show(QStringLiteral("rbinterface"));
}

void DiveListWindow::showViewer()
{
    WindowRegistry::instance().show(QStringLiteral("rbinterface"));
}

bool DiveListWindow::currentRowSelected() const
{
    const int r = currentListRow();
    return r >= 0 && paints().value(r) == RowPaint::Selected;
}

// ProfileErrorText is cleared so that only this open's CheckDive result is seen. takeSystemId
// looks the dive up through the shared SqlText and stores its field 18 as CurrentSystemID.
void DiveListWindow::cmdgo_Click()
{
    AppState &s = app();
    setBusyCursor(true);
    s.ProfileErrorText.clear();
    auto takeSystemId = [&s] {
        s.SqlText = QStringLiteral("SELECT * FROM main WHERE DiveID = ?");
        Recordset dive;
        dive.open(s.db(), s.SqlText, {s.CurrentDiveID});
        dive.moveFirst();
        s.CurrentSystemID = dive.text(18);
    };
    // A selected current row is opened after its check. An unselected row, with a non-empty list,
    // opens the dive in the bottom row of the current order.
    if (currentRowSelected()) {
        QString id = table().diveId(currentListRow());
        // A row with an empty identifier falls back to "D0000001".
        if (id.isEmpty())
            id = QStringLiteral("D0000001");
        s.CurrentDiveID = id;
        skipOnError(takeSystemId);
        skipOnError([&] { CheckDive(id); });
        // No error text closes the list and opens the viewer.
        if (s.ProfileErrorText.isEmpty()) {
            setBusyCursor(false);
            unloadMe();
            showViewer();
            return;
        }
        // Error text containing "Gas" or "issue" opens the viewer but keeps the list open. Any
        // other error shows a message and nothing opens.
        if (s.ProfileErrorText.contains(QStringLiteral("Gas"))
            || s.ProfileErrorText.contains(QStringLiteral("issue"))) {
            showViewer();
            setBusyCursor(false);
        } else {
            setBusyCursor(false);
            msgBox(QStringLiteral("System cannot open Dive Profile, Dive contains error !"));
        }
    } else if (ListRowCount > 0) {
        s.CurrentDiveID = table().diveId(ListRowCount - 1);
        skipOnError(takeSystemId);
        setBusyCursor(false);
        unloadMe();
        showViewer();
        return;
    }
    setBusyCursor(false);
}

// Checks the dive in the current row, or an empty identifier when no row is current. A dive that
// passes leaves the panel and its earlier text as they were.
void DiveListWindow::mnuerrorcode_Click()
{
    AppState &s = app();
    s.ProfileErrorText.clear();
    MSFlexGrid1->setCol(0);
    const int r = currentListRow();
    s.CurrentDiveID = r >= 0 ? table().diveId(r) : QString();
    CheckDive(s.CurrentDiveID);
    if (!s.ProfileErrorText.isEmpty()) {
        Frame2->show();
        Label16->setText(s.ProfileErrorText);
    }
}

void DiveListWindow::cmdelete_Click()
{
    // Flags come from the row paints, in table-row order.
    const QVector<bool> selected = selectedRows(paints());
    if (!selected.contains(true)) {
        msgBox(QStringLiteral("Please reselect message to delete."));
        return;
    }
    if (msgBox(QStringLiteral("Are you sure you want to deleted the selected record(s)?"),
               MsgButtons::YesNo, QStringLiteral("Comfirmation"), MsgIcon::Critical, true)
        != MsgAnswer::Yes)
        return;
    // Every row's identifier is collected, so the index of each identifier matches the index of
    // its selection flag.
    QStringList ids;
    for (int r = 0; r < table().rowCount(); ++r)
        ids << table().diveId(r);
    // The list is rebuilt whatever the walk did, so it shows what the log now holds.
    WindowRegistry &w = WindowRegistry::instance();
    // Unloading and reshowing under FormName makes a fresh window load the log from formLoad
    // onward.
    auto rebuild = [&w] {
        w.unload(QString::fromLatin1(FormName));
        w.show(QString::fromLatin1(FormName));
    };
    try {
        deleteSelectedDives(ids, selected, programFolder());
    } catch (...) {
        rebuild();
        throw;
    }
    rebuild();
}

void DiveListWindow::cmdclose_Click()
{
    unloadMe();
    WindowRegistry &w = WindowRegistry::instance();
    w.show(QStringLiteral("main"));
    w.form(QStringLiteral("main"))->setWindowStateNormal();
}

// The filter lists description and pattern pairs separated by "|". A cancelled dialog gives an
// empty path.
void DiveListWindow::ExportDiveListCsv()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Save as csv");
    request.filter = QStringLiteral("Excel Files (*.csv)|*.csv|All Files (*.*)|*.*");
    const QString path = dialogs().saveFile(request);
    if (path.isEmpty()) {
        msgBox(QStringLiteral("Data is not saved to a file....!!"));
        return;
    }
    QString error;
    // Writes every loaded row, not only the selected ones.
    if (writeDiveListCsv(path, table().headings, table().rows, &error))
        msgBox(QStringLiteral("Data saved to CSV file....!!"));
    else
        msgBox(QStringLiteral("Data is not saved to a file....!!\r\n") + error);
}

// Indexes 0 and 1 toggle the e-mail panel. It opens at 8895 twips from any other height and closes
// to 6930, not back to the 6855 set by formLoad.
void DiveListWindow::Picture5_Click(int index)
{
    if (index < 2) {
        setHeightTwips(m_heightTwips != 8895 ? 8895 : 6930);
        return;
    }
    // The recipient is the support address unless "Contact:" is checked, in which case it is the
    // address typed in Text2.
    const QString recipient = Option1[0]->isChecked() ? supportMailAddress() : Text2->text();
    const int r = currentListRow();
    // With no current row, the mail carries the headings and no cells. The Dive Name box's text is
    // passed along with the program folder.
    const QStringList cells = r >= 0 ? table().rows.at(r) : QStringList();
    const DiveMailOutcome outcome =
        sendDiveMail(recipient, Text3->toPlainText(), table().headings, cells,
                     summaryBoxes.value(QStringLiteral("txtlocation"))->text(), programFolder());
    // Only NoDiveFile and NotSent show a message. Any other outcome is silent.
    if (outcome == DiveMailOutcome::NoDiveFile)
        msgBox(QStringLiteral(
            "Sorry, could not find dive file.\r\nThe location name should be the name of the file. "
            "However, if this has been changed, then the software can not automatically find the "
            "file.\r\nPlease try and locate manually if you can remember what the file name was "
            "originally, and send using your email software."));
    else if (outcome == DiveMailOutcome::NotSent)
        msgBox(QStringLiteral("Sorry - could not send mail.\r\nPlease check file name and send "
                              "manually using your email software."));
}

} // namespace marlune
