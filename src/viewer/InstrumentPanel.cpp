/*
 * Builds the instrument panel's fixed layout of labels, boxes, bar columns and covers, all placed
 * in twips, and shows a computed PanelValues on it. The constructor creates every control once and
 * keeps pointers to the bars, covers and boxes; labels are found again by object name through
 * label(). apply only writes values: readouts whose optional is empty keep their text, and
 * captions, covers and bar backgrounds are only ever changed in one direction, so what a row
 * reveals stays revealed for the following rows.
 */
#include "viewer/InstrumentPanel.h"

#include "platform/Controls.h"
#include "platform/Helpers.h"
#include "viewer/PanelBarView.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace marlune {

namespace {

QRect twipsRect(int left, int top, int width, int height)
{
    // Each size is held to at least one pixel so a narrow control never collapses to nothing after
    // conversion.
    return QRect(twipsToPixels(left), twipsToPixels(top), std::max(1, twipsToPixels(width)),
                 std::max(1, twipsToPixels(height)));
}

// The bar columns' places: left and width in twips; all stand from 480 twips, 1695 high.
struct BarPlace {
    PanelBar bar;
    const char *name;
    int left;
    int width;
};
// Indexed by PanelBar through the bar field, not by array order; the constructor stores each view
// at m_bars[int(bar)].
constexpr BarPlace BarPlaces[PanelBarCount] = {
    {PanelBar::Ceiling, "Shape6", 3600, 375}, {PanelBar::CellA, "Shape9", 4920, 180},
    {PanelBar::CellB, "Shape10", 5280, 180},  {PanelBar::CellC, "Shape11", 5640, 180},
    {PanelBar::Ppo2, "Shape12", 6480, 180},   {PanelBar::Oxygen, "Shape5", 7200, 180},
    {PanelBar::Diluent, "Shape7", 7680, 180},
};
constexpr int BarTop = 480;

} // namespace

InstrumentPanel::InstrumentPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InstrumentPanel"));
    // All child geometry is in absolute twips inside this fixed 8100 × 3000 twip area, so nothing
    // moves on resize.
    setFixedSize(twipsToPixels(8100), twipsToPixels(3000));

    // Captions and readouts on the left.
    addLabel("Label17_0", QStringLiteral("Main Data"), 60, 60, 1500);
    addLabel("Label17_1", QStringLiteral("Time"), 60, 360, 700);
    addLabel("Lbldtime", QStringLiteral("000"), 900, 360, 900);
    addLabel("Label17_2", QStringLiteral("Depth"), 60, 600, 700);
    addLabel("Lbldepth", QStringLiteral("000ft"), 900, 600, 900);
    addLabel("Label17_3", QStringLiteral("Gas"), 60, 840, 700);
    addLabel("lbldgas", QStringLiteral("00000000"), 900, 840, 1300);
    addLabel("Label21_0", QStringLiteral("PPO2"), 60, 1080, 700);
    addLabel("Lbldppo2", QStringLiteral("0.00"), 900, 1080, 600);
    addLabel("Label17_4", QStringLiteral("avg"), 1560, 1080, 400);
    addLabel("lblppo2avg", QStringLiteral("0.00"), 2000, 1080, 600);
    addLabel("Label21_1", QStringLiteral("Ceiling"), 60, 1320, 700);
    addLabel("Lbldceiling", QString(), 900, 1320, 900);
    m_text7 = new QLineEdit(this);
    m_text7->setObjectName(QStringLiteral("Text7"));
    m_text7->setReadOnly(true);
    m_text7->setGeometry(twipsRect(1860, 1300, 700, 240));
    addLabel("Label17_5", QStringLiteral("Temp"), 60, 1560, 700);
    addLabel("Lbldtemp", QStringLiteral("100"), 900, 1560, 500);
    addLabel("lbltempf", QStringLiteral("*C"), 1400, 1560, 300);
    addLabel("Label17_6", QStringLiteral("stk"), 1800, 1560, 400);
    addLabel("lbldstack", QStringLiteral("100"), 2200, 1560, 600);
    addLabel("Label17_7", QStringLiteral("Set Point"), 60, 1800, 800);
    addLabel("Lbldsetpoint", QStringLiteral("0.00"), 900, 1800, 600);
    addLabel("Label17_8", QStringLiteral("HP"), 60, 2040, 400);
    addLabel("lblhpddip", QStringLiteral("0000"), 900, 2040, 600);
    addLabel("Lbldhpo2", QStringLiteral("0000"), 1560, 2040, 600);

    // The cells' readouts and the bar columns.
    // Each cell's readout centred under its bar, in a smaller font so that the three stand apart.
    const char *cellNames[3] = {"Lbldcella", "Lbldcellb", "Lbldcellc"};
    for (int i = 0; i < 3; ++i) {
        // Each readout is 360 twips wide, starting 90 twips left of its 180-twip bar, which
        // centres it: cell A's centre is 4830 + 180 = 5010 = 4920 + 90.
        QLabel *cell = addLabel(cellNames[i], QStringLiteral("0.00"), 4830 + 360 * i, 2220, 360);
        QFont small = cell->font();
        small.setPixelSize(9);
        cell->setFont(small);
        cell->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    addLabel("Label17_9", QStringLiteral("Cyl"), 7200, 2220, 600);
    for (const BarPlace &place : BarPlaces) {
        auto *bar = new PanelBarView(place.bar, this);
        bar->setObjectName(QString::fromLatin1(place.name));
        bar->setGeometry(twipsRect(place.left, BarTop, place.width, PanelBarView::DesignHeightTwips));
        // The panel shows the backgrounds of the bars it sets from the row's cells; the
        // cylinders' stand from the start, under their covers.
        bar->setBackgroundShown(place.bar == PanelBar::Oxygen || place.bar == PanelBar::Diluent);
        m_bars[int(place.bar)] = bar;
    }
    // The ceiling's caption and ratio box appear with the first ceiling cell.
    label("Label21_1")->hide();
    m_text7->hide();

    // The alarm and mark boxes, the tissue figures.
    m_alarm = new QPlainTextEdit(this);
    m_alarm->setObjectName(QStringLiteral("Alarm_Text"));
    m_alarm->setReadOnly(true);
    m_alarm->setGeometry(twipsRect(60, 2340, 3400, 600));
    m_mark = new QLineEdit(QStringLiteral("Mark"), this);
    m_mark->setObjectName(QStringLiteral("Text6"));
    m_mark->setReadOnly(true);
    m_mark->setGeometry(twipsRect(2700, 60, 700, 240));
    // Hidden until apply receives a row with markShown set.
    m_mark->hide();
    for (int i = 0; i < 2; ++i) {
        m_text9[i] = new QLineEdit(this);
        m_text9[i]->setObjectName(QStringLiteral("Text9_%1").arg(i));
        m_text9[i]->setReadOnly(true);
        m_text9[i]->setGeometry(twipsRect(3600 + i * 800, 2340, 700, 240));
    }

    // The covers over channels a dive may lack, above what they cover.
    const QRect coverPlaces[6] = {
        twipsRect(4920, BarTop, 900, 1695),   // 0: the cell bars
        twipsRect(3600, BarTop, 375, 1695),   // 1: the ceiling bar
        twipsRect(7680, BarTop, 180, 1695),   // 2: the diluent cylinder bar
        twipsRect(900, 1560, 800, 240),       // 3: the temperature readout
        twipsRect(2200, 1560, 600, 240),      // 4: the filter readout
        twipsRect(7200, BarTop, 180, 1695),   // 5: the oxygen cylinder bar
    };
    for (int i = 0; i < 6; ++i) {
        auto *cover = new QFrame(this);
        cover->setObjectName(QStringLiteral("Frame4_%1").arg(i));
        cover->setFrameShape(QFrame::Box);
        cover->setAutoFillBackground(true);
        cover->setGeometry(coverPlaces[i]);
        // The covers are created after the bars and labels and then raised, so they stay on top of
        // what they cover until hidden.
        cover->raise();
        m_covers[i] = cover;
    }
}

