#pragma once
// The profile chart: takes the chart's whole array in one call and draws column c (c >= 1) as
// one series, one point a row, empty cells left undrawn; depth against its own axis on the
// right, every other series against the left axis, which scales to the largest value shown.
// The array last given stays readable, so tests read the data, not pixels.

#include "viewer/ProfileChart.h"

#include <QColor>
#include <QRect>
#include <QWidget>

class QCPGraph;
class QCPItemTracer;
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

    // The plot area's left edge and width, in pixels of this widget.
    int plotLeftPixel() const;
    int plotWidthPixels() const;
    // A mouse position (pixels of this widget) in the chart's design twips: the plot area spans
    // 645 to 10710 twips whatever the widget's size, so that the dive's arithmetic of a release
    // holds at any size.
    double designX(double xPixel) const;
    double pixelOfDesignX(double xTwips) const;
    // The plot area's top and height, in pixels of this widget.
    int plotTopPixel() const;
    int plotHeightPixels() const;
    // And back: the pixel of a design position measured from the plot's inset of 585 twips on a
    // chart whose plot is 8/9 of its width (the point box's arithmetic).
    int pixelOfInsetX(double insetTwips) const;
    // The chart's design width for that arithmetic: its plot area is 8/9 of it.
    int insetDesignWidth() const;

    // The current data row: a marker on the depth line at that row, until the next plot.
    void setCurrentRow(int row);
    int currentRow() const { return m_currentRow; }

signals:
    // Button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt; X and Y in design twips.
    void mouseDown(int button, int shift, double xTwips, double yTwips);
    void mouseUp(int button, int shift, double xTwips, double yTwips);
    // The plot area moved or changed its size (the widget was resized): what stands over it
    // in pixels is placed again.
    void plotAreaChanged();

private:
    void placeMarker();
    // Where the marker is drawn, in pixels of the plot; empty while it is hidden.
    QRect markerRect() const;
    // Draws the marker's layer again and repaints the plot where it was and where it is.
    void redrawMarker(const QRect &before);

    QCustomPlot *m_plot = nullptr;
    ChartArray m_data;
    QColor m_backdrop = Qt::white;
    QCPGraph *m_depthGraph = nullptr;
    QCPItemTracer *m_marker = nullptr;
    int m_currentRow = 0;
    QRect m_plotArea;   // the plot area at the last layout
};

} // namespace marlune
