// Opens the profile viewer on dives of 32,100 and 3,210 sample lines with ten channels and
// prints the median times of: the whole opening until the graph is drawn, a replot, a zoom and
// a pan; beside them a bare QCustomPlot fed the same columns from the same channels in the same
// run, once drawing the depth line 2 pixels wide with fast polylines as the viewer does (the
// floor), and once with QCustomPlot's 1-pixel default and default hints (the wide line's stroke
// is most of a small dive's replot). Also the memory
// the open viewer adds (heap in use with it open, less with it closed)
// beside its floor: the channels read alone and the bare plot fed the depth. Targets: opening
// under 400 ms, replot within 1.5 times the bare plot and under 15 ms at both sizes, zoom or
// pan under 10 ms, memory added under 60 MB.
//
//   bench_viewerwindow [runs]      (default 11)

#include "BenchDive.h"

#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "viewer/Capture.h"
#include "viewer/ProfileReader.h"
#include "viewer/ChartView.h"
#include "viewer/ViewerState.h"
#include "divelog/DetailsWindow.h"
#include "viewer/ViewerWindow.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace marlune;

namespace {

using bench::median;

double timeMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// The heap in use, in MB: what is allocated, not what the allocator keeps for later.
double heapMb()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

ViewerWindow *viewer()
{
    return static_cast<ViewerWindow *>(
        WindowRegistry::instance().loadedForm(QStringLiteral("rbinterface")));
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The channels of ten-channel set-up ticked: depth, gas, PO2, temperature, batteries, cylinders,
// set point and ceiling (columns 1, 2, 3, 5, 8, 9, 10, 11, 15 and 4).
const int TenBoxes[] = {1, 2, 3, 5, 7, 8, 10, 11};
const std::pair<int, int> TenColumns[] = {{1, DepthPlot}, {2, GasNumber}, {3, Ppo2},
                                          {5, WaterTemp}, {8, Battery1}, {9, Battery2},
                                          {10, HpDiluent}, {11, HpOxygen}, {15, Setpoint},
                                          {4, CeilingPlot}};

// The two dives measured, a long and a short one.
struct Dive {
    const char *id;
    const char *file;
    int samples;
};
constexpr Dive Dives[] = {{"QK3000001", "long.txt", 32100}, {"QK3000002", "short.txt", 3210}};

// The viewer opened on one dive: its opening, the memory it adds and its replots.
void measureDive(const Dive &dive, int runs, bool zoomAndPan)
{
    app().CurrentDiveID = QString::fromLatin1(dive.id);
    app().CurrentSystemID = QStringLiteral("QK3");

    // The whole opening: loading, reading, grid, plot, and the window painted.
    std::vector<double> opens, added;
    for (int i = 0; i < runs; ++i) {
        resetViewerState();   // a fresh run of the program each time
        const double closed = heapMb();
        opens.push_back(timeMs([] {
            showForm<ViewerWindow>();
            viewer()->repaint();
        }));
        settle();
        added.push_back(heapMb() - closed);
        if (i + 1 < runs) {
            unloadForm<ViewerWindow>();
            settle();
        }
    }
    ViewerWindow &w = *viewer();
    const int n = viewerState().channels.samplecount;
    const ProfileChannels &ch = viewerState().channels;

    // The floor of the memory: the same file read into channels alone.
    double channelsMb = 0;
    {
        const double before = heapMb();
        ProfileChannels alone;
        readProfileFile(programFolder(), QString::fromLatin1(dive.file), alone);
        channelsMb = heapMb() - before;
    }

    // A bare plot of the same size beside it.
    const double beforeBare = heapMb();
    auto bareOwner = std::make_unique<QCustomPlot>();
    QCustomPlot &bare = *bareOwner;
    bare.resize(w.chart().plot()->size());
    bare.show();
    bare.yAxis2->setVisible(true);
    settle();
    // With `chartPens` the depth line is drawn 2 pixels wide with fast polylines, as the viewer
    // draws it; without, every line takes QCustomPlot's 1-pixel default and its default hints.
    const auto feedBare = [&](int columns, bool chartPens) {
        bare.setPlottingHints(chartPens ? QCP::phFastPolylines | QCP::phCacheLabels
                                        : QCP::PlottingHints(QCP::phCacheLabels));
        bare.clearGraphs();
        for (int k = 0; k < columns; ++k) {
            const auto [col, channel] = TenColumns[k];
            QCPGraph *g = bare.addGraph(bare.xAxis, col == 1 ? bare.yAxis2 : bare.yAxis);
            if (chartPens && col == 1)
                g->setPen(QPen(g->pen().color(), 2.0));
            QVector<double> keys(n), values(n);
            for (int r = 1; r <= n; ++r) {
                keys[r - 1] = r;
                values[r - 1] = ch.at(channel, r);
            }
            bare.graph(k)->setData(keys, values, true);
        }
        bare.rescaleAxes();
        bare.replot();
    };
    feedBare(1, true);
    settle();
    const double bareMb = heapMb() - beforeBare;

    const auto measure = [&](const char *what, int columns) {
        std::vector<double> mine, theirs, thin;
        for (int i = 0; i < runs; ++i) {
            mine.push_back(timeMs([&] { w.plotgraph(); }));
            theirs.push_back(timeMs([&] { feedBare(columns, true); }));
            thin.push_back(timeMs([&] { feedBare(columns, false); }));
        }
        const double a = median(mine), b = median(theirs), c = median(thin);
        std::printf("replot, %-11s median %6.2f ms; bare QCustomPlot with the same pens %6.2f ms, "
                    "ratio %.2f (target under 15 ms and 1.5); with 1-pixel lines %6.2f ms, "
                    "ratio %.2f\n",
                    what, a, b, a / b, c, a / c);
    };
    std::printf("dive: %d sample lines, ten channels; samplecount %d; %d runs\n", dive.samples, n,
                runs);
    std::printf("open until the graph is drawn: median %6.1f ms (target under 400 ms)\n",
                median(opens));
    std::printf("memory the open viewer adds: median %6.1f MB; floor %.1f MB (channels %.1f, "
                "bare plot %.1f) (target under 60 MB)\n",
                median(added), channelsMb + bareMb, channelsMb, bareMb);
    measure("depth:", 1);
    for (int k : TenBoxes)
        w.Check[k]->setChecked(true);
    measure("10 columns:", 10);
    for (int k : TenBoxes)
        if (k != 1)
            w.Check[k]->setChecked(false);

    if (zoomAndPan) {
        std::vector<double> zoomIn, zoomOut, pans;
        for (int i = 0; i < runs; ++i) {
            zoomIn.push_back(timeMs([&] { w.Command2_Click(0); }));
            pans.push_back(timeMs([&] { w.Command2_Click(2); }));
            zoomOut.push_back(timeMs([&] { w.Command2_Click(0); }));
        }
        std::printf("zoom in:  median %6.2f ms (target under 10 ms)\n", median(zoomIn));
        std::printf("pan:      median %6.2f ms (target under 10 ms)\n", median(pans));
        std::printf("zoom out: median %6.2f ms (target under 10 ms)\n", median(zoomOut));
    }
    bareOwner.reset();
    unloadForm<ViewerWindow>();
    settle();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("MARLUNE_HOME", home.path().toLocal8Bit());
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 11;

    if (!bench::openLog())
        return 1;
    for (const Dive &dive : Dives)
        if (!bench::storeDive(QString::fromLatin1(dive.id), QString::fromLatin1(dive.file),
                              dive.samples))
            return 1;
    registerForm<ViewerWindow>();
    registerForm<CaptureWindow>();   // the viewer's closing takes its picture
    registerForm<DetailsWindow>();   // and unloads the details window
    for (const Dive &dive : Dives)
        measureDive(dive, runs, dive.samples > 10000);
    app().closeDiveDatabase();
    return 0;
}
