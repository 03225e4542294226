// Start-up maintenance on a log of 10,000 dives against the plain file operations it stands for
// (eight generation copies with cp, VACUUM INTO with the sqlite3 tool, a rename and one more cp).
// Prints the median of several runs of each and their ratio.
#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "platform/Database.h"
#include "store/Maintenance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace marlune;

namespace {

void buildLog(int dives)
{
    Database db(programPath(QStringLiteral("rb.mdb")));
    Transaction transaction(db);
    for (int i = 1; i <= dives; ++i) {
        const QString id = QStringLiteral("D%1").arg(i, 7, 10, QLatin1Char('0'));
        db.execute(QStringLiteral("INSERT INTO main (DiveID, Location, startdate, finisheddate, "
                                  "Duration, MaxDepth, Version, Interval, systemid, Startcode, "
                                  "Username, Suit) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                   {id, QStringLiteral("MyLatestDives%1.txt").arg(i),
                    QStringLiteral("Jun/07/1996 08:53:20"), QStringLiteral("Jun/07/1996 09:38:27"),
                    QStringLiteral("45:7"), QStringLiteral("0045.1"), QStringLiteral("V3.02"),
                    QStringLiteral("10"), QStringLiteral("QK3"), QString::number(140000000 + i),
                    QStringLiteral("SN=0012345678ABCDE"), QStringLiteral("SN=0012345678ABCDE")});
        for (int g = 0; g < 10; ++g)
            db.execute(QStringLiteral("INSERT INTO GAS VALUES (?,?,?,?,?,?)"),
                       {id, QString::number(g), QStringLiteral("79"), QStringLiteral("0"),
                        QStringLiteral("660"), QStringLiteral("1\r")});
        for (int t = 0; t < 16; ++t)
            db.execute(QStringLiteral("INSERT INTO tissue VALUES (?,?,?,?)"),
                       {id, QString::number(t), QStringLiteral("0.79"), QStringLiteral("0\r")});
    }
    transaction.commit();
}

double maintenanceRun()
{
    app().MainWindowLoaded = false;
    QElapsedTimer t;
    t.start();
    runStartupMaintenance();
    const double s = t.nsecsElapsed() / 1e9;
    app().closeDiveDatabase();
    return s;
}

bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

double plainRun()
{
    const QString f = programFolder() + QLatin1Char('/');
    QElapsedTimer t;
    t.start();
    for (int g = 8; g >= 1; --g) {
        const QString from = f + (g == 1 ? QStringLiteral("backup.mdb") : QStringLiteral("backup%1.mdb").arg(g));
        if (QFileInfo::exists(from))
            run(QStringLiteral("cp"), {from, f + QStringLiteral("backup%1.mdb").arg(g + 1)});
    }
    QFile::remove(f + QStringLiteral("rB2.mdb"));
    run(QStringLiteral("sqlite3"), {f + QStringLiteral("rb.mdb"),
                                    QStringLiteral("VACUUM INTO '%1'").arg(f + QStringLiteral("rB2.mdb"))});
    run(QStringLiteral("mv"), {f + QStringLiteral("rB2.mdb"), f + QStringLiteral("rb.mdb")});
    run(QStringLiteral("cp"), {f + QStringLiteral("rb.mdb"), f + QStringLiteral("backup.mdb")});
    return t.nsecsElapsed() / 1e9;
}

double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int dives = argc > 1 ? atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? atoi(argv[2]) : 5;
    QTemporaryDir dir;
    qputenv("MARLUNE_HOME", dir.path().toLocal8Bit());
    layOutProgramFolder();
    buildLog(dives);
    // Warm up both paths and fill every backup generation so each run copies the same files.
    for (int i = 0; i < 9; ++i)
        maintenanceRun();
    const qint64 size = QFileInfo(programPath(QStringLiteral("rb.mdb"))).size();

    QVector<double> ours, plain;
    for (int i = 0; i < runs; ++i) {
        ours << maintenanceRun();
        plain << plainRun();
    }
    const double m = median(ours), p = median(plain);
    std::printf("log: %d dives, rb.mdb %.1f MB, %d runs each\n", dives, size / 1e6, runs);
    std::printf("start-up maintenance (median): %.3f s\n", m);
    std::printf("cp + sqlite3 VACUUM INTO (median): %.3f s\n", p);
    std::printf("ratio maintenance / plain: %.2f (target <= 1.3)\n", m / p);
    std::printf("added to the start: %.3f s (target <= 0.5 s)\n", m);
    return 0;
}
