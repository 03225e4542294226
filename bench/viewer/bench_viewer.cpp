// Reads a generated dive file of 32,100 sample lines with ten channels (depth, gas, PPO2, mark,
// temperature, ceiling, battery, diluent and oxygen cylinders, set point) into the viewer's
// channels, as the viewer does from the file on disk, and prints the median time of several
// runs; beside it the floor: the same file read from disk alone. Target: under 60 ms.
//
//   bench_viewer [runs]      (default 15)

#include "BenchDive.h"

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

using bench::median;

QByteArray diveFile(int samples)
{
    return bench::diveFile(samples, true);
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
