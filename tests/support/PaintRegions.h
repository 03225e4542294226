/*
 * Collects, per widget, the union of every paint region the application delivers to it while an
 * instance lives. The constructor installs an application-wide event filter and the destructor
 * removes it, so regions build up only in between; of() gives an empty region for a widget that
 * was never painted.
 */
#pragma once

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

namespace test {

// The regions each widget is asked to paint while it is installed.
class PaintRegions : public QObject {
public:
    PaintRegions() { qApp->installEventFilter(this); }
    ~PaintRegions() override { qApp->removeEventFilter(this); }
    QRegion of(const QWidget *w) const { return m_regions.value(w); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            m_regions[static_cast<QWidget *>(watched)] += static_cast<QPaintEvent *>(event)->region();
        // Returning false lets every paint event go on to its widget unchanged; the filter only
        // watches.
        return false;
    }

private:
    QHash<const QWidget *, QRegion> m_regions;
};

} // namespace test