QLabel *InstrumentPanel::addLabel(const char *name, const QString &text, int left, int top,
                                  int width)
{
    auto *l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(twipsRect(left, top, width, 240));
    return l;
}

QLabel *InstrumentPanel::label(const char *name) const
{
    // Only direct children are searched, and a name with no match gives a null pointer, so every
    // name used in apply must match one given in the constructor.
    return findChild<QLabel *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

void InstrumentPanel::setCoverHidden(int index, bool hidden)
{
    // Out-of-range indexes are ignored here, and coverHidden reports false for them.
    if (index >= 0 && index < int(m_covers.size()))
        m_covers[index]->setVisible(!hidden);
}

bool InstrumentPanel::coverHidden(int index) const
{
    return index >= 0 && index < int(m_covers.size()) && m_covers[index]->isHidden();
}

void InstrumentPanel::apply(const PanelValues &v)
{
    // The box shows one alarm a line; the same text is left as it stands (a new one redraws
    // the whole box).
    const QString alarm = QString(v.alarmText).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // The text is compared after the CRLF replacement, so an unchanged alarm does not reset the
    // box's contents.
    if (alarm != m_alarm->toPlainText())
        m_alarm->setPlainText(alarm);
    setBackColor(m_alarm, colorFromBgr(v.alarmBack));
    m_mark->setVisible(v.markShown);
    setTextFromStart(m_text9[0], v.tissueMean);
    setTextFromStart(m_text9[1], v.tissueStress);

    label("Lbldtime")->setText(v.time);
    label("Lbldepth")->setText(v.depth);
    label("lbldgas")->setText(v.gas);
    label("Lbldppo2")->setText(v.ppo2);
    label("lblppo2avg")->setText(v.ppo2Average);
    // These are only hidden here and never shown again by apply, so once a row lacks PPO2 text the
    // caption stays hidden.
    if (v.ppo2CaptionHidden) {
        label("Label21_0")->hide();
        label("lblppo2avg")->hide();
    }
    label("Lbldceiling")->setText(v.ceiling);
    if (v.ceilingShown) {
        label("Label21_1")->show();
        m_text7->show();
    }
    // Text7 keeps its previous percentage when the row gives none, for example when the ratio is
    // 0.1 or less.
    if (v.ceilingPercent)
        setTextFromStart(m_text7, *v.ceilingPercent);
    if (v.temperature)
        label("Lbldtemp")->setText(*v.temperature);
    label("lbltempf")->setText(v.temperatureUnit);
    if (v.filter)
        label("lbldstack")->setText(*v.filter);
    if (v.hpDiluent)
        label("lblhpddip")->setText(*v.hpDiluent);
    if (v.hpOxygen)
        label("Lbldhpo2")->setText(*v.hpOxygen);
    label("Lbldcella")->setText(v.cellA);
    label("Lbldcellb")->setText(v.cellB);
    label("Lbldcellc")->setText(v.cellC);
    label("Lbldsetpoint")->setText(v.setpoint);

    // Bars without an update in this row keep their segments and background.
    for (int b = 0; b < PanelBarCount; ++b)
        if (v.bars[b])
            m_bars[b]->apply(*v.bars[b]);
    // apply only removes covers; a cover comes back only through a direct setCoverHidden(i,
    // false).
    for (int i = 0; i < 6; ++i)
        if (v.coverHidden[i])
            setCoverHidden(i, true);
}

} // namespace marlune
