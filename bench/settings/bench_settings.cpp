// Reads a settings profile made of "A" bytes (each one starts the record afresh, so the reader
// keeps the whole file) as the settings window's "Open Profile" reads it, at 80 KB and 1 MB, and
// prints the time of each read, per run and as the median of the runs.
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
    for (const int size : {80 * 1024, 1024 * 1024}) {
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
        std::printf("%7d bytes of \"A\": median %9.2f ms\n", size, ms[ms.size() / 2]);
    }
    return 0;
}
