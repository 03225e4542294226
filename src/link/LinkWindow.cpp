/*
 * Builds the link window's controls, menus, serial ports and timers, and runs its loading and
 * closing. The constructor calls buildUi, which creates every widget with an object name, then the
 * ports and timers, then wires the handlers. formLoad sets the state from AppState and runs the
 * first commands and the port search; formUnload saves the port number, stops the timers and
 * closes the ports. The help texts rotate through the static HelpTextIndex, shared by every window
 * of this class, and setStatus writes the link status into AppState so other windows can read it.
 */
#include "link/LinkWindow.h"

#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "link/ComPortFile.h"
#include "link/ConsoleCommands.h"
#include "platform/CommPort.h"
#include "platform/Controls.h"
#include "platform/Grid.h"
#include "platform/Helpers.h"
#include "platform/Guarded.h"
#include "platform/Pictures.h"
#include "platform/RawTextBox.h"
#include "store/SafeWrite.h"

#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace marlune {

// Starts at 0, so the first Timer4 tick moves it to 1 and shows the first text; being static, it
// carries over from one window to the next.
int LinkWindow::HelpTextIndex = 0;

namespace {

// Creates a QLabel owned by `parent`, with its object name set through `named`.
QLabel *label(const QString &text, const QString &name, QWidget *parent)
{
    return named(new QLabel(text, parent), name);
}

// Creates a QLineEdit owned by `parent` with its object name and starting text; the default empty
// text leaves the box empty.
QLineEdit *textBox(const QString &name, QWidget *parent, const QString &text = QString())
{
    auto *box = named(new QLineEdit(parent), name);
    box->setText(text);
    return box;
}

// Creates a QPushButton owned by `parent`, with caption and object name.
QPushButton *button(const QString &caption, const QString &name, QWidget *parent)
{
    return named(new QPushButton(caption, parent), name);
}

} // namespace

// Returns one of five fixed texts, built once on the first call and shared by reference.
const QString &LinkWindow::helpText(int index)
{
    // The texts stand as the instrument's users know them: "Downloaded", "Accesories" and
    // "abd" are kept on purpose.
    static const QString texts[5] = {
        QStringLiteral("Choose the name of the dive under which the dives will be saved, by typing in the name of the series on the dive series box."),
        QStringLiteral("Items highlighted in yellow in the Dive list indicate the Dive was found in the database already, so does not need to be downloaded. However, you can choose to download again, and another copy of it will appear in database."),
        QStringLiteral("Get selected dives - Download the highlighted Dives"),
        QStringLiteral("Get all dives - Downloaded all the Dives"),
        QStringLiteral("Ensure QK or Corvanthe is in PC Link mode and connected to PC serial port using Infra-Red or direct cable system. See Accesories list on the web site for part number abd price"),
    };
    // The index is clamped to 1..5 before it becomes an array position, so no value reads outside
    // the array: 0 or below gives texts[0], 3 gives texts[2], and 9 gives texts[4].
    return texts[qBound(1, index, 5) - 1];
}

// Built once on the first call; callers get a reference to the same string.
const QString &LinkWindow::seriesHelpText()
{
    static const QString text = QStringLiteral(
        "Choose dives to download. Then choose name of dive series that the dives will be saved in database with. Then click Get Dives button. When dives are downloading, the number of the dive being downloaded appears in green. The number of dives downloaded is shown in the Dives Received box.");
    return text;
}

// The constructor only builds the widgets. Window state is set later by formLoad.
LinkWindow::LinkWindow() : Form(QString::fromLatin1(FormName))
{
    buildUi();
}

