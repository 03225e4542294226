/*
 * Shows a StripDrawing as vertical lines on a widget and reports mouse releases to its listeners.
 * setDrawing keeps the latest drawing and asks for a repaint of only what changed. paintEvent
 * draws every tick in list order, so a later tick covers an earlier one. Tick positions and click
 * coordinates convert between twips and pixels at 15 twips per pixel.
 */
#include "viewer/AlarmStripView.h"

#include "platform/Controls.h"
#include "platform/Helpers.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include <cmath>

namespace marlune {

AlarmStripView::AlarmStripView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture1"));
    setToolTip(QStringLiteral("Displays location of Alarms(Red), Mark poiints(Blue) and Current "
                              "cursor position(Green). Click to select point"));
    setAutoFillBackground(true);
}

double AlarmStripView::widthTwips() const
{
    return pixelsToTwips(width());
}

void AlarmStripView::setDrawing(const StripDrawing &drawing)
{
    // Only the ticks that changed are drawn again (the replay moves the cursor alone); a
    // drawing with another number of ticks is drawn whole.
    if (drawing.ticks.size() != m_drawing.ticks.size()) {
        m_drawing = drawing;
        update();
        return;
    }
    // The old and new rectangles of each changed tick are joined, so the line's old place is
    // erased and its new place drawn; a cursor moving from pixel 10 to 11 with pen 10 repaints x 0
    // to 21.
    QRegion changed;
    for (size_t i = 0; i < drawing.ticks.size(); ++i)
        if (!(drawing.ticks[i] == m_drawing.ticks[i]))
            changed += tickRect(m_drawing.ticks[i]).united(tickRect(drawing.ticks[i]));
    m_drawing = drawing;
    if (!changed.isEmpty())
        update(changed);
}

int AlarmStripView::tickPixel(const StripTick &tick) const
{
    // For example, 150 twips gives pixel 10, and 157.5 twips (10.5) rounds away from zero to 11.
    return int(std::lround(tick.x / 15.0));
}

QRect AlarmStripView::tickRect(const StripTick &tick) const
{
    // The line with its pen's width on either side, whatever way the pen rounds.
    const int reach = std::max(1, tick.penWidth);
    return QRect(tickPixel(tick) - reach, 0, 2 * reach + 1, height());
}

void AlarmStripView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (const StripTick &tick : m_drawing.ticks) {
        QPen pen(colorFromBgr(tick.bgr));
        pen.setWidth(tick.penWidth);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        const int x = tickPixel(tick);
        painter.drawLine(x, 0, x, height());
    }
}

void AlarmStripView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    // The click position is scaled back to twips by 15, the inverse of tickPixel.
    emit mouseUp(mouseButtonNumber(event->button()), shiftStateNumber(event->modifiers()),
                 pos.x() * 15.0, pos.y() * 15.0);
    // The event still goes on to QWidget's own handling after the signal.
    QWidget::mouseReleaseEvent(event);
}

int mouseButtonNumber(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

int shiftStateNumber(Qt::KeyboardModifiers modifiers)
{
    // The modifiers become a bit sum: Shift 1, Control 2, Alt 4, so Shift with Control gives 3.
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
           | (modifiers & Qt::AltModifier ? 4 : 0);
}

} // namespace marlune
