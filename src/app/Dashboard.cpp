// The main window's layout and dashboard: the items, their help area, the information label and
// the tip panel.
#include "app/MainWindow.h"

#include "app/ImportFrame.h"
#include "app/ImportRun.h"
#include "app/TipsWindow.h"
#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "common/StoredDate.h"
#include "divelog/DiveListWindow.h"
#include "link/LinkWindow.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/Guarded.h"
#include "platform/Pictures.h"
#include "settings/SettingsWindow.h"
#include "store/DiveLog.h"
#include "viewer/ViewerWindow.h"

#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace marlune {

namespace {

// Help texts that UpdateDashboard shows in Label9 for the three items that have one; their line
// breaks use CR LF, as the information label's text does.
const QString kMyDivesHelp = QStringLiteral(
    "Contains list of all dives and summary information which you have downloaded from your "
    "device.\r\nDives marked in red have problems. Download them again to try and fix errors. "
    "Check connection tips for fixing connection and downloading problems.");
const QString kDownloadHelp = QStringLiteral(
    "This is where you download dives from your Corvanthe/QK. You can also link to your devices to "
    "set other data such as: recording interval, gas settings, screen saver etc... Dives marked in "
    "yellow have already been downloaded to My Dives. See Connection Tips for solutions to "
    "connection and downloading problems.");
const QString kSetupHelp =
    QStringLiteral("You can set up gasses and download them to you QK/Corvanthe from here");

// "dd/mm/yyyy hh:nn:ss" with the system's date and time separators.
QString dashboardDate(const QString &stored)
{
    // Text that does not parse is returned unchanged, so the label shows whatever was stored.
    const QDateTime t = parseStoredDate(stored);
    if (!t.isValid())
        return stored;
    const QString shortDate = QLocale::system().dateFormat(QLocale::ShortFormat);
    // The date separator is the first non-letter in the system's short date format, or a slash
    // when every character is a letter; for a format of dd.MM.yy it is a dot.
    QString dateSep = QStringLiteral("/");
    for (QChar c : shortDate)
        if (!c.isLetter()) {
            dateSep = c;
            break;
        }
    // The time separator is a dot only when the short time format contains one, otherwise a colon.
    const QString timeSep = QLocale::system().timeFormat(QLocale::ShortFormat).contains(QLatin1Char('.'))
                                ? QStringLiteral(".")
                                : QStringLiteral(":");
    // A single arg call fills in both separators. For 15 July 2023 10:12:34 with a dot date
    // separator and a colon time separator this gives 15.07.2023 10:12:34, always with a
    // four-digit year and 24-hour time.
    return t.toString(QStringLiteral("dd%1MM%1yyyy HH%2mm%2ss").arg(dateSep, timeSep));
}

// Builds one clickable item caption. On the black main panel it is enlarged to 12 points and drawn
// white, while side-panel captions keep the default font and colour.
ClickLabel *itemText(const QString &caption, QWidget *parent, const char *name, bool mainPanel)
{
    auto *l = new ClickLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setCursor(Qt::PointingHandCursor);
    if (mainPanel) {
        QFont f = l->font();
        f.setPointSize(12);
        l->setFont(f);
        setForeColor(l, Qt::white);
    }
    return l;
}

// Builds the 40 by 40 pixel square beside an item: its short symbol text on a dark blue
// background, clickable like the caption.
ClickLabel *itemPicture(const QString &symbol, QWidget *parent, const char *name)
{
    auto *p = new ClickLabel(symbol, parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setFixedSize(40, 40);
    p->setAlignment(Qt::AlignCenter);
    p->setFrameShape(QFrame::StyledPanel);
    p->setCursor(Qt::PointingHandCursor);
    setBackColor(p, rgb(0, 64, 128));
    setForeColor(p, Qt::white);
    return p;
}

// Bold and underline go on and off together, so a click handler can test either one to learn
// whether its item is the highlighted one. A null label, as itemLabel returns for an unknown item,
// is ignored.
void setHighlight(QLabel *label, bool on)
{
    if (!label)
        return;
    QFont f = label->font();
    f.setBold(on);
    f.setUnderline(on);
    label->setFont(f);
}

} // namespace

// Lays out a fixed 220-pixel side panel and a stretching black main panel in one row, builds the
// hidden helper widgets, then wires the clicks and timers. Index 0 of each item array is the
// main-panel copy and index 1 the side-panel copy. UpdateDashboard only highlights the main-panel
// copies, lblmdu and lblmdff.
void MainWindow::buildUi()
{
    setWindowTitle(QStringLiteral("Marlune System"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    buildMenus();

    // Side panel.
    auto *side = new QFrame(this);
    side->setObjectName(QStringLiteral("Frame1"));
    side->setFixedWidth(220);
    auto *sideLayout = new QVBoxLayout(side);
    Label3 = new QLabel(QStringLiteral("Marlune System"), side);
    Label3->setObjectName(QStringLiteral("Label3"));
    // This heading font is reused below for the Connection Status and Information headings.
    QFont heading = Label3->font();
    heading.setBold(true);
    heading.setPointSize(heading.pointSize() + 3);
    Label3->setFont(heading);
    sideLayout->addWidget(Label3);
    // Each side row puts the picture left of its caption, and the caption takes the spare width.
    auto sideItem = [&](ClickLabel *picture, ClickLabel *label) {
        auto *row = new QHBoxLayout;
        row->addWidget(picture);
        row->addWidget(label, 1);
        sideLayout->addLayout(row);
    };
    lblodl[1] = itemText(QStringLiteral("My Dives"), side, "lblodl_1", false);
    Picture6[1] = itemPicture(QStringLiteral("Log"), side, "Picture6_1");
    lbllo[1] = itemText(QStringLiteral("Download to PC"), side, "lbllo_1", false);
    Picture4[1] = itemPicture(QStringLiteral("PC"), side, "Picture4_1");
    Label4[1] = itemText(QStringLiteral("Setup + Gas"), side, "Label4_1", false);
    Picture2[2] = itemPicture(QStringLiteral("Gas"), side, "Picture2_2");
    lblmdff = itemText(QStringLiteral("Dive File Find"), side, "lblmdff", false);
    Picture8 = itemPicture(QStringLiteral("Find"), side, "Picture8");
    // lblmdu is created hidden and added without a picture; on the main panel, Picture9 stands for
    // it and is hidden too.
    lblmdu = itemText(QStringLiteral("Database Update"), side, "lblmdu", false);
    lblmdu->hide();
    sideItem(Picture6[1], lblodl[1]);
    sideItem(Picture4[1], lbllo[1]);
    sideItem(Picture2[2], Label4[1]);
    sideItem(Picture8, lblmdff);
    sideLayout->addWidget(lblmdu);
    lblodl[1]->setToolTip(QStringLiteral("Click to show the list of dives currently in the database"));
    // The picture takes a copy of the caption's tool tip as it is at this point; later changes to
    // the caption's tip do not follow.
    Picture6[1]->setToolTip(lblodl[1]->toolTip());
    lbllo[1]->setToolTip(QStringLiteral("Click to show status of link from PC to QK. Gives access to "
                                        "features to download dives and send data to and from QK"));
    Picture4[1]->setToolTip(lbllo[1]->toolTip());
    Label4[1]->setToolTip(QStringLiteral("Click to show gas settings and other QK setup options. Allows "
                                         "calculation of gas parameters to be saved to file or uploaded "
                                         "to QK"));
    Picture2[2]->setToolTip(Label4[1]->toolTip());
    lblmdff->setToolTip(QStringLiteral(
        "This moves files from non standard directories to allow downloaded txt files to be imported "
        "into the database. This may be required if other divers have sent their dives to you, and "
        "you want to import them into your system"));
    Picture8->setToolTip(lblmdff->toolTip());

    Label11 = new QLabel(QStringLiteral("Connection Status"), side);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label11->setFont(heading);
    lblstatus = new QLabel(QStringLiteral("Searching"), side);
    lblstatus->setObjectName(QStringLiteral("lblstatus"));
    QFont bold = lblstatus->font();
    bold.setBold(true);
    lblstatus->setFont(bold);
    lblstatus->setAlignment(Qt::AlignCenter);
    lblstatus->setMinimumHeight(28);
    setBackColor(lblstatus, rgb(255, 192, 192));
    Text14 = new QLineEdit(side);
    Text14->setObjectName(QStringLiteral("Text14"));
    Text14->setReadOnly(true);
    Text14->setText(QStringLiteral("Check PC Link mode"));
    lblheading = new QLabel(QStringLiteral("Information"), side);
    lblheading->setObjectName(QStringLiteral("lblheading"));
    lblheading->setFont(heading);
    lbltotaldive = new QLabel(side);
    lbltotaldive->setObjectName(QStringLiteral("lbltotaldive"));
    lbltotaldive->setWordWrap(true);
    lbltotaldive->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    sideLayout->addSpacing(12);
    sideLayout->addWidget(Label11);
    sideLayout->addWidget(lblstatus);
    sideLayout->addWidget(Text14);
    sideLayout->addSpacing(12);
    sideLayout->addWidget(lblheading);
    // The information label gets the stretch, so it takes the side panel's remaining height for
    // the dive count and the last-dive text.
    sideLayout->addWidget(lbltotaldive, 1);
    outer->addWidget(side);

    // Main panel, black.
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Picture1"));
    setBackColor(panel, Qt::black);
    auto *grid = new QGridLayout(panel);
    // Main-panel captions pass true, so they show white at 12 points on the black background.
    lblodl[0] = itemText(QStringLiteral("My Dives"), panel, "lblodl_0", true);
    Picture6[0] = itemPicture(QStringLiteral("Log"), panel, "Picture6_0");
    lbllo[0] = itemText(QStringLiteral("Download Dives to PC"), panel, "lbllo_0", true);
    Picture4[0] = itemPicture(QStringLiteral("PC"), panel, "Picture4_0");
    Label4[0] = itemText(QStringLiteral("Setup + Gas"), panel, "Label4_0", true);
    Picture2[0] = itemPicture(QStringLiteral("Gas"), panel, "Picture2_0");
    // On the main panel only the Setup + Gas caption gets a tool tip, copied from its side-panel
    // twin.
    Label4[0]->setToolTip(Label4[1]->toolTip());
    grid->addWidget(Picture6[0], 0, 0);
    grid->addWidget(lblodl[0], 0, 1);
    grid->addWidget(Picture4[0], 1, 0);
    grid->addWidget(lbllo[0], 1, 1);
    grid->addWidget(Picture2[0], 2, 0);
    grid->addWidget(Label4[0], 2, 1);

    // The help area below the items holds a yellow question mark, the item's name in Label7, its
    // help text in Label9 and a 160 by 120 picture in Picture12. UpdateDashboard fills all three.
    auto *help = new QFrame(panel);
    help->setObjectName(QStringLiteral("helpArea"));
    auto *helpLayout = new QGridLayout(help);
    Label16 = new QLabel(QStringLiteral("?"), help);
    Label16->setObjectName(QStringLiteral("Label16"));
    QFont q = Label16->font();
    q.setPointSize(20);
    q.setBold(true);
    Label16->setFont(q);
    setForeColor(Label16, Qt::yellow);
    Label7 = new QLabel(help);
    Label7->setObjectName(QStringLiteral("Label7"));
    QFont h7 = Label7->font();
    h7.setPointSize(12);
    h7.setBold(true);
    Label7->setFont(h7);
    setForeColor(Label7, Qt::white);
    Label9 = new QLabel(help);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setWordWrap(true);
    QFont h9 = Label9->font();
    h9.setPointSize(9);
    Label9->setFont(h9);
    setForeColor(Label9, Qt::white);
    Picture12 = new QLabel(help);
    Picture12->setObjectName(QStringLiteral("Picture12"));
    Picture12->setFixedSize(160, 120);
    helpLayout->addWidget(Label16, 0, 0);
    helpLayout->addWidget(Label7, 0, 1);
    helpLayout->addWidget(Label9, 1, 1);
    helpLayout->addWidget(Picture12, 0, 2, 2, 1);
    helpLayout->setColumnStretch(1, 1);
    grid->addWidget(help, 3, 0, 1, 3);

    // In the tip panel, Image4 and the tip text Label6 step to the next tip. The <<< label steps
    // to the previous tip and the Connection tips label to the next, both through Label10_Click.
    Frame4 = new QFrame(panel);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    Frame4->setFrameShape(QFrame::Box);
    setBackColor(Frame4, rgb(255, 255, 225));
    auto *tips = new QGridLayout(Frame4);
    Label10[1] = new ClickLabel(QStringLiteral("<<<"), Frame4);
    Label10[1]->setObjectName(QStringLiteral("Label10_1"));
    Label10[0] = new ClickLabel(QStringLiteral("Connection tips    >>>"), Frame4);
    Label10[0]->setObjectName(QStringLiteral("Label10_0"));
    Image4 = new ClickLabel(QStringLiteral("i"), Frame4);
    Image4->setObjectName(QStringLiteral("Image4"));
    Label6 = new ClickLabel(QString(), Frame4);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setWordWrap(true);
    Label6->setMinimumHeight(70);
    Label6->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    tips->addWidget(Image4, 0, 0);
    tips->addWidget(Label10[1], 0, 1);
    tips->addWidget(Label10[0], 0, 2, Qt::AlignRight);
    tips->addWidget(Label6, 1, 0, 1, 3);
    grid->addWidget(Frame4, 4, 0, 1, 3);

    Shape3 = new QLabel(panel);
    Shape3->setObjectName(QStringLiteral("Shape3"));
    // The import frame starts hidden; runImportWithFrame shows it while an import with progress
    // runs.
    Frame2 = new ImportFrame(panel);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->hide();
    grid->addWidget(Frame2, 5, 0, 1, 3);
    Picture9 = itemPicture(QStringLiteral("DB"), panel, "Picture9");
    Picture9->setToolTip(QStringLiteral("Database Update"));
    Picture9->hide();
    grid->addWidget(Picture9, 6, 0);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(7, 1);
    outer->addWidget(panel, 1);

    // Hidden buttons and boxes.
    Command4 = new QPushButton(QStringLiteral("import dives"), this);
    Command4->setObjectName(QStringLiteral("Command4"));
    Command4->hide();
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->hide();
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->hide();
    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    File1->hide();
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->hide();
    Shape3->hide();

    // Clicks: pictures pass their own index to their item's label handler.
    auto on = [this](ClickLabel *c, std::function<void()> f) {
        if (c)
            connectGuarded(c, &ClickLabel::clicked, this, f);
    };
    auto onDouble = [this](ClickLabel *c, std::function<void()> f) {
        if (c)
            connectGuarded(c, &ClickLabel::doubleClicked, this, f);
    };
    // Both copies of an item call the same handler with their own index: 0 for the main panel, 1
    // for the side panel. itemClick acts on the first click only for index 1.
    for (int i = 0; i < 2; ++i) {
        on(lblodl[i], [this, i] { lblodl_Click(i); });
        on(Picture6[i], [this, i] { lblodl_Click(i); });
        on(lbllo[i], [this, i] { lbllo_Click(i); });
        on(Picture4[i], [this, i] { lbllo_Click(i); });
        on(Label4[i], [this, i] { Label4_Click(i); });
        onDouble(lblodl[i], [this, i] { lblodl_DblClick(i); });
        onDouble(lbllo[i], [this, i] { lbllo_DblClick(i); });
    }
    // Picture2 passes index 0 or 2, never 1, so neither picture runs the settings action on a
    // first click. Both only highlight Setup + Gas until it is already underlined.
    on(Picture2[0], [this] { Label4_Click(0); });
    on(Picture2[2], [this] { Label4_Click(2); });
    // Dive File Find and Database Update always pass 0, even from the side panel, so their clicks
    // highlight first and act only on the next click.
    on(lblmdff, [this] { lblmdff_Click(0); });
    on(Picture8, [this] { lblmdff_Click(0); });
    onDouble(lblmdff, [this] { lblmdff_DblClick(0); });
    on(lblmdu, [this] { lblmdu_Click(0); });
    onDouble(lblmdu, [this] { lblmdu_DblClick(0); });
    on(Picture9, [this] { lblmdu_Click(0); });
    on(Image4, [this] { cmdNextTip_Click(); });
    on(Label6, [this] { cmdNextTip_Click(); });
    on(Label10[0], [this] { Label10_Click(0); });
    on(Label10[1], [this] { Label10_Click(1); });
    connectGuarded(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });

    // The timers are created stopped, with intervals of 1, 1, 1 and 2 seconds; none of them is
    // started here.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(1000);
    Timer4 = new QTimer(this);
    Timer4->setObjectName(QStringLiteral("Timer4"));
    Timer4->setInterval(2000);
    connectGuarded(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    connectGuarded(Timer2, &QTimer::timeout, this, [this] { Timer2_Timer(); });
    connectGuarded(Timer4, &QTimer::timeout, this, &MainWindow::Timer4_Timer);
}

// Redraws the dashboard for DashboardItem. It clears every highlight, reconnects to the dive
// database and writes the dive count and the last dive's date. Then it highlights the current item
// and fills its help area. Each database step catches its own error, so a failed count shows 0
// dives and a failed look-up leaves the date blank; the label is shown either way.
void MainWindow::UpdateDashboard()
{
    AppState &s = app();
    for (ClickLabel *l : {lblodl[0], lblmdu, lbllo[0], lblmdff, Label4[0]})
        setHighlight(l, false);
    // The label is hidden while its text is rebuilt and shown again at the end.
    lbltotaldive->hide();
    // Each refresh replaces the shared connection by a fresh one on rb.mdb, so a database chosen
    // with File > Open stays in use only until then; when rb.mdb cannot be opened the connection
    // open before stays. Replacing it closes the old connection: result sets still open on it
    // (a window's, or an import's between two yields) refuse with "Object invalid or no longer
    // set." rather than reach a connection that is gone.
    s.SqlText = QStringLiteral("SELECT * FROM MAIN ");
    try {
        s.useDiveDatabase(std::make_unique<Database>(programPath(QStringLiteral("rb.mdb"))));
    } catch (const DbError &) {
    }
    int count = 0;
    QString last;
    try {
        s.SqlText = QStringLiteral("SELECT COUNT(*) FROM main ");
        Recordset counted;
        counted.open(s.db(), s.SqlText);
        count = counted.value(0).toInt();
    } catch (const DbError &) {
    }
    // The count line is written first and the last-dive line is appended to it, so the label ends
    // up holding both, separated by CR LF breaks.
    lbltotaldive->setText(QStringLiteral("System has a total of : \r\n%1 dives").arg(count));
    try {
        // The latest dive by time, not by the month name the stored date text starts with.
        last = dashboardDate(latestStartDate());
    } catch (const DbError &) {
    }
    lbltotaldive->setText(lbltotaldive->text() + QStringLiteral("\r\nYour last dive was on : \r\n") + last);
    lbltotaldive->show();

    // Highlighting comes after the database work, so a click handler that tests bold afterwards
    // sees the item just chosen.
    if (ClickLabel *l = itemLabel(DashboardItem))
        setHighlight(l, true);
    // fillHelp dereferences itemLabel's result, and it is only called for items that have a label.
    // A picture that fails to load leaves Picture12 showing the previous one.
    auto fillHelp = [this](const QString &help, const QString &picture) {
        Label7->setText(itemLabel(DashboardItem)->text());
        Label9->setText(help);
        const QPixmap p = pictureFile(programPath(picture));
        if (!p.isNull())
            Picture12->setPixmap(p.scaled(Picture12->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    };
    // Database Update and Dive File Find have no case here, so Label7, Label9 and Picture12 keep
    // what the previous item put there.
    switch (DashboardItem) {
    case MyDives: fillHelp(kMyDivesHelp, QStringLiteral("divelist.bmp")); break;
    case Download: fillHelp(kDownloadHelp, QStringLiteral("pclink.bmp")); break;
    case SetupGas: fillHelp(kSetupHelp, QStringLiteral("gaslistb.bmp")); break;
    default: break;
    }
    Label6->show();
    Label7->show();
}

// Maps an item to the label that UpdateDashboard highlights: the main-panel copy where there are
// two, and null for any other value.
ClickLabel *MainWindow::itemLabel(int item) const
{
    switch (item) {
    case MyDives: return lblodl[0];
    case DatabaseUpdate: return lblmdu;
    case Download: return lbllo[0];
    case DiveFileFind: return lblmdff;
    case SetupGas: return Label4[0];
    default: return nullptr;
    }
}

// A first click on a main-panel item only selects and highlights it. A click from the side panel
// (index 1), or on the item already highlighted, also runs its action. For example,
// lblodl_Click(0) with My Dives not bold just redraws the dashboard. A second lblodl_Click(0) then
// finds it bold and runs Command1_Click.
void MainWindow::itemClick(int item, int index, bool highlighted, const std::function<void()> &action)
{
    if (index == 1 || highlighted) {
        DashboardItem = item;
        UpdateDashboard();
        action();
        // The action may yield (the import): the window may have been closed meanwhile.
        if (isUnloaded())
            return;
    }
    // This redraw runs whether or not the action ran. After an action, it refreshes the count and
    // date from whatever the action left in the database.
    DashboardItem = item;
    UpdateDashboard();
}

// A double click selects the item and runs its action at once, whatever was highlighted, with no
// redraw afterwards.
void MainWindow::itemDoubleClick(int item, const std::function<void()> &action)
{
    DashboardItem = item;
    UpdateDashboard();
    action();
}

void MainWindow::lblodl_Click(int index)
{
    // highlighted is read from the main-panel caption's font before itemClick redraws, so it
    // reflects the previous redraw.
    itemClick(MyDives, index, lblodl[0]->font().bold(), [this] { Command1_Click(); });
}

void MainWindow::lbllo_Click(int index)
{
    itemClick(Download, index, lbllo[0]->font().bold(), [this] { Command2_Click(); });
}

void MainWindow::lblmdff_Click(int index)
{
    itemClick(DiveFileFind, index, lblmdff->font().bold(), [this] { Command3_Click(); });
}

void MainWindow::lblmdu_Click(int index)
{
    // The import runs with the progress frame shown. Afterwards the frame is hidden, unless the
    // window was unloaded while the import yielded.
    itemClick(DatabaseUpdate, index, lblmdu->font().bold(), [this] { runImportWithFrame(true); });
    if (!isUnloaded())
        Frame2->hide();
}

void MainWindow::Label4_Click(int index)
{
    // Setup + Gas tests underline rather than bold; setHighlight sets both together, so the result
    // is the same.
    itemClick(SetupGas, index, Label4[0]->font().underline(), [this] { settingsAction(); });
}

void MainWindow::lblodl_DblClick(int)
{
    itemDoubleClick(MyDives, [this] { Command1_Click(); });
}

void MainWindow::lbllo_DblClick(int)
{
    itemDoubleClick(Download, [this] { Command2_Click(); });
}

void MainWindow::lblmdff_DblClick(int)
{
    itemDoubleClick(DiveFileFind, [this] { Command3_Click(); });
}

void MainWindow::lblmdu_DblClick(int)
{
    // A double click runs the import without showing the progress frame.
    itemDoubleClick(DatabaseUpdate, [this] { runImportWithFrame(false); });
}

// Shows the import frame with its progress label when asked, runs the import through
// Command4_Click, and hides the frame again unless the window was unloaded while the import
// yielded.
void MainWindow::runImportWithFrame(bool showFrame)
{
    if (showFrame) {
        Frame2->show();
        Shape3->show();
        Frame2->lblprogress->show();
    }
    Command4_Click();
    if (!isUnloaded())
        Frame2->hide();
}

// When ViewerOpen is set, this shows the viewer and restores its window. Otherwise it unloads any
// viewer and shows the dive list, giving the list focus and a normal window state.
void MainWindow::Command1_Click()
{
    AppState &s = app();
    WindowRegistry &w = WindowRegistry::instance();
    s.CurrentSystemID = QStringLiteral("Vezezuded");
    if (s.ViewerOpen) {
        w.show(QString::fromLatin1(ViewerWindow::FormName));
        // The viewer's loading yields: the program may have been closed meanwhile.
        if (isUnloaded())
            return;
        w.form(QString::fromLatin1(ViewerWindow::FormName))->setWindowStateNormal();
    } else {
        w.unload(QString::fromLatin1(ViewerWindow::FormName));
        w.show(QString::fromLatin1(DiveListWindow::FormName));
        Form *list = w.form(QString::fromLatin1(DiveListWindow::FormName));
        list->setFocus();
        list->setWindowStateNormal();
    }
}

void MainWindow::Command2_Click()
{
    // The link mode is set before the link window opens. The window is shown only while no import
    // frame is visible, but its state is restored in either case.
    app().LinkMode = QStringLiteral("Dive");
    WindowRegistry &w = WindowRegistry::instance();
    if (!Frame2->isVisible())
        w.show(QString::fromLatin1(LinkWindow::FormName));
    w.form(QString::fromLatin1(LinkWindow::FormName))->setWindowStateNormal();
}

void MainWindow::Command4_Click()
{
    runImport(*this);
}

void MainWindow::settingsAction()
{
    WindowRegistry &w = WindowRegistry::instance();
    // Shows the settings form and then restores its window state, so a minimised form comes back.
    w.show(QString::fromLatin1(SettingsWindow::FormName));
    w.form(QString::fromLatin1(SettingsWindow::FormName))->setWindowStateNormal();
}

void MainWindow::cmdNextTip_Click()
{
    form<TipsWindow>().DoNextTip();
}

void MainWindow::ShowPreviousTip()
{
    form<TipsWindow>().DoPreviousTip();
}

// Index 0 is the Connection tips label and steps forward. Any other index, which buildUi gives
// only to the <<< label, steps back.
void MainWindow::Label10_Click(int index)
{
    if (index != 0)
        ShowPreviousTip();
    else
        cmdNextTip_Click();
}

} // namespace marlune
