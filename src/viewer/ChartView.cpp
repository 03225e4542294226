#include "viewer/ChartView.h"

#include "viewer/AlarmStripView.h"
#include "viewer/PointSelection.h"

#include <qcustomplot.h>

// ChartPlot below reaches two protected members of QCPLayer (its paint buffer and its drawing)
// and repaints the plot with a copy of QCustomPlot::paintEvent, both as QCustomPlot 2.1.0 has
// them. Another version may change either without a word: check ChartPlot against it first.
#if !defined(QCUSTOMPLOT_VERSION) || QCUSTOMPLOT_VERSION != 0x020100
#error "The chart's partial repaint (ChartPlot in src/viewer/ChartView.cpp) is written for QCustomPlot 2.1.0, and the qcustomplot.h found is another version: check ChartPlot against it, then change the version checked here."
#endif

#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

namespace marlune {

namespace {

double pixelsToTwipsExact(int pixels)
{
    return pixels * 15.0;
}


// Depth is fed as a negative number (the profile goes down); its axis shows it as a depth.
class DepthTicker : public QCPAxisTicker {
protected:
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar,
                         int precision) override
    {
        return QCPAxisTicker::getTickLabel(std::fabs(tick) + 0.0, locale, formatChar, precision);
    }
};

QColor seriesColor(int col)
{
    static const QColor palette[] = {
        QColor(0, 0, 0),      QColor(0, 70, 200),  QColor(120, 120, 0),  QColor(200, 0, 0),
        QColor(150, 0, 150),  QColor(0, 140, 140), QColor(90, 90, 90),   QColor(0, 150, 0),
        QColor(220, 110, 0),  QColor(110, 60, 20), QColor(0, 110, 70),   QColor(160, 80, 160),
        QColor(200, 40, 90),  QColor(40, 90, 200), QColor(90, 160, 40),  QColor(230, 0, 120),
        QColor(100, 0, 200)};
    if (col == ChartArray::DepthColumn)
        return QColor(0, 70, 200);
    return palette[col % int(std::size(palette))];
}

// Feeds a column to a graph: keys 1 to n, empty cells as NaN (gaps); widens [low, high] to the
// values drawn.
void feedColumn(QCPGraph &graph, const std::vector<double> &cells, int n, double &low,
                double &high)
{
    QVector<double> keys(n), values(n);
    for (int r = 1; r <= n; ++r) {
        const double v = cells[std::size_t(r)];
        keys[r - 1] = r;
        values[r - 1] = v;
        if (v < low)
            low = v;
        if (v > high)
            high = v;
    }
    graph.setData(keys, values, true);
}

// A buffered layer's paint buffer and its drawing, which QCPLayer keeps protected: reached
// through pointers to those members.
struct LayerBuffer : QCPLayer {
    static QSharedPointer<QCPAbstractPaintBuffer> buffer(QCPLayer &layer)
    {
        return (layer.*(&LayerBuffer::mPaintBuffer)).toStrongRef();
    }
    static void draw(QCPLayer &layer) { (layer.*(&LayerBuffer::drawToPaintBuffer))(); }
};

// The plot, painted one rectangle of the repainted region at a time: under a rectangular clip
// Qt blends the paint buffers directly, while under a clip of several rectangles it splits the
// blending of every buffer over its worker threads and waits for them.
class ChartPlot : public QCustomPlot {
public:
    using QCustomPlot::QCustomPlot;

    // Draws a buffered layer again into its own buffer without repainting the widget
    // (QCPLayer::replot() repaints all of it); false when the plot needs a whole replot.
    bool redrawLayer(QCPLayer &layer)
    {
        const QSharedPointer<QCPAbstractPaintBuffer> buffer = LayerBuffer::buffer(layer);
        if (!buffer || layer.mode() != QCPLayer::lmBuffered || hasInvalidatedPaintBuffers())
            return false;
        buffer->clear(Qt::transparent);
        LayerBuffer::draw(layer);
        buffer->setInvalidated(false);
        return true;
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // A window moved to a screen of another pixel ratio needs buffers of that ratio first.
        if (!qFuzzyCompare(bufferDevicePixelRatio(), devicePixelRatioF())) {
            setBufferDevicePixelRatio(devicePixelRatioF());
            replot(QCustomPlot::rpQueuedRefresh);
            return;
        }
        QCPPainter painter(this);
        if (!painter.isActive())
            return;
        for (const QRect &rect : event->region()) {
            painter.setClipRect(rect);
            if (mBackgroundBrush.style() != Qt::NoBrush)
                painter.fillRect(mViewport, mBackgroundBrush);
            drawBackground(&painter);
            for (const QSharedPointer<QCPAbstractPaintBuffer> &buffer : mPaintBuffers)
                buffer->draw(&painter);
        }
    }
};

} // namespace

