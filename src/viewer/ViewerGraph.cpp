// The viewer's graph: the channel boxes, the chart and its time labels, the gas strip, and
// zoom and pan.

#include "viewer/ViewerWindow.h"
#include "platform/Guarded.h"

#include "platform/Controls.h"
#include "platform/Helpers.h"
#include "viewer/AlarmStripView.h"
#include "viewer/ChartView.h"
#include "viewer/ViewerState.h"
#include "viewer/ZoomPan.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace marlune {

namespace {

// The time labels' design box, 750 twips, with room for the line edit's own margins.
const int TimeLabelDesignWidth = twipsToPixels(750) + 10;

// A check box that reports the release of the mouse over it.
class MouseUpCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;
    std::function<void()> onMouseUp;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QCheckBox::mouseReleaseEvent(event);
        if (onMouseUp)
            onMouseUp();
    }
};

struct BoxText {
    const char *caption;
    const char *tooltip;
};

constexpr BoxText CheckTexts[15] = {
    {"", ""},
    {"Depth", "Depth profile of dive"},
    {"GAS num", "Stack Temperature"},
    {"PO2", "Actual measured PPO2"},
    {"Mark", "Water temperature"},
    {"Temperature", "Water Temperature"},
    {"TPM", "8 Thermistor Temperature Profile Meter"},
    {"Battery", "Battery Levels"},
    {"HP", "High Pressure cylinder contents"},
    {"PO2 cells", "Individual cell readings"},
    {"Setpoint", "Setpoint for Closed Circuit mode"},
    {"Ceiling", "Decompression Ceiling"},
    {"Filter", "Filter Percentage"},
    {"Pamb", "Minimum depth ceiling"},
    {"CO2", "CO2 reading"},
};

// The zoom and pan pictures: a magnifier with a plus or a minus, and arrows.
QPixmap zoomPicture(bool plus)
{
    QPixmap pm(28, 28);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2.5));
    p.setBrush(QColor(225, 240, 255));
    p.drawEllipse(QRectF(3, 3, 16, 16));
    p.setPen(QPen(QColor(40, 40, 40), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(17, 17), QPointF(25, 25));
    p.setPen(QPen(QColor(0, 70, 200), 2.2));
    p.drawLine(QPointF(7, 11), QPointF(15, 11));
    if (plus)
        p.drawLine(QPointF(11, 7), QPointF(11, 15));
    return pm;
}

QPixmap panPicture(bool left)
{
    QPixmap pm(28, 28);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 70, 200));
    QPolygonF arrow;
    if (left)
        arrow << QPointF(4, 14) << QPointF(16, 4) << QPointF(16, 10) << QPointF(24, 10)
              << QPointF(24, 18) << QPointF(16, 18) << QPointF(16, 24);
    else
        arrow << QPointF(24, 14) << QPointF(12, 4) << QPointF(12, 10) << QPointF(4, 10)
              << QPointF(4, 18) << QPointF(12, 18) << QPointF(12, 24);
    p.drawPolygon(arrow);
    return pm;
}

