// Reads a settings profile made of "A" bytes (each one starts the record afresh, so the reader
// keeps the whole file) as the settings window's "Open Profile" reads it, at 80 KB and 1 MB, and
// prints the time of each read, per run and as the median of the runs. The reader once went
// through the whole text again at each byte (ten minutes for 1 MB); the targets hold it to one
// pass: the 1 MB read under 250 ms, and within twice the 80 KB read scaled to the size (its
// ratio to the 80 KB read under 25.6; the sizes' ratio is 12.8).
//
//   bench_settings [runs]      (default 3)

#include "settings/SettingsRecordFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace marlune;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const int small = 80 * 1024, large = 1024 * 1024;
    double smallMs = 0;
    for (const int size : {small, large}) {
        const QString path = folder.filePath(QStringLiteral("many.mit"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(QByteArray(size, 'A')) != size) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        file.close();
        std::vector<double> ms;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer timer;
            timer.start();
            const OpenedRecord opened = openRecordFile(path, 0);
            ms.push_back(timer.nsecsElapsed() / 1e6);
            std::printf("%7d bytes of \"A\", run %d: %9.2f ms (text of %lld characters)\n", size,
                        r + 1, ms.back(), static_cast<long long>(opened.text.size()));
        }
        std::sort(ms.begin(), ms.end());
        const double median = ms[ms.size() / 2];
        if (size == small) {
            smallMs = median;
            std::printf("%7d bytes of \"A\": median %9.2f ms\n", size, median);
        } else {
            std::printf("%7d bytes of \"A\": median %9.2f ms (target under 250 ms), %.1f times the "
                        "%d bytes (target under %.1f: linear)\n",
                        size, median, median / smallMs, small, 2.0 * large / small);
        }
    }
    return 0;
}
