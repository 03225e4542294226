/*
 * Builds the settings window's controls at fixed places, connects each control's signal to a
 * reaction method, and keeps a text record (Text7) in step with the gas table and system settings
 * on a one-second tick. Gas rows flow through gasRow into buildGasPart, which gives GasPart, the
 * Text6 hand-over text and AppState::GasData; the setting controls flow through RefreshRecord into
 * refreshRecord, which rewrites Text7. Profiles and received records are parsed by openRecordFile
 * and written back into the boxes, which runs their reactions. AppState, the installed
 * SettingsLink and a set of reentrancy flags (m_quiet, m_loadingSettings, m_tickBoxOpen,
 * m_tickDepth, m_reactionDepth, m_positioningSliders) tie the reactions together and keep the
 * cascades between them bounded.
 */
#include "settings/SettingsWindow.h"
#include "platform/Guarded.h"

#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Helpers.h"
#include "settings/GasCalc.h"
#include "settings/GasRecord.h"
#include "settings/SettingsLink.h"
#include "platform/RawTextBox.h"
#include "settings/SettingsRecordFile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace marlune {

namespace {

// The ESC character appended to the record when it is handed to the link or uploaded.
const QString kEsc = QString(QChar(27));
// The filter is in pipe-separated pairs of description and pattern, and is passed as it stands to
// the dialogs' request.
const QString kFilter = QStringLiteral("Text Files (*.mit)|*.mit|All Files (*.*)|*.*");
const QString kNumbersOnly = QStringLiteral("Enter numbers only!");
const QString kVarrowenRule = QStringLiteral("Varrowen must have one Dil and one OCB selected");
// Ends in CR LF so that the reason appended by Command1_Click appears on a line of its own.
const QString kBadData = QStringLiteral("Bad data - probably caused by incompatible language version!\r\n");
// Deep cascades of box reactions end here; the program's own cascades stay well below it.
constexpr int kMaxReactionDepth = 12;

// A function-local static holds the one installed link. settingsLink() returns null until
// installSettingsLink is called, so callers here check it before use. detectType is the exception:
// it runs only after the tick has found a link.
std::unique_ptr<SettingsLink> &linkSlot()
{
    static std::unique_ptr<SettingsLink> link;
    return link;
}

// A box's number stepped by `step` from its nearest whole number (halves to even), held within
// [low, high]. Worked in a double, which holds every whole number a finite box can give, so a
// typed 1e10 or 2147483647 steps to the bound instead of wrapping through a 32-bit int.
double steppedWhole(double x, double step, double low, double high)
{
    // Worked example: x = 2.5 with step 30 rounds to 2 and gives 32. x = 295 with step 30 gives
    // 325, which is clamped to 300. Callers pass -1 as the low bound so that a result below zero
    // can be recognised and written as "000".
    return std::clamp(roundHalfEven(x) + step, low, high);
}

// Takes a widget created without a parent, reparents it onto the page, and sets its geometry and
// object name. It returns the same pointer with its own type, so it can be stored straight into a
// typed member.
template <class W> W *placed(W *w, QWidget *parent, int x, int y, int width, int height,
                             const QString &name)
{
    w->setParent(parent);
    w->setGeometry(x, y, width, height);
    w->setObjectName(name);
    return w;
}

// The label is created with the parent, so it is owned by it. The object name is set only when one
// is given.
QLabel *caption(QWidget *parent, const QString &text, int x, int y, int width, int height = 20,
                const QString &name = QString())
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(x, y, width, height);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

// A panel with a sunken frame, behind a group of controls.
void panel(QWidget *parent, int x, int y, int width, int height, const QString &title)
{
    auto *f = new QFrame(parent);
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Sunken);
    f->setGeometry(x, y, width, height);
    // lower() puts the frame at the bottom of its siblings, so controls created before the panel
    // are still drawn over it. The title label is created afterwards and stays on top.
    f->lower();
    if (!title.isEmpty()) {
        QLabel *t = caption(parent, title, x + 6, y + 2, width - 12);
        QFont bold = t->font();
        bold.setBold(true);
        t->setFont(bold);
    }
}

} // namespace

SettingsLink *settingsLink()
{
    return linkSlot().get();
}

void installSettingsLink(std::unique_ptr<SettingsLink> link)
{
    // Assigning to the unique_ptr destroys any link that was installed before.
    linkSlot() = std::move(link);
}

// ---- RecordBox --------------------------------------------------------------------------------

RecordBox::RecordBox(QWidget *parent) : QPlainTextEdit(parent)
{
    // A fixed-width font keeps the record's columns aligned.
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPointSize(8);
    setFont(mono);
    // WrapAnywhere breaks lines at any character, so a long record with few blanks still wraps
    // inside the narrow box.
    setWordWrapMode(QTextOption::WrapAnywhere);
    // textChanged also fires for setText's own setPlainText. m_setting keeps m_text as the text
    // that was given, with its real ESC, instead of the display form that carries the symbol.
    connectGuarded(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_setting)
            m_text = toPlainText();
    });
}

void RecordBox::setText(const QString &text)
{
    // m_text keeps the text exactly as given; only the shown copy below has its ESC replaced.
    m_text = text;
    // The rollback restores m_setting when setText returns, even if setPlainText throws.
    const QScopedValueRollback<bool> setting(m_setting, true);
    QString shown = text;
    shown.replace(QChar(27), QChar(0x241B));   // ESC shown as its symbol
    setPlainText(shown);
}

// ---- Building the window ----------------------------------------------------------------------

SettingsWindow::SettingsWindow() : Form(QString::fromLatin1(FormName))
{
    setWindowTitle(QStringLiteral("Gas and System Settings"));
    setBackColor(this, colorFromBgr(0xC0C0C0));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // buildMenus creates menuBar, so it must run before setMenuBar uses it.
    buildMenus();
    layout->setMenuBar(menuBar);
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("page"));
    layout->addWidget(page);

    // Order matters here. buildDetailPanel creates all ten arrow buttons, and buildSettings places
    // three pairs of them. connectReactions runs only after every control exists, and the timer
    // starts last.
    buildGasTable(page);
    buildDetailPanel(page);
    buildSettings(page);
    buildStatus(page);
    buildReadings(page);
    buildDebug(page);

    // Each timeout runs Timer5_Timer once a second, for as long as the window exists.
    Timer5 = new QTimer(this);
    Timer5->setObjectName(QStringLiteral("Timer5"));
    Timer5->setInterval(1000);
    connectGuarded(Timer5, &QTimer::timeout, this, &SettingsWindow::Timer5_Timer);

    connectReactions();
    // The width comes from NormalWidth, given in twips; the height is a fixed 560 pixels.
    resize(twipsToPixels(NormalWidth), 560);
    Timer5->start();
}

