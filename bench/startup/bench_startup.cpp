// Start-up maintenance on a log of 10,000 dives against the plain file operations it must do, its
// floor: the compaction into rB2.mdb (VACUUM INTO, with the sqlite3 program) renamed over rb.mdb,
// one copy of rb.mdb under a temporary name (cp), flushed, the generations moved up by renames
// and the copy renamed to backup.mdb, the folder flushed. Prints the medians of several runs of
// each, and the time the maintenance adds to the start and its ratio to the floor beside their
// targets.
//
// Then the whole start, from the program's start to its main window shown (the splash's wait
// ticked at once), with that log beside the same start with an empty log: what the log adds
// beside its target of at most 1.2 times the floor. The same start with the log and the dives'
// files beside it, as imports leave them (each dive's file in old and its copy in dbtxt): what
// the files add beside their target of at most 0.2 times the floor, with the two steps of the
// start that go through those folders timed alone (the leftovers scan of the program folder and
// its six folders, and ensureFolders). And a dashboard refresh with the log loaded, beside its
// target of 20 ms.
//
//   bench_startup [dives] [runs]      (default 10000 5)
#include "../BenchProgram.h"

#include "app/Forms.h"
#include "app/MainWindow.h"
#include "app/Splash.h"
#include "app/Startup.h"
#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/WindowRegistry.h"
#include "store/DiveLog.h"
#include "store/Maintenance.h"
#include "store/SafeWrite.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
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

// No box is expected on these starts: one that comes is named and refused.
class RefusingDialogs : public Dialogs {
public:
    MsgAnswer messageBox(const MsgBoxRequest &request) override
    {
        std::fprintf(stderr, "unexpected box: %s\n", qPrintable(request.text));
        return request.buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
    }
    QString openFile(const FileDialogRequest &) override { return {}; }
    QString saveFile(const FileDialogRequest &) override { return {}; }
    std::shared_ptr<QPrinter> printerDialog() override { return nullptr; }
};

void useFolder(const QString &folder)
{
    qputenv("MARLUNE_HOME", QFile::encodeName(folder));
}

// A program folder as after its first start: laid out, the getting-started pages done, and an
// empty ports folder, so no real serial port is touched.
void prepareFolder(const QString &folder, int dives)
{
    useFolder(folder);
    layOutProgramFolder();
    QDir(folder).mkpath(QStringLiteral("ports"));
    if (dives > 0)
        buildLog(dives);
    Database db(programPath(QStringLiteral("rb.mdb")));
    db.execute(QStringLiteral("UPDATE SERIALNO SET getstarted = 'Close'"));
}

// Each dive's file as the import leaves it: in old under its own name, and its copy in dbtxt
// under the name the log keeps (a prefix of eight hex digits and the file's name). The start
// never reads them, so a short text serves.
bool layOutDiveFiles(const QString &folder, int dives)
{
    const QByteArray text = "ver= V3.02\r\nRecint=10\r\n SN=0012345678ABCDE\r\n"
                            "Start     , 834137600\r\nFinish     , 834140307\r\nEnd\r\n";
    const QDir dir(folder);
    for (int i = 1; i <= dives; ++i) {
        const QString name = QStringLiteral("MyLatestDives%1.txt").arg(i);
        const QString copy = QStringLiteral("%1").arg(quint32(0x1FFCBDAEu + quint32(i) * 7919u), 8, 16,
                                                        QLatin1Char('0')).toUpper() + name;
        for (const QString &path : {dir.filePath(QStringLiteral("old/") + name),
                                    dir.filePath(QStringLiteral("dbtxt/") + copy)}) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
                return false;
        }
    }
    return true;
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

MainWindow *loadedMainWindow()
{
    return static_cast<MainWindow *>(
        WindowRegistry::instance().loadedForm(QString::fromLatin1(MainWindow::FormName)));
}

