/*
 * Draws one bar column: an optional background fill and up to BarSegmentCount segment rectangles
 * coloured by the bar kind's colour table. The setters compare with the current state and ask for
 * a repaint only when something differs; setSegments repaints only the rectangles of segments that
 * toggled. Geometry is worked out from the widget's current height.
 */
#include "viewer/PanelBarView.h"

#include "platform/Controls.h"

#include <QPainter>
#include <QRegion>

namespace marlune {

PanelBarView::PanelBarView(PanelBar bar, QWidget *parent) : QWidget(parent), m_bar(bar)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PanelBarView::setSegments(const BarSegments &segments)
{
    if (segments == m_segments)
        return;
    // Only the segments that turn on or off are drawn again.
    QRegion changed;
    for (int k = 0; k < BarSegmentCount; ++k)
        if (segments.lit[size_t(k)] != m_segments.lit[size_t(k)])
            changed += segmentRect(k);
    m_segments = segments;
    update(changed);
}

void PanelBarView::setBackgroundShown(bool shown)
{
    if (shown == m_backgroundShown)
        return;
    m_backgroundShown = shown;
    update();
}

void PanelBarView::apply(const BarUpdate &update)
{
    setSegments(update.segments);
    // A false backgroundShown leaves the background as it is; an update can show it but never hide
    // it.
    if (update.backgroundShown)
        setBackgroundShown(true);
}

QColor PanelBarView::segmentColour(int k) const
{
    if (k < 0 || k >= BarSegmentCount || !m_segments.lit[k])
        return QColor();
    return colorFromBgr(barSegmentColours(m_bar)[k]);
}

QRect PanelBarView::segmentRect(int k) const
{
    // Design twips are scaled to the widget's height. At 113 pixels, segment 0 spans 104 to 113
    // and segment 13 spans 0 to 9; neighbours overlap by 15 twips, so a toggle's repaint also
    // touches the edges of adjacent segments.
    const double scale = double(height()) / DesignHeightTwips;
    const int top = int(std::lround((1560 - 120 * k) * scale));
    const int bottom = int(std::lround((1560 - 120 * k + 135) * scale));
    return QRect(0, top, width(), std::max(1, bottom - top));
}

void PanelBarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Segments are filled after the background so lit ones stay visible on top of it.
    if (m_backgroundShown)
        painter.fillRect(rect(), colorFromBgr(BarBackgroundBgr));
    for (int k = 0; k < BarSegmentCount; ++k) {
        const QColor c = segmentColour(k);
        if (c.isValid())
            painter.fillRect(segmentRect(k), c);
    }
}

} // namespace marlune
