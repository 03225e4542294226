#pragma once
// The generated dive file the viewer benchmarks read: a sine-shaped dive of `samples` sample
// lines with ten channels, and the median of a series of timings.

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <vector>

namespace marlune::bench {

// `withLogHeader` adds the start, finish, depth and gas lines an imported dive's file holds.
inline QByteArray diveFile(int samples, bool withLogHeader)
{
    QByteArray body(14, ' ');
    body += "ver= V3.1\r\nRecint=10\r\n SN=QK30001234567AB\r\n";
    if (withLogHeader) {
        body += "Start     , 995278354\r\nFinish     , 995599354\r\nMaxD     , 45.1\r\n";
        body += "Gas 0001, 79, 0, 567, 1\r\nGas 0002, 68, 0, 337, 1\r\n";
    }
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

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace marlune::bench
