// The dive list window on a log of 10,000 dives: the window loaded and its grid filled (every
// row read, formatted and put through the record checks), as the median of several runs; the
// memory the filled list adds to the process and the peak; and beside it the sqlite3 tool's
// plain SELECT of the same rows (main, GAS and tissue), so the ratio of the two shows what the
// list adds to reading its rows. Targets: filled within 1 s and within 5 times the plain
// SELECT; the filled list adds under 50 MB.
//
//   bench_divelist [dives] [runs]      (defaults 10000 and 7)

#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "divelog/DiveListWindow.h"
#include "platform/Database.h"
#include "store/Maintenance.h"
#include "store/RecordChecks.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace marlune;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A field of /proc/self/status in MB (VmRSS: now, VmHWM: the peak).
double statusMb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// Dives as the importer stores them: a full main row, ten GAS rows and sixteen tissue rows,
// every one of them sound, and one dive in a hundred without its gas rows (painted red).
void buildLog(int dives)
{
    Database &db = app().db();
    Transaction transaction(db);
    for (int i = 1; i <= dives; ++i) {
        const QString id = QStringLiteral("D%1").arg(i, 7, 10, QLatin1Char('0'));
        const int day = 1 + i % 28, minute = i % 60;
        db.execute(QStringLiteral("INSERT INTO main (DiveID, site, department, weather, Location, "
                                  "Username, startdate, finisheddate, Duration, MaxDepth, Suit, "
                                  "Startcode, Version, Interval, otu, systemid, datmos, Dusage, "
                                  "dbtxtname) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                   {id, QStringLiteral("Site %1").arg(i % 37), QStringLiteral("Red Sea"),
                    QStringLiteral("Sunny"), QStringLiteral("MyLatestDives%1.txt").arg(i),
                    QStringLiteral("SN=0012345678ABCDE"),
                    QStringLiteral("Jun/%1/1996 08:%2:20").arg(day, 2, 10, QLatin1Char('0'))
                        .arg(minute, 2, 10, QLatin1Char('0')),
                    QStringLiteral("Jun/%1/1996 09:38:27").arg(day, 2, 10, QLatin1Char('0')),
                    QStringLiteral("45:7"), QString::number(5 + i % 60) + QStringLiteral(".4"),
                    QStringLiteral("SN=0012345678ABCDE"), QString::number(140000000 + i),
                    QStringLiteral("V3.02"), QStringLiteral("10"), QStringLiteral("12"),
                    QStringLiteral("QK3"), QStringLiteral("1013"), QStringLiteral("300"),
                    QStringLiteral("MyLatestDives%1.txt").arg(i)});
        if (i % 100 == 50)
            continue;
        for (int g = 1; g <= 10; ++g)
            db.execute(QStringLiteral("INSERT INTO GAS VALUES (?,?,?,?,?,?)"),
                       {id, QStringLiteral("%1").arg(g, 4, 10, QLatin1Char('0')),
                        QStringLiteral("79"), QStringLiteral("0"), QStringLiteral("660"),
                        QStringLiteral("1")});
        for (int t = 1; t <= 16; ++t)
            db.execute(QStringLiteral("INSERT INTO tissue VALUES (?,?,?,?)"),
                       {id, QStringLiteral("%1").arg(t, 4, 10, QLatin1Char('0')),
                        QStringLiteral("140"), QStringLiteral("14")});
    }
    transaction.commit();
}

// The processor time of this thread, which other programs on the machine do not stretch.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The sqlite3 tool reading the same rows, its output read through a pipe.
double plainSelectMs(const QString &sql)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {programPath(QStringLiteral("rb.mdb")), sql});
    p.waitForStarted(-1);
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        p.readAllStandardOutput();
    }
    p.readAllStandardOutput();
    const double ms = t.nsecsElapsed() / 1e6;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("MARLUNE_HOME", home.path().toLocal8Bit());
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int dives = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 7;

    if (!layOutProgramFolder())
        return 1;
    QDir::setCurrent(programFolder());
    app().openDiveLog();
    widenTables();
    ensureIndexes();
    ensureFolders();
    buildLog(dives);
    app().closeDiveDatabase();
    app().FeatureFlag = 1;
    app().DisplayUnits = QStringLiteral("metre");
    registerForm<DiveListWindow>();

    // The first load gives the memory the filled list adds; it also leaves the log in the page
    // cache for the timed runs.
    const double before = statusMb("VmRSS:");
    showForm<DiveListWindow>();
    settle();
    const double added = statusMb("VmRSS:") - before;
    unloadForm<DiveListWindow>();
    settle();

    std::vector<double> loads, loadCpu;
    int listed = 0, red = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        showForm<DiveListWindow>();
        auto *w = static_cast<DiveListWindow *>(
            WindowRegistry::instance().loadedForm(QString::fromLatin1(DiveListWindow::FormName)));
        w->repaint();
        loads.push_back(t.nsecsElapsed() / 1e6);
        loadCpu.push_back(threadCpuMs() - cpu);
        listed = w->ListRowCount;
        red = int(std::count(w->paints().begin(), w->paints().end(), RowPaint::Fault));
        unloadForm<DiveListWindow>();
        settle();
    }

    // The two halves of the fill on their own, in the order the window lists: reading and
    // formatting main, and the checks.
    const int mode = sortModeForLetter(readSortLetter(programPath(QStringLiteral("dsort.txt"))));
    std::vector<double> reads, checks;
    for (int i = 0; i < runs; ++i) {
        DiveListTable table;
        QElapsedTimer t;
        t.start();
        loadDiveList(app().db(), mode, app().DisplayUnits, table);
        reads.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        checkListedDives(table, programFolder());
        checks.push_back(t.nsecsElapsed() / 1e6);
    }

    // Beside them, once: the same checks run dive by dive, three statements for each dive.
    double byDive = 0;
    {
        DiveListTable table;
        loadDiveList(app().db(), mode, app().DisplayUnits, table);
        QElapsedTimer t;
        t.start();
        checkListedDives(table, programFolder(), CheckDive);
        byDive = t.nsecsElapsed() / 1e6;
    }

    const QString same = QStringLiteral("SELECT * FROM main ORDER BY diveid; SELECT * FROM GAS; "
                                        "SELECT * FROM tissue;");
    std::vector<double> plain;
    for (int i = 0; i < runs; ++i)
        plain.push_back(plainSelectMs(same));

    const double load = median(loads), select = median(plain);
    std::printf("log: %d dives (%d listed, %d red), %d runs each\n", dives, listed, red, runs);
    std::printf("list window loaded and filled (median): %8.1f ms (target under 1000 ms)\n", load);
    std::printf("  processor time of the load (median): %.1f ms\n", median(loadCpu));
    std::printf("  of which reading and formatting main %.1f ms, record checks %.1f ms\n",
                median(reads), median(checks));
    std::printf("  (the same checks dive by dive, one run: %.1f ms)\n", byDive);
    std::printf("sqlite3 plain SELECT of main, GAS, tissue (median): %8.1f ms\n", select);
    std::printf("ratio list / plain SELECT: %.2f (target under 5)\n", load / select);
    std::printf("memory the filled list adds: %.1f MB (target under 50 MB); process peak %.1f MB\n",
                added, statusMb("VmHWM:"));
    app().closeDiveDatabase();
    return 0;
}
