// Opens the profile viewer on a dive of 32,100 sample lines with ten channels and prints the
// median times of: the whole opening until the graph is drawn, a replot, a zoom and a pan; and
// beside them a bare QCustomPlot fed the same columns from the same channels in the same run.
// Also the memory of the process with the viewer open. Targets: opening under 400 ms, replot
// within 1.5 times the bare plot and under 15 ms, zoom or pan under 10 ms, memory under 60 MB.
//
//   bench_viewerwindow [runs]      (default 11)

#include "BenchDive.h"

#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "platform/Database.h"
#include "store/Maintenance.h"
#include "viewer/Capture.h"
#include "viewer/ChartView.h"
#include "viewer/ViewerState.h"
#include "divelog/DetailsWindow.h"
#include "viewer/ViewerWindow.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace marlune;

namespace {

using bench::median;

QByteArray diveFile(int samples)
{
    return bench::diveFile(samples, false);
}

double timeMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

double rssMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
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

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("MARLUNE_HOME", home.path().toLocal8Bit());
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 11;

    if (!layOutProgramFolder())
        return 1;
    QDir::setCurrent(programFolder());
    app().openDiveLog();
    widenTables();
    ensureFolders();
    const QByteArray bytes = diveFile(32100);
    QFile f(programPath(QStringLiteral("dbtxt/long.txt")));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return 1;
    f.close();
    Database &db = app().db();
    db.execute(QStringLiteral("INSERT INTO main (DiveID, Location, startdate, Duration, MaxDepth, "
                              "Interval, Version, systemid, dbtxtname) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {QStringLiteral("QK3000001"), QStringLiteral("long.txt"),
                QStringLiteral("Jul/15/2023 10:12:34"), QStringLiteral("89:10"),
                QStringLiteral("45.0"), QStringLiteral("10"), QStringLiteral("V3.1"),
                QStringLiteral("QK3"), QStringLiteral("long.txt")});
    db.execute(QStringLiteral("INSERT INTO GAS (diveid, Gastype, GasN2, GasHe, gasmod, Gasstat) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               {QStringLiteral("QK3000001"), QStringLiteral("0001"), QStringLiteral("79"),
                QStringLiteral("0"), QStringLiteral("567"), QStringLiteral("1")});
    db.execute(QStringLiteral("INSERT INTO GAS (diveid, Gastype, GasN2, GasHe, gasmod, Gasstat) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               {QStringLiteral("QK3000001"), QStringLiteral("0002"), QStringLiteral("68"),
                QStringLiteral("0"), QStringLiteral("337"), QStringLiteral("1")});
    registerForm<ViewerWindow>();
    registerForm<CaptureWindow>();   // the viewer's closing takes its picture
    registerForm<DetailsWindow>();   // and unloads the details window
    app().CurrentDiveID = QStringLiteral("QK3000001");
    app().CurrentSystemID = QStringLiteral("QK3");

    // The whole opening: loading, reading, grid, plot, and the window painted.
    std::vector<double> opens;
    double memory = 0;
    for (int i = 0; i < runs; ++i) {
        resetViewerState();   // a fresh run of the program each time
        opens.push_back(timeMs([] {
            showForm<ViewerWindow>();
            viewer()->repaint();
        }));
        settle();
        memory = std::max(memory, rssMb());
        if (i + 1 < runs) {
            unloadForm<ViewerWindow>();
            settle();
        }
    }
    ViewerWindow &w = *viewer();
    const int n = viewerState().channels.samplecount;
    const ProfileChannels &ch = viewerState().channels;

    // A bare plot of the same size beside it.
    QCustomPlot bare;
    bare.resize(w.chart().plot()->size());
    bare.show();
    bare.yAxis2->setVisible(true);
    settle();
    const auto feedBare = [&](int columns) {
        bare.clearGraphs();
        for (int k = 0; k < columns; ++k) {
            const auto [col, channel] = TenColumns[k];
            bare.addGraph(bare.xAxis, col == 1 ? bare.yAxis2 : bare.yAxis);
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

    const auto measure = [&](const char *what, int columns) {
        std::vector<double> mine, theirs;
        for (int i = 0; i < runs; ++i) {
            mine.push_back(timeMs([&] { w.plotgraph(); }));
            theirs.push_back(timeMs([&] { feedBare(columns); }));
        }
        const double a = median(mine), b = median(theirs);
        std::printf("replot, %-11s median %6.2f ms; bare QCustomPlot %6.2f ms; ratio %.2f "
                    "(target under 15 ms and 1.5)\n",
                    what, a, b, a / b);
    };
    std::printf("dive: 32,100 sample lines, ten channels; samplecount %d; %d runs\n", n, runs);
    std::printf("open until the graph is drawn: median %6.1f ms (target under 400 ms)\n",
                median(opens));
    std::printf("memory with the viewer open:  %6.1f MB (target under 60 MB)\n", memory);
    measure("depth:", 1);
    for (int k : TenBoxes)
        w.Check[k]->setChecked(true);
    measure("10 columns:", 10);
    for (int k : TenBoxes)
        if (k != 1)
            w.Check[k]->setChecked(false);

    std::vector<double> zoomIn, zoomOut, pans;
    for (int i = 0; i < runs; ++i) {
        zoomIn.push_back(timeMs([&] { w.Command2_Click(0); }));
        pans.push_back(timeMs([&] { w.Command2_Click(2); }));
        zoomOut.push_back(timeMs([&] { w.Command2_Click(0); }));
    }
    std::printf("zoom in:  median %6.2f ms (target under 10 ms)\n", median(zoomIn));
    std::printf("pan:      median %6.2f ms (target under 10 ms)\n", median(pans));
    std::printf("zoom out: median %6.2f ms (target under 10 ms)\n", median(zoomOut));
    unloadForm<ViewerWindow>();
    settle();
    app().closeDiveDatabase();
    return 0;
}