// One start of the program on `folder`, from its start to the main window shown and exposed.
// The main window stays loaded, its timers stopped. Returns the seconds, or -1 when it failed.
double startToMainWindow(const QString &folder)
{
    useFolder(folder);
    resetAppState();
    resetProgramEnd();
    QElapsedTimer t;
    t.start();
    if (startProgram() != StartOutcome::Running)
        return -1;
    form<SplashWindow>().Timer1_Timer();
    MainWindow *main = loadedMainWindow();
    if (!main || !main->isVisible())
        return -1;
    QElapsedTimer limit;
    limit.start();
    while (!(main->windowHandle() && main->windowHandle()->isExposed()) && limit.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double s = t.nsecsElapsed() / 1e9;
    for (QTimer *timer : {main->Timer1, main->Timer2, main->Timer3, main->Timer4})
        timer->stop();
    return s;
}

// Closes the main window, as a person ending the program would, and forgets the end it asks
// for, so the next start runs as a fresh program.
void closeProgram()
{
    WindowRegistry::instance().unloadAll();
    settle();
    resetAppState();
    bench::forgetProgramEnd();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int dives = argc > 1 ? atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? atoi(argv[2]) : 5;
    // Per-user settings go to a folder of this run, never the person's own.
    QTemporaryDir dir, emptyDir, filesDir, settingsDir;
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    installDialogs(std::make_unique<RefusingDialogs>());
    registerForms();
    prepareFolder(emptyDir.path(), 0);
    prepareFolder(filesDir.path(), dives);
    if (!layOutDiveFiles(filesDir.path(), dives)) {
        std::fprintf(stderr, "cannot write the dives' files\n");
        return 1;
    }
    prepareFolder(dir.path(), dives);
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

    // The whole start with the log beside the same start with an empty one, and beside the
    // start with the log and the dives' files. Each folder first gets every backup generation
    // and one start, so each timed start copies the same files.
    for (const QString &folder : {emptyDir.path(), dir.path(), filesDir.path()}) {
        useFolder(folder);
        for (int i = 0; i < 9; ++i)
            maintenanceRun();
        startToMainWindow(folder);
        closeProgram();
    }
    QVector<double> emptyStarts, fullStarts, filesStarts;
    for (int i = 0; i < runs; ++i) {
        emptyStarts << startToMainWindow(emptyDir.path());
        closeProgram();
        fullStarts << startToMainWindow(dir.path());
        closeProgram();
        filesStarts << startToMainWindow(filesDir.path());
        closeProgram();
    }
    const auto failed = [](const QVector<double> &starts) {
        return *std::min_element(starts.cbegin(), starts.cend()) < 0;
    };
    if (failed(emptyStarts) || failed(fullStarts) || failed(filesStarts)) {
        std::printf("a start did not reach the main window\n");
        return 1;
    }
    const double emptyStart = median(emptyStarts), fullStart = median(fullStarts);
    const double filesStart = median(filesStarts);
    const double added = fullStart - emptyStart;
    std::printf("start to the main window shown: %.3f s with %d dives, %.3f s with an empty log, "
                "%.3f s with %d dives and their %d files in old and dbtxt\n",
                fullStart, dives, emptyStart, filesStart, dives, 2 * dives);
    std::printf("the log adds %.3f s to the start, %.2f times the floor (target at most 1.2, "
                "%.3f s)\n",
                added, added / p, 1.2 * p);

    // The two steps of the start that go through the folders holding the files, alone.
    useFolder(filesDir.path());
    QVector<double> scans, checks;
    for (int i = 0; i < 4 * runs + 1; ++i) {
        QElapsedTimer t;
        t.start();
        removeWriteLeftovers(programFolder());
        for (const QString &sub : programSubfolders())
            removeWriteLeftovers(programPath(sub));
        scans << t.nsecsElapsed() / 1e6;
        t.restart();
        ensureFolders();
        checks << t.nsecsElapsed() / 1e6;
    }
    const double filesAdd = filesStart - fullStart;
    std::printf("the files add %.3f s to the start, %.2f times the floor (target at most 0.2, "
                "%.3f s); the leftovers scan %.1f ms, ensureFolders %.1f ms\n",
                filesAdd, filesAdd / p, 0.2 * p, median(scans), median(checks));

    // A dashboard refresh with the log loaded, and the counter's resynchronisation on its own.
    startToMainWindow(dir.path());
    QVector<double> refreshes, resyncs;
    if (MainWindow *main = loadedMainWindow()) {
        for (int i = 0; i < 4 * runs + 1; ++i) {
            QElapsedTimer t;
            t.start();
            main->UpdateDashboard();
            refreshes << t.nsecsElapsed() / 1e6;
            t.restart();
            UpdateSerialNo();
            resyncs << t.nsecsElapsed() / 1e6;
        }
    }
    closeProgram();
    releaseInstanceLock();
    std::printf("dashboard refresh with %d dives: %.1f ms (target at most 20 ms); "
                "UpdateSerialNo alone %.1f ms\n",
                dives, median(refreshes), median(resyncs));
    return 0;
}
