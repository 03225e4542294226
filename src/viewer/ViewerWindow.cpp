/*
 * Builds the viewer window (menus, header boxes, chart area, data grid and instrument panel) and
 * loads a dive into it. formLoad runs loadDive, which resets the shared ViewerState, reads the
 * dive's main row and gases from the database, reads the sample file while letting events run,
 * then sizes the data grid and runs the grid-click path for sample 1. ViewerGridCells computes
 * each grid cell from ViewerState when the grid asks for it. A unit change stores the choice, then
 * unloads and re-shows the window. One asked for during a load waits in m_pendingUnits until
 * formLoad replays it; m_closed, set by formUnload, makes a running read stop at its next yield.
 */
#include "viewer/ViewerWindow.h"
#include "platform/Guarded.h"

#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Grid.h"
#include "platform/Helpers.h"
#include "platform/Yield.h"
#include "viewer/Capture.h"
#include "viewer/ChartView.h"
#include "viewer/DataGrid.h"
#include "viewer/InstrumentPanel.h"
#include "viewer/ProfileReader.h"
#include "viewer/ViewerDive.h"
#include "viewer/ViewerExports.h"
#include "viewer/ViewerState.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace marlune {

namespace {

// The reading lets the window's events run once every this many lines.
constexpr int LoadYieldLines = 2000;

// A read-only box of fixed pixel width; loadDive fills these through setTextFromStart.
QLineEdit *headerBox(QWidget *parent, const char *name, int widthPx)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setFixedWidth(widthPx);
    return box;
}

// A grid column's width in twips: its design width, or wider where the grid's font needs it
// for the header, the time or the longest gas name.
int gridColumnWidth(int col, const QFontMetrics &fm, const ViewerGases &gases)
{
    // Every column measures its header text. Column 0 also measures a time of the form 00:00:00,
    // and column 2 every gas name. Each text gets 12 pixels of padding, and the design width wins
    // when it is wider. Example: a 40-pixel header and a 90-pixel longest gas name give 102
    // pixels, converted to twips and compared with gridColumnWidthTwips(2).
    QStringList texts{gridHeaderText(col)};
    if (col == 0)
        texts << QStringLiteral("00:00:00");
    if (col == 2)
        texts << QList<QString>(gases.gasname.begin(), gases.gasname.end());
    int pixels = 0;
    for (const QString &t : texts)
        pixels = std::max(pixels, fm.horizontalAdvance(t) + 12);
    return std::max(gridColumnWidthTwips(col), pixelsToTwips(pixels));
}

} // namespace

// The data grid's cells: row 0 the header, row r sample r, each cell's text computed from the
// viewer's channels and gases when the grid shows it.
class ViewerGridCells : public GridCellProvider {
public:
    // The interval text is copied once, when the provider is made. loadDive makes a new provider
    // on each load, after txtinterval has been filled.
    explicit ViewerGridCells(const QString &intervalText) : m_interval(intervalText) {}
    QString cellText(int row, int col) const override
    {
        // The channels and gases are read from ViewerState on every call, so cells follow the
        // current dive without being stored in the grid.
        const ViewerState &v = viewerState();
        return marlune::cellText(GridSource{v.channels, v.gases, m_interval}, row, col);
    }

private:
    QString m_interval;
};

// ---- The window ----

