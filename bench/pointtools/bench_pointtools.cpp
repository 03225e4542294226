// One replay tick of the viewer at speed 64 on a dive of 32,100 samples, without drawing: the
// next point, the grid's highlight of its row and the restore of the previous row (in the grid's
// model, over the data grid's cell texts), the panel's values with the tissue figures, the point
// text with every channel box ticked, and the strip's ticks, whole and zoomed; then the panel
// widget showing the values and the strip widget drawn into an image of its size. Prints the
// median and the slowest tick over whole replay laps. Then the same replay through the viewer
// window itself, opened on that dive: its replay tick at speed 64 (the grid click with the
// highlight and its restore, the panel, the point box, the strip and the chart's marker) and
// the paints it asks for, run by the event loop as on the screen; whole and zoomed laps, with
// the paint events and pixels a tick. Target for the window's tick with its paint: median
// under 5 ms, 99th percentile under 20 ms.
//
//   bench_pointtools [laps]      (default 3)

#include "../viewer/BenchDive.h"

#include "common/AppState.h"
#include "divelog/DetailsWindow.h"
#include "platform/GridModel.h"
#include "viewer/Capture.h"
#include "viewer/ViewerState.h"
#include "viewer/ViewerWindow.h"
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
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTimer>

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

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// Counts the paint events a tick causes and the pixels they cover.
class PaintCounter : public QObject {
public:
    long events = 0;
    long pixels = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++events;
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                pixels += long(r.width()) * r.height();
        }
        return false;
    }
};

// Replays the dive in the viewer window at speed 64 as the replay timer does: each tick is the
// timer's own reaction, then the event loop runs the paints it asked for, as it would on the
// screen. The timer runs with a long interval, so that it never fires by itself while the
// strip sees the replay running.
void windowReplay(int laps)
{
    registerForm<ViewerWindow>();
    registerForm<CaptureWindow>();   // the viewer's closing takes its picture
    registerForm<DetailsWindow>();   // and unloads the details window
    showForm<ViewerWindow>();
    auto *w = static_cast<ViewerWindow *>(
        WindowRegistry::instance().loadedForm(QStringLiteral("rbinterface")));
    if (!w)
        return;
    QCoreApplication::processEvents();
    for (int i = 0; i < 6; ++i)
        w->Command6_Click(0);
    PaintCounter paints;
    qApp->installEventFilter(&paints);
    std::vector<double> whole, zoomed;
    for (int lap = 0; lap < laps; ++lap) {
        const bool zoom = lap % 2 == 1;
        if (zoom != (viewerState().zoomfactor == 10))
            w->Command2_Click(0);
        QCoreApplication::processEvents();
        w->Timer3->start(24 * 3600 * 1000);
        do {
            QElapsedTimer t;
            t.start();
            w->Timer3_Timer();
            QCoreApplication::processEvents();
            (zoom ? zoomed : whole).push_back(t.nsecsElapsed() / 1e6);
        } while (viewerState().CurrentPoint != 1);
        w->StopPlayDive_Click();
    }
    qApp->removeEventFilter(&paints);
    const size_t ticks = whole.size() + zoomed.size();
    std::printf("window: samplecount %d; %zu ticks whole, %zu zoomed, speed %d; "
                "%.1f paint events and %.0f pixels painted a tick\n",
                viewerState().channels.samplecount, whole.size(), zoomed.size(),
                w->replay().speed(), double(paints.events) / double(ticks),
                double(paints.pixels) / double(ticks));
    std::vector<double> all = whole;
    all.insert(all.end(), zoomed.begin(), zoomed.end());
    for (const auto &[name, v] : {std::pair{"whole dive:", &whole}, std::pair{"zoomed:    ", &zoomed},
                                  std::pair{"all ticks: ", &all}})
        if (!v->empty())
            std::printf("window tick with its paint, %s median %.2f ms (target under 5 ms), "
                        "99th percentile %.2f ms (target under 20 ms), slowest %.2f ms\n",
                        name, bench::median(*v), percentile(*v, 0.99),
                        *std::max_element(v->begin(), v->end()));
    unloadForm<ViewerWindow>();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("MARLUNE_HOME", home.path().toLocal8Bit());
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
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
    // The window replays a generated dive of as many samples, imported into a fresh program
    // folder.
    if (!bench::openLog()
        || !bench::storeDive(QStringLiteral("QK3000001"), QStringLiteral("long.txt"), 32100))
        return 1;
    app().CurrentDiveID = QStringLiteral("QK3000001");
    app().CurrentSystemID = QStringLiteral("QK3");
    windowReplay(std::max(2, laps));
    app().closeDiveDatabase();
    return drawn > 0 ? 0 : 1;
}
