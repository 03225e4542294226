// The import of 100 and 1,000 generated dive files (1,800 sample lines each) into a fresh dive
// log, and of 100 files into a log that already holds 10,000 dives (each with its five GAS and
// sixteen tissue rows), run as the main window runs it (its import button: the window's labels,
// file list and yields), timed from the button to the message "Dive(s) put into database.". Each
// figure is the median of the runs, beside two floors measured in the same runs on the same
// files: cp copying them twice (to old and dbtxt, as the importer does), and the same cp followed
// by sync of the file system and of both folders (the flushes the importer makes: one for all its
// copies, then one for each folder). Targets: 1,000 files
// within 2 s and within 8 times the cp floor; the 1,000-file import within 11 times the 100-file
// one (linear).
//
//   bench_import [runs]      (default 3)
//   bench_import --quick     one run of 10 and 100 files, and 10 into a log of 1,000 dives

#include "../BenchProgram.h"

#include "app/Forms.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "platform/Dialogs.h"
#include "platform/WindowRegistry.h"
#include "store/Maintenance.h"

#include <QApplication>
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

const QString kDone = QStringLiteral("Dive(s) put into database.");

// Answers every box with OK and notes when the end of the run is announced.
class BenchDialogs : public Dialogs {
public:
    MsgAnswer messageBox(const MsgBoxRequest &request) override
    {
        if (request.text == kDone && clock)
            doneAt = clock->nsecsElapsed();
        else
            others << request.text;
        return request.buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }
    QString openFile(const FileDialogRequest &) override { return {}; }
    QString saveFile(const FileDialogRequest &) override { return {}; }
    std::shared_ptr<QPrinter> printerDialog() override { return nullptr; }

    const QElapsedTimer *clock = nullptr;
    qint64 doneAt = -1;
    QStringList others;
};

BenchDialogs *g_dialogs = nullptr;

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

bool run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A fresh program folder holding `files` dive files in new, its log holding `stored` dives.
bool prepare(const QTemporaryDir &dir, int files, int stored = 0)
{
    WindowRegistry::instance().unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The main window closed by the run before asked the program to end.
    bench::forgetProgramEnd();
    qputenv("MARLUNE_HOME", dir.path().toLocal8Bit());
    resetAppState();
    if (!layOutProgramFolder())
        return false;
    QDir::setCurrent(dir.path());
    app().openDiveLog();
    if (!widenTables())
        return false;
    ensureIndexes();
    ensureFolders();
    if (stored > 0 && !fillLog(stored))
        return false;
    for (int i = 1; i <= files; ++i) {
        QFile f(dir.filePath(QStringLiteral("new/MyLatestDives%1.txt").arg(i, 4, 10, QLatin1Char('0'))));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(diveFile(i));
    }
    // What was written so far is on the disk: the timed flushes carry only what is timed.
    return run(QStringLiteral("sync"), {QStringLiteral("-f"), dir.path()});
}

// The seconds from the import button to the end message; -1 when the run did not import every
// file.
double importSeconds(int files, int stored = 0)
{
    QTemporaryDir dir;
    if (!prepare(dir, files, stored))
        return -1;
    MainWindow &w = form<MainWindow>();
    QElapsedTimer t;
    g_dialogs->clock = &t;
    g_dialogs->doneAt = -1;
    g_dialogs->others.clear();
    t.start();
    w.Command4_Click();
    g_dialogs->clock = nullptr;
    const double s = g_dialogs->doneAt / 1e9;
    for (const QString &text : std::as_const(g_dialogs->others))
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
    bool whole = g_dialogs->doneAt >= 0
                 && QDir(dir.filePath(QStringLiteral("new"))).entryList(QDir::Files).isEmpty();
    {
        QSqlQuery q(app().db().connection());
        whole = whole && q.exec(QStringLiteral("SELECT COUNT(*) FROM main")) && q.next()
                && q.value(0).toInt() == stored + files;
    }
    WindowRegistry::instance().unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    releaseInstanceLock();
    resetAppState();
    QDir::setCurrent(QDir::tempPath());
    return whole ? s : -1;
}