ViewerWindow::ViewerWindow() : Form(QString::fromLatin1(FormName))
{
    setWindowTitle(QStringLiteral("RO Deradud"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 0, 4, 4);
    outer->setSpacing(4);
    // buildMenus creates menuBar, which must exist before the layout takes it as its menu bar.
    buildMenus();
    outer->setMenuBar(menuBar);

    auto *top = new QWidget(this);
    // buildHeader also creates gaslistCheck and gasList, so it must run before they are added to
    // the right-hand column below.
    buildHeader(top);
    outer->addWidget(top);

    auto *middle = new QHBoxLayout;
    middle->setSpacing(4);
    buildChannelBoxes();
    middle->addWidget(Frame2, 0, Qt::AlignTop);
    buildGraph();
    middle->addWidget(Frame3, 1);

    auto *right = new QVBoxLayout;
    auto *zoomRow = new QHBoxLayout;
    zoomRow->addWidget(Picture12);
    zoomRow->addWidget(Picture6);
    zoomRow->addWidget(Picture7);
    zoomRow->addWidget(Picture13);
    zoomRow->addStretch();
    right->addLayout(zoomRow);
    for (QPushButton *b : Command2)
        right->addWidget(b);
    right->addWidget(gaslistCheck);
    right->addWidget(gasList, 1);
    middle->addLayout(right);
    // With stretch 3 here and 2 for the bottom row, the chart row gets three fifths of any extra
    // height.
    outer->addLayout(middle, 3);

    // buildPointTools creates panel, which the bottom row adds beside the grid, so it must run
    // first.
    buildPointTools();
    MSFlexGrid1 = new Grid(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    // Only the header row exists until loadDive sets the row count from the samples.
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setCols(GridColumnCount);
    MSFlexGrid1->setFixedRows(1);
    connectGuarded(MSFlexGrid1, &Grid::click, this, [this] { MSFlexGrid1_Click(); });
    // The instrument panel beside the data grid.
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    bottom->addWidget(panel, 0, Qt::AlignTop);
    bottom->addWidget(MSFlexGrid1, 1);
    outer->addLayout(bottom, 2);
    wireViewerExports(*this);

    resize(twipsToPixels(14500), twipsToPixels(9720));
    // Set last, so that followPlotArea does nothing while the constructor is still laying out
    // widgets.
    m_built = true;
}

ViewerWindow::~ViewerWindow() = default;

void ViewerWindow::buildHeader(QWidget *host)
{
    auto *g = new QGridLayout(host);
    g->setContentsMargins(0, 4, 0, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(2);
    txtdiveid = headerBox(host, "txtdiveid", 110);
    txtduration = headerBox(host, "txtduration", 70);
    txtmaxdepth = headerBox(host, "txtmaxdepth", 70);
    txttimedown = headerBox(host, "txttimedown", 150);
    txtinterval = headerBox(host, "txtinterval", 50);
    txtversion = headerBox(host, "txtversion", 70);
    txtotu = headerBox(host, "txtotu", 50);
    txtatmos = headerBox(host, "txtatmos", 60);
    txtdusageh = headerBox(host, "txtdusageh", 50);
    lblmaxdepth = new QLabel(QStringLiteral("metres"), host);
    lblmaxdepth->setObjectName(QStringLiteral("lblmaxdepth"));

    // Captions sit in layout row 0 and their boxes in row 1 of the same column.
    const auto caption = [host](const char *text) {
        return new QLabel(QString::fromLatin1(text), host);
    };
    g->addWidget(caption("Dive ID"), 0, 0);
    g->addWidget(txtdiveid, 1, 0);
    g->addWidget(caption("Time down"), 0, 1);
    g->addWidget(txttimedown, 1, 1);
    g->addWidget(caption("Duration"), 0, 2);
    g->addWidget(txtduration, 1, 2);
    g->addWidget(caption("Max depth"), 0, 3);
    auto *depth = new QHBoxLayout;
    depth->addWidget(txtmaxdepth);
    depth->addWidget(lblmaxdepth);
    g->addLayout(depth, 1, 3);
    g->addWidget(caption("Interval (s)"), 0, 4);
    g->addWidget(txtinterval, 1, 4);
    g->addWidget(caption("Version"), 0, 5);
    g->addWidget(txtversion, 1, 5);
    g->addWidget(caption("OTU"), 0, 6);
    g->addWidget(txtotu, 1, 6);
    g->addWidget(caption("Atmos"), 0, 7);
    g->addWidget(txtatmos, 1, 7);
    g->addWidget(caption("Usage"), 0, 8);
    g->addWidget(txtdusageh, 1, 8);
    // Column 9 takes the spare width, which pushes the unit options in column 10 to the right
    // edge.
    g->setColumnStretch(9, 1);

    Option1 = new QRadioButton(QStringLiteral("Feet/PSI/*F"), host);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option1->setToolTip(QStringLiteral("Changes units to Feet, PSI and degrees Farenheit"));
    Option2 = new QRadioButton(QStringLiteral("Meters/Bar/*C"), host);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option2->setToolTip(QStringLiteral("Changes units to Meters, Bar and degrees Celsius"));
    g->addWidget(Option1, 0, 10);
    g->addWidget(Option2, 1, 10);
    // toggled fires for the button turned off as well as the one turned on, so testing on makes
    // each switch run just one handler.
    connectGuarded(Option1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Option1_Click();
    });
    connectGuarded(Option2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Option2_Click();
    });

    // Parented to the window rather than the header host, because the constructor puts it in the
    // right-hand column.
    gaslistCheck = new QCheckBox(QStringLiteral("Gas List"), this);
    gaslistCheck->setObjectName(QStringLiteral("gaslistCheck"));
    gaslistCheck->setChecked(true);
    connectGuarded(gaslistCheck, &QCheckBox::toggled, this, [this] { gaslistCheck_Click(); });
    gasList = new QPlainTextEdit(this);
    gasList->setObjectName(QStringLiteral("gasList"));
    gasList->setReadOnly(true);
    gasList->setFixedWidth(150);
    gasList->setLineWrapMode(QPlainTextEdit::NoWrap);
}

void ViewerWindow::buildMenus()
{
    menuBar = new QMenuBar(this);
    mnudivegraph = menuBar->addMenu(QStringLiteral("&Graph"));
    mnudivegraph->setObjectName(QStringLiteral("mnudivegraph"));
    mnudivezoom = mnudivegraph->addAction(QStringLiteral("Zoom"));
    mnudivezoom->setObjectName(QStringLiteral("mnudivezoom"));
    mnuzoompan = mnudivegraph->addAction(QStringLiteral("Pan <"));
    mnuzoompan->setObjectName(QStringLiteral("mnuzoompan"));
    // Both pan actions start disabled.
    mnuzoompan->setEnabled(false);
    mnuzoompan2 = mnudivegraph->addAction(QStringLiteral("Pan >"));
    mnuzoompan2->setObjectName(QStringLiteral("mnuzoompan2"));
    mnuzoompan2->setEnabled(false);
    mnuColorGrey = mnudivegraph->addAction(QStringLiteral("Grey"));
    mnuColorGrey->setObjectName(QStringLiteral("mnuColorGrey"));
    mnuColorGrey->setCheckable(true);
    // The Grey action starts hidden and disabled.
    mnuColorGrey->setVisible(false);
    mnuColorGrey->setEnabled(false);
    connectGuarded(mnudivezoom, &QAction::triggered, this, [this] { mnudivezoom_Click(); });
    connectGuarded(mnuzoompan, &QAction::triggered, this, [this] { mnuzoompan_Click(); });
    connectGuarded(mnuzoompan2, &QAction::triggered, this, [this] { mnuzoompan2_Click(); });
    connectGuarded(mnuColorGrey, &QAction::triggered, this, [this](bool checked) {
        // A checkable QAction flips its mark before triggered fires, and checked is the new state.
        // Setting it back to !checked restores the old mark for mnuColorGrey_Click to change.
        mnuColorGrey->setChecked(!checked);   // the reaction sets the mark itself
        mnuColorGrey_Click();
    });

    mnuUnits = menuBar->addMenu(QStringLiteral("&Units"));
    mnuUnits->setObjectName(QStringLiteral("mnuUnits"));
    mnuunitsfeet = mnuUnits->addAction(QStringLiteral("Feet"));
    mnuunitsfeet->setObjectName(QStringLiteral("mnuunitsfeet"));
    mnuunitsfeet->setCheckable(true);
    mnuunitsmeters = mnuUnits->addAction(QStringLiteral("Metres"));
    mnuunitsmeters->setObjectName(QStringLiteral("mnuunitsmeters"));
    mnuunitsmeters->setCheckable(true);
    connectGuarded(mnuunitsfeet, &QAction::triggered, this, [this] { mnuunitsfeet_Click(); });
    connectGuarded(mnuunitsmeters, &QAction::triggered, this, [this] { mnuunitsmeters_Click(); });
}

bool ViewerWindow::feet() const
{
    // Only the exact word Feet counts as feet. Any other value, including metre or an empty
    // string, means metric units.
    return app().DisplayUnits == QLatin1String("Feet");
}

void ViewerWindow::gaslistCheck_Click()
{
    gasList->setVisible(gaslistCheck->isChecked());
}

void ViewerWindow::loadgaslist()
{
    AppState &s = app();
    ViewerState &v = viewerState();
    // With no dive chosen, the newest dive of the current system is used. If that lookup throws,
    // the id stays empty and the gas load below runs with it.
    if (s.CurrentDiveID.isEmpty()) {
        skipOnError([&] { s.CurrentDiveID = newestDiveId(s.db(), s.CurrentSystemID); });
        setTextFromStart(txtdiveid, s.CurrentDiveID);
    }
    bool ok = false;
    // A throwing load is treated like one that reports failure: both end in the bad-record
    // message.
    try {
        ok = loadGasList(s.db(), s.CurrentDiveID, feet(), v.gases);
    } catch (const std::exception &) {
        ok = false;
    }
    if (!ok)
        msgBox(QString::fromLatin1(ViewerMsgBadRecord));
}

void ViewerWindow::formLoad()
{
    m_loading = true;
    // loadDive lets events run, and the window can be deleted while it does. The QPointer turns
    // null then, and nothing more of this object is touched.
    const QPointer<ViewerWindow> self(this);
    const bool done = loadDive();
    if (!self)
        return;   // unloaded while the dive was read: nothing of this window is left
    m_loading = false;
    setBusyCursor(false);
    Q_UNUSED(done);
    // Runs only when the window has not been closed. The word is copied and cleared first, so a
    // second load does not replay it again.
    if (!m_pendingUnits.isEmpty() && !m_closed) {
        // A unit change asked for during the loading runs now that it is done.
        const QString word = m_pendingUnits;
        m_pendingUnits.clear();
        // Deferred through the application object, because storeAndReload unloads this window; the
        // lambda finds whichever viewer is loaded when it runs and does nothing if there is none.
        QTimer::singleShot(0, qApp, [word] {
            if (ViewerWindow *w = static_cast<ViewerWindow *>(
                    WindowRegistry::instance().loadedForm(QString::fromLatin1(FormName))))
                w->storeAndReload(word);
        });
    }
}

bool ViewerWindow::loadDive()
{
    AppState &s = app();
    ViewerState &v = viewerState();

    // The window's state for a new dive. Every opening starts from an empty dive, as a new
    // window would: no samples, and all gases zero. A dive without samples or gas rows never
    // shows those of the dive opened before it.
    v.channels = ProfileChannels();
    v.gases = ViewerGases();
    v.playbusy = 0;
    // Check[2] to Check[13] start hidden; the sample read below shows each one the file calls for.
    for (int k = 2; k <= 13; ++k)
        Check[k]->hide();
    loadViewerExports(*this, s.FeatureFlag);
    v.currentsetpoint = 1.0;
    s.ViewerOpen = true;
    Picture6->show();
    Picture7->hide();
    v.shownpoint = 1;
    v.playspeed = 1;
    m_replay.setSpeed(v.playspeed);
    move(0, twipsToPixels(760));
    setBusyCursor(true);

    // The dive, or the newest of its kind.
    if (s.CurrentDiveID.isEmpty())
        skipOnError([&] { s.CurrentDiveID = newestDiveId(s.db(), s.CurrentSystemID); });
    setTextFromStart(txtdiveid, s.CurrentDiveID);

    // Its main row.
    Recordset rs;
    bool haveRow = false;
    // If the query throws, haveRow stays false and every field below reads as a null QVariant.
    skipOnError([&] {
        s.SqlText = QStringLiteral("SELECT * FROM main WHERE DiveID = ?");
        rs.open(s.db(), s.SqlText, {s.CurrentDiveID});
        haveRow = !rs.eof();
    });
    v.zoomfactor = 1;
    const auto field = [&](const char *name) {
        return haveRow ? rs.value(QString::fromLatin1(name)) : QVariant();
    };
    if (haveRow) {
        skipOnError([&] { setTextFromStart(txtduration, fieldText(field("duration"))); });
        skipOnError([&] { v.dbtxtfile = fieldText(field("dbtxtname")); });
    } else {
        v.dbtxtfile.clear();   // never the text file of the dive shown before
    }

    // The units: the viewer's own choice, else the stored one.
    const auto takeUnits = [&] {
        if (v.ViewerUnits == QLatin1String("Feet") || v.ViewerUnits == QLatin1String("metre"))
            s.DisplayUnits = v.ViewerUnits;
        else
            skipOnError([&] { s.DisplayUnits = storedDisplayUnits(s.db()); });
    };
    takeUnits();

    // The header boxes and the caption.
    if (haveRow) {
        skipOnError([&] {
            const MaxDepthText depth = maxDepthText(field("maxdepth"), feet());
            if (depth.text)
                setTextFromStart(txtmaxdepth, *depth.text);
            lblmaxdepth->setText(depth.label);
        });
        skipOnError([&] {
            if (const std::optional<QString> when = timeDownText(field("startdate")))
                setTextFromStart(txttimedown, *when);
        });
        skipOnError([&] { setTextFromStart(txtinterval, fieldText(field("interval"))); });
        skipOnError([&] { setTextFromStart(txtversion, fieldText(field("version"))); });
        skipOnError([&] { setTextFromStart(txtotu, fieldText(field("otu"))); });
        skipOnError([&] { setTextFromStart(txtatmos, fieldText(field("datmos"))); });
        skipOnError([&] { setTextFromStart(txtdusageh, fieldText(field("dusage"))); });
        skipOnError([&] {
            const QString location = fieldText(field("location"));
            setWindowTitle(QString::fromLatin1(ViewerCaptionPrefix) + location);
            s.locationname = location;
        });
    }

    // The gas list box and the gases.
    gaslistCheck_Click();
    loadgaslist();

    // The samples.
    v.badfile = 0;
    {
        // The reader calls yield every LoadYieldLines lines. Returning false, when the window is
        // gone or closed, stops the read.
        const QPointer<ViewerWindow> self(this);
        ProfileReadOptions options;
        options.feet = feet();
        // Records which units the channels were read in.
        m_channelsFeet = options.feet;
        options.yieldEveryLines = LoadYieldLines;
        options.yield = [self] {
            yieldEvents();
            return self && !self->m_closed;
        };
        const ProfileReadResult read = readProfileFile(programFolder(), v.dbtxtfile, v.channels,
                                                       options);
        // The window may have been deleted or closed while events ran; nothing after this line
        // would be valid then.
        if (!self || m_closed || read.end == ProfileEnd::Cancelled)
            return false;
        v.badfile = read.badfile ? 1 : 0;
        for (int k = 1; k <= 14; ++k)
            if (read.shows.check[k])
                Check[k]->show();
        for (int i = 0; i < int(read.shows.frame4Hidden.size()); ++i)
            if (read.shows.frame4Hidden[i])
                panel->setCoverHidden(i, true);
        // Each message box lets events run, so the window is checked again after every one.
        for (const QString &message : read.messages) {
            msgBox(message);
            if (!self || m_closed)
                return false;
        }
    }
    // A bad file ends the load before the grid gets columns or rows; the grid keeps whatever it
    // had before.
    if (v.badfile > 0) {
        setBusyCursor(false);
        return false;
    }

    // Gas names.
    nameGases(v.gases);

    // Grid columns, units and the unit options.
    MSFlexGrid1->setCols(GridColumnCount);
    for (int c = 0; c < GridColumnCount; ++c) {
        MSFlexGrid1->setColWidth(c, gridColumnWidth(c, MSFlexGrid1->fontMetrics(), v.gases));
        MSFlexGrid1->setColAlignment(c, Qt::AlignCenter);
    }
    takeUnits();
    v.loadstage = 1;
    if (feet()) {
        Option1->setChecked(true);
        mnuunitsfeet->setChecked(true);
    } else {
        Option2->setChecked(true);
        mnuunitsmeters->setChecked(true);
    }

    // The grid's rows: samplecount rows in all, the header included.
    int &n = v.channels.samplecount;
    MSFlexGrid1->setCellProvider(std::make_shared<ViewerGridCells>(txtinterval->text()));
    MSFlexGrid1->setRows(std::max(1, n));
    MSFlexGrid1->doItemsLayout();   // its scroll range now, so that the top row can be set
    n = std::max(0, n - 1);

    // Time labels and the first plot.
    determinexaxis();
    // loadstage goes from 1 to 2 here. Unit option toggles made during the checks above were
    // ignored by storeAndReload; from now on they reload the window.
    v.loadstage += 1;
    Check[1]->setChecked(true);
    setBusyCursor(false);
    // Drawn with shownpoint 1, set at the start of the load.
    drawalarmstrip();

    // The gas list text.
    // The box breaks its lines at each CR LF of the list.
    gasList->setPlainText(gasListText(v.gases, feet()).replace(QLatin1String("\r\n"),
                                                              QLatin1String("\n")));

    // Sample 1 is the current point.
    if (MSFlexGrid1->rows() > 1) {
        // Makes sample 1 current through the same path as a user's click: it paints the row, fills
        // the panel and point text, and places the box.
        MSFlexGrid1->setCurrentCell(1, 1);
        MSFlexGrid1_Click();
    }

    // The dive's kind.
    if (s.CurrentSystemID != QLatin1String("QK3")) {
        s.CurrentSystemID = QStringLiteral("Vezezuded");
        Check[13]->setChecked(true);
    } else {
        Check[1]->setChecked(true);
    }

    // The chart shows; the point box and its marker line wait for a point.
    MSChart1->show();
    // This hides the box and line that the selection of sample 1 just showed. With Text10 hidden,
    // followPlotArea leaves them hidden until the next selection.
    Text8->hide();
    Text10->hide();
    return true;
}

void ViewerWindow::formUnload()
{
    // No replay tick may run while the window closes (the capture lets events run).
    Timer3->stop();
    m_closed = true;   // a reading still running stops at its next yield
    // Closing keeps a picture of the viewer, as its "ScrSave" does.
    captureAndUnload(0);
    // Also unloads the form named rbdetails.
    WindowRegistry::instance().unload(QStringLiteral("rbdetails"));
    app().ViewerOpen = false;
    setBusyCursor(false);
}

// ---- Units ----

void ViewerWindow::storeAndReload(const QString &word)
{
    ViewerState &v = viewerState();
    // Stage 1 is set while loadDive checks the unit options. Returning here keeps those
    // programmatic checks from storing and reloading.
    if (v.loadstage == 1)
        return;
    if (m_loading) {
        // Only the latest request is kept; formLoad runs it once the load ends.
        m_pendingUnits = word;   // done when the loading ends
        return;
    }
    // Kept in ViewerState, which outlives the window, so the reload's takeUnits picks this word
    // up.
    v.ViewerUnits = word;
    skipOnError([&] { storeDisplayUnits(app().db(), word); });
    WindowRegistry &r = WindowRegistry::instance();
    // Unloading and showing by name gives a fresh load in the new units.
    r.unload(QString::fromLatin1(FormName));
    r.show(QString::fromLatin1(FormName));
}

void ViewerWindow::Option1_Click()
{
    storeAndReload(QStringLiteral("Feet"));
}

void ViewerWindow::Option2_Click()
{
    storeAndReload(QStringLiteral("metre"));
}

void ViewerWindow::mnuunitsfeet_Click()
{
    mnuunitsfeet->setChecked(true);
    // Stage 2 first, so storeAndReload does not treat the menu choice as the load's own option
    // setting.
    viewerState().loadstage = 2;
    Option1_Click();
}

void ViewerWindow::mnuunitsmeters_Click()
{
    mnuunitsmeters->setChecked(true);
    viewerState().loadstage = 2;
    Option2_Click();
}

// ---- Grid ----

int ViewerWindow::gridRows() const
{
    return MSFlexGrid1->rows();
}

QString ViewerWindow::gridText(int row, int col) const
{
    return MSFlexGrid1->textMatrix(row, col);
}

} // namespace marlune
