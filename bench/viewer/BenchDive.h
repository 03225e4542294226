#pragma once
// The generated dive file the viewer benchmarks read: a sine-shaped dive of `samples` sample
// lines with ten channels; the program folder and dive log the viewer window's benchmarks open
// it from; and the median of a series of timings.

#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "platform/Database.h"
#include "store/Maintenance.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <array>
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

// A fresh program folder (MARLUNE_HOME), made the current folder, with its dive log open.
inline bool openLog()
{
    if (!layOutProgramFolder())
        return false;
    QDir::setCurrent(programFolder());
    app().openDiveLog();
    widenTables();
    ensureFolders();
    return true;
}

// An imported dive of `samples` sample lines: its file dbtxt/`file`, its main row and two gas
// rows (air and 32 % nitrox).
inline bool storeDive(const QString &id, const QString &file, int samples)
{
    const QByteArray bytes = diveFile(samples, false);
    QFile f(programPath(QStringLiteral("dbtxt/") + file));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    Database &db = app().db();
    db.execute(QStringLiteral("INSERT INTO main (DiveID, Location, startdate, Duration, MaxDepth, "
                              "Interval, Version, systemid, dbtxtname) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {id, file, QStringLiteral("Jul/15/2023 10:12:34"), QStringLiteral("89:10"),
                QStringLiteral("45.0"), QStringLiteral("10"), QStringLiteral("V3.1"),
                QStringLiteral("QK3"), file});
    for (const auto &[gas, n2, mod] : {std::array<const char *, 3>{"0001", "79", "567"},
                                       std::array<const char *, 3>{"0002", "68", "337"}})
        db.execute(QStringLiteral("INSERT INTO GAS (diveid, Gastype, GasN2, GasHe, gasmod, "
                                  "Gasstat) VALUES (?, ?, ?, ?, ?, ?)"),
                   {id, QString::fromLatin1(gas), QString::fromLatin1(n2), QStringLiteral("0"),
                    QString::fromLatin1(mod), QStringLiteral("1")});
    return true;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace marlune::bench