// Lays out a left panel of fixed width and a right panel that takes the spare width, then creates
// the ports and timers, and connects the handlers last, after every control they touch exists.
void LinkWindow::buildUi()
{
    setWindowTitle(QStringLiteral("PC Link"));
    // twipsToPixels converts the design's size into pixels for this screen.
    resize(twipsToPixels(11370), twipsToPixels(8985));

    auto *outer = new QHBoxLayout(this);
    // Must come before setMenuBar: the menuBar member is created inside buildMenus and is null
    // until then.
    buildMenus();
    outer->setMenuBar(menuBar);

    // ---- Left panel: status, port, series name, buttons, help --------------------------
    auto *left = new QVBoxLayout;
    outer->addLayout(left, 0);
    lblheading = label(QStringLiteral("Download System"), QStringLiteral("lblheading"), this);
    QFont headingFont = lblheading->font();
    headingFont.setBold(true);
    // The heading is bold, at 1.4 times the label's default point size.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
    lblheading->setFont(headingFont);
    left->addWidget(lblheading);

    AFLabel3 = label(QString(), QStringLiteral("AFLabel3"), this);
    AFLabel3->setAlignment(Qt::AlignCenter);
    AFLabel3->setMinimumHeight(28);
    AFLabel3->setAutoFillBackground(true);
    // A window loaded afresh has no status until its search sets one.
    app().LinkStatus.clear();
    // The status and its colour live in AppState, which other windows read, so they are reset here
    // to keep an earlier window's status from showing.
    app().LinkStatusColour = -1;
    left->addWidget(AFLabel3);

    // The activity indicator, with the light-blue box that covers it.
    auto *indicator = new QWidget(this);
    auto *squares = new QHBoxLayout(indicator);
    squares->setContentsMargins(0, 0, 0, 0);
    squares->setSpacing(2);
    // Ten 10x10-pixel squares, 2 pixels apart, are created left to right and stored in AFShape1 in
    // that order.
    for (int i = 0; i < 10; ++i) {
        AFShape1[i] = label(QString(), indexed("AFShape1", i), indicator);
        AFShape1[i]->setFixedSize(10, 10);
        setBackColor(AFShape1[i], rgb(128, 128, 255));
        squares->addWidget(AFShape1[i]);
    }
    squares->addStretch();
    Text14 = textBox(QStringLiteral("Text14"), indicator);
    Text14->setReadOnly(true);
    Text14->setFocusPolicy(Qt::NoFocus);
    // Text14 is placed by geometry rather than by the layout, over the first 120 pixels. That
    // covers all ten squares (10*10 + 9*2 = 118 pixels). Because it is created after them, it is
    // drawn on top.
    Text14->setGeometry(0, 0, 10 * 12, 12);
    setBackColor(Text14, rgb(128, 128, 255));
    // 14 pixels holds both the 10-pixel squares and the 12-pixel cover.
    indicator->setFixedHeight(14);
    left->addWidget(indicator);

    auto *portRow = new QHBoxLayout;
    ComNum = textBox(QStringLiteral("ComNum"), this);
    ComNum->setToolTip(QStringLiteral("Type in com port number that the QK/Corvanthe is connected on. Use Windows setup tocheck which com port number if you are not sure of number."));
    ComNum->setMaximumWidth(60);
    portRow->addWidget(ComNum);
    Label8 = label(QString(), QStringLiteral("Label8"), this);
    portRow->addWidget(Label8);
    portRow->addStretch();
    left->addLayout(portRow);

    // The series name starts as "MyLatestDives" until the user types another.
    DiveSeriesName = textBox(QStringLiteral("DiveSeriesName"), this, QStringLiteral("MyLatestDives"));
    DiveSeriesName->setToolTip(QStringLiteral("Name under which dives will be saved"));
    left->addWidget(DiveSeriesName);

    cmdstore = button(QStringLiteral("Refresh"), QStringLiteral("cmdstore"), this);
    cmdstore->setToolTip(QStringLiteral("Refresh dive list"));
    cmddownloadall = button(QStringLiteral("Get All Dives"), QStringLiteral("cmddownloadall"), this);
    cmddownloadall->setToolTip(QStringLiteral("Gets all dives from dive list"));
    cmddownload = button(QStringLiteral("Get Selected Dives"), QStringLiteral("cmddownload"), this);
    cmddownload->setToolTip(QStringLiteral("Gets blue highlighted dives from list"));
    cmddownloadnew = button(QStringLiteral("Get New Dives"), QStringLiteral("cmddownloadnew"), this);
    cmddownloadnew->setToolTip(QStringLiteral("Gets new dives from list"));
    // The four buttons are stacked in this order: refresh, all, selected, new.
    for (QPushButton *b : {cmdstore, cmddownloadall, cmddownload, cmddownloadnew})
        left->addWidget(b);

    // A clickable label that repeats the Refresh button's caption and tooltip.
    Label10 = named(new ClickLabel(QStringLiteral("Refresh"), this), QStringLiteral("Label10"));
    Label10->setToolTip(QStringLiteral("Refresh dive list"));
    left->addWidget(Label10);
    Label18 = label(QStringLiteral("Connection Tips"), QStringLiteral("Label18"), this);
    // Label18 is placed in no layout and hidden, so it never takes space.
    Label18->hide();

    // Single-dive and download indicators.
    auto *diveRow = new QGridLayout;
    Label5[0] = label(QStringLiteral("Dive Number"), indexed("Label5", 0), this);
    Label5[1] = label(QStringLiteral("Dives Received"), indexed("Label5", 1), this);
    Label5[2] = label(QStringLiteral("Downloading Dive"), indexed("Label5", 2), this);
    startdivenum = textBox(QStringLiteral("startdivenum"), this);
    DiveCount = textBox(QStringLiteral("DiveCount"), this);
    downloadingdive = textBox(QStringLiteral("downloadingdive"), this);
    setForeColor(downloadingdive, rgb(0, 160, 0));
    diveRow->addWidget(Label5[0], 0, 0);
    diveRow->addWidget(startdivenum, 0, 1);
    diveRow->addWidget(Label5[1], 1, 0);
    diveRow->addWidget(DiveCount, 1, 1);
    diveRow->addWidget(Label5[2], 2, 0);
    diveRow->addWidget(downloadingdive, 2, 1);
    left->addLayout(diveRow);
    // The "Downloading Dive" caption and its box stay hidden until a download shows them.
    Label5[2]->hide();
    downloadingdive->hide();

    Command1 = button(QStringLiteral("Get Dive"), QStringLiteral("Command1"), this);
    Command9 = button(QStringLiteral("Get Dives"), QStringLiteral("Command9"), this);
    Command10 = button(QStringLiteral("Get Dives"), QStringLiteral("Command10"), this);
    savetodatabase = button(QStringLiteral("Save to Database"), QStringLiteral("savetodatabase"), this);
    Command3 = button(QStringLiteral("Store Dive Text"), QStringLiteral("Command3"), this);
    Command8 = button(QStringLiteral("Convert Logo"), QStringLiteral("Command8"), this);
    auto *dlButtons = new QGridLayout;
    dlButtons->addWidget(Command1, 0, 0);
    dlButtons->addWidget(Command9, 0, 1);
    dlButtons->addWidget(Command10, 1, 0);
    dlButtons->addWidget(savetodatabase, 1, 1);
    dlButtons->addWidget(Command3, 2, 0);
    dlButtons->addWidget(Command8, 2, 1);
    left->addLayout(dlButtons);
    // Command10 shares Command9's caption but starts hidden.
    Command10->hide();
    auto *optionRow = new QHBoxLayout;
    const char *option2Captions[3] = {"Last one", "Latest", "All"};
    // Three radio buttons with the captions "Last one", "Latest" and "All" are stored in Option2
    // in that order.
    for (int i = 0; i < 3; ++i) {
        Option2[i] = named(new QRadioButton(QString::fromLatin1(option2Captions[i]), this),
                           indexed("Option2", i));
        optionRow->addWidget(Option2[i]);
    }
    left->addLayout(optionRow);
    Text1 = textBox(QStringLiteral("Text1"), this);
    txtstatus2 = textBox(QStringLiteral("txtstatus2"), this);
    left->addWidget(Text1);
    left->addWidget(txtstatus2);
    // These two boxes are laid out but start hidden.
    Text1->hide();
    txtstatus2->hide();

    infotext = label(QString(), QStringLiteral("infotext"), this);
    infotext->setWordWrap(true);
    infotext->setAutoFillBackground(true);
    infotext->setMinimumHeight(90);
    left->addWidget(infotext);
    Label20 = label(QString(), QStringLiteral("Label20"), this);
    left->addWidget(Label20);

    // The wait panel and the download indicator.
    Frame5 = named(new QGroupBox(this), QStringLiteral("Frame5"));
    auto *waitLayout = new QVBoxLayout(Frame5);
    TXTWait[0] = named(new RawTextBox(Frame5), indexed("TXTWait", 0));
    TXTWait[0]->setText(QStringLiteral("Downloading. Please wait.."));
    TXTWait[0]->setMaximumHeight(50);
    ProgressBar1 = named(new QProgressBar(Frame5), QStringLiteral("ProgressBar1"));
    // The progress bar runs from 0 to 300 and starts empty.
    ProgressBar1->setRange(0, 300);
    ProgressBar1->setValue(0);
    lblBytes = label(QStringLiteral("1 byte received.."), QStringLiteral("lblBytes"), Frame5);
    waitLayout->addWidget(TXTWait[0]);
    waitLayout->addWidget(ProgressBar1);
    waitLayout->addWidget(lblBytes);
    waitLayout->addWidget(new QLabel(QStringLiteral("DO NOT CLOSE OR USE KEYBOARD  WHILE DOWNLOADING"), Frame5));
    left->addWidget(Frame5);
    // The wait panel keeps its place in the layout but stays hidden until a download shows it.
    Frame5->hide();
    TXTWait[1] = named(new RawTextBox(this), indexed("TXTWait", 1));
    TXTWait[1]->setText(QStringLiteral("Downloading\r\n"));
    TXTWait[1]->setMaximumHeight(40);
    left->addWidget(TXTWait[1]);
    TXTWait[1]->hide();
    // File1 is parented to the window but put in no layout, and it is hidden.
    File1 = named(new QListWidget(this), QStringLiteral("File1"));
    File1->hide();

    Text7 = named(new RawTextBox(this), QStringLiteral("Text7"));
    Text7->setMaximumHeight(80);
    left->addWidget(Text7);
    Text7->hide();
    left->addStretch();

    // ---- Right: the dive list and the setup items --------------------------------------
    auto *right = new QVBoxLayout;
    // A stretch of 1 against the left panel's 0 gives all spare width to the dive list and setup
    // side.
    outer->addLayout(right, 1);

    frmDive = named(new QGroupBox(QStringLiteral("Dives to Download"), this), QStringLiteral("frmDive"));
    auto *diveLayout = new QVBoxLayout(frmDive);
    Mgrid = named(new Grid(frmDive), QStringLiteral("Mgrid"));
    // Row 0 holds the headers and column 0 the dive names, both fixed.
    Mgrid->setRows(1);
    Mgrid->setCols(1);
    diveLayout->addWidget(Mgrid);
    auto *pictureRow = new QHBoxLayout;
    const char *pictureTips[4] = {"Gets new dives from list", "Gets all dives from dive list",
                                  "Refreshes dive list and setup + gas data",
                                  "Gets blue highlighted dives from list"};
    // Pointers to the four member arrays, so that one loop can fill all four pairs.
    std::array<ClickLabel *, 2> *pictures[4] = {&Picture1, &Picture2, &Picture3, &Picture5};
    const char *pictureNames[4] = {"Picture1", "Picture2", "Picture3", "Picture5"};
    // For each picture, index 0 is created hidden. Index 1 is shown in the row below the grid,
    // boxed, with the full tip as tooltip and the tip's first two words as caption.
    for (int p = 0; p < 4; ++p) {
        for (int i = 0; i < 2; ++i) {
            auto *pic = named(new ClickLabel(QString(), frmDive), indexed(pictureNames[p], i));
            (*pictures[p])[i] = pic;
            if (i == 1) {
                pic->setToolTip(QString::fromLatin1(pictureTips[p]));
                // section(' ', 0, 1) keeps words 0 and 1: "Gets new dives from list" is captioned
                // "Gets new".
                pic->setText(QString::fromLatin1(pictureTips[p]).section(QLatin1Char(' '), 0, 1));
                pic->setFrameShape(QFrame::Box);
                pictureRow->addWidget(pic);
            } else {
                pic->hide();
            }
        }
    }
    pictureRow->addStretch();
    diveLayout->addLayout(pictureRow);
    // The dive list gets a stretch of 3 and the setup frame 2, so the list takes three fifths of
    // the spare height.
    right->addWidget(frmDive, 3);

    Frame1 = named(new QGroupBox(this), QStringLiteral("Frame1"));
    auto *setup = new QGridLayout(Frame1);
    right->addWidget(Frame1, 2);

    // `index` is the slot in Picture14 and Label19. `labelTip` says whether the caption label also
    // gets the tooltip, or only the picture.
    struct Item {
        int index;
        const char *caption;
        const char *tip;
        bool labelTip;
    };
    // The slots used are 0, 1, 2, 5, 6, 8, 10 and 11. The other four slots of the 12-element
    // arrays stay null.
    const Item items[] = {
        {0, "Screen Saver", "Sends a logo to the QK to be shown as a screen saver when the QK is on but a button has not been pressed for a while", true},
        {1, "Get Record Interval secs", "Recording interval read", false},
        {2, "Send Record Interval secs", "Recording interval send. Edit value in this box. Click to send.", false},
        {5, "Setup + Gas", "Remote configuration of QK", false},
        {6, "Book Send", "", false},
        {8, "Personal Details", "User name and ID that is shown on the front screen of the QK", true},
        {10, "Restart Corvanthe", "Turn QK/Corva back - Quit PC Link", false},
        {11, "Get Readings", "Gets current QK/Corvanthe data readings from device", false},
    };
    int row = 0;
    for (const Item &item : items) {
        auto *pic = named(new ClickLabel(QString(), Frame1), indexed("Picture14", item.index));
        pic->setFixedSize(32, 32);
        pic->setFrameShape(QFrame::Box);
        pic->setToolTip(QString::fromLatin1(item.tip));
        auto *lab = named(new ClickLabel(QString::fromLatin1(item.caption), Frame1),
                          indexed("Label19", item.index));
        if (item.labelTip)
            lab->setToolTip(QString::fromLatin1(item.tip));
        Picture14[item.index] = pic;
        Label19[item.index] = lab;
        setup->addWidget(pic, row, 0);
        setup->addWidget(lab, row, 1);
        // Only the interval items get a box. Item 2 (send) gets Text16[0] and item 1 (read) gets
        // Text16[1], which matches the field's index meanings.
        if (item.index == 1 || item.index == 2) {
            const int box = item.index == 2 ? 0 : 1;
            Text16[box] = textBox(indexed("Text16", box), Frame1);
            Text16[box]->setMaximumWidth(60);
            setup->addWidget(Text16[box], row, 2);
        }
        ++row;
    }
    Image1 = named(new ClickLabel(QString(), Frame1), QStringLiteral("Image1"));
    Image1->hide();

    Frame4 = named(new QGroupBox(QStringLiteral("HUD and PO2 Alarm"), Frame1), QStringLiteral("Frame4"));
    auto *hud = new QGridLayout(Frame4);
    const char *hudCaptions[5] = {"HUD", "LOW", "PreLow", "PreHigh", "HIGH"};
    // Text16[2] to Text16[6] go in rows 0 to 4 of the HUD frame, each beside caption i-2. For
    // example, i = 4 puts "PreLow" in row 2.
    for (int i = 2; i <= 6; ++i) {
        hud->addWidget(new QLabel(QString::fromLatin1(hudCaptions[i - 2]), Frame4), i - 2, 0);
        Text16[i] = textBox(indexed("Text16", i), Frame4);
        hud->addWidget(Text16[i], i - 2, 1);
    }
    // After the loop, `row` equals the eight items. Frame4 spans all eight rows in column 3 and
    // starts hidden until mnuHud or the backup flag shows it.
    setup->addWidget(Frame4, 0, 3, row, 1);
    Frame4->hide();

    // The console's fields, hidden until the advanced view or a command shows them.
    auto *console = new QGridLayout;
    // The command letter starts as "M" and takes at most 10 characters. The trigger character box
    // below takes one.
    Text3 = textBox(QStringLiteral("Text3"), Frame1, QStringLiteral("M"));
    Text3->setMaxLength(10);
    Label1 = label(QStringLiteral("Trigger Char"), QStringLiteral("Label1"), Frame1);
    Text6 = textBox(QStringLiteral("Text6"), Frame1);
    Text6->setMaxLength(1);
    Text11 = textBox(QStringLiteral("Text11"), Frame1);
    Label3 = label(QStringLiteral("Data to send"), QStringLiteral("Label3"), Frame1);
    Text9 = textBox(QStringLiteral("Text9"), Frame1);
    Text10 = textBox(QStringLiteral("Text10"), Frame1);
    AFLabel2 = label(QStringLiteral("File Name"), QStringLiteral("AFLabel2"), Frame1);
    Text5 = textBox(QStringLiteral("Text5"), Frame1);
    AFLabel1 = label(QStringLiteral("Book Index"), QStringLiteral("AFLabel1"), Frame1);
    Text12 = textBox(QStringLiteral("Text12"), Frame1, QStringLiteral("0"));
    AFLabel4 = label(QStringLiteral("Results"), QStringLiteral("AFLabel4"), Frame1);
    TextResponse = textBox(QStringLiteral("TextResponse"), Frame1);
    Label6 = label(QStringLiteral("Location"), QStringLiteral("Label6"), Frame1);
    Label7 = label(QStringLiteral("Interval :"), QStringLiteral("Label7"), Frame1);
    Command2 = button(QStringLiteral("Send"), QStringLiteral("Command2"), Frame1);
    Command5 = button(QStringLiteral("Send File/Text"), QStringLiteral("Command5"), Frame1);
    Shape1 = named(new QFrame(Frame1), QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setFixedHeight(3);
    auto *options = new QGridLayout;
    // Twelve radio buttons in three rows of four: i/4 gives the row and i%4 the column, so i = 6
    // lands in row 1, column 2. When consoleCommand returns null, the caption stays empty.
    for (int i = 0; i < 12; ++i) {
        // The console's options take their captions from the table of commands.
        const ConsoleCommand *command = consoleCommand(i);
        const QString caption = command ? QString::fromLatin1(command->caption) : QString();
        Option1[i] = named(new QRadioButton(caption, Frame1), indexed("Option1", i));
        options->addWidget(Option1[i], i / 4, i % 4);
    }
    // "Summary Last", "Other" and "Status" start hidden, and index 7 has no command; the
    // others are the user's choice of command.
    Option1[SummaryLast]->hide();
    Option1[7]->hide();
    Option1[OtherCommand]->hide();
    Option1[StatusCommand]->hide();
    // These sixteen fields fill rows 0 to 3 of a four-column grid in list order, each hidden, so
    // Command2 and Shape1 below take rows 4 and 5.
    QWidget *consoleFields[] = {Text3, Label1, Text6, Text11, Label3, Text9, Text10, AFLabel2, Text5,
                                AFLabel1, Text12, AFLabel4, TextResponse, Label6, Label7, Command5};
    int c = 0;
    for (QWidget *w : consoleFields) {
        console->addWidget(w, c / 4, c % 4);
        w->hide();
        ++c;
    }
    console->addWidget(Command2, 4, 0);
    console->addWidget(Shape1, 5, 0);
    // The console goes in the row after the last setup item and the command options in the row
    // after that, both across all four columns.
    setup->addLayout(console, row, 0, 1, 4);
    setup->addLayout(options, row + 1, 0, 1, 4);

    Text4 = named(new RawTextBox(this), QStringLiteral("Text4"));
    right->addWidget(Text4, 1);
    Text4->hide();

    // ---- Ports and timers ----------------------------------------------------------------
    MSComm1 = new CommPort(programPath(QStringLiteral("ports")), this);
    MSComm1->setGatherMsecs(CommPort::GatherMsecs);   // the ticks read the port before they look
    MSComm1->setObjectName(QStringLiteral("MSComm1"));
    // Each `received` signal from the instrument port runs MSComm1_OnComm.
    connectGuarded(MSComm1, &CommPort::received, this, &LinkWindow::MSComm1_OnComm);
    // Seventeen scan ports are created with the same path. Each handler's lambda captures its own
    // k, so MSComm2_OnComm knows which port spoke.
    for (int k = 0; k < ScanPortCount; ++k) {
        MSComm2[k] = new CommPort(programPath(QStringLiteral("ports")), this);
        MSComm2[k]->setObjectName(indexed("MSComm2", k));
        connectGuarded(MSComm2[k], &CommPort::received, this, [this, k] { MSComm2_OnComm(k); });
    }

    // One row per timer: where to store it, its object name, its interval in ms, whether it starts
    // at once, and the member function run on each timeout.
    struct TimerSetup {
        QTimer **timer;
        const char *name;
        int interval;
        bool enabled;
        void (LinkWindow::*tick)();
    };
    const TimerSetup timers[] = {
        {&Timer1, "Timer1", 500, true, &LinkWindow::Timer1_Timer},
        {&Timer2, "Timer2", 500, true, &LinkWindow::Timer2_Timer},
        {&Timer3, "Timer3", 500, false, &LinkWindow::Timer3_Timer},
        {&Timer4, "Timer4", 10000, true, &LinkWindow::Timer4_Timer},
        {&Timer5, "Timer5", 2000, false, &LinkWindow::Timer5_Timer},
        {&Timer6, "Timer6", 1000, false, &LinkWindow::Timer6_Timer},
        {&Timer7, "Timer7", 1000, true, &LinkWindow::Timer7_Timer},
        {&Timer8, "Timer8", 5000, true, &LinkWindow::Timer8_Timer},
    };
    // Each timer is owned by the window and stored through its member pointer. Timer3, Timer5 and
    // Timer6 are created stopped; the others start now, before formLoad runs.
    for (const TimerSetup &t : timers) {
        auto *timer = new QTimer(this);
        timer->setObjectName(QString::fromLatin1(t.name));
        timer->setInterval(t.interval);
        connectGuarded(timer, &QTimer::timeout, this, t.tick);
        *t.timer = timer;
        if (t.enabled)
            timer->start();
    }

    // Reactions of the controls built here; the design text above raised none.
    connectGuarded(ComNum, &QLineEdit::textChanged, this, &LinkWindow::ComNum_Change);
    connectGuarded(DiveSeriesName, &QLineEdit::textChanged, this, &LinkWindow::DiveSeriesName_Change);
    wireDiveList();
    wireConsole();
    wireSetupScreen();
}

// Builds the menu bar. Three lambdas add a named action to a menu, a named menu to the bar, or a
// named action straight onto the bar.
void LinkWindow::buildMenus()
{
    menuBar = named(new QMenuBar(this), QStringLiteral("menuBar"));
    auto action = [](QMenu *menu, const char *caption, const char *name) {
        QAction *a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    auto menu = [this](const char *caption, const char *name) {
        QMenu *m = menuBar->addMenu(QString::fromLatin1(caption));
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto topAction = [this](const char *caption, const char *name) {
        QAction *a = menuBar->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    // A hidden menu keeps its actions. Disabling its menu action as well keeps it from being
    // opened by its mnemonic.
    auto hideMenu = [](QMenu *m) {
        m->menuAction()->setVisible(false);
        m->menuAction()->setEnabled(false);
    };

    mnuFile = menu("&File", "mnuFile");
    mnuOpen = action(mnuFile, "&Open file for upload", "mnuOpen");
    mnuExit = action(mnuFile, "&Exit", "mnuExit");
    mnuGas = menu("&Gas", "mnuGas");
    hideMenu(mnuGas);
    mnuCommand = menu("&Command", "mnuCommand");
    mnuLogo = action(mnuCommand, "Logo Send", "mnuLogo");
    mnuIntget = action(mnuCommand, "Interval Get", "mnuIntget");
    mnuIntSend = action(mnuCommand, "Interval Send", "mnuIntSend");
    mnuDiveSum = action(mnuCommand, "Dive Summary", "mnuDiveSum");
    mnuSumLast = action(mnuCommand, "Summary Last", "mnuSumLast");
    mnuGasUp = action(mnuCommand, "Gas Upload", "mnuGasUp");
    mnuBookUp = action(mnuCommand, "Book Send", "mnuBookUp");
    mnuPersSend = action(mnuCommand, "Info Send", "mnuPersSend");
    mnuOther = action(mnuCommand, "Other", "mnuOther");
    mnuQuitQK = action(mnuCommand, "Quit QK", "mnuQuitQK");
    // Every Command menu action is checkable, so one can be shown as the chosen command.
    for (QAction *a : mnuCommand->actions())
        a->setCheckable(true);
    // Dive Summary and Summary Last stay in the menu's action list but are hidden and disabled.
    for (QAction *a : {mnuDiveSum, mnuSumLast}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
    mnuEdit = menu("Edit", "mnuEdit");
    hideMenu(mnuEdit);
    mnuView = menu("View", "mnuView");
    mnuTips = action(mnuView, "Tips", "mnuTips");
    mnuDetOn = action(mnuView, "Debug", "mnuDetOn");
    mnuDetOff = action(mnuView, "Off", "mnuDetOff");
    for (QAction *a : {mnuTips, mnuDetOn, mnuDetOff})
        a->setCheckable(true);
    // The View menu is hidden, though its three checkable actions are still created.
    hideMenu(mnuView);
    mnuLogoConv = topAction("&LogoConvert", "mnuLogoConv");
    mnuAdvanced = menu("&Advanced", "mnuAdvanced");
    mnuAdvancedOption = action(mnuAdvanced, "&On", "mnuAdvancedOption");
    mnuAdvancedOption->setCheckable(true);
    mnuConnectProb = topAction("&Help", "mnuConnectProb");
    mnuFindQK = topAction("F&ind QK/Corvanthe", "mnuFindQK");
    // "&&" puts a literal ampersand in the caption, so it reads "HUD&PO2" with H as its mnemonic.
    mnuHud = topAction("&HUD&&PO2", "mnuHud");
    mnubackdive = topAction("&BackupDive", "mnubackdive");

    // In this method, only these six actions are connected, each running its handler inside
    // skipOnError.
    connectGuarded(mnuExit, &QAction::triggered, this, [this] { skipOnError([this] { mnuExit_Click(); }); });
    connectGuarded(mnuQuitQK, &QAction::triggered, this, [this] { skipOnError([this] { mnuQuitQK_Click(); }); });
    connectGuarded(mnuConnectProb, &QAction::triggered, this, [this] { skipOnError([this] { mnuConnectProb_Click(); }); });
    connectGuarded(mnuFindQK, &QAction::triggered, this, [this] { skipOnError([this] { mnuFindQK_Click(); }); });
    connectGuarded(mnuHud, &QAction::triggered, this, [this] { skipOnError([this] { mnuHud_Click(); }); });
    connectGuarded(mnuTips, &QAction::triggered, this, [this] { skipOnError([this] { mnuTips_Click(); }); });
}

// Runs in order: resets the window state, applies the optional features, sets the defaults,
// restores the saved port, sends the first command when a link mode is set, and starts the port
// search last with an empty buffer.
void LinkWindow::formLoad()
{
    AppState &s = app();

    // The window's state.
    TipsShown = false;
    BackupMode = 0;
    s.ProductType = QStringLiteral("OTHER");
    DownloadIdle = true;
    // Every scan port, from 0 to 16, is closed before the search is started again below.
    closeScanPorts(0, ScanPortCount - 1);

    // Optional items.
    mnubackdive->setVisible(false);
    // A backup flag of 1 also sets FeatureFlag to 1, so the block after it runs too and loads the
    // screen-saver picture.
    if (s.BackupMenuFlag == 1) {
        Frame4->show();
        mnubackdive->setVisible(true);
        s.FeatureFlag = 1;
    }
    if (s.FeatureFlag == 1) {
        skipOnError([&] {
            const QPixmap picture = pictureFile(programPath(QStringLiteral("screensave2.bmp")));
            if (!picture.isNull())
                Picture14[0]->setPixmap(picture.scaled(Picture14[0]->size(), Qt::KeepAspectRatio));
        });
        mnubackdive->setVisible(true);
    }

    // Place the window.
    move(twipsToPixels(800), twipsToPixels(760));

    // Heading by the link mode.
    lblheading->setText(s.LinkMode == QLatin1String("Dive") ? QStringLiteral("Dive Download")
                                                             : QStringLiteral("Setup Utilities"));

    // Defaults.
    ReplyMarker = QStringLiteral("will no be in");
    ReceiveBuffer.clear();
    Text4->setText(QString());
    UploadFileShown = QStringLiteral("zeriz2aa.txt");
    UploadFileName = QStringLiteral("Find file to open using File menu");
    PersonalDetailsDefault = QStringLiteral("Insert your namehere. Max 32char");
    OtherTextDefault.clear();

    // The help label, and "Quit QK" selected in the Command menu.
    skipOnError([this] { mnuTips_Click(); });
    skipOnError([this] { mnuQuitQK_Click(); });

    // The saved port; a number opens the instrument port through the box's change.
    skipOnError([this] {
        QString saved;
        readComPortRecord(comPortFilePath(), &saved);
        ComNum->setText(saved);
    });

    // Counters; the send button's caption.
    CommandTicks = 100;
    RxChunkCount = 0;
    Command2->setText(QStringLiteral("Quit"));

    // The dive-list command, when a mode was set.
    if (s.LinkMode.size() >= 2) {
        skipOnError([this] {
            prepareDiveSummary();
            // The value box's typed limit is set after prepareDiveSummary fills the console and
            // before the send reads it.
            Text9Limit = 1;
            Command2_Click();
        });
    }

    // The grid's headers.
    skipOnError([this] { InitDiveGrid(); });

    // What is waiting at the port.
    if (MSComm1->isOpen())
        ReceiveBuffer += MSComm1->readAll();

    // The data box from gdata.txt in the current folder (at most 500 bytes).
    skipOnError([this] {
        Text7->setText(QString());
        // A missing file is created empty; a link under the name is neither followed nor read.
        QByteArray data;
        // Reads at most 500 bytes of the file, which are shown as Latin-1. When the read fails,
        // the data box stays empty.
        if (readOrCreateFile(QStringLiteral("gdata.txt"), 500, &data))
            Text7->setText(QString::fromLatin1(data));
    });

    // Start the port search with an empty buffer.
    ReceiveBuffer.clear();
    skipOnError([this] { mnuFindQK_Click(); });

    // The series name ready for typing, when the window is shown.
    if (isVisible()) {
        DiveSeriesName->setFocus();
        DiveSeriesName->selectAll();
    }
}

// Saves the port number, clears the link mode, then stops the timers before the ports are closed.
void LinkWindow::formUnload()
{
    // The port, when it changed.
    skipOnError([this] {
        // An empty port box is never saved, so the earlier record stays.
        if (!ComNum->text().isEmpty())
            saveComPortIfChanged(comPortFilePath(), ComNum->text());
    });
    // The mode is read only while loading.
    app().LinkMode.clear();
    // The ports and timers end with the window; the window itself is deleted later, so they
    // stop here: another window may open the same port at once.
    for (QTimer *t : {Timer1, Timer2, Timer3, Timer4, Timer5, Timer6, Timer7, Timer8})
        t->stop();
    closeAllPorts();
}

// Closes scan ports first to last, stopping at the last index, ScanPortCount - 1. For example, (0,
// 20) closes 0 to 16, and first > last closes none. Ports already closed are skipped.
void LinkWindow::closeScanPorts(int first, int last)
{
    for (int k = first; k <= last && k < ScanPortCount; ++k)
        if (MSComm2[k]->isOpen())
            MSComm2[k]->close();
}

void LinkWindow::closeAllPorts()
{
    if (MSComm1->isOpen())
        MSComm1->close();
    closeScanPorts(0, ScanPortCount - 1);
}

// The settings window is unloaded first, then this window.
void LinkWindow::mnuExit_Click()
{
    unloadForm<SettingsWindowPeer>();
    unloadMe();
}

// Advances the help text and wraps after 5: 4 to 5, then 5 back to 1. The text is shown with the
// light-blue back colour set again on every tick.
void LinkWindow::Timer4_Timer()
{
    HelpTextIndex += 1;
    if (HelpTextIndex > 5)
        HelpTextIndex = 1;
    infotext->setText(helpText(HelpTextIndex));
    if (isVisible()) {
        // A fixed US-English locale keeps the month abbreviation in English whatever the system
        // language.
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        Label20->setText(english.toString(QDateTime::currentDateTime(),
                                          QStringLiteral("MMM dd yyyy  hh:mm:ss")));
    }
    setBackColor(infotext, rgb(128, 128, 255));
}

// Shows the series help both in this window and, through the peer, in the main window.
void LinkWindow::DiveSeriesName_Change()
{
    infotext->setText(seriesHelpText());
    peer<MainWindowPeer>().showHelpText(seriesHelpText());
}

void LinkWindow::mnuHud_Click()
{
    // Each click flips the frame between shown and hidden.
    Frame4->setVisible(!shown(Frame4));
}

// Changes only the caption; the colour last stored in AppState and on the label is kept.
void LinkWindow::setStatus(const QString &caption)
{
    app().LinkStatus = caption;
    AFLabel3->setText(caption);
}

void LinkWindow::setStatus(const QString &caption, const QColor &back)
{
    AppState &s = app();
    s.LinkStatus = caption;
    // The colour is stored in AppState through bgrFromColor and set as the label's back colour, so
    // both agree.
    s.LinkStatusColour = bgrFromColor(back);
    AFLabel3->setText(caption);
    setBackColor(AFLabel3, back);
}

// Enables or disables the three download buttons and shows or hides the visible copy (index 1) of
// the pictures for new, all and selected dives. The refresh picture, Picture3, is left as it is.
void LinkWindow::showDownloadControls(bool on)
{
    for (QPushButton *b : {cmddownload, cmddownloadall, cmddownloadnew})
        b->setEnabled(on);
    for (ClickLabel *p : {Picture1[1], Picture2[1], Picture5[1]})
        p->setVisible(on);
}

} // namespace marlune
