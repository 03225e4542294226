// Imports 100 and 1,000 generated dive files (1,800 sample lines each) into a fresh dive log and
// prints files per second, the median of a few runs; beside it the floor: the same files copied
// twice with cp, as the importer copies each file to old and dbtxt. Then imports 100 files into a
// log that already holds 10,000 dives (each with its five GAS and sixteen tissue rows).
//
//   bench_import [runs]      (default 3)

#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "store/Importer.h"
#include "store/Maintenance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace marlune;

namespace {

class BenchHost : public ImportHost {
public:
    QStringList listDiveFiles(const QString &folder) override
    {
        return QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    }
    void yieldEvents() override { QCoreApplication::processEvents(); }
};

QByteArray diveFile(int n)
{
    const qint64 start = 995278354 + qint64(n) * 86400;
    QByteArray body;
    body += "ver= V3.1\r\nRecint=10\r\n SN=QK30001234567AB\r\n";
    body += "Start     , " + QByteArray::number(start) + "\r\n";
    body += "Finish     , " + QByteArray::number(start + 18000) + "\r\n";
    body += "Status     , 0\r\nDescend prob     , 0\r\nDAtmos     , 1013\r\nDStack     , 120\r\n"
            "DUsage     , 35\r\nMaxD     , 45.1\r\nOTU     , 27\r\nHPCylinder     , 2345\r\n";
    body += "Gas 0001, 79, 0, 567, 1\r\nGas 0002, 68, 0, 337, 1\r\nGas 0003, 37, 45, 677, 1\r\n"
            "Gas 0004, 50, 0, 180, 1\r\nGas 0005, 0, 0, 60, 0\r\n";
    for (int k = 1; k <= 16; ++k)
        body += "Tissue " + QByteArray::number(k).rightJustified(4, '0') + ", "
                + QByteArray::number(100 + (k * 37) % 400) + ", " + QByteArray::number(k * 5) + "\r\n";
    body += "Profile\r\n";
    for (int i = 0; i < 1800; ++i)
        body += QByteArray::number(i) + "," + QByteArray::number(200 + (i * 7) % 280)
                + ",10,130,M0,T18,C0,B312\r\n";
    body += "End\r\n";
    return QByteArray(14, ' ') + body + "\r\n";
}

// Fills the open dive log with `dives` stored dives, as earlier imports would have left them.
bool fillLog(int dives)
{
    try {
        Database &db = app().db();
        QSqlDatabase c = db.connection();
        if (!c.transaction())
            return false;
        QSqlQuery mainRow(c), gasRow(c), tissueRow(c);
        mainRow.prepare(QStringLiteral(
            "INSERT INTO main (DiveID, Location, startdate, finisheddate, Duration, MaxDepth, "
            "Startcode, Version, Interval, systemid, dbtxtname) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        gasRow.prepare(QStringLiteral("INSERT INTO GAS (diveid, Gastype, GasN2, GasHe, gasmod, "
                                      "Gasstat) VALUES (?, ?, ?, ?, ?, ?)"));
        tissueRow.prepare(QStringLiteral(
            "INSERT INTO tissue (diveid, Tissuetype, TissueN2, TissueHe) VALUES (?, ?, ?, ?)"));
        for (int n = 1; n <= dives; ++n) {
            const QString id = QStringLiteral("D%1").arg(n + 1, 7, 10, QLatin1Char('0'));
            const QVariantList values{id, QStringLiteral("Earlier%1.txt").arg(n),
                                      QStringLiteral("Jul/15/2001 10:12:34"),
                                      QStringLiteral("Jul/15/2001 11:03:51"), QStringLiteral("51:17"),
                                      QStringLiteral("0045.1"), QString::number(3000000 + n),
                                      QStringLiteral("V3.1\r"), QStringLiteral("10"),
                                      QStringLiteral("QK3"), QStringLiteral("1FFCBDAEEarlier%1.txt").arg(n)};
            for (int i = 0; i < values.size(); ++i)
                mainRow.bindValue(i, values.at(i));
            if (!mainRow.exec())
                return false;
            for (int g = 1; g <= 5; ++g) {
                const QVariantList gas{id, QStringLiteral("000%1").arg(g), QStringLiteral("79"),
                                       QStringLiteral("0"), QStringLiteral("567"), QStringLiteral("1\r")};
                for (int i = 0; i < gas.size(); ++i)
                    gasRow.bindValue(i, gas.at(i));
                if (!gasRow.exec())
                    return false;
            }
            for (int k = 1; k <= 16; ++k) {
                const QVariantList tissue{id, QStringLiteral("%1").arg(k, 4, 10, QLatin1Char('0')),
                                          QStringLiteral("100"), QStringLiteral("5\r")};
                for (int i = 0; i < tissue.size(); ++i)
                    tissueRow.bindValue(i, tissue.at(i));
                if (!tissueRow.exec())
                    return false;
            }
        }
        QSqlQuery serial(c);
        serial.prepare(QStringLiteral("UPDATE SERIALNO SET serial_no = ?"));
        serial.bindValue(0, QStringLiteral("D%1").arg(dives + 1, 7, 10, QLatin1Char('0')));
        return serial.exec() && c.commit();
    } catch (const DbError &) {
        return false;
    }
}

// A fresh program folder holding `files` dive files in new, its log holding `stored` dives.
bool prepare(const QTemporaryDir &dir, int files, int stored = 0)
{
    qputenv("MARLUNE_HOME", dir.path().toLocal8Bit());
    resetAppState();
    if (!layOutProgramFolder())
        return false;
    app().openDiveLog();
    if (!widenTables())
        return false;
    ensureFolders();
    if (stored > 0 && !fillLog(stored))
        return false;
    for (int i = 1; i <= files; ++i) {
        QFile f(dir.filePath(QStringLiteral("new/MyLatestDives%1.txt").arg(i)));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(diveFile(i));
    }
    return true;
}

double importSeconds(int files, int stored = 0)
{
    QTemporaryDir dir;
    if (!prepare(dir, files, stored))
        return -1;
    BenchHost host;
    Importer importer(host);
    QElapsedTimer t;
    t.start();
    importer.run();
    const double s = t.nsecsElapsed() / 1e9;
    if (!QDir(dir.filePath(QStringLiteral("new"))).entryList(QDir::Files).isEmpty()
        || app().db().fieldCount(QStringLiteral("main")) != 27)
        return -1;
    {
        QSqlQuery q(app().db().connection());
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM main")) || !q.next()
            || q.value(0).toInt() != stored + files)
            return -1;
    }
    resetAppState();
    return s;
}

double copySeconds(int files)
{
    QTemporaryDir dir;
    if (!prepare(dir, files))
        return -1;
    resetAppState();
    QStringList sources;
    for (int i = 1; i <= files; ++i)
        sources << dir.filePath(QStringLiteral("new/MyLatestDives%1.txt").arg(i));
    QElapsedTimer t;
    t.start();
    for (const char *target : {"old", "dbtxt"}) {
        QProcess cp;
        cp.start(QStringLiteral("cp"), QStringList(sources) << dir.filePath(QString::fromLatin1(target)));
        cp.waitForFinished(-1);
    }
    return t.nsecsElapsed() / 1e9;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    std::printf("dive file: %lld bytes, 1800 sample lines; median of %d runs\n",
                static_cast<long long>(diveFile(1).size()), runs);
    double importOf100 = 0;
    for (int files : {100, 1000}) {
        QList<double> imports, copies;
        for (int r = 0; r < runs; ++r) {
            imports << importSeconds(files);
            copies << copySeconds(files);
        }
        const double imp = median(imports), cp = median(copies);
        if (imp < 0) {
            std::printf("%5d files: import failed\n", files);
            return 1;
        }
        std::printf("%5d files: import %7.3f s = %8.1f files/s   cp twice %6.3f s = %8.1f files/s\n",
                    files, imp, files / imp, cp, files / cp);
        if (files == 100)
            importOf100 = imp;
        else
            std::printf("1000-file import / 100-file import: %.2f\n", imp / importOf100);
    }
    QList<double> intoFull;
    for (int r = 0; r < runs; ++r)
        intoFull << importSeconds(100, 10000);
    const double full = median(intoFull);
    if (full < 0) {
        std::printf("  100 files into a log of 10,000 dives: import failed\n");
        return 1;
    }
    std::printf("  100 files into a log of 10,000 dives: import %7.3f s = %8.1f files/s"
                "   (%.2f x the empty log)\n",
                full, 100 / full, full / importOf100);
    return 0;
}
