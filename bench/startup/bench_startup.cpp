// Start-up maintenance on a log of 10,000 dives against the plain file operations it must do, its
// floor: the compaction into rB2.mdb (VACUUM INTO, with the sqlite3 program) renamed over rb.mdb,
// one copy of rb.mdb under a temporary name (cp), flushed, the generations moved up by renames
// and the copy renamed to backup.mdb, the folder flushed. Prints the medians of several runs of
// each, and the time the maintenance adds to the start and its ratio to the floor beside their
// targets.
//
//   bench_startup [dives] [runs]      (default 10000 5)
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
#include <fcntl.h>
#include <unistd.h>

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
    p.setWorkingDirectory(programFolder());
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Flushes the file or folder `path` to the disk.
void flush(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0)
        std::fprintf(stderr, "cannot flush %s\n", qPrintable(path));
    if (fd >= 0)
        ::close(fd);
}

void moveFile(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        std::fprintf(stderr, "cannot rename %s\n", qPrintable(from));
}

struct FloorTimes {
    double compaction = 0;   // VACUUM INTO rB2.mdb and its rename over rb.mdb
    double copy = 0;         // rb.mdb copied to backup.mdb.part and flushed
    double renames = 0;      // the generations moved up, the copy named backup.mdb, folder flushed
    double total() const { return compaction + copy + renames; }
};

// What the start-up must do to the files, with the plain tools: the sqlite3 program compacts,
// cp copies; the renames and the flushes are bare system calls, so no program start counts for
// them.
FloorTimes floorRun()
{
    const QString f = programFolder() + QLatin1Char('/');
    const auto generation = [&f](int g) {
        return f
            + (g == 1 ? QStringLiteral("backup.mdb") : QStringLiteral("backup%1.mdb").arg(g));
    };
    const QString part = generation(1) + QStringLiteral(".part");
    const QString oldest = generation(9) + QStringLiteral(".old");
    FloorTimes times;
    QElapsedTimer t;
    t.start();
    QFile::remove(f + QStringLiteral("rB2.mdb"));
    if (!run(QStringLiteral("sqlite3"),
             {QStringLiteral("rb.mdb"), QStringLiteral("VACUUM INTO 'rB2.mdb'")}))
        std::fprintf(stderr, "sqlite3 VACUUM INTO failed\n");
    moveFile(f + QStringLiteral("rB2.mdb"), f + QStringLiteral("rb.mdb"));
    times.compaction = t.nsecsElapsed() / 1e9;

    t.start();
    QFile::remove(part);
    if (!run(QStringLiteral("cp"), {QStringLiteral("rb.mdb"), QStringLiteral("backup.mdb.part")}))
        std::fprintf(stderr, "cp failed\n");
    flush(part);
    times.copy = t.nsecsElapsed() / 1e9;

    t.start();
    moveFile(generation(9), oldest);
    for (int g = 8; g >= 1; --g)
        moveFile(generation(g), generation(g + 1));
    moveFile(part, generation(1));
    QFile::remove(oldest);
    flush(programFolder());
    times.renames = t.nsecsElapsed() / 1e9;
    return times;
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

    QVector<double> ours, floors, compactions, copies, renames;
    for (int i = 0; i < runs; ++i) {
        ours << maintenanceRun();
        const FloorTimes floor = floorRun();
        floors << floor.total();
        compactions << floor.compaction;
        copies << floor.copy;
        renames << floor.renames;
    }
    const double m = median(ours), p = median(floors);
    std::printf("log: %d dives, rb.mdb %.1f MB, %d runs each (medians)\n", dives, size / 1e6, runs);
    std::printf("floor: %.3f s (sqlite3 VACUUM INTO and rename %.3f s, cp to a temporary name and "
                "fsync %.3f s, nine renames and the folder's fsync %.3f s)\n",
                p, median(compactions), median(copies), median(renames));
    std::printf("start-up maintenance: %.3f s added to the start (target at most 0.25 s), "
                "%.2f times the floor (target at most 0.8)\n",
                m, m / p);
    return 0;
}
