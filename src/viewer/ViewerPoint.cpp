// The viewer's current point: the grid click that makes a row current, the chart's and the
// strip's mouse releases, the searches for the next alarm and mark, the point text, the panel,
// the strip, and the replay and stepping. None of them yields to the event loop.

#include "viewer/ViewerWindow.h"
#include "platform/Guarded.h"

#include "common/AppState.h"
#include "platform/Controls.h"
#include "platform/Grid.h"
#include "platform/Helpers.h"
#include "viewer/AlarmStripView.h"
#include "viewer/ChartView.h"
#include "viewer/DataGrid.h"
#include "viewer/InstrumentPanel.h"
#include "viewer/PanelBarView.h"
#include "viewer/PanelValues.h"
#include "viewer/PointText.h"
#include "viewer/TissueFigures.h"
#include "viewer/ViewerState.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>

namespace marlune {

namespace {

// Timer3's period: one replay tick every second.
constexpr int ReplayIntervalMs = 1000;

// The replay's pictures: play, stop, and the one shown while the replay runs.
QPixmap replayPicture(int kind)
{
    // kind 0 draws the green play triangle, 1 the red stop square, and any other value the blue
    // double triangle shown while a replay runs. The 24 by 24 pixmap is transparent outside the
    // shape.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (kind == 0) {
        p.setBrush(QColor(0, 150, 0));
        p.drawPolygon(QPolygonF{QPointF(6, 4), QPointF(20, 12), QPointF(6, 20)});
    } else if (kind == 1) {
        p.setBrush(QColor(200, 0, 0));
        p.drawRect(QRectF(6, 6, 12, 12));
    } else {
        p.setBrush(QColor(0, 70, 200));
        p.drawPolygon(QPolygonF{QPointF(2, 5), QPointF(12, 12), QPointF(2, 19)});
        p.drawPolygon(QPolygonF{QPointF(12, 5), QPointF(22, 12), QPointF(12, 19)});
    }
    return pm;
}

// A clickable picture label with a pointing-hand cursor; the caller connects its clicked signal.
ClickLabel *pictureLabel(QWidget *parent, const char *name, const QPixmap &pm, const char *tip)
{
    auto *label = new ClickLabel(QString(), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setPixmap(pm);
    label->setToolTip(QString::fromLatin1(tip));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

QPushButton *button(QWidget *parent, const QString &name, const char *caption, const char *tip)
{
    auto *b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(name);
    b->setToolTip(QString::fromLatin1(tip));
    return b;
}

} // namespace

// ---- Building ----

QWidget *ViewerWindow::buildReplayRow()
{
    auto *row = new QWidget(Frame3);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(ProfileChartWidget::LeftMargin, 2, 4, 2);
    h->setSpacing(6);

    PlayDive = button(row, QStringLiteral("PlayDive"), "Play", "Plays dive");
    StopPlayDive = button(row, QStringLiteral("StopPlayDive"), "Stop", "Stops playing of dive");
    Picture8 = pictureLabel(row, "Picture8", replayPicture(0), "Plays dive");
    Picture9 = pictureLabel(row, "Picture9", replayPicture(1), "Stops playing of dive");
    Picture10 = pictureLabel(row, "Picture10", replayPicture(2), "Plays dive");
    // Hidden until a replay tick shows it; StopPlayDive_Click hides it again. No click handler is
    // connected to it.
    Picture10->hide();
    connectGuarded(PlayDive, &QPushButton::clicked, this, [this] { PlayDive_Click(); });
    connectGuarded(StopPlayDive, &QPushButton::clicked, this, [this] { StopPlayDive_Click(); });
    connectGuarded(Picture8, &ClickLabel::clicked, this, [this] { Picture8_Click(); });
    connectGuarded(Picture9, &ClickLabel::clicked, this, [this] { Picture9_Click(); });

    // Index 0 is + and index 1 is -; Command6_Click passes the index to m_replay.changeSpeed. For
    // Command7, index 0 steps back and 1 forward, and the index goes to steppedPoint.
    Command6[0] = button(row, QStringLiteral("Command6_0"), "+", "Increments play speed x2");
    Command6[1] = button(row, QStringLiteral("Command6_1"), "-", "Reduces play speed");
    Command7[0] = button(row, QStringLiteral("Command7_0"), "<", "Previous point");
    Command7[1] = button(row, QStringLiteral("Command7_1"), ">", "Next Point");
    for (int i = 0; i < 2; ++i) {
        for (QPushButton *b : {Command6[i], Command7[i]})
            b->setFixedWidth(28);
        // i is captured by value, so each button reports its own index.
        connectGuarded(Command6[i], &QPushButton::clicked, this, [this, i] { Command6_Click(i); });
        connectGuarded(Command7[i], &QPushButton::clicked, this, [this, i] { Command7_Click(i); });
    }
    // Starts at the slowest speed's text; Timer3_Timer later sets it from m_replay.speedLabel.
    Label18 = new QLabel(speedLabelText(SlowestSpeed), row);
    Label18->setObjectName(QStringLiteral("Label18"));
    Label18->setMinimumWidth(34);
    Label18->setAlignment(Qt::AlignCenter);

    Label13 = new ClickLabel(QStringLiteral("Next Alarm"), row);
    Label13->setObjectName(QStringLiteral("Label13"));
    Label13->setToolTip(QStringLiteral("Jumps to next alarm"));
    Label4 = new ClickLabel(QStringLiteral("Next Mark"), row);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setToolTip(QStringLiteral("Jumps to next Mark point"));
    // The raised panel frame makes the two clickable labels look like buttons.
    for (ClickLabel *l : {Label13, Label4}) {
        l->setCursor(Qt::PointingHandCursor);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Raised);
        l->setMargin(2);
    }
    connectGuarded(Label13, &ClickLabel::clicked, this, [this] { Label13_Click(); });
    connectGuarded(Label4, &ClickLabel::clicked, this, [this] { Label4_Click(); });
    AlarmNext = button(row, QStringLiteral("AlarmNext"), "Next Alarm", "Shows next Alarm");
    MarkNext = button(row, QStringLiteral("MarkNext"), "Next Mark", "Shows next Mark point");
    // The two buttons are created hidden and never added to the layout, but their clicks are still
    // connected.
    AlarmNext->hide();
    MarkNext->hide();
    connectGuarded(AlarmNext, &QPushButton::clicked, this, [this] { AlarmNext_Click(); });
    connectGuarded(MarkNext, &QPushButton::clicked, this, [this] { MarkNext_Click(); });

    // The order puts - to the left of the speed label and + to its right, followed by the < and >
    // step buttons.
    for (QWidget *w : std::initializer_list<QWidget *>{PlayDive, StopPlayDive, Picture8, Picture9,
                                                       Picture10, Command6[1], Label18,
                                                       Command6[0], Command7[0], Command7[1]})
        h->addWidget(w);
    // The stretch pushes the Next Alarm and Next Mark labels to the right end of the row.
    h->addStretch();
    h->addWidget(Label13);
    h->addWidget(Label4);

    // Created stopped; PlayDive_Click starts it.
    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(ReplayIntervalMs);
    connectGuarded(Timer3, &QTimer::timeout, this, [this] { Timer3_Timer(); });
    return row;
}

void ViewerWindow::buildPointTools()
{
    // MSFlexGrid2 is never shown. updatepanel reads its cells for the current row, and rows past
    // its fixed count give empty text.
    panel = new InstrumentPanel(this);
    // The tissue values the panel's figures read: one fixed row and column, created empty.
    MSFlexGrid2 = new Grid(this);
    MSFlexGrid2->setObjectName(QStringLiteral("MSFlexGrid2"));
    MSFlexGrid2->setRows(TissueGrid::RowCount);
    MSFlexGrid2->setCols(TissueGrid::ColumnCount);
    MSFlexGrid2->setFixedRows(1);
    MSFlexGrid2->setFixedCols(1);
    MSFlexGrid2->hide();
}

// ---- Selection ----

DiveView ViewerWindow::diveView() const
{
    const ViewerState &v = viewerState();
    // The sample count, zoom and pan page that the chart, strip and stepping helpers use to map
    // between rows and positions.
    return DiveView{v.channels.samplecount, v.zoomfactor, v.panpage};
}

// Every way of choosing a point (strip, next alarm or mark, stepping, replay and loading) sets the
// grid row and then calls this.
void ViewerWindow::MSFlexGrid1_Click()
{
    ViewerState &v = viewerState();
    MSFlexGrid1->setCol(1);
    // CurrentPoint takes the row even when it is the header row 0; only the steps below are
    // skipped then.
    v.CurrentPoint = MSFlexGrid1->row();
    if (v.CurrentPoint < 1)
        return;
    // Runs after CurrentPoint changes. A repeat click on the painted row leaves its paint, because
    // restorePreviousRow returns when the painted row is the current one.
    restorePreviousRow();
    // When the zoom factor is ZoomedFactor, the chart's current row is left as it was.
    if (v.zoomfactor != ZoomedFactor)
        MSChart1->setCurrentRow(v.CurrentPoint);
    // If a step throws, the steps after it are skipped. A throw in showpointinfo, for example,
    // leaves the box where it was.
    try {
        scrollToCurrentRow();
        showpointinfo(v.CurrentPoint);
        placePointBoxOverPoint(v.CurrentPoint);
    } catch (const std::exception &) {
        // The selection ends quietly; the row stays current.
    }
}

void ViewerWindow::restorePreviousRow()
{
    // Every cell the highlight painted goes back to the grid's colour.
    const int painted = m_paintedRow;
    // m_paintedRow 0 means nothing is painted. A row past the grid's end, after the grid has
    // shrunk, is also left alone.
    if (painted == viewerState().CurrentPoint || painted < 1 || painted >= MSFlexGrid1->rows())
        return;
    // Clamped to the grid's last column. With 12 columns, the loop stops at column 11 whatever
    // HighlightLastCol is.
    const int last = std::min(HighlightLastCol, MSFlexGrid1->cols() - 1);
    for (int c = HighlightFirstCol; c <= last; ++c)
        MSFlexGrid1->setCellBackColor(painted, c, QColor());
    // Cleared so that a second call does nothing until updatepanel paints again.
    m_paintedRow = 0;
}

void ViewerWindow::scrollToCurrentRow()
{
    const int row = viewerState().CurrentPoint;
    MSFlexGrid1->setRow(row);
    MSFlexGrid1->setCol(1);
    // Four rows below the top row; the header row stays in sight above them.
    MSFlexGrid1->setTopRow(gridTopRowFor(row));
}

int ViewerWindow::pointBoxTop() const
{
    // The marker line's top is the plot area's top; the box keeps its distance below it.
    return MSChart1->y() + MSChart1->plotTopPixel()
           + twipsToPixels(PointBoxTopTwips - MarkerLineTopTwips);
}

void ViewerWindow::placePointBox(int boxLeft, int lineLeft, int top)
{
    // Text10 is the marker line: 2 pixels wide and as tall as the plot area, at lineLeft.
    Text10->setGeometry(lineLeft, MSChart1->y() + MSChart1->plotTopPixel(), 2,
                        MSChart1->plotHeightPixels());
    Text10->show();
    Text10->raise();
    // A box that would pass the frame's right edge stands to the left of the line.
    int left = boxLeft;
    // Example: with an 800-pixel frame and a 150-pixel box at 700, 850 passes the edge, so the box
    // moves to 550 while the line stays at the point.
    if (left + Text8->width() > Frame3->width())
        left -= Text8->width();
    Text8->move(left, top);
    Text8->raise();
}

void ViewerWindow::placePointBoxOverPoint(int point)
{
    // The anchor lets followPlotArea put the box back over the same point when the plot area
    // moves.
    m_pointBoxAt = PointBoxAnchor{PointBoxAnchor::OverPoint, double(point), 0};
    const ChartPlace place{0, MSChart1->insetDesignWidth(), 0};
    // Width 0: the flip is done in the window's pixels, against the frame's right edge.
    const PointBoxPlace at = pointBoxOverPoint(place, point, diveView(), 0);
    // The inset design x becomes a chart pixel and then a window pixel. The line goes 2 pixels
    // left of the box's left edge.
    const int x = MSChart1->x() + MSChart1->pixelOfInsetX(at.boxLeft);
    placePointBox(x, x - 2, pointBoxTop());
}

void ViewerWindow::MSChart1_MouseDown(int, int, double x, double y)
{
    // placePointBox moves Text8 but never shows it, so the box stays hidden during the press.
    // showpointinfo shows it again on release.
    Text8->hide();
    placePointBoxAtMouse(x, y);
}

void ViewerWindow::placePointBoxAtMouse(double x, double y)
{
    m_pointBoxAt = PointBoxAnchor{PointBoxAnchor::AtMouse, x, y};
    const int mouse = MSChart1->x() + int(std::lround(MSChart1->pixelOfDesignX(x)));
    const int box = mouse - twipsToPixels(65);
    placePointBox(box, box - 2, MSChart1->y() + int(std::lround(y / 15.0)));
}

void ViewerWindow::followPlotArea()
{
    // Only a line on show follows: a plot hides it until the next selection.
    if (!m_built || Text10->isHidden())
        return;
    // Any other anchor kind leaves the box and line as they are.
    if (m_pointBoxAt.kind == PointBoxAnchor::OverPoint)
        placePointBoxOverPoint(int(m_pointBoxAt.x));
    else if (m_pointBoxAt.kind == PointBoxAnchor::AtMouse)
        placePointBoxAtMouse(m_pointBoxAt.x, m_pointBoxAt.y);
}

void ViewerWindow::MSChart1_MouseUp(int, int, double x, double)
{
    ViewerState &v = viewerState();
    if (MSFlexGrid1->rows() < 2 || v.channels.samplecount < 1)
        return;   // no dive shown
    // The release's row is clamped to the grid's last row. Example: with 500 rows, a release that
    // maps to 512 becomes 499.
    const int k = std::min(chartReleaseRow(x, diveView()), MSFlexGrid1->rows() - 1);
    v.CurrentPoint = k;
    restorePreviousRow();
    if (v.zoomfactor != ZoomedFactor)
        MSChart1->setCurrentRow(k);
    scrollToCurrentRow();
    showpointinfo(k);   // the point box stays where the press put it
}

void ViewerWindow::Picture1_MouseUp(int, int, double x, double)
{
    if (MSFlexGrid1->rows() < 2)
        return;
    // stripReleaseRow maps the strip's x to a row using the grid's row count. The grid-click path
    // then makes that row current and places the box over it.
    MSFlexGrid1->setRow(stripReleaseRow(x, Picture1->widthTwips(), diveView(), MSFlexGrid1->rows()));
    MSFlexGrid1_Click();
}

void ViewerWindow::txtGas_MouseUp(int button, int shift, double x, double y)
{
    // Releases on txtGas act as releases on the strip, with the same arguments.
    Picture1_MouseUp(button, shift, x, y);
}

void ViewerWindow::AlarmNext_Click()
{
    // The search starts at shownpoint, the last described sample. A result past the grid's last
    // row is ignored, like no result.
    if (const std::optional<int> i = nextAlarm(viewerState().channels, viewerState().shownpoint);
        i && *i < MSFlexGrid1->rows()) {
        MSFlexGrid1->setRow(*i);
        MSFlexGrid1_Click();
    }
}

void ViewerWindow::MarkNext_Click()
{
    if (const std::optional<int> i = nextMark(viewerState().channels, viewerState().shownpoint);
        i && *i < MSFlexGrid1->rows()) {
        MSFlexGrid1->setRow(*i);
        MSFlexGrid1_Click();
    }
}

// ---- The point text, the panel and the strip ----

void ViewerWindow::showpointinfo(int p)
{
    ViewerState &v = viewerState();
    // updatepanel paints and describes MSFlexGrid1's current row, not p. The callers have already
    // set that row to the point they pass.
    updatepanel();
    // Set before the strip is drawn, so the strip marks the newly described point.
    v.shownpoint = v.CurrentPoint;
    drawalarmstrip();

    PointTextBoxes boxes;
    // PPO2 counts as shown when Check[3] is visible; each other box follows its own check's state.
    boxes.ppo2Shown = !Check[3]->isHidden();
    boxes.ppo2 = Check[3]->isChecked();
    boxes.filter = Check[12]->isChecked();
    boxes.ceiling = Check[11]->isChecked();
    boxes.co2 = Check[14]->isChecked();
    boxes.pamb = Check[13]->isChecked();
    boxes.cells = Check[9]->isChecked();
    boxes.setpoint = Check[10]->isChecked();
    boxes.temperature = Check[5]->isChecked();
    boxes.hp = Check[8]->isChecked();
    boxes.battery = Check[7]->isChecked();
    const PointText text = pointText(v.channels, v.gases, p, app().DisplayUnits, boxes);
    // Applied after updatepanel, so it overwrites the panel's PPO2 average and bar.
    if (text.computedPpo2) {
        // A dive without PPO2 readings: the computed one drives the panel's PPO2 too.
        PanelValues computed;
        applyComputedPpo2(computed, *text.computedPpo2);
        panel->label("lblppo2avg")->setText(computed.ppo2Average);
        panel->barView(PanelBar::Ppo2)->apply(*computed.bar(PanelBar::Ppo2));
    }

    // One line a value; the alarm lines end with a line break that starts no line of its own.
    QString shown = text.text;
    // CR LF becomes LF, and trailing LFs are removed so the last line is not followed by an empty
    // one.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    while (shown.endsWith(QLatin1Char('\n')))
        shown.chop(1);
    Text8->setText(shown);
    // The box's design size, or larger where its font needs it, so that no line is cut.
    const QFontMetrics fm(Text8->font());
    const QStringList lines = shown.split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, fm.horizontalAdvance(line));
    // Example: margin 2 and frame 1 give a pad of 8. Five lines with a 16-pixel spacing need 88
    // pixels, which is used if it beats the design height.
    const int pad = 2 * (Text8->margin() + Text8->frameWidth()) + 2;
    Text8->resize(std::max(twipsToPixels(text.widthTwips), widest + pad),
                  std::max(twipsToPixels(text.heightTwips),
                           int(lines.size()) * fm.lineSpacing() + pad));
    Text8->show();
}

