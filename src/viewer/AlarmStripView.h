#pragma once
// The alarm and mark strip under the chart (`Picture1`): draws the ticks the core works out and
// reports mouse releases with the position in its own drawing units (twips). A click does
// nothing; only the release selects.

#include "viewer/AlarmStrip.h"

#include <QWidget>

namespace marlune {

class AlarmStripView : public QWidget {
    Q_OBJECT
public:
    explicit AlarmStripView(QWidget *parent = nullptr);

    // W, the strip's width in its drawing units.
    double widthTwips() const;
    void setDrawing(const StripDrawing &drawing);
    const StripDrawing &drawing() const { return m_drawing; }
    // A tick's x in pixels.
    int tickPixel(const StripTick &tick) const;

signals:
    // Button 1 left, 2 right, 4 middle; shift as the grid gives it; X and Y in twips.
    void mouseUp(int button, int shift, double xTwips, double yTwips);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The pixels a tick's line may cover.
    QRect tickRect(const StripTick &tick) const;

    StripDrawing m_drawing;
};

// The mouse button (1 left, 2 right, 4 middle) and shift state (1 Shift, 2 Ctrl, 4 Alt) of an
// event, as the viewer's mouse reactions take them.
int mouseButtonNumber(Qt::MouseButton button);
int shiftStateNumber(Qt::KeyboardModifiers modifiers);

} // namespace marlune
