#pragma once
// The profile chart: takes the chart's whole array in one call and draws column c (c >= 1) as
// one series, one point a row, empty cells left undrawn; depth against its own axis on the
// right, every other series against the left axis, which scales to the largest value shown.
// The array last given stays readable, so tests read the data, not pixels.

#include "viewer/ProfileChart.h"

#include <QColor>
#include <QWidget>

class QCustomPlot;

namespace marlune {

class ChartView {
public:
    virtual ~ChartView() = default;
    virtual void setChartData(ChartArray data) = 0;
    virtual const ChartArray &chartData() const = 0;
    // The backdrop's fill colour.
    virtual void setBackdrop(const QColor &color) = 0;
    virtual QColor backdrop() const = 0;
};

// The chart on QCustomPlot.
class ProfileChartWidget : public QWidget, public ChartView {
    Q_OBJECT
public:
    explicit ProfileChartWidget(QWidget *parent = nullptr);

    void setChartData(ChartArray data) override;
    const ChartArray &chartData() const override { return m_data; }
    void setBackdrop(const QColor &color) override;
    QColor backdrop() const override { return m_backdrop; }

    QCustomPlot *plot() const { return m_plot; }
    // Margins of the plot area inside the widget, in pixels (the time labels stand under it).
    static constexpr int LeftMargin = 57;
    static constexpr int RightMargin = 72;

private:
    QCustomPlot *m_plot = nullptr;
    ChartArray m_data;
    QColor m_backdrop = Qt::white;
};

} // namespace marlune