void ViewerWindow::updatepanel()
{
    ViewerState &v = viewerState();
    // The row comes from the grid itself; every caller sets it before this runs.
    const int r = MSFlexGrid1->row();
    const GridSource source{v.channels, v.gases, txtinterval->text()};
    PanelInput in{source};
    in.row = r;
    in.feet = feet();
    in.filterShown = !Check[12]->isHidden();
    in.tissue = tissueValues([this, r](int col) {
        // Rows past MSFlexGrid2's fixed row count read as empty text.
        return r < MSFlexGrid2->rows() ? MSFlexGrid2->textMatrix(r, col) : QString();
    });
    const PanelValues values = panelValues(in);

    // The current row in blue, cell 0 to 40.
    const QColor blue = colorFromBgr(HighlightBgr);
    const int last = std::min(HighlightLastCol, MSFlexGrid1->cols() - 1);
    for (int c = HighlightFirstCol; c <= last; ++c)
        MSFlexGrid1->setCellBackColor(r, c, blue);
    // Recorded so that restorePreviousRow can clear this row at the next selection.
    m_paintedRow = r;

    setBackColor(Text8, colorFromBgr(values.pointBack));
    setForeColor(Text8, colorFromBgr(values.pointFore));
    panel->apply(values);
    // Kept in ViewerState for later reads.
    v.currentsetpoint = values.currentsetpoint;
}