// The floors: cp of the files to old and to dbtxt, and the same followed by sync of the file
// system holding them and of both folders. Seconds of each, or -1.
QPair<double, double> copySeconds(int files)
{
    QPair<double, double> seconds{-1, -1};
    for (bool flushed : {false, true}) {
        QTemporaryDir dir;
        if (!prepare(dir, files))
            return seconds;
        resetAppState();
        QStringList sources;
        for (int i = 1; i <= files; ++i)
            sources << dir.filePath(QStringLiteral("new/MyLatestDives%1.txt").arg(i, 4, 10, QLatin1Char('0')));
        QStringList folders;
        QElapsedTimer t;
        t.start();
        for (const char *target : {"old", "dbtxt"}) {
            const QString folder = dir.filePath(QString::fromLatin1(target));
            if (!run(QStringLiteral("cp"), QStringList(sources) << folder))
                return seconds;
            folders << folder;
        }
        if (flushed
            && (!run(QStringLiteral("sync"), {QStringLiteral("-f"), folders.first()})
                || !run(QStringLiteral("sync"), folders)))
            return seconds;
        (flushed ? seconds.second : seconds.first) = t.nsecsElapsed() / 1e9;
    }
    return seconds;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    const bool quick = argc > 1 && QByteArray(argv[1]) == "--quick";
    const int runs = quick ? 1 : argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    // The file counts: a small and a large import (ten times as many files) into a fresh log,
    // and the small one into a log of `stored` dives.
    const int small = quick ? 10 : 100, large = 10 * small, stored = quick ? 1000 : 10000;
    auto dialogs = std::make_unique<BenchDialogs>();
    g_dialogs = dialogs.get();
    installDialogs(std::move(dialogs));
    registerForms();

    std::printf("dive file: %lld bytes, 1800 sample lines; median of %d runs; load %.1f\n",
                static_cast<long long>(diveFile(1).size()), runs, loadAverage());
    std::printf("target: 1000 files within 2 s and within 8 x cp twice; 1000 / 100 within 11\n");
    double importOfSmall = 0;
    for (int files : {small, large}) {
        QList<double> imports, copies, flushedCopies;
        for (int r = 0; r < runs; ++r) {
            imports << importSeconds(files);
            const auto floors = copySeconds(files);
            copies << floors.first;
            flushedCopies << floors.second;
        }
        const double imp = median(imports), cp = median(copies), cpSync = median(flushedCopies);
        if (*std::min_element(imports.cbegin(), imports.cend()) < 0) {
            std::printf("%d files: import failed\n", files);
            return 1;
        }
        std::printf("%d files: import %.3f s = %.0f files/s   cp twice %.3f s (import / cp %.1f)"
                    "   cp twice + sync %.3f s (import / cp+sync %.1f)\n",
                    files, imp, files / imp, cp, imp / cp, cpSync, imp / cpSync);
        if (files == small)
            importOfSmall = imp;
        else
            std::printf("%d files / %d files: %.2f (target within 11)   %d files: %s 2 s, %s 8 x "
                        "cp twice%s\n",
                        large, small, imp / importOfSmall, large, imp <= 2 ? "within" : "NOT within",
                        imp <= 8 * cp ? "within" : "NOT within",
                        large == 1000 ? "" : " (the 2 s target is for 1000 files)");
    }
    QList<double> intoFull, copies, flushedCopies;
    for (int r = 0; r < runs; ++r) {
        intoFull << importSeconds(small, stored);
        const auto floors = copySeconds(small);
        copies << floors.first;
        flushedCopies << floors.second;
    }
    const double full = median(intoFull), cp = median(copies), cpSync = median(flushedCopies);
    if (*std::min_element(intoFull.cbegin(), intoFull.cend()) < 0) {
        std::printf("%d files into a log of %d dives: import failed\n", small, stored);
        return 1;
    }
    std::printf("%d files into a log of %d dives: import %.3f s = %.0f files/s   cp twice %.3f s "
                "(import / cp %.1f)   cp twice + sync %.3f s (import / cp+sync %.1f)   %.2f x the "
                "empty log\n",
                small, stored, full, small / full, cp, full / cp, cpSync, full / cpSync,
                full / importOfSmall);
    std::printf("load at the end %.1f\n", loadAverage());
    WindowRegistry::instance().unloadAll();
    return 0;
}
