#include "viewer/ChartView.h"

#include <qcustomplot.h>

#include <QVBoxLayout>

#include <cmath>

namespace marlune {

namespace {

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

} // namespace

ProfileChartWidget::ProfileChartWidget(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_plot = new QCustomPlot(this);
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
    setBackdrop(Qt::white);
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