ClickLabel *picture(QWidget *parent, const char *name, const QPixmap &pm, const char *tooltip)
{
    auto *label = new ClickLabel(QString(), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setPixmap(pm);
    label->setToolTip(QString::fromLatin1(tooltip));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

void ViewerWindow::buildChannelBoxes()
{
    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto *col = new QVBoxLayout(Frame2);
    col->setContentsMargins(4, 4, 4, 4);
    col->setSpacing(2);
    for (int k = 1; k <= 14; ++k) {
        auto *box = new QCheckBox(QString::fromLatin1(CheckTexts[k].caption), Frame2);
        box->setObjectName(QStringLiteral("Check%1").arg(k));
        box->setToolTip(QString::fromLatin1(CheckTexts[k].tooltip));
        // The value change re-plots, whether by mouse, keyboard or code.
        connectGuarded(box, &QCheckBox::toggled, this, [this] { plotgraph(); });
        Check[k] = box;
        col->addWidget(box);
    }
    Check[13]->hide();
    Check[14]->hide();
    for (int i = 0; i < 3; ++i) {
        auto *box = new MouseUpCheckBox(QStringLiteral("TPM %1").arg(i), Frame2);
        box->setObjectName(QStringLiteral("Check15_%1").arg(i));
        box->setToolTip(QStringLiteral("8 Thermistor Temperature Profile Meter"));
        box->onMouseUp = [this, i] { Check15_MouseUp(i); };
        box->hide();
        Check15[i] = box;
        col->addWidget(box);
    }
    col->addStretch();
}

void ViewerWindow::buildGraph()
{
    Frame3 = new QFrame(this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Frame3->setToolTip(QStringLiteral(
        "X axis in HH:MM:SS format. Right Y axis depth. Left Y axis defaults to scale for largest "
        "parameter. Click graph line to select series. Then click again to select point."));
    auto *v = new QVBoxLayout(Frame3);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    MSChart1 = new ProfileChartWidget(Frame3);
    MSChart1->setObjectName(QStringLiteral("MSChart1"));
    MSChart1->setMinimumSize(twipsToPixels(11415) / 2, twipsToPixels(5700) / 2);
    v->addWidget(MSChart1, 1);

    // The time labels stand under the start, the quarters and the end of the plot area.
    auto *times = new QWidget(Frame3);
    times->setFixedHeight(twipsToPixels(260) + 2);
    for (int k = 1; k <= 5; ++k) {
        auto *t = new QLineEdit(times);
        t->setObjectName(QStringLiteral("Text%1").arg(k));
        t->setReadOnly(true);
        t->setFrame(false);
        t->setAlignment(Qt::AlignCenter);
        t->setFixedSize(TimeLabelDesignWidth, twipsToPixels(260) + 2);
        Text[k] = t;
    }
    times->installEventFilter(this);
    m_timeRow = times;
    v->addWidget(times);

    // The strip under the chart's plot area, with the gas names across its top: its width is
    // the plot's, so that a tick stands under its sample.
    auto *stripRow = new QWidget(Frame3);
    auto *stripLayout = new QHBoxLayout(stripRow);
    stripLayout->setContentsMargins(ProfileChartWidget::LeftMargin, 0,
                                    ProfileChartWidget::RightMargin, 0);
    Picture1 = new AlarmStripView(stripRow);
    Picture1->setFixedHeight(26);
    setBackColor(Picture1, Qt::white);
    Picture1->installEventFilter(this);
    stripLayout->addWidget(Picture1);
    auto *strip = new QVBoxLayout(Picture1);
    strip->setContentsMargins(0, 0, 0, 0);
    txtGas = new QLabel(gasStripDesignText(), Picture1);
    txtGas->setObjectName(QStringLiteral("txtGas"));
    txtGas->setToolTip(Picture1->toolTip());
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    courier.setPointSize(6);
    txtGas->setFont(courier);
    txtGas->setTextFormat(Qt::PlainText);
    txtGas->installEventFilter(this);
    strip->addWidget(txtGas, 0, Qt::AlignTop | Qt::AlignLeft);
    strip->addStretch();
    v->addWidget(stripRow);
    connectGuarded(Picture1, &AlarmStripView::mouseUp, this,
                   [this](int button, int shift, double x, double y) {
                       Picture1_MouseUp(button, shift, x, y);
                   });
    connectGuarded(MSChart1, &ProfileChartWidget::mouseDown, this,
                   [this](int button, int shift, double x, double y) {
                       MSChart1_MouseDown(button, shift, x, y);
                   });
    connectGuarded(MSChart1, &ProfileChartWidget::mouseUp, this,
                   [this](int button, int shift, double x, double y) {
                       MSChart1_MouseUp(button, shift, x, y);
                   });
    v->addWidget(buildReplayRow());

    // The point box and the marker line over the chart.
    Text8 = new QLabel(Frame3);
    Text8->setObjectName(QStringLiteral("Text8"));
    Text8->setTextFormat(Qt::PlainText);
    Text8->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Text8->setFrameShape(QFrame::Box);
    Text8->setAutoFillBackground(true);
    Text8->setMargin(1);
    QFont boxFont = Text8->font();
    boxFont.setPixelSize(11);   // a line within the box's 225 twips a line
    Text8->setFont(boxFont);
    Text8->hide();
    Text10 = new QFrame(Frame3);
    Text10->setObjectName(QStringLiteral("Text10"));
    Text10->setAutoFillBackground(true);
    setBackColor(Text10, QColor(0, 0, 0));
    Text10->hide();
    // They stand over the plot area in pixels: a resize moves them with it.
    connectGuarded(MSChart1, &ProfileChartWidget::plotAreaChanged, this,
                   [this] { followPlotArea(); });

    Picture6 = picture(this, "Picture6", zoomPicture(true), "Zoom +");
    Picture7 = picture(this, "Picture7", zoomPicture(false), "Zoom -");
    Picture12 = picture(this, "Picture12", panPicture(true), "Pans left when zoomed in");
    Picture13 = picture(this, "Picture13", panPicture(false), "Pans right when zoomed in");
    Picture7->hide();
    Picture12->hide();
    Picture13->hide();
    connectGuarded(Picture6, &ClickLabel::clicked, this, [this] { Picture6_Click(); });
    connectGuarded(Picture7, &ClickLabel::clicked, this, [this] { Picture7_Click(); });
    connectGuarded(Picture12, &ClickLabel::clicked, this, [this] { Picture12_Click(); });
    connectGuarded(Picture13, &ClickLabel::clicked, this, [this] { Picture13_Click(); });

    const char *captions[3] = {"zoom", "pan <", "pan >"};
    const char *tips[3] = {"Zooms in or out of the graph", "Pans left when zoomed in",
                           "Pans right when zoomed in"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("Command2_%1").arg(i));
        b->setToolTip(QString::fromLatin1(tips[i]));
        b->hide();
        connectGuarded(b, &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
        Command2[i] = b;
    }
}

bool ViewerWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtGas && event->type() == QEvent::MouseButtonRelease) {
        // A release the gas label takes itself selects as one on the strip does.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPointF at = mouse->position();
        const int button = mouseButtonNumber(mouse->button());
        const int shift = shiftStateNumber(mouse->modifiers());
        guard([&] { txtGas_MouseUp(button, shift, at.x() * 15.0, at.y() * 15.0); });
        return true;
    }
    if (watched == Picture1 && event->type() == QEvent::Resize && m_built) {
        // The ticks stand at the strip's width; a new width redraws them (no page turn).
        guard([&] { redrawStrip(false); });
    }
    if (watched == m_timeRow && event->type() == QEvent::Resize)
        placeTimeLabels();
    return Form::eventFilter(watched, event);
}

void ViewerWindow::placeTimeLabels()
{
    // Each label is as wide as its text needs, never narrower than its design box, so that a
    // long text (three hour digits, a fraction of a second) shows whole rather than scrolled to
    // its end; it stands centred under the left edge, the quarters and the right edge of the
    // plot area.
    const int left = ProfileChartWidget::LeftMargin;
    const int span = m_timeRow->width() - left - ProfileChartWidget::RightMargin;
    for (int k = 1; k <= 5; ++k) {
        QLineEdit *t = Text[k];
        const QFontMetricsF fm(t->font());
        // A line edit keeps 2 pixels of margin each side of its text and a pixel for its cursor,
        // and scrolls a text whose glyphs reach past that; one pixel more for rounding.
        const double ink = fm.horizontalAdvance(t->text()) + std::max(0.0, -fm.minLeftBearing())
                           + std::max(0.0, -fm.minRightBearing()) + 1;
        const QMargins text = t->textMargins() + t->contentsMargins();
        const int needed = int(std::ceil(ink)) + 2 * 2 + text.left() + text.right() + 1;
        t->setFixedWidth(std::max(TimeLabelDesignWidth, needed));
        int x = left + span * (k - 1) / 4 - t->width() / 2;
        x = std::clamp(x, 0, std::max(0, m_timeRow->width() - t->width()));
        t->move(x, 0);
    }
}

ChartBoxes ViewerWindow::boxes() const
{
    ChartBoxes b;
    for (int k = 1; k <= 14; ++k)
        b.check[k] = Check[k]->isChecked();
    for (int i = 0; i < 3; ++i)
        b.check15[i] = Check15[i]->isChecked();
    return b;
}

void ViewerWindow::plotgraph()
{
    ViewerState &v = viewerState();
    determinexaxis();
    if (v.zoomfactor < 1)
        v.zoomfactor = 1;
    txtGas->show();
    if (v.panpage < 1)
        v.panpage = 1;
    const int n = v.channels.samplecount;
    const ChartArray chart = buildChartArray(v.channels, n, boxes());
    if (v.zoomfactor == ZoomTenth)
        MSChart1->setChartData(chartWindow(chart, n, v.panpage));
    else
        MSChart1->setChartData(chart);
    Text8->hide();
    Text10->hide();
    txtGas->setText(
        gasStripCaption(v.channels, v.gases, n, v.zoomfactor, v.panpage, txtGas->text()));
}

void ViewerWindow::Check15_MouseUp(int index)
{
    if (index == 1)
        Check15[2]->setChecked(false);
    if (index == 2)
        Check15[1]->setChecked(false);
    plotgraph();
}

void ViewerWindow::mnuColorGrey_Click()
{
    // The check mark says the backdrop is grey.
    const bool grey = !mnuColorGrey->isChecked();
    MSChart1->setBackdrop(grey ? QColor(240, 240, 240) : QColor(255, 255, 255));
    for (int k = 1; k <= 5; ++k)
        setBackColor(Text[k], colorFromBgr(grey ? 0xF0F0F0 : 0xFFFFFF));
    mnuColorGrey->setChecked(grey);
}

// ---- Zoom and pan ----

void ViewerWindow::Command2_Click(int index)
{
    ViewerState &v = viewerState();
    ZoomPan view{v.zoomfactor, v.panpage};
    if (index == 1)
        panBack(view);
    if (index == 2)
        panForward(view);
    if (index == 0) {
        const bool wasZoomed = view.zoomfactor == ZoomTenth;
        if (toggleZoom(view, v.channels.samplecount)) {
            if (!wasZoomed) {
                Picture12->show();
                Picture13->show();
                mnuzoompan->setEnabled(true);
                mnuzoompan2->setEnabled(true);
                Picture7->show();
                Picture6->hide();
            } else {
                Command2[1]->hide();
                Command2[2]->hide();
                Picture12->hide();
                Picture13->hide();
                mnuzoompan->setEnabled(false);
                mnuzoompan2->setEnabled(false);
                Picture6->show();
                Picture7->hide();
            }
        }
    }
    if (view.zoomfactor == ZoomTenth) {
        Command2[1]->setEnabled(canPanBack(view));
        mnuzoompan->setEnabled(canPanBack(view));
        Command2[2]->setEnabled(canPanForward(view));
        mnuzoompan2->setEnabled(canPanForward(view));
    }
    v.zoomfactor = view.zoomfactor;
    v.panpage = view.panpage;
    mnudivezoom->setText(zoomCaption(view));
    Command2[0]->setText(zoomCaption(view));
    plotgraph();
}

void ViewerWindow::mnuzoompan_Click()
{
    panFromMenu(false);
}

void ViewerWindow::mnuzoompan2_Click()
{
    panFromMenu(true);
}

// The Graph menu's pans: one page back or forward, the menu items enabled as the new page allows.
void ViewerWindow::panFromMenu(bool forward)
{
    ViewerState &v = viewerState();
    ZoomPan view{v.zoomfactor, v.panpage};
    if (forward)
        panForward(view);
    else
        panBack(view);
    v.panpage = view.panpage;
    if (view.zoomfactor == ZoomTenth) {
        mnuzoompan->setEnabled(canPanBack(view));
        mnuzoompan2->setEnabled(canPanForward(view));
    }
    mnudivezoom->setText(zoomCaption(view));
    plotgraph();
}

void ViewerWindow::determinexaxis()
{
    const ViewerState &v = viewerState();
    // An interval too large to read (a long "&H" number) is passed over: the labels stay.
    skipOnError([&] {
        const std::array<QString, 5> labels = timeLabels(
            txtinterval->text(), v.channels.samplecount, ZoomPan{v.zoomfactor, v.panpage});
        for (int k = 1; k <= 5; ++k)
            setTextFromStart(Text[k], labels[k - 1]);
    });
    placeTimeLabels();
}

} // namespace marlune