ProfileChartWidget::ProfileChartWidget(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_plot = new ChartPlot(this);
    layout->addWidget(m_plot);
    m_plot->setNoAntialiasingOnDrag(true);
    m_plot->setPlottingHints(QCP::phFastPolylines | QCP::phCacheLabels);
    m_plot->axisRect()->setAutoMargins(QCP::msTop | QCP::msBottom);
    m_plot->axisRect()->setMargins(QMargins(LeftMargin, 8, RightMargin, 8));
    m_plot->xAxis->setTickLabels(false);   // the time labels under the chart say the time
    m_plot->yAxis2->setVisible(true);
    m_plot->yAxis2->setTicker(QSharedPointer<QCPAxisTicker>(new DepthTicker));
    m_plot->yAxis2->setLabel(QString());
    QFont small = m_plot->yAxis->tickLabelFont();
    small.setPointSize(7);
    m_plot->yAxis->setTickLabelFont(small);
    m_plot->yAxis2->setTickLabelFont(small);
    // The current row's marker on a layer of its own, so that moving it redraws only itself.
    m_plot->addLayer(QStringLiteral("marker"), m_plot->layer(QStringLiteral("main")),
                     QCustomPlot::limAbove);
    m_plot->layer(QStringLiteral("marker"))->setMode(QCPLayer::lmBuffered);
    const auto report = [this](QMouseEvent *event, bool down) {
        const QPointF pos = event->position();
        const int button = mouseButtonNumber(event->button());
        const int shift = shiftStateNumber(event->modifiers());
        if (down)
            emit mouseDown(button, shift, designX(pos.x()), pos.y() * 15.0);
        else
            emit mouseUp(button, shift, designX(pos.x()), pos.y() * 15.0);
    };
    connect(m_plot, &QCustomPlot::mousePress, this,
            [report](QMouseEvent *event) { report(event, true); });
    connect(m_plot, &QCustomPlot::mouseRelease, this,
            [report](QMouseEvent *event) { report(event, false); });
    // A resize lays the plot out again at its next replot, which QCustomPlot runs at once.
    connect(m_plot, &QCustomPlot::afterLayout, this, [this] {
        const QRect area = m_plot->axisRect()->rect();
        if (area != m_plotArea) {
            m_plotArea = area;
            emit plotAreaChanged();
        }
    });
    setBackdrop(Qt::white);
}

int ProfileChartWidget::plotLeftPixel() const
{
    return m_plot->axisRect()->left() + m_plot->pos().x();
}

int ProfileChartWidget::plotWidthPixels() const
{
    return std::max(1, m_plot->axisRect()->width());
}

double ProfileChartWidget::designX(double xPixel) const
{
    return ChartPlotLeftTwips
           + (xPixel - plotLeftPixel()) / plotWidthPixels() * ChartPlotWidthTwips;
}

double ProfileChartWidget::pixelOfDesignX(double xTwips) const
{
    return plotLeftPixel() + (xTwips - ChartPlotLeftTwips) / ChartPlotWidthTwips * plotWidthPixels();
}

int ProfileChartWidget::plotTopPixel() const
{
    return m_plot->axisRect()->top() + m_plot->pos().y();
}

int ProfileChartWidget::plotHeightPixels() const
{
    return std::max(1, m_plot->axisRect()->height());
}

int ProfileChartWidget::insetDesignWidth() const
{
    return int(std::lround(9.0 * pixelsToTwipsExact(plotWidthPixels()) / 8.0));
}