void SettingsWindow::buildMenus()
{
    menuBar = new QMenuBar(this);
    menuBar->setNativeMenuBar(false);
    // Creates a named action in the menu and connects its triggered signal, through
    // connectGuarded, to the given member function.
    const auto action = [this](QMenu *menu, const QString &text, const QString &name,
                               void (SettingsWindow::*slot)()) {
        QAction *a = menu->addAction(text);
        a->setObjectName(name);
        connectGuarded(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return a;
    };
    mnuFile = menuBar->addMenu(QStringLiteral("&File"));
    mnuOpen = action(mnuFile, QStringLiteral("&Open Profile"), QStringLiteral("mnuOpen"),
                     &SettingsWindow::mnuOpen_Click);
    mnuSave = action(mnuFile, QStringLiteral("&Save Profile"), QStringLiteral("mnuSave"),
                     &SettingsWindow::mnuSave_Click);
    mnuExit = action(mnuFile, QStringLiteral("&Exit"), QStringLiteral("mnuExit"),
                     &SettingsWindow::mnuExit_Click);
    mnuUnits = menuBar->addMenu(QStringLiteral("&Units"));
    mnuMeters = action(mnuUnits, QStringLiteral("&Meters"), QStringLiteral("mnuMeters"),
                       &SettingsWindow::mnuMeters_Click);
    mnuFeet = action(mnuUnits, QStringLiteral("&Feet"), QStringLiteral("mnuFeet"),
                     &SettingsWindow::mnuFeet_Click);
    mnuView = menuBar->addMenu(QStringLiteral("&View"));
    mnuDebug = action(mnuView, QStringLiteral("&Debug"), QStringLiteral("mnuDebug"),
                      &SettingsWindow::mnuDebug_Click);
    mnuDebugOff = action(mnuView, QStringLiteral("&Off"), QStringLiteral("mnuDebugOff"),
                         &SettingsWindow::mnuDebugOff_Click);
    // These are checkable so the handlers can show the current choice. Each pair (Meters/Feet,
    // Debug/Off) is kept exclusive by its handlers setting both actions, not by an action group.
    for (QAction *a : {mnuMeters, mnuFeet, mnuDebug, mnuDebugOff})
        a->setCheckable(true);
}

void SettingsWindow::buildGasTable(QWidget *page)
{
    panel(page, 4, 4, 372, 300, QString());
    caption(page, QStringLiteral("Max PPO2"), 12, 10, 64);
    Text5 = placed(new QLineEdit, page, 80, 8, 44, 22, QStringLiteral("Text5"));
    Text5->setToolTip(QStringLiteral("Maximum PPO2 for each gas. Change to force MODs to revised PPO2"));

    caption(page, QStringLiteral("O2 %"), 62, 36, 40);
    caption(page, QStringLiteral("He %"), 106, 36, 40);
    Label4 = caption(page, QStringLiteral("MODm"), 150, 36, 48, 20, QStringLiteral("Label4_0"));
    Label4->setToolTip(QStringLiteral(
        "Set you maximumoperating depth for each gas. The MOD is alsoused in the decompression lookahead calculations todetermin which gas is used at each decompression stop. Set the MOD to be the depth at which you will switch tothe gas on decompression"));
    caption(page, QStringLiteral("PPO2"), 204, 36, 44);
    caption(page, QStringLiteral("EAND"), 250, 36, 40);
    caption(page, QStringLiteral("Active"), 290, 36, 40);
    caption(page, QStringLiteral("Start"), 334, 36, 36);

    // The design mixes, one per gas row, in row order: only rows 7 to 9 start with helium. Rows
    // are 24 pixels apart, starting at y = 56.
    const QStringList o2Design{"21", "99", "80", "50", "40", "36", "32", "18", "14", "11"};
    const QStringList heDesign{"0", "0", "0", "0", "0", "0", "0", "35", "50", "65"};
    const QString mixTip = QStringLiteral("Enter percentage of each gas component");
    for (int i = 0; i < GasCount; ++i) {
        const int y = 56 + 24 * i;
        const QString n = QString::number(i);
        Label1[i] = caption(page, QStringLiteral("Gas ") + n, 10, y + 1, 52, 20,
                            QStringLiteral("Label1_") + n);
        Text1[i] = placed(new QLineEdit(o2Design[i]), page, 62, y, 40, 22, QStringLiteral("Text1_") + n);
        Text2[i] = placed(new QLineEdit(heDesign[i]), page, 106, y, 40, 22, QStringLiteral("Text2_") + n);
        Text3[i] = placed(new QLineEdit(QStringLiteral("MOD")), page, 150, y, 50, 22, QStringLiteral("Text3_") + n);
        Text4[i] = placed(new QLineEdit(QStringLiteral("PPO2")), page, 204, y, 42, 22, QStringLiteral("Text4_") + n);
        lblEan[i] = caption(page, QString(), 254, y + 1, 34, 20, QStringLiteral("lblEan_") + n);
        Check1[i] = placed(new QCheckBox, page, 300, y, 22, 22, QStringLiteral("Check1_") + n);
        Option1[i] = placed(new QRadioButton, page, 342, y, 22, 22, QStringLiteral("Option1_") + n);
        Text1[i]->setToolTip(mixTip);
        Text2[i]->setToolTip(mixTip);
        Text4[i]->setToolTip(QStringLiteral("Partial Pressure of oxygen at MOD"));
        Check1[i]->setToolTip(QStringLiteral(
            "Select gases to be used on this dive. Allselected gasses will be used in decompression look ahead, so only select actual gasses that will be used."));
        Option1[i]->setToolTip(QStringLiteral("Select gas used to start dive with"));
        for (QLineEdit *box : {Text1[i], Text2[i], Text3[i], Text4[i]}) {
            box->setAlignment(Qt::AlignRight);
            setBackColor(box, colorFromBgr(GasBoxNormalColour));
        }
        lblEan[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Gas 0 starts both active and as the starting gas, so the window never opens with no active
    // gas.
    Check1[0]->setChecked(true);
    Option1[0]->setChecked(true);
}

void SettingsWindow::buildDetailPanel(QWidget *page)
{
    panel(page, 380, 4, 250, 360, QStringLiteral("Gas mix"));
    // Legend of the bar: O2 from the top, He from the bottom, nitrogen between.
    const struct { const char *text; unsigned int colour; int y; } legend[] = {
        {"Oxygen", 0xFFFFFF, 34}, {"Nitrogen", 0x00FF00, 56}, {"Helium", 0x0080FF, 78}};
    for (const auto &l : legend) {
        auto *swatch = new QFrame(page);
        swatch->setGeometry(392, l.y + 3, 14, 14);
        swatch->setFrameShape(QFrame::Box);
        setBackColor(swatch, colorFromBgr(l.colour));
        caption(page, QString::fromLatin1(l.text), 412, l.y, 80);
    }

    // The bar's place and size are given in twips and converted to pixels. Shape7[1] (nitrogen)
    // always fills the whole bar; ShowGasDetail resizes the O2 shape from the top and the He shape
    // from the bottom over it.
    const int barLeft = twipsToPixels(7200);
    const int barTop = twipsToPixels(BarTop);
    const int barWidth = twipsToPixels(375);
    const int barHeight = twipsToPixels(BarHeight);
    const unsigned int colours[3] = {0xFFFFFF, 0x00FF00, 0x0080FF};
    for (int k = 0; k < 3; ++k) {
        Shape7[k] = placed(new QFrame, page, barLeft, barTop, barWidth, barHeight,
                           QStringLiteral("Shape7_%1").arg(k));
        Shape7[k]->setFrameShape(QFrame::Box);
        setBackColor(Shape7[k], colorFromBgr(colours[k]));
    }
    // Raising O2 and He puts both above the nitrogen shape, so nitrogen shows only between them.
    Shape7[0]->raise();
    Shape7[2]->raise();
    lblgasgraph = caption(page, QString(), barLeft + barWidth + 8, barTop, 24, 80,
                          QStringLiteral("lblgasgraph"));
    lblgasgraph->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    QFont big = lblgasgraph->font();
    big.setBold(true);
    lblgasgraph->setFont(big);

    // The O2 slider sits left of the bar and the He slider right of it.
    const int sliderX[2] = {barLeft - 66, barLeft + barWidth + 46};
    const char *names[2] = {"O2", "He"};
    for (int k = 0; k < 2; ++k) {
        caption(page, QString::fromLatin1(names[k]), sliderX[k] + 2, barTop - 48, 24);
        Slider1[k] = placed(new QSlider(Qt::Vertical), page, sliderX[k], barTop, 24, barHeight,
                            QStringLiteral("Slider1_%1").arg(k));
        Slider1[k]->setRange(0, 100);
        Slider1[k]->setInvertedAppearance(false);
    }
    // Five up/down pairs are created here. Indices 0 to 2 are placed by buildSettings beside the
    // set-point, screen-saver and home boxes; indices 3 and 4 are placed below, above and under
    // the O2 and He sliders. Command3_Click and Command4_Click read the index the same way.
    for (int k = 0; k < 5; ++k) {
        Command3[k] = new QToolButton(page);
        Command3[k]->setObjectName(QStringLiteral("Command3_%1").arg(k));
        Command3[k]->setArrowType(Qt::UpArrow);
        Command4[k] = new QToolButton(page);
        Command4[k]->setObjectName(QStringLiteral("Command4_%1").arg(k));
        Command4[k]->setArrowType(Qt::DownArrow);
    }
    for (int k = 0; k < 2; ++k) {
        Command3[3 + k]->setGeometry(sliderX[k], barTop - 26, 24, 22);
        Command4[3 + k]->setGeometry(sliderX[k], barTop + barHeight + 4, 24, 22);
    }
}

void SettingsWindow::buildSettings(QWidget *page)
{
    panel(page, 4, 308, 372, 170, QStringLiteral("System settings"));
    const QStringList names{"Backlight", "Dive Gas", "Last Stop", "CNS", "Safety",
                            "PPO2 Set Point", "Screen Saver secs", "Home timeout secs", "Units"};
    const QList<QStringList> items{
        {"Off", "DTimed", "Timed", "On", "DOn"},
        {"Air", "1", "2", "3", "4", "5", "6", "7", "8", "9"},
        {"3m", "6m", "4.5m"},
        {"10ft", "20ft", "15ft"},
        {"80%", "90%", "100%", "110%", "120%", "130%", "140%"},
        {"0%", "10%", "20%", "30%", "40%", "50%"}};
    // The row of each list: List1[2] (metres) and List1[3] (feet) share row 2, and setUnits shows
    // only one of them.
    const int listRow[6] = {0, 1, 2, 2, 3, 4};
    // Label19 0 to 4 caption the list rows; 5 to 7 caption the three boxes placed further down.
    for (int k = 0; k < 5; ++k)
        Label19[k] = caption(page, names[k], 12, 332 + 26 * k, 76, 20, QStringLiteral("Label19_%1").arg(k));
    for (int k = 0; k < 6; ++k) {
        List1[k] = placed(new QComboBox, page, 90, 330 + 26 * listRow[k], 84, 24,
                          QStringLiteral("List1_%1").arg(k));
        List1[k]->addItems(items[k]);
        // Index -1 leaves each list blank until a record or the tick selects an item.
        // currentIndexChanged is connected only later, so this write runs no reaction.
        List1[k]->setCurrentIndex(-1);
    }

    const QStringList checks{"Big Graphics", "HUD HI", "Silent mode", "Closed Circuit"};
    for (int k = 0; k < 4; ++k)
        Check2[k] = placed(new QCheckBox(checks[k]), page, 190, 330 + 24 * k, 120, 22,
                           QStringLiteral("Check2_%1").arg(k));
    Label12[0] = caption(page, names[8], 190, 430, 40, 20, QStringLiteral("Label12_0"));
    Label12[1] = caption(page, QString(), 234, 430, 70, 20, QStringLiteral("Label12_1"));
    QFont bold = Label12[1]->font();
    bold.setBold(true);
    Label12[1]->setFont(bold);

    panel(page, 380, 368, 250, 110, QString());
    // Pointers to the member pointers let one loop create and store the three boxes.
    QLineEdit **boxes[3] = {&sptext, &ScreenSaveText, &HomeText};
    const char *boxNames[3] = {"sptext", "ScreenSaveText", "HomeText"};
    const char *design[3] = {"1.40", "120", "30"};
    for (int k = 0; k < 3; ++k) {
        const int y = 376 + 30 * k;
        Label19[5 + k] = caption(page, names[5 + k], 388, y + 2, 120, 20,
                                 QStringLiteral("Label19_%1").arg(5 + k));
        *boxes[k] = placed(new QLineEdit(QString::fromLatin1(design[k])), page, 512, y, 48, 22,
                           QString::fromLatin1(boxNames[k]));
        (*boxes[k])->setAlignment(Qt::AlignRight);
        // The down arrow sits to the left of the up arrow beside each box.
        Command4[k]->setGeometry(566, y, 24, 22);
        Command3[k]->setGeometry(594, y, 24, 22);
    }
}

void SettingsWindow::buildStatus(QWidget *page)
{
    Command1 = placed(new QPushButton(QStringLiteral("Update QK/Corva")), page, 8, 486, 140, 30,
                      QStringLiteral("Command1"));
    Picture1 = placed(new ClickLabel, page, 160, 486, 30, 30, QStringLiteral("Picture1"));
    Picture1->setPixmap(style()->standardPixmap(QStyle::SP_BrowserReload));
    Picture1->setAlignment(Qt::AlignCenter);
    Picture1->setToolTip(QStringLiteral("Refresh display if connected to QK/Corva"));
    Picture1->setCursor(Qt::PointingHandCursor);
    Label15 = placed(new ClickLabel(QStringLiteral("Refesh")), page, 192, 492, 60, 20,
                     QStringLiteral("Label15"));
    Label15->setCursor(Qt::PointingHandCursor);

    // Label7 shows the link's status caption and colour, which the tick fills in each second.
    Label7 = caption(page, QString(), 262, 490, 130, 22, QStringLiteral("Label7"));
    Label7->setFrameShape(QFrame::Panel);
    Label7->setFrameShadow(QFrame::Sunken);
    Label7->setAlignment(Qt::AlignCenter);
    Label7->setAutoFillBackground(true);
    Label22 = caption(page, QStringLiteral("TYPE"), 398, 490, 100, 22, QStringLiteral("Label22"));
    Label22->setAlignment(Qt::AlignCenter);
    QFont bold = Label22->font();
    bold.setBold(true);
    Label22->setFont(bold);
    Label20 = caption(page, QStringLiteral("TIME"), 8, 524, 200, 20, QStringLiteral("Label20"));
    // Label14 shows the K field of the record last parsed or opened.
    Label14 = caption(page, QString(), 500, 490, 126, 22, QStringLiteral("Label14"));
    Label14->setToolTip(QStringLiteral("Clock value of the record last read"));
    Label14->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void SettingsWindow::buildReadings(QWidget *page)
{
    // The readings panel starts at x = 640, right of the detail panel.
    const int x0 = 640;
    panel(page, x0 - 4, 4, 168, 540, QStringLiteral("Live readings"));
    // Caption, first label, second label (a pair shares its place: metric or imperial shows).
    const struct { const char *text; int a; int b; bool pair; } rows[] = {
        {"Depth", 0, 1, true},   {"Mode", 2, -1, false},   {"PPO2", 3, -1, false},
        {"Mark", 4, -1, false},  {"Temp", 5, 6, true},     {"Ceiling", 7, 8, true},
        {"Battery", 9, 10, false}, {"Cyl 1", 11, 12, true}, {"Cyl 2", 13, 14, true},
        {"Stop", 19, 20, true}};
    // Each row places label a; label b goes on the same spot when the row is a pair (only one of
    // the two is shown at a time), or 50 pixels to the right otherwise (Battery).
    int y = 28;
    int k = 0;
    for (const auto &r : rows) {
        Label17[k] = caption(page, QString::fromLatin1(r.text), x0, y, 56, 20,
                             QStringLiteral("Label17_%1").arg(k));
        ++k;
        Label16[r.a] = caption(page, QStringLiteral("0.00"), x0 + 58, y, 48, 20);
        if (r.b >= 0)
            Label16[r.b] = caption(page, QStringLiteral("0.00"), r.pair ? x0 + 58 : x0 + 108, y, 48, 20);
        y += 22;
    }
    // Label16 indices: 0 to 14 and 19 to 20 come from the rows, 15 to 18 are the sensor values, 21
    // to 30 are the alarms, 31 in all.
    Label17[k++] = caption(page, QStringLiteral("Sensors"), x0, y, 56, 20);
    y += 20;
    const char *cols[4] = {"a", "b", "c", "avg"};
    for (int c = 0; c < 4; ++c) {
        Label18[c] = caption(page, QString::fromLatin1(cols[c]), x0 + 4 + 38 * c, y, 36, 18,
                             QStringLiteral("Label18_%1").arg(c));
        Label16[15 + c] = caption(page, QStringLiteral("0.00"), x0 + 4 + 38 * c, y + 18, 36, 20);
    }
    y += 44;
    Label17[k++] = caption(page, QStringLiteral("Alarms"), x0, y, 100, 20);
    y += 20;
    for (int i = 21; i <= 30; ++i) {
        Label16[i] = caption(page, QString(), x0, y, 156, 20);
        setForeColor(Label16[i], colorFromBgr(0x0000C0));
        y += 20;
    }
    // The last alarm label starts hidden.
    Label16[30]->hide();
    // The names are set in one pass here because the row loop creates its labels without names.
    for (int i = 0; i < 31; ++i)
        Label16[i]->setObjectName(QStringLiteral("Label16_%1").arg(i));
}

// Copies the text and visibility of the first ReadingsLabelCount labels. isHidden reports an
// explicit hide, so the copy is correct even while the window itself is not shown.
ReadingsPanel SettingsWindow::readingsPanel() const
{
    ReadingsPanel panel;
    for (int i = 0; i < ReadingsLabelCount; ++i) {
        panel.text[std::size_t(i)] = Label16[std::size_t(i)]->text();
        panel.visible[std::size_t(i)] = !Label16[std::size_t(i)]->isHidden();
    }
    return panel;
}

// Writes a snapshot back into the labels and the status label, then widens the window to
// ReadingsWidth so the readings panel shows.
void SettingsWindow::showReadings(const ReadingsPanel &panel, const QString &status, const QColor &statusColour)
{
    for (int i = 0; i < ReadingsLabelCount; ++i) {
        Label16[std::size_t(i)]->setText(panel.text[std::size_t(i)]);
        Label16[std::size_t(i)]->setVisible(panel.visible[std::size_t(i)]);
    }
    Label7->setText(status);
    setBackColor(Label7, statusColour);
    setWidthTwips(ReadingsWidth);
}

void SettingsWindow::buildDebug(QWidget *page)
{
    const int x0 = 812;
    // The debug boxes lie beyond x = 812 and are seen only at DebugWidth. Text7 is the record,
    // Text6 the gas part, Text8[0] the parse buffer and Text8[1] the record received.
    Text7 = placed(new RecordBox, page, x0, 6, 290, 74, QStringLiteral("Text7"));
    Text6 = placed(new RecordBox, page, x0, 84, 290, 50, QStringLiteral("Text6"));
    for (int k = 0; k < 2; ++k)
        Text8[k] = placed(new RecordBox, page, x0, 138 + 56 * k, 290, 52, QStringLiteral("Text8_%1").arg(k));
    for (int k = 0; k < SettingsFieldCount; ++k) {
        const int y = 250 + 18 * k;
        const SettingsField &f = SettingsFields[k];
        // One row per settings field: its letter, its width and, in Text15, the value
        // RefreshRecord last wrote for it.
        Label11[k] = caption(page, QString(QLatin1Char(f.letter)), x0, y, 18, 16, QStringLiteral("Label11_%1").arg(k));
        Label13[k] = caption(page, QString::number(f.width), x0 + 20, y, 22, 16, QStringLiteral("Label13_%1").arg(k));
        Text15[k] = placed(new QLineEdit, page, x0 + 44, y, 110, 17, QStringLiteral("Text15_%1").arg(k));
    }
    Command2 = placed(new QPushButton(QStringLiteral("Command2")), page, x0 + 170, 250, 110, 28,
                      QStringLiteral("Command2"));
}

void SettingsWindow::connectReactions()
{
    // Value-change signals: the program's own writes run the same reactions as the user's.
    for (int i = 0; i < GasCount; ++i) {
        connectGuarded(Text1[i], &QLineEdit::textChanged, this, [this, i] { Text1_Change(i); });
        connectGuarded(Text2[i], &QLineEdit::textChanged, this, [this, i] { Text2_Change(i); });
        connectGuarded(Text3[i], &QLineEdit::textChanged, this, [this, i] { Text3_Change(i); });
        connectGuarded(Text4[i], &QLineEdit::textChanged, this, [this, i] { Text4_Change(i); });
        connectGuarded(Check1[i], &QCheckBox::stateChanged, this, [this, i] { Check1_Click(i); });
        // toggled fires for the radio turned off as well as the one turned on; acting only on `on`
        // gives one reaction per change of starting gas.
        connectGuarded(Option1[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                guard([&] { Option1_Click(i); });
        });
    }
    connectGuarded(Text5, &QLineEdit::textChanged, this, [this] { Text5_Change(); });
    for (int k = 0; k < 2; ++k)
        connectGuarded(Slider1[k], &QSlider::valueChanged, this, [this, k] { Slider1_Change(k); });
    for (int k = 0; k < 5; ++k) {
        connectGuarded(Command3[k], &QToolButton::clicked, this, [this, k] { Command3_Click(k); });
        connectGuarded(Command4[k], &QToolButton::clicked, this, [this, k] { Command4_Click(k); });
    }
    for (int k = 0; k < 6; ++k)
        connectGuarded(List1[k], &QComboBox::currentIndexChanged, this, [this, k] { List1_Click(k); });
    connectGuarded(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connectGuarded(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connectGuarded(Picture1, &ClickLabel::clicked, this, [this] { Picture1_Click(); });
    connectGuarded(Label15, &ClickLabel::clicked, this, [this] { Label15_Click(); });
}

// The window's width is kept in twips; the height stays as it is.
void SettingsWindow::setWidthTwips(int twips)
{
    resize(twipsToPixels(twips), height());
}

int SettingsWindow::widthTwips() const
{
    return pixelsToTwips(width());
}

// ---- Loading and closing ----------------------------------------------------------------------

void SettingsWindow::formLoad()
{
    AppState &s = app();
    // Its place, and an empty record box until the record is read below.
    move(twipsToPixels(2955), twipsToPixels(760));
    Text7->setText(QString());
    // The maximum PPO2 box's reaction computes the MODs of the design gases and rebuilds the gas
    // part, which replaces GasData: the gas table the last closing left is taken before.
    const QString storedGasData = s.GasData;
    MaxPPO2 = 1.4;
    SurfacePressure = 1.0000000000001;
    DepthPerBar = 10.0;
    // This write runs Text5_Change, which runs RecalcMods and may rebuild the gas part into
    // GasData. That is why storedGasData was taken first.
    Text5->setText(QString::number(MaxPPO2));
    // The gas table from the stored gas data when there is any, else the design gases' MODs.
    if (storedGasData.size() > 161) {
        s.GasData = storedGasData;
        gas_openupdate();
    }
    else
        RecalcMods();
    // A Varrowen always has its first bailout gas active; each gas's boxes follow its active
    // box, and the rows are labelled for the instrument type.
    if (s.ProductType == QLatin1String("VARR"))
        Check1[5]->setChecked(true);
    for (int i = 0; i < GasCount; ++i) {
        // It is called directly because setChecked emits stateChanged only on a change. The direct
        // call enables or disables every row's boxes to match its active box.
        Check1_Click(i);
        if (s.ProductType == QLatin1String("VARR"))
            Label1[i]->setText((i > 4 ? QStringLiteral("OCB ") : QStringLiteral("DIL ")) + QString::number(i));
        else
            Label1[i]->setText(QStringLiteral("Gas ") + QString::number(i));
    }
    // The program's units, and the narrow window without the debug boxes.
    if (s.DisplayUnits == QLatin1String("metre"))
        mnuMeters_Click();
    else
        mnuFeet_Click();
    // Starts the window narrow, without the debug boxes.
    mnuDebugOff_Click();
    // The record, and the settings it holds (the units stay with DisplayUnits).
    skipOnError([this] {
        Text7->setText(loadRecordText(programFolder()));
        applySavedSettings();
    });
    // The units word the tick compares with the program's units.
    Label12[1]->setText(s.DisplayUnits);
}

// Puts the settings fields of an opened record into their controls, in the record's order; the
// units field only when `withUnits` (the saved settings keep following DisplayUnits). The check
// boxes are two-state: "0" clears them, "1" ticks them, and so does the "2" that a box ticked in
// earlier versions of the window wrote.
void SettingsWindow::applyOpenedSettings(const OpenedSettings &o, bool withUnits)
{
    // The fields are applied in the record's order, K to X; a field the parser did not reach is
    // nullopt and leaves its control as it is.
    if (o.k)
        Label14->setText(*o.k);
    if (o.startGas)
        Option1[*o.startGas]->setChecked(true);
    if (o.backlightIndex)
        List1[0]->setCurrentIndex(*o.backlightIndex);
    // The same index is used for both last-stop lists, which list their metric and imperial
    // choices in matching order.
    if (o.lastStopIndex) {
        List1[2]->setCurrentIndex(*o.lastStopIndex);
        List1[3]->setCurrentIndex(*o.lastStopIndex);
    }
    if (o.hudHi)
        Check2[1]->setChecked(*o.hudHi != 0);
    if (o.setPoint)
        sptext->setText(*o.setPoint);
    if (o.silent)
        Check2[2]->setChecked(*o.silent != 0);
    if (o.bigGraphics)
        Check2[0]->setChecked(*o.bigGraphics != 0);
    // Units are applied through the menu handler, which runs setUnits and so recomputes the MODs.
    if (withUnits && o.metric) {
        if (*o.metric)
            mnuMeters_Click();
        else
            mnuFeet_Click();
    }
    if (o.cnsIndex)
        List1[4]->setCurrentIndex(*o.cnsIndex);
    if (o.safetyIndex)
        List1[5]->setCurrentIndex(*o.safetyIndex);
    if (o.screenSaver)
        ScreenSaveText->setText(*o.screenSaver);
    if (o.homeTimeout)
        HomeText->setText(*o.homeTimeout);
    if (o.closedCircuit)
        Check2[3]->setChecked(*o.closedCircuit != 0);
}

void SettingsWindow::applySavedSettings()
{
    // Only a record of exactly GasRecordLength characters is parsed; anything else leaves the
    // controls at their design values.
    if (Text7->text().size() != GasRecordLength)
        return;
    // Parsed as a profile (source 0). The record box's text is converted to Latin-1 bytes because
    // openRecord works on file bytes.
    const OpenedRecord r = openRecord(Text7->text().toLatin1(), 0);
    if (!r.applies)
        return;
    // With the flag set, each list change inside applyOpenedSettings does not start a tick of its
    // own.
    const QScopedValueRollback<bool> loading(m_loadingSettings, true);
    applyOpenedSettings(r.settings, false);
}

void SettingsWindow::formUnload()
{
    // The timer is stopped first so no tick runs while the window closes.
    Timer5->stop();
    AppState &s = app();
    // Saves Text7 as the tick last refreshed it; a failed write is skipped so closing goes on.
    skipOnError([this] { SaveLastGasFile(); });
    BuildGasRecord();
    // GasData takes the hand-over text, so the next formLoad restores the table from it.
    s.GasData = Text6->text();
    // The link's data box receives the record with ESC appended.
    if (SettingsLink *link = settingsLink())
        link->setDataBox(Text7->text() + kEsc);
}

void SettingsWindow::mnuExit_Click()
{
    // The link window is shown before this window unloads.
    if (SettingsLink *link = settingsLink())
        link->show();
    unloadMe();
}

void SettingsWindow::mnuDebug_Click()
{
    // Widens the window to show the debug boxes and keeps the View menu's two checks exclusive.
    setWidthTwips(DebugWidth);
    mnuDebug->setChecked(true);
    mnuDebugOff->setChecked(false);
}

void SettingsWindow::mnuDebugOff_Click()
{
    setWidthTwips(NormalWidth);
    mnuDebug->setChecked(false);
    mnuDebugOff->setChecked(true);
}

// ---- The tick -------------------------------------------------------------------------------

MsgAnswer SettingsWindow::tickBox(const QString &text, MsgButtons buttons, const QString &title)
{
    // No tick runs while this box is open: the tick's own boxes, and those the tick would repeat.
    const QScopedValueRollback<bool> open(m_tickBoxOpen, true);
    // A modal box keeps the event loop, and with it the timer, running; m_tickBoxOpen makes each
    // such tick return at once.
    return msgBox(text, buttons, title);
}

void SettingsWindow::List1_Click(int)
{
    if (m_loadingSettings)
        return;
    // A list change runs the tick at once, so the record takes the new choice without waiting a
    // second.
    Timer5_Timer();
}

void SettingsWindow::Timer5_Timer()
{
    // A box of the tick is open, or a nested tick already runs inside a nested one.
    if (m_tickBoxOpen || m_tickDepth > 1)
        return;
    // The rollback increments the depth for this tick and restores it on every return path.
    const QScopedValueRollback<int> depth(m_tickDepth, m_tickDepth + 1);
    AppState &s = app();
    // Nothing while dives are imported.
    if (s.ImportRunning)
        return;
    // While shown: the record, the starting gas kept active and shown, the units, the clock.
    if (isVisible()) {
        // Each step has its own skipOnError, so one failing step does not stop the steps after it.
        skipOnError([this] { BuildGasRecord(); });
        bool detailInactive = false;
        // True when the gas shown in the detail panel is not active; the starting gas's detail
        // then replaces it.
        skipOnError([&] { detailInactive = Check1[CurrentGas]->checkState() != Qt::Checked; });
        skipOnError([&] {
            for (int i = 0; i < GasCount; ++i) {
                if (!Option1[i]->isChecked())
                    continue;
                // The Dive Gas list follows the starting-gas radio. The write runs List1_Click,
                // which starts a nested tick at depth 1.
                if (List1[1]->currentIndex() != i)
                    List1[1]->setCurrentIndex(i);
                // The starting gas is always kept active.
                Check1[i]->setChecked(true);
                if (detailInactive)
                    ShowGasDetail(i);
                break;
            }
        });
        skipOnError([&] {
            // DisplayUnits changed elsewhere: the label takes it and the matching menu handler
            // applies the units.
            if (Label12[1]->text() != s.DisplayUnits) {
                Label12[1]->setText(s.DisplayUnits);
                if (s.DisplayUnits == QLatin1String("metre"))
                    mnuMeters_Click();
                else
                    mnuFeet_Click();
            }
        });
        skipOnError([this] {
            // The C locale keeps the month names the same whatever the system's locale.
            Label20->setText(QLocale::c().toString(QDateTime::currentDateTime(),
                                                   QStringLiteral("MMM dd yyyy  hh:mm:ss")));
        });
        // Runs last, so the record takes every control as this tick has left it.
        skipOnError([this] { RefreshRecord(); });
    }
    // The link's status.
    SettingsLink *link = settingsLink();
    if (!link)
        return;
    skipOnError([&] {
        Label7->setText(link->statusCaption());
        setBackColor(Label7, link->statusColour());
    });
    // Connected: the instrument type, asked of the user when the instrument does not say it,
    // and the type's rules.
    if (Label7->text() != QLatin1String("Connected"))
        return;
    // detectType dereferences the link without a check; here the link is known to be present.
    skipOnError([this] { detectType(); });
    skipOnError([&] {
        // The questions come in turn, and the first Yes decides the type; three No answers give
        // QK3. On later ticks the type is no longer OTHER unless detectType sets it so, and the
        // type rules are applied instead.
        if (s.ProductType == QLatin1String("OTHER") && !link->refreshRunning()) {
            const QString title = QStringLiteral("Product Type");
            if (tickBox(QStringLiteral("Are you connecting to a Varrowen LSS?"), MsgButtons::YesNo, title) == MsgAnswer::Yes)
                s.ProductType = QStringLiteral("VARR");
            else if (tickBox(QStringLiteral("Are you connecting to a Zemo or Tarn mode QK"), MsgButtons::YesNo, title) == MsgAnswer::Yes)
                s.ProductType = QStringLiteral("ZEMO");
            else if (tickBox(QStringLiteral("Are you connecting to an Corvanthe"), MsgButtons::YesNo, title) == MsgAnswer::Yes)
                s.ProductType = QStringLiteral("CORVA");
            else
                s.ProductType = QStringLiteral("QK3");
        } else {
            applyTypeRules();
        }
    });
}

void SettingsWindow::detectType()
{
    AppState &s = app();
    // Called only from the tick, after its check that a link is installed.
    const QString text = settingsLink()->receivedText();
    const struct { const char *found; const char *type; } marks[] = {
        {"QK3", "QK3"}, {"QKX", "QKX"}, {"2010", "QKX"}, {"VARR", "VARR"}, {"ZEMO", "ZEMO"}};
    // Every mark is tested and later ones override earlier ones: a text holding both "QK3" and
    // "VARR" gives VARR. "2010" also gives QKX.
    for (const auto &m : marks)
        if (text.contains(QLatin1String(m.found)))
            s.ProductType = QString::fromLatin1(m.type);
    static const QHash<QString, QString> names{
        {"OTHER", "Type"}, {"QK3", "QK"}, {"QKX", "QKx"}, {"VARR", "Varrowen"},
        {"ZEMO", "Zemo Gas Mode"}, {"CORVA", "Corvanthe"}};
    // A type missing from the table leaves the label's text as it was.
    Label22->setText(names.value(s.ProductType, Label22->text()));
}

void SettingsWindow::applyTypeRules()
{
    const QString type = app().ProductType;
    // Every box is enabled first, so the rules of a type seen earlier do not linger.
    for (int i = 0; i < GasCount; ++i) {
        Check1[i]->setEnabled(true);
        Option1[i]->setEnabled(true);
    }
    // Varrowen: rows 0 to 4 are diluents and 5 to 9 bailout gases, and only a diluent can be the
    // starting gas.
    if (type == QLatin1String("VARR")) {
        for (int i = 0; i < GasCount; ++i)
            Label1[i]->setText((i > 4 ? QStringLiteral("OCB ") : QStringLiteral("DIL ")) + QString::number(i));
        for (int i = 5; i < GasCount; ++i)
            Option1[i]->setEnabled(false);
    }
    // Zemo: gases 4 to 9 can neither be made active nor chosen as the starting gas.
    if (type == QLatin1String("ZEMO")) {
        for (int i = 4; i < GasCount; ++i) {
            Check1[i]->setEnabled(false);
            Option1[i]->setEnabled(false);
        }
    }
    if (type == QLatin1String("VARR")) {
        int active = 0;
        for (QCheckBox *c : Check1)
            active += c->checkState() == Qt::Checked;
        // Example: only gas 0 active gives 1. Gas 5 is then ticked, which makes 2. m_varrRetick[5]
        // makes the Check1_Click that setChecked runs skip its own count and message.
        if (active < 2) {
            tickBox(kVarrowenRule, MsgButtons::Ok);
            m_varrRetick[5] = true;
            Check1[5]->setChecked(true);
            m_varrRetick[5] = false;
            for (QLineEdit *box : {Text1[5], Text2[5], Text3[5]})
                box->setEnabled(true);
        }
    }
}

// ---- Record -----------------------------------------------------------------------------------

GasRow SettingsWindow::gasRow(int i) const
{
    // The row as the calculations read it: the three box texts as typed, and active only when
    // fully checked.
    GasRow row;
    row.o2 = Text1[i]->text();
    row.he = Text2[i]->text();
    row.mod = Text3[i]->text();
    row.active = Check1[i]->checkState() == Qt::Checked;
    return row;
}

std::optional<int> SettingsWindow::selectedStartingGas() const
{
    // Returns the first checked radio, or nullopt when none is checked.
    for (int i = 0; i < GasCount; ++i)
        if (Option1[i]->isChecked())
            return i;
    return std::nullopt;
}

void SettingsWindow::BuildGasRecord()
{
    GasTable table;
    for (int i = 0; i < GasCount; ++i)
        table[i] = gasRow(i);
    const GasPartBuild build = buildGasPart(table, DepthPerBar);
    // NoActiveGas shows its message and Kept changes nothing; in both cases GasPart, Text6 and
    // GasData stay as they were.
    switch (build.outcome) {
    case GasPartBuild::Outcome::NoActiveGas:
        tickBox(build.message, MsgButtons::Ok);
        return;
    case GasPartBuild::Outcome::Kept:
        return;
    case GasPartBuild::Outcome::Built:
        break;
    }
    GasPart = build.gasPart;
    // Text6 shows the hand-over form of the gas part, while GasData takes the part itself.
    Text6->setText(gasPartHandOver(GasPart));
    app().GasData = GasPart;
}

void SettingsWindow::RefreshRecord()
{
    SettingsControls c;
    // Each list's index is passed as it is; -1 means that no item is selected.
    c.backlightIndex = List1[0]->currentIndex();
    c.startGasIndex = List1[1]->currentIndex();
    c.lastStopMetricIndex = List1[2]->currentIndex();
    c.lastStopImperialIndex = List1[3]->currentIndex();
    c.cnsIndex = List1[4]->currentIndex();
    c.safetyIndex = List1[5]->currentIndex();
    // The boxes are two-state and their fields hold "0" or "1".
    c.bigGraphics = Check2[0]->isChecked() ? 1 : 0;
    c.hudHi = Check2[1]->isChecked() ? 1 : 0;
    c.silent = Check2[2]->isChecked() ? 1 : 0;
    c.closedCircuit = Check2[3]->isChecked() ? 1 : 0;
    c.setPoint = sptext->text();
    c.screenSaver = ScreenSaveText->text();
    c.homeTimeout = HomeText->text();
    // The field values are worked out for the program's units and the current time.
    const bool metric = app().DisplayUnits == QLatin1String("metre");
    const RecordRefresh r = refreshRecord(
        Text7->text(), settingsFieldValues(c, metric, QDateTime::currentDateTime()), GasPart);
    // refreshRecord rewrites the current record with the new field values and the gas part. Text15
    // shows only the fields it reports as written; the others keep their last value.
    Text7->setText(r.record);
    for (int k = 0; k < SettingsFieldCount; ++k)
        if (r.written[k])
            Text15[k]->setText(*r.written[k]);
}

// ---- Files ------------------------------------------------------------------------------------

void SettingsWindow::SaveLastGasFile()
{
    // saveLastGasFile throws std::runtime_error on failure; formUnload runs this through
    // skipOnError.
    saveLastGasFile(programPath(QStringLiteral("gdatalast.mit")), Text7->text());
}

void SettingsWindow::SaveLastRecFile()
{
    // Writes the record received (Text8[1]). The bytes carry the default record when the text
    // holds 100 characters or fewer.
    saveLastRecordFile(programPath(QStringLiteral("gdatalastrec.mit")), Text8[1]->text());
}

void SettingsWindow::mnuOpen_Click()
{
    int source = 0;
    // Source 0 means a profile chosen by the user. It is a variable because mnuopensource takes it
    // by reference.
    mnuopensource(source);
}

void SettingsWindow::mnuSave_Click()
{
    // Rebuilds the gas part first, so GasData and Text6 match the table. The file itself takes
    // Text7 as the tick last refreshed it.
    BuildGasRecord();
    FileDialogRequest request;
    request.filter = kFilter;
    request.initialFolder = programFolder();
    const QString path = dialogs().saveFile(request);
    // An empty path means the dialog was cancelled; nothing is written.
    if (path.isEmpty())
        return;
    try {
        saveProfileFile(path, Text7->text());
    } catch (const std::exception &) {
        msgBox(QStringLiteral("The profile could not be written to ") + path);
    }
}

void SettingsWindow::showSettingsRecord(const QString &record)
{
    // readSettingsRecord later saves and parses whatever this box holds.
    Text8[1]->setText(record);
}

void SettingsWindow::readSettingsRecord()
{
    // Source 1 selects the received record and its error message.
    int source = 1;
    mnuopensource(source);
}

void SettingsWindow::mnuopensource(int &Source)
{
    AppState &s = app();
    QString path;
    // The received text is first written to gdatalastrec.mit and then parsed back from that file.
    // If the write fails, the error message is shown and nothing is parsed.
    if (Source == 1) {
        try {
            SaveLastRecFile();
        } catch (const std::exception &) {
            msgBox(errorInFileText(Source));
            return;
        }
        path = programPath(QStringLiteral("gdatalastrec.mit"));
    } else {
        FileDialogRequest request;
        request.filter = kFilter;
        request.initialFolder = programFolder();
        path = dialogs().openFile(request);
        if (path.isEmpty())
            return;
    }
    const OpenedRecord r = openRecordFile(path, Source);
    // The parse buffer is shown whether or not the file applies.
    Text8[0]->setText(r.text);
    if (!r.applies) {
        // A refused file applies nothing: the table, the controls and GasData stay.
        for (const QString &m : r.messages)
            msgBox(m);
        return;
    }
    // GasData takes the whole parsed text, not just the gas part.
    s.GasData = r.text;
    // Only the gases the parse reached are written. Each write runs that box's reaction, as
    // connectReactions sets up; the MOD goes in as the field divided by 10, unrounded.
    for (int i = 0; i < int(r.gases.size()); ++i) {
        const OpenedGas &g = r.gases[i];
        Text1[i]->setText(QString::number(g.o2));
        Text2[i]->setText(QString::number(g.he));
        setHeliumColour(i, g.he > 0 ? GasBoxHeliumColour : GasBoxNormalColour);
        Text3[i]->setText(boxNumberText(g.mod));
        Check1[i]->setChecked(g.active);
        for (QLineEdit *box : {Text1[i], Text2[i], Text3[i]})
            box->setEnabled(g.active);
    }
    // The ten characters from position 162 (mid's counting) go to Label14 only when every gas was
    // parsed.
    if (r.gases.size() == std::size_t(GasCount))
        Label14->setText(mid(r.text, 162, 10));
    // A profile brings its own units, so withUnits is true here, unlike for the saved record at
    // load.
    applyOpenedSettings(r.settings, true);
    // The messages are shown after everything is applied, including the one that ended a failed
    // parse.
    for (const QString &m : r.messages)
        msgBox(m);
}

void SettingsWindow::gas_openupdate()
{
    AppState &s = app();
    // Text6 shows GasData even when the table is left unchanged.
    Text6->setText(s.GasData);
    const auto rows = gasOpenUpdate(s.GasData, DepthPerBar);
    // nullopt means GasData held too few characters or an unreadable gas, and the boxes keep their
    // values.
    if (!rows)
        return;
    for (int i = 0; i < GasCount; ++i) {
        const GasTableRow &g = (*rows)[i];
        Text1[i]->setText(QString::number(g.o2));
        Text2[i]->setText(QString::number(g.he));
        setHeliumColour(i, g.he > 0 ? GasBoxHeliumColour : GasBoxNormalColour);
        // Unlike mnuopensource, the MOD is written as a whole number, rounded by gasOpenUpdate for
        // the current DepthPerBar.
        Text3[i]->setText(QString::number(g.mod));
        Check1[i]->setChecked(g.active);
        for (QLineEdit *box : {Text1[i], Text2[i], Text3[i]})
            box->setEnabled(g.active);
        lblEan[i]->setText(QString::number(g.eand));
    }
}

void SettingsWindow::setHeliumColour(int i, unsigned int bgr)
{
    setBackColor(Text2[i], colorFromBgr(bgr));
}

// ---- Calculations -----------------------------------------------------------------------------

bool SettingsWindow::RecalcMods()
{
    GasTable table;
    for (int i = 0; i < GasCount; ++i)
        table[i] = gasRow(i);
    GasCalcContext ctx{MaxPPO2, SurfacePressure, DepthPerBar};
    // recalcMods works from the typed maximum PPO2; MaxPPO2 changes only when it reports
    // recomputed.
    const RecalcOutcome out = recalcMods(Text5->text(), table, selectedStartingGas(), ctx);
    if (out.recomputed)
        MaxPPO2 = out.maxPpo2;
    {
        // The results are written as they are: the boxes' own reactions would compute the same.
        const QScopedValueRollback<bool> quiet(m_quiet, true);
        // ShowGasDetail runs for each row, so the bar ends showing the last row until the starting
        // gas is shown below.
        for (int i = 0; i < int(out.rows.size()); ++i) {
            const RecalcRow &row = out.rows[i];
            Text3[i]->setText(row.modText);
            Text4[i]->setText(row.ppo2Text);
            if (row.marking.mark == GasMark::Ok)
                MarkGasOk(i);
            else
                MarkGasError(i);
            ShowGasDetail(i);
        }
    }
    // An incomplete recalculation returns false, and Text5_Change then shows its message.
    if (!out.completed())
        return false;
    if (out.rebuildRecord)
        BuildGasRecord();
    if (const std::optional<int> start = selectedStartingGas())
        ShowGasDetail(*start);
    return true;
}

bool SettingsWindow::ShowGasDetail(int gas)
{
    const GasCalcContext ctx{MaxPPO2, SurfacePressure, DepthPerBar};
    // nullopt means the row could not be read; callers treat false as a bad box.
    const std::optional<GasDetail> d = showGasDetail(gas, gasRow(gas), ctx);
    if (!d)
        return false;
    lblEan[gas]->setText(QString::number(d->eand));
    // Shape7[1] keeps the full bar, so its geometry gives the frame both other shapes are fitted
    // into.
    const QRect bar = Shape7[1]->geometry();
    Shape7[0]->setGeometry(bar.x(), bar.y(), bar.width(), twipsToPixels(d->o2Height));
    const int heHeight = twipsToPixels(d->heHeight);
    // The He shape is anchored at the bar's bottom: its top is the bottom minus its height.
    Shape7[2]->setGeometry(bar.x(), bar.y() + bar.height() - heHeight, bar.width(), heHeight);
    // QLabel breaks lines on LF, so the caption's CR LF pairs are turned into LF.
    lblgasgraph->setText(QString(d->caption).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    // The sliders and arrow buttons 3 and 4 act on CurrentGas from now on.
    CurrentGas = d->gas;
    // The flag stops Slider1_Change from writing the slider values back into the boxes.
    const QScopedValueRollback<bool> positioning(m_positioningSliders, true);
    Slider1[0]->setValue(d->o2Slider);
    Slider1[1]->setValue(d->heSlider);
    return true;
}

void SettingsWindow::MarkGasOk(int gas)
{
    // The MOD and PPO2 boxes are coloured together.
    setBackColor(Text3[gas], colorFromBgr(GasBoxNormalColour));
    setBackColor(Text4[gas], colorFromBgr(GasBoxNormalColour));
}

void SettingsWindow::MarkGasError(int gas)
{
    setBackColor(Text3[gas], colorFromBgr(GasBoxErrorColour));
    setBackColor(Text4[gas], colorFromBgr(GasBoxErrorColour));
}

void SettingsWindow::setUnits(bool metric)
{
    const UnitsSetting u = unitsSetting(metric);
    // DepthPerBar is set before RecalcMods, so the MODs are recomputed for the new units.
    DepthPerBar = u.depthPerBar;
    mnuMeters->setChecked(metric);
    mnuFeet->setChecked(!metric);
    // Label12[1] is not set here. The next tick finds it differing from DisplayUnits, updates it
    // and runs the same handler once more.
    app().DisplayUnits = u.displayUnits;
    RecalcMods();
    Label4->setText(u.modHeader);
    for (int i : u.shownReadings)
        Label16[i]->show();
    for (int i : u.hiddenReadings)
        Label16[i]->hide();
    // Only the last-stop list for the current units is shown.
    List1[2]->setVisible(u.lastStopList == 2);
    List1[3]->setVisible(u.lastStopList == 3);
}

void SettingsWindow::mnuMeters_Click()
{
    setUnits(true);
}

void SettingsWindow::mnuFeet_Click()
{
    setUnits(false);
}

// ---- Reactions of the gas table ---------------------------------------------------------------

namespace {

// Counts the nesting of the box reactions; a cascade deeper than the limit ends there.
class ReactionDepth {
public:
    // The count goes up on construction even when it is too deep, and the destructor lowers it
    // again, so every return restores it.
    explicit ReactionDepth(int &depth) : m_depth(depth) { ++m_depth; }
    ~ReactionDepth() { --m_depth; }
    bool tooDeep() const { return m_depth > kMaxReactionDepth; }
private:
    int &m_depth;
};

} // namespace

void SettingsWindow::Text1_Change(int i)
{
    // m_quiet is set while RecalcMods writes its results, so those writes run no reaction here.
    if (m_quiet)
        return;
    const ReactionDepth depth(m_reactionDepth);
    if (depth.tooDeep())
        return;
    const GasCalcContext ctx{MaxPPO2, SurfacePressure, DepthPerBar};
    const std::optional<double> o2 = cDbl(Text1[i]->text());
    bool ok = o2 && *o2 >= 0;
    // Example: 150 is replaced by "100". That write runs this reaction again, nested, which does
    // the work for 100, so the outer call returns.
    if (ok && *o2 > 100) {
        // An O2 above 100 is held at 100.
        Text1[i]->setText(QStringLiteral("100"));
        return;
    }
    // The PPO2 at the MOD is written only when both the O2 and MOD boxes hold text; a MOD that
    // cannot be read makes the change fail.
    if (ok && !Text3[i]->text().isEmpty() && !Text1[i]->text().isEmpty()) {
        const std::optional<double> mod = cDbl(Text3[i]->text());
        if (mod)
            Text4[i]->setText(boxNumberText(ppo2AtMod(*o2, *mod, ctx)));
        else
            ok = false;
    }
    if (ok) {
        const std::optional<double> he = cDbl(Text2[i]->text());
        if (!he)
            ok = false;
        else if (*o2 + *he > 100)
            Text2[i]->setText(QStringLiteral("0"));
        else
            setHeliumColour(i, GasBoxHeliumColour);
    }
    endGasBoxChange(i, Text1[i], ok);
}

// The end of a gas box's change reaction: the gas's detail when the box read well, otherwise the
// numbers-only message and the box back to 0 (an empty box is left to the user).
void SettingsWindow::endGasBoxChange(int i, QLineEdit *box, bool ok)
{
    if (ok)
        ok = ShowGasDetail(i);
    // Writing "0" runs the box's reaction again with a readable value. An empty box gets no
    // message.
    if (!ok && !box->text().isEmpty()) {
        msgBox(kNumbersOnly);
        box->setText(QStringLiteral("0"));
    }
}

void SettingsWindow::Text2_Change(int i)
{
    if (m_quiet)
        return;
    const ReactionDepth depth(m_reactionDepth);
    // An empty He box is left alone with no message.
    if (depth.tooDeep() || Text2[i]->text().isEmpty())
        return;
    const GasCalcContext ctx{MaxPPO2, SurfacePressure, DepthPerBar};
    const std::optional<double> he = cDbl(Text2[i]->text());
    // The upper bound keeps He within a 32-bit whole number.
    bool ok = he && *he >= 0 && *he <= 2147483647.0;
    if (ok && !Text1[i]->text().isEmpty() && !Text3[i]->text().isEmpty()) {
        const std::optional<double> o2 = cDbl(Text1[i]->text());
        const std::optional<double> mod = cDbl(Text3[i]->text());
        if (o2 && mod)
            Text4[i]->setText(boxNumberText(ppo2AtMod(*o2, *mod, ctx)));
        else
            ok = false;
    }
    if (ok) {
        // Only the exact text "0" gives the normal colour; any other reading goes through the O2
        // sum. Example: O2 21 with He 35 takes the helium colour, while O2 21 with He 90 has He
        // reset to "0".
        if (Text2[i]->text() == QLatin1String("0")) {
            setHeliumColour(i, GasBoxNormalColour);
        } else {
            const std::optional<double> o2 = cDbl(Text1[i]->text());
            if (!o2)
                ok = false;
            else if (*o2 + *he > 100)
                Text2[i]->setText(QStringLiteral("0"));
            else
                setHeliumColour(i, GasBoxHeliumColour);
        }
    }
    endGasBoxChange(i, Text2[i], ok);
}

void SettingsWindow::Text3_Change(int i)
{
    if (m_quiet)
        return;
    const ReactionDepth depth(m_reactionDepth);
    if (depth.tooDeep())
        return;
    const GasCalcContext ctx{MaxPPO2, SurfacePressure, DepthPerBar};
    // A MOD whose nearest whole number lies beyond 32 bits fails at once, before its PPO2 is
    // written, as a He beyond them does.
    const std::optional<double> typed = cDbl(Text3[i]->text());
    // Unreadable text passes this check and fails below when the MOD is read.
    bool ok = !typed || cLng(*typed).has_value();
    if (ok && !Text3[i]->text().isEmpty() && !Text1[i]->text().isEmpty()) {
        const std::optional<double> o2 = cDbl(Text1[i]->text());
        const std::optional<double> mod = cDbl(Text3[i]->text());
        if (o2 && mod)
            Text4[i]->setText(boxNumberText(ppo2AtMod(*o2, *mod, ctx)));
        else
            ok = false;
    }
    if (ok) {
        const std::optional<double> mod = cDbl(Text3[i]->text());
        if (!mod)
            ok = false;
        else if (markForMod(*mod))
            MarkGasError(i);
    }
    endGasBoxChange(i, Text3[i], ok);
}

void SettingsWindow::Text4_Change(int i)
{
    if (m_quiet)
        return;
    const ReactionDepth depth(m_reactionDepth);
    if (depth.tooDeep())
        return;
    bool ok = true;
    // Rewriting its own text in the PPO2 format runs this reaction again, nested, one level
    // deeper.
    if (const std::optional<double> own = cDbl(Text4[i]->text()))
        Text4[i]->setText(ppo2Text(*own));
    const std::optional<double> ppo2 = cDbl(Text4[i]->text());
    const std::optional<double> maxPpo2 = cDbl(Text5->text());
    // Both this box and the maximum PPO2 box must read as numbers; otherwise the change fails.
    if (!ppo2 || !maxPpo2) {
        ok = false;
    } else {
        if (markForPpo2(*ppo2).mark == GasMark::Error)
            MarkGasError(i);
        else
            MarkGasOk(i);
        ok = ShowGasDetail(i);
    }
    if (!ok) {
        // While the cause persists, the box's own rewrite fails again: one message, ".00" stays.
        if (m_ppo2Failing[i])
            return;
        const QScopedValueRollback<bool> failing(m_ppo2Failing[i], true);
        msgBox(kNumbersOnly);
        Text4[i]->setText(QStringLiteral("0"));
    }
}

void SettingsWindow::Text5_Change()
{
    if (m_quiet || Text5->text().isEmpty())
        return;
    const std::optional<double> v = cDbl(Text5->text());
    // The || stops at the first failing test. With 2.5 the message shows without RecalcMods
    // running, so the MODs stay as they were.
    if (!v || *v > 2.0 || *v < 0 || !RecalcMods())
        msgBox(QStringLiteral("enter number less than 2.0"));
}

void SettingsWindow::Check1_Click(int i)
{
    const bool ticked = Check1[i]->checkState() == Qt::Checked;
    // A partly checked box is set to unchecked, so the active box stays two-state.
    if (!ticked && Check1[i]->checkState() != Qt::Unchecked)
        Check1[i]->setCheckState(Qt::Unchecked);
    for (QLineEdit *box : {Text1[i], Text2[i], Text3[i]})
        box->setEnabled(ticked);
    // m_varrRetick[i] is set while this method or applyTypeRules re-ticks the box; the nested call
    // skips the count.
    if (app().ProductType == QLatin1String("VARR") && !m_varrRetick[i]) {
        int active = 0;
        for (QCheckBox *c : Check1)
            active += c->checkState() == Qt::Checked;
        if (active < 2) {
            // A tick running under this box would find the same shortfall and say it again.
            tickBox(kVarrowenRule, MsgButtons::Ok);
            const QScopedValueRollback<bool> retick(m_varrRetick[i], true);
            // This write runs Check1_Click(i) again, nested, and the flag set above makes that
            // call skip the Varrowen count.
            Check1[i]->setChecked(true);
            for (QLineEdit *box : {Text1[i], Text2[i], Text3[i]})
                box->setEnabled(true);
        }
    }
    // Each change of active box shows that gas in the detail panel.
    ShowGasDetail(i);
}

void SettingsWindow::Option1_Click(int)
{
    // The index is ignored: whichever radio is now checked gives the gas shown.
    if (const std::optional<int> start = selectedStartingGas())
        ShowGasDetail(*start);
}

void SettingsWindow::Slider1_Change(int index)
{
    if (m_positioningSliders)
        return;
    QLineEdit *box = index == 0 ? Text1[CurrentGas] : Text2[CurrentGas];
    // The write runs the O2 or He reaction, whose ShowGasDetail sets the sliders under
    // m_positioningSliders.
    box->setText(QString::number(Slider1[index]->value()));
}

void SettingsWindow::Command3_Click(int index)
{
    switch (index) {
    case 0:
        if (const std::optional<double> v = cDbl(sptext->text())) {
            const double r = *v + 0.05;
            // Example: 1.58 + 0.05 gives 1.63, which is written as "1.60". Otherwise the value is
            // written with two decimals.
            sptext->setText(r > 1.6 ? QStringLiteral("1.60") : QString::number(r, 'f', 2));
        }
        break;
    case 1:
    case 2: {
        QLineEdit *box = index == 1 ? ScreenSaveText : HomeText;
        // Both arrows keep the box within 0 to 300 seconds, below 0 written "000".
        if (const std::optional<double> v = cDbl(box->text())) {
            // Example: 120 steps to 150, and 290 steps to 300.
            const double r = steppedWhole(*v, 30, -1, 300);
            box->setText(r < 0 ? QStringLiteral("000") : wholeNumberText(r));
        }
        break;
    }
    default: {
        // Gas 0's mix is never stepped by these arrows.
        if (CurrentGas == 0)
            break;
        QLineEdit *box = index == 3 ? Text1[CurrentGas] : Text2[CurrentGas];
        // No bounds of their own (the O2 and He reactions hold the gas), only the double's.
        if (const std::optional<double> v = cDbl(box->text()))
            box->setText(wholeNumberText(roundHalfEven(*v) + 1));
        break;
    }
    }
}

void SettingsWindow::Command4_Click(int index)
{
    switch (index) {
    case 0:
        if (const std::optional<double> v = cDbl(sptext->text())) {
            const double r = *v - 0.05;
            // Example: 0.42 - 0.05 gives 0.37, which is written as "0.40".
            sptext->setText(r < 0.4 ? QStringLiteral("0.40") : QString::number(r, 'f', 2));
        }
        break;
    case 1:
    case 2: {
        QLineEdit *box = index == 1 ? ScreenSaveText : HomeText;
        if (const std::optional<double> v = cDbl(box->text())) {
            // Example: 20 - 30 is clamped to -1 and written as "000".
            const double r = steppedWhole(*v, -30, -1, 300);
            box->setText(r < 0 ? QStringLiteral("000") : wholeNumberText(r));
        }
        break;
    }
    default: {
        if (CurrentGas == 0)
            break;
        QLineEdit *box = index == 3 ? Text1[CurrentGas] : Text2[CurrentGas];
        if (const std::optional<double> v = cDbl(box->text()))
            box->setText(wholeNumberText(roundHalfEven(*v) - 1));
        break;
    }
    }
}

// ---- Upload, fetch and the test button ---------------------------------------------------------

void SettingsWindow::Command1_Click()
{
    AppState &s = app();
    SettingsLink *link = settingsLink();
    if (!link)
        return;
    // The link window with its settings option; the record goes into its data box.
    link->show();
    link->dooptioncheck();
    // GasData and the link's data box take the record before it is checked, so a record that is
    // refused still ends up there.
    s.GasData = Text7->text() + kEsc;
    link->setDataBox(s.GasData);
    // A record with a comma, a full stop or "Y" anywhere but its place is not sent.
    if (s.GasData.contains(QLatin1Char(','))) {
        msgBox(kBadData + QStringLiteral("No data updated!,,"));
        return;
    }
    if (s.GasData.contains(QLatin1Char('.'))) {
        msgBox(kBadData + QStringLiteral("No data updated!.."));
        return;
    }
    // The first "Y" must be at the place inStr reports as 222. Otherwise the length is reported
    // and then the record itself is shown.
    if (inStr(s.GasData, QStringLiteral("Y")) != 222) {
        msgBox(kBadData + QStringLiteral("No data updated! ") + QString::number(s.GasData.size()));
        msgBox(s.GasData);
        return;
    }
    // Sent only to a connected instrument.
    if (s.LinkConnected == 1) {
        if (!link->send_data())
            msgBox(QStringLiteral("QK/Corva port closed - no data sent!\r\nSave to file using File menu.."));
    } else {
        msgBox(QStringLiteral("QK/Corva not connected!\r\nSave to file using File menu.."));
    }
}

void SettingsWindow::Picture1_Click()
{
    // Asks the link to fetch the record; without a link, nothing happens.
    if (SettingsLink *link = settingsLink())
        link->cmdstore_Click();
}

void SettingsWindow::Label15_Click()
{
    // The label beside the picture does the same as the picture.
    Picture1_Click();
}

void SettingsWindow::Command2_Click()
{
    // With no gas part yet, this is an ordinary upload.
    if (Text6->text().isEmpty()) {
        Command1_Click();
        return;
    }
    // The upload of an empty record is refused; the record it replaced comes back afterwards.
    const QString record = Text7->text();
    // With Text7 empty, the upload's record is ESC alone. It fails the "Y" check, so both messages
    // show and nothing is sent.
    Text7->setText(QString());
    try {
        Command1_Click();
    } catch (...) {
        // On an exception the record is put back before the exception is rethrown, so Text7 is
        // never left empty.
        Text7->setText(record);
        throw;
    }
    Text7->setText(record);
}

} // namespace marlune