void ViewerWindow::drawalarmstrip()
{
    redrawStrip(true);
}

void ViewerWindow::redrawStrip(bool mayPan)
{
    const ViewerState &v = viewerState();
    StripInput in;
    in.view = diveView();
    in.widthTwips = Picture1->widthTwips();
    in.gridRows = MSFlexGrid1->rows();
    in.shownpoint = v.shownpoint;
    // The strip may ask for a pan only while a replay runs and the caller allows it.
    // drawalarmstrip always allows it.
    in.replayRunning = mayPan && Timer3->isActive();
    const StripDrawing drawing = alarmStrip(v.channels, in);
    Picture1->setDrawing(drawing);
    if (drawing.pan != StripPan::None)
        Command2_Click(int(drawing.pan));
}

// ---- Replay and stepping ----

void ViewerWindow::PlayDive_Click()
{
    // The first tick comes after a full interval, not at once.
    Timer3->start();
}

void ViewerWindow::StopPlayDive_Click()
{
    Timer3->stop();
    Picture10->hide();
}

void ViewerWindow::Command6_Click(int index)
{
    m_replay.changeSpeed(index);
    // Copied into ViewerState; loadDive sets it back to 1 at every load.
    viewerState().playspeed = m_replay.speed();
}

void ViewerWindow::Command7_Click(int index)
{
    const ViewerState &v = viewerState();
    const std::optional<int> point =
        steppedPoint(v.CurrentPoint, m_replay.speed(), index, v.channels.samplecount);
    // No step, or a point past the grid's last row, leaves the current point unchanged.
    if (!point || *point >= MSFlexGrid1->rows())
        return;
    MSFlexGrid1->setRow(*point);
    MSFlexGrid1_Click();
}

void ViewerWindow::Timer3_Timer()
{
    ViewerState &v = viewerState();
    m_replay.tick(v.CurrentPoint, v.channels.samplecount, [this, &v](int next) {
        // playbusy is 1 only while the callback runs; it goes back to 0 after tick returns,
        // whether or not the callback ran.
        v.playbusy = 1;
        Picture10->show();
        Label18->setText(m_replay.speedLabel());
        // A next point past the grid's last row still updates the picture and label but selects
        // nothing.
        if (next < MSFlexGrid1->rows()) {
            MSFlexGrid1->setRow(next);
            MSFlexGrid1_Click();   // makes it current, describes it and places the box over it
        }
    });
    v.playbusy = 0;
}

} // namespace marlune
