// One replay tick of the viewer at speed 64 on a dive of 32,100 samples, without drawing: the
// next point, the grid's highlight of its row and the restore of the previous row (in the grid's
// model, over the data grid's cell texts), the panel's values with the tissue figures, the point
// text with every channel box ticked, and the strip's ticks, whole and zoomed; then the panel
// widget showing the values and the strip widget drawn into an image of its size. Prints the
// median and the slowest tick over whole replay laps. Target: under 20 ms a tick.
//
//   bench_pointtools [laps]      (default 3)

#include "platform/GridModel.h"
#include "viewer/AlarmStrip.h"
#include "viewer/AlarmStripView.h"
#include "viewer/InstrumentPanel.h"
#include "viewer/DataGrid.h"
#include "viewer/PanelValues.h"
#include "viewer/PointSelection.h"
#include "viewer/PointText.h"
#include "viewer/ProfileReader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace marlune;

namespace {

QByteArray diveFile(int samples)
{
    QByteArray body(14, ' ');
    body += "ver= V3.1\r\nRecint=10\r\nProfile\r\n";
    for (int i = 0; i < samples; ++i) {
        const double metres = 45.0 * std::sin(3.14159 * i / samples);
        body += QByteArray::number(i) + ',' + QByteArray::number(int(metres / 0.09375)) + ','
                + QByteArray::number(i < samples / 2 ? 0 : 1) + ','
                + QByteArray::number(100 + i % 40) + ",M" + (i % 500 == 0 ? "1" : "0") + ",T"
                + QByteArray::number(18 - i % 3) + ",C" + QByteArray::number(i % 7) + ",B312,D"
                + QByteArray::number(200 - i / 200) + ",E" + QByteArray::number(190 - i / 250)
                + ",F45,G46,H47,I130";
        if (i % 97 == 0)
            body += ",PREDIVE";
        if (i % 331 == 0)
            body += ",LOW BATT";
        body += "\r\n";
    }
    body += "End\r\n\r\n";
    return body;
}

class SourceCells : public GridCellProvider {
public:
    explicit SourceCells(const GridSource &source) : m_source(source) {}
    QString cellText(int row, int col) const override { return marlune::cellText(m_source, row, col); }

private:
    const GridSource &m_source;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int laps = argc > 1 ? std::max(1, atoi(argv[1])) : 3;

    ProfileChannels ch;
    readProfile(diveFile(32100), ch);
    ViewerGases gases;
    gases.gaso2[0] = 21;
    gases.gaso2[1] = 32;
    nameGases(gases);
    const GridSource source{ch, gases, QStringLiteral("10")};
    GridModel grid;
    grid.setCols(GridColumnCount);
    grid.setRows(ch.samplecount + 1);
    grid.setCellProvider(std::make_shared<SourceCells>(source));
    TissueGrid tissue;
    PointTextBoxes boxes;
    boxes.ppo2Shown = boxes.ppo2 = boxes.filter = boxes.ceiling = boxes.co2 = boxes.cells =
        boxes.setpoint = boxes.temperature = boxes.hp = boxes.battery = true;

    InstrumentPanel panelWidget;
    AlarmStripView stripWidget;
    stripWidget.resize(681, 17);   // 10215 x 255 twips
    QImage stripImage(stripWidget.size(), QImage::Format_RGB32);

    const QColor blue(0, 0, 255);
    std::vector<double> ticks;
    int point = 1;
    int shownpoint = 1;
    int zoomfactor = 1;
    int panpage = 1;
    size_t drawn = 0;
    for (int lap = 0; lap < laps; ++lap) {
        zoomfactor = lap % 2 == 0 ? 1 : 10;   // every other lap zoomed, following the point
        panpage = 1;
        do {
            QElapsedTimer t;
            t.start();
            point = *replayNextPoint(point, 64, ch.samplecount);
            // The grid click: the previous row back to the grid's colour, the new one blue.
            for (int c = HighlightFirstCol; c <= HighlightLastCol; ++c)
                grid.setCellBackColor(shownpoint, c, QColor());
            for (int c = HighlightFirstCol; c <= HighlightLastCol; ++c)
                grid.setCellBackColor(point, c, blue);
            PanelInput in{source};
            in.row = point;
            in.filterShown = true;
            in.tissue = tissue.values(point);
            PanelValues panel = panelValues(in);
            const PointText text = pointText(ch, gases, point, QStringLiteral("metre"), boxes);
            if (text.computedPpo2)
                applyComputedPpo2(panel, *text.computedPpo2);
            shownpoint = point;
            panelWidget.apply(panel);
            StripInput strip;
            strip.widthTwips = stripWidget.widthTwips();
            strip.view = DiveView{ch.samplecount, zoomfactor, panpage};
            strip.gridRows = ch.samplecount + 1;
            strip.shownpoint = shownpoint;
            strip.replayRunning = true;
            const StripDrawing d = alarmStrip(ch, strip);
            stripWidget.setDrawing(d);
            stripWidget.render(&stripImage);
            if (d.pan == StripPan::Forward)
                panpage = std::min(10, panpage + 1);
            else if (d.pan == StripPan::Back)
                panpage = std::max(1, panpage - 1);
            drawn += d.ticks.size() + size_t(panel.time.size());
            ticks.push_back(t.nsecsElapsed() / 1e6);
        } while (point != 1);
    }
    std::sort(ticks.begin(), ticks.end());
    std::printf("dive: samplecount %d; %zu ticks at speed 64 over %d laps (every other zoomed)\n",
                ch.samplecount, ticks.size(), laps);
    std::printf("one tick: median %.3f ms, slowest %.3f ms (target under 20 ms)\n",
                ticks[ticks.size() / 2], ticks.back());
    return drawn > 0 ? 0 : 1;
}
