// Reads a generated dive file of 32,100 sample lines with ten channels (depth, gas, PPO2, mark,
// temperature, ceiling, battery, diluent and oxygen cylinders, set point) into the viewer's
// channels, as the viewer does from the file on disk, and prints the median time of several
// runs; beside it the floor: the same file read from disk alone. Target: under 60 ms.
//
//   bench_viewer [runs]      (default 15)

#include "viewer/ProfileReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace marlune;

namespace {

QByteArray diveFile(int samples)
{
    QByteArray body(14, ' ');
    body += "ver= V3.1\r\nRecint=10\r\n SN=QK30001234567AB\r\n";
    body += "Start     , 995278354\r\nFinish     , 995599354\r\nMaxD     , 45.1\r\n";
    body += "Gas 0001, 79, 0, 567, 1\r\nGas 0002, 68, 0, 337, 1\r\n";
    body += "Profile\r\n";
    for (int i = 0; i < samples; ++i) {
        const double metres = 45.0 * std::sin(3.14159 * i / samples);
        const int raw = int(metres / 0.09375);
        body += QByteArray::number(i) + ',' + QByteArray::number(raw) + ','
                + QByteArray::number(i < samples / 2 ? 0 : 1) + ','
                + QByteArray::number(100 + i % 40) + ",M" + (i % 500 == 0 ? "1" : "0") + ",T"
                + QByteArray::number(18 - i % 3) + ",C" + QByteArray::number(i % 7)
                + ",B" + QByteArray::number(312 - i / 1000) + ",D" + QByteArray::number(200 - i / 200)
                + ",E" + QByteArray::number(190 - i / 250) + ",I130\r\n";
    }
    body += "End\r\n\r\n";
    return body;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("dbtxt"));
    const QByteArray bytes = diveFile(32100);
    QFile f(dir.filePath(QStringLiteral("dbtxt/long.txt")));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return 1;
    f.close();

    std::vector<double> reads, floors;
    int samplecount = 0;
    for (int i = 0; i < runs; ++i) {
        ProfileChannels channels;   // a fresh viewer each time
        QElapsedTimer t;
        t.start();
        const ProfileReadResult r =
            readProfileFile(dir.path(), QStringLiteral("long.txt"), channels);
        reads.push_back(t.nsecsElapsed() / 1e6);
        samplecount = channels.samplecount;
        if (r.end != ProfileEnd::EndMarker && r.end != ProfileEnd::EndOfFile)
            return 1;

        QElapsedTimer t2;
        t2.start();
        QFile in(f.fileName());
        in.open(QIODevice::ReadOnly);
        const QByteArray all = in.readAll();
        floors.push_back(t2.nsecsElapsed() / 1e6);
        if (all.size() != bytes.size())
            return 1;
    }
    std::printf("dive file: %lld bytes, 32,100 sample lines, ten channels; samplecount %d\n",
                static_cast<long long>(bytes.size()), samplecount);
    std::printf("read into the channels: median %.1f ms of %d runs (target under 60 ms)\n",
                median(reads), runs);
    std::printf("file read alone:        median %.1f ms\n", median(floors));
    return 0;
}