int ProfileChartWidget::pixelOfInsetX(double insetTwips) const
{
    const double plotTwips = insetDesignWidth() - insetDesignWidth() / 9.0;
    return plotLeftPixel()
           + int(std::lround((insetTwips - ChartPlotInsetTwips) / plotTwips * plotWidthPixels()));
}

void ProfileChartWidget::setCurrentRow(int row)
{
    m_currentRow = row;
    placeMarker();
}

QRect ProfileChartWidget::markerRect() const
{
    if (!m_marker || !m_marker->visible())
        return {};
    // The circle with its pen and the antialiasing's fringe.
    const QPointF centre = m_marker->position->pixelPosition();
    const double reach = m_marker->size() / 2 + m_marker->pen().widthF() + 2;
    return QRectF(centre - QPointF(reach, reach), centre + QPointF(reach, reach))
        .toAlignedRect();
}

void ProfileChartWidget::redrawMarker(const QRect &before)
{
    // Only the marker's layer is drawn again, and only where the marker was and is repainted.
    QCPLayer *layer = m_plot->layer(QStringLiteral("marker"));
    if (!static_cast<ChartPlot *>(m_plot)->redrawLayer(*layer)) {
        layer->replot();
        return;
    }
    m_plot->update(before.united(markerRect()));
}

void ProfileChartWidget::placeMarker()
{
    const bool inside = m_depthGraph && m_currentRow >= 1 && m_currentRow <= m_data.lastRow();
    const QRect before = markerRect();
    if (!inside) {
        if (m_marker && m_marker->visible()) {
            m_marker->setVisible(false);
            redrawMarker(before);
        }
        return;
    }
    if (!m_marker) {
        m_marker = new QCPItemTracer(m_plot);
        m_marker->setLayer(QStringLiteral("marker"));
        m_marker->setStyle(QCPItemTracer::tsCircle);
        m_marker->setSize(9);
        m_marker->setPen(QPen(QColor(0, 160, 0), 2));
        m_marker->setInterpolating(false);
    }
    m_marker->setGraph(m_depthGraph);
    m_marker->setGraphKey(m_currentRow);
    m_marker->setVisible(true);
    m_marker->updatePosition();
    redrawMarker(before);
}

void ProfileChartWidget::setBackdrop(const QColor &color)
{
    m_backdrop = color;
    m_plot->axisRect()->setBackground(QBrush(color));
    m_plot->setBackground(QBrush(color));
    m_plot->replot();
}

void ProfileChartWidget::setChartData(ChartArray array)
{
    m_data = std::move(array);
    const ChartArray &data = m_data;
    // A new plot drops the current row's marker until the next point selection.
    if (m_marker) {
        m_plot->removeItem(m_marker);
        m_marker = nullptr;
    }
    m_currentRow = 0;
    m_depthGraph = nullptr;
    m_plot->clearGraphs();
    const int n = data.lastRow();
    double low = 0, high = 0, deepest = 0;
    bool left = false;
    for (int c = 1; c < ChartArray::ColumnCount; ++c) {
        if (!data.columnUsed(c))
            continue;
        const bool depth = c == ChartArray::DepthColumn;
        QCPGraph *g = m_plot->addGraph(m_plot->xAxis, depth ? m_plot->yAxis2 : m_plot->yAxis);
        QPen pen(seriesColor(c));
        pen.setWidthF(depth ? 2.0 : 1.0);
        g->setPen(pen);
        g->setAdaptiveSampling(true);
        if (depth) {
            m_depthGraph = g;
            double shallowest = 0;
            feedColumn(*g, data.cells(c), n, deepest, shallowest);
        } else {
            feedColumn(*g, data.cells(c), n, low, high);
            left = true;
        }
    }
    m_plot->xAxis->setRange(1, std::max(2, n));
    m_plot->yAxis2->setRange(deepest < 0 ? deepest * 1.05 : -1, 0);
    m_plot->yAxis->setVisible(left);
    if (left)
        m_plot->yAxis->setRange(low < 0 ? low * 1.05 : 0, high > 0 ? high * 1.05 : 1);
    m_plot->replot();
}

} // namespace marlune
