// The program's ways out, each run as a process of its own so that its exit status shows how the
// process really ended (a fault in the last steps of a run, after the event loop, shows only
// there):
// - the marlune program, ended from outside as a desktop session ends it at logout (a signal),
//   which closes its windows as their close boxes would;
// - the marlune program on an X server of the test's own: closed by Alt+F4 to a window manager,
//   or left by Qt when the server ends under it;
// - the marlune program as a second copy on a folder in use;
// - this test program running the program's own start (runProgram) while a driver inside it
//   clicks what a person would: the menu's Exit, the No of the unusable-log question, the
//   reprogramming hand-over and the closing of both windows, the close box or the menu bar's Exit
//   while the start-up import runs;
// - that child again on program folders with faults staged in them (a folder in the way of a
//   refused file, a small file system that is full or read-only, leftovers of a killed run, the
//   list of stored files replaced by something else), started as a person starts the program;
// - that child walking to every window that reads a file of the program folder under a fixed
//   name, with one such file replaced by a FIFO or a link to /dev/zero, then ended by SIGTERM.
#include "app/EndSignals.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "divelog/DiveListWindow.h"
#include "platform/Database.h"
#include "link/LinkWindow.h"
#include "reprog/ReprogWindow.h"
#include "settings/SettingsWindow.h"
#include "store/Importer.h"
#include "store/Maintenance.h"
#include "store/SafeWrite.h"
#include "support/Fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace marlune;

namespace {

// Set in the environment of a child that runs the program with the driver: the way out to take.
const char *const kWayOutVariable = "MARLUNE_TEST_WAY_OUT";
// Set for a child started in a mount namespace of its own: a small file system it mounts over a
// folder of the program folder before the program starts, as "folder;size;how" (how: "full",
// filled up before the start; "room", empty; "read-only").
const char *const kSmallFsVariable = "MARLUNE_TEST_SMALL_FS";
// Set for a child whose flushes of a whole file system (those of the dives' copies) fail with
// this error number; the test sets it in its own environment, which its children inherit, for
// the one child that needs it.
const char *const kFailingFlushVariable = "MARLUNE_TEST_FAILING_FLUSH";

const QStringList kDives = {QStringLiteral("sound-dive.txt"), QStringLiteral("sound-dive-2.txt"),
                            QStringLiteral("sound-dive-3.txt")};

// The dive files waiting in `new` when a way out is taken during the start-up import.
const int kImportFiles = 3000;

// The bound of a wait for something the program or a tool does: far beyond what it takes on a
// machine busy with many other processes, so that only a step that never comes fails.
const int kEventWaitMs = 300000;

QStringList waitingFiles(const QString &newFolder)
{
    return QDir(newFolder).entryList({QStringLiteral("*.txt")}, QDir::Files);
}

// A third of the files waiting at the start have been imported (they left `new`).
bool thirdImported(const QString &newFolder, int atStart)
{
    return waitingFiles(newFolder).size() <= atStart - atStart / 3;
}

// ---- The driver inside a child ----

// The way the child ends the program: "menu-exit" (the menu's Exit once the dive list is open),
// "reprog" (the reprogramming hand-over, then the close boxes of both windows), "boxes" (only
// the boxes are answered; one of them ends the program), or "import-close-box" and
// "import-menu-exit" (the main window's close box, or a click on the menu bar's Exit, once a
// third of the files waiting in `new` have been imported; written to the output as "closed: "
// and the number of dive files still waiting in `new` at that moment), or "own-files" (walkOwnFiles: no way out,
// the test ends the program from outside).
QString g_ending;

// Ends the child at once with status 3 after saying why; the test shows it.
[[noreturn]] void driverFails(const QString &why)
{
    std::fprintf(stderr, "driver: %s\n", qPrintable(why));
    std::fflush(stderr);
    std::_Exit(3);
}

// Does what a person would, one step per tick, while the program runs: answers every box, No
// where it has a No and OK otherwise, writing its text to the output ("box: " and the text on
// one line), and takes the way out.
class WayOutDriver : public QObject {
public:
    WayOutDriver()
        : QObject(QCoreApplication::instance()),
          m_newFolder(programPath(QStringLiteral("new"))),
          m_waitingAtStart(int(waitingFiles(m_newFolder).size()))
    {
        m_tick.setInterval(20);
        connect(&m_tick, &QTimer::timeout, this, &WayOutDriver::tick);
        m_tick.start();
    }

private:
    static bool loaded(const char *name)
    {
        return WindowRegistry::instance().isLoaded(QString::fromLatin1(name));
    }
    static bool diveListOpen()
    {
        return loaded(MainWindow::FormName) && loaded(DiveListWindow::FormName);
    }

    static void answer(QMessageBox *box)
    {
        QString text = box->text();
        std::printf("box: %s\n", qPrintable(text.replace(QLatin1Char('\n'), QLatin1String("\\n"))));
        std::fflush(stdout);
        QAbstractButton *button = box->button(QMessageBox::No);
        if (!button)
            button = box->button(QMessageBox::Ok);
        if (!button)
            driverFails(QStringLiteral("a box with neither No nor OK: ") + text);
        button->click();
    }

    // What a person clicks runs apart from the tick, which must go on in the loop of a box the
    // click opens.
    template <class F> void later(int phase, F action)
    {
        m_phase = phase;
        QTimer::singleShot(0, this, action);
    }
    static void closeWindow(const char *name)
    {
        WindowRegistry::instance().loadedForm(QString::fromLatin1(name))->close();
    }

    // The main window closed as a person closes it during the import, the moment written out.
    static void closeMainWindow(const QString &how)
    {
        auto *main = static_cast<MainWindow *>(
            WindowRegistry::instance().loadedForm(QString::fromLatin1(MainWindow::FormName)));
        if (!main || !main->windowHandle())
            driverFails(QStringLiteral("no main window to close"));
        const qsizetype waiting = waitingFiles(programPath(QStringLiteral("new"))).size();
        if (how == QLatin1String("import-close-box")) {
            // What a click on the close box delivers: the window system's close request.
            main->windowHandle()->close();
        } else {
            auto *bar = main->findChild<QMenuBar *>(QStringLiteral("menuBar"));
            const QRect exit = bar ? bar->actionGeometry(main->mnuexit) : QRect();
            if (exit.isEmpty() || !bar->isVisible())
                driverFails(QStringLiteral("the menu bar's Exit is not on the screen"));
            QTest::mouseClick(bar, Qt::LeftButton, {}, exit.center());
        }
        std::printf("closed: %lld\n", static_cast<long long>(waiting));
        std::fflush(stdout);
    }

    // Reaches every window that reads a file of the program folder under a fixed name, one step
    // per tick, and writes "walked" once there: the dashboard's "Download" and "Setup/Gas" items
    // clicked (their pictures), the settings window opened by the second click, the link window
    // loaded by the main window, then the reprogramming hand-over. A box shown before the main
    // window ever loaded (one that ends the start) is written out and left open; later ones are
    // answered as answer() does.
    void walkOwnFiles()
    {
        m_mainSeen = m_mainSeen || loaded(MainWindow::FormName);
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            if (box->isVisible() && m_mainSeen) {
                answer(box);
            } else if (box->isVisible() && box != m_leftOpen) {
                m_leftOpen = box;
                const QString text = box->text().replace(QLatin1Char('\n'), QLatin1String("\\n"));
                std::printf("box: %s\n", qPrintable(text));
                std::fflush(stdout);
            }
            return;
        }
        if (openDialogCount() > 0)
            return;
        if (m_phase == 0 && diveListOpen())
            later(1, [] { QTest::mouseClick(form<MainWindow>().lbllo[0], Qt::LeftButton); });
        else if (m_phase == 1)
            later(2, [] { QTest::mouseClick(form<MainWindow>().Label4[0], Qt::LeftButton); });
        else if (m_phase == 2)
            later(3, [] { QTest::mouseClick(form<MainWindow>().Label4[0], Qt::LeftButton); });
        else if (m_phase == 3 && loaded(SettingsWindow::FormName) && loaded(LinkWindow::FormName))
            later(4, [] { form<MainWindow>().mnuReprogIR->trigger(); });
        else if (m_phase == 4 && loaded(ReprogWindow::FormName) && !loaded(MainWindow::FormName)) {
            m_phase = 5;
            std::printf("walked\n");
            std::fflush(stdout);
        }
    }

    void tick()
    {
        if (g_ending == QLatin1String("own-files")) {
            walkOwnFiles();
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            if (box->isVisible())
                answer(box);
            return;
        }
        if (openDialogCount() > 0)
            return;
        if (g_ending == QLatin1String("menu-exit")) {
            if (m_phase == 0 && diveListOpen())
                later(1, [] { form<MainWindow>().mnuexit->trigger(); });
        } else if (g_ending == QLatin1String("reprog")) {
            if (m_phase == 0 && diveListOpen())
                later(1, [] { form<MainWindow>().mnuReprogIR->trigger(); });
            // The reprogramming window took over; its close box shows the main window again.
            else if (m_phase == 1 && loaded(ReprogWindow::FormName) && !loaded(MainWindow::FormName))
                later(2, [] { closeWindow(ReprogWindow::FormName); });
            else if (m_phase == 2 && loaded(MainWindow::FormName) && !loaded(ReprogWindow::FormName))
                later(3, [] { closeWindow(MainWindow::FormName); });
        } else if (g_ending.startsWith(QLatin1String("import-"))) {
            if (m_phase == 0 && loaded(MainWindow::FormName)
                && thirdImported(m_newFolder, m_waitingAtStart))
                later(1, [] { closeMainWindow(g_ending); });
        }
    }

    QTimer m_tick;
    int m_phase = 0;
    bool m_mainSeen = false;
    QMessageBox *m_leftOpen = nullptr;
    const QString m_newFolder;
    const int m_waitingAtStart;
};

void startWayOutDriver()
{
    new WayOutDriver;
}

// In a child asked for it: the error kFailingFlushVariable names, for every flush of a file system.
int g_flushFailure = 0;
int failingFlush(int)
{
    return g_flushFailure;
}

// In the child, before the program starts: mounts the small file system kSmallFsVariable asks for.
void mountSmallFileSystem(const QString &request)
{
    const QStringList parts = request.split(QLatin1Char(';'));
    if (parts.size() != 3)
        driverFails(QStringLiteral("bad small file system request: ") + request);
    const QByteArray target = QFile::encodeName(programPath(parts.at(0)));
    const QByteArray size = (QStringLiteral("size=") + parts.at(1)).toLatin1();
    const bool readOnly = parts.at(2) == QLatin1String("read-only");
    if (::mount("marlune-test", target.constData(), "tmpfs", readOnly ? MS_RDONLY : 0, size.constData()) != 0)
        driverFails(QStringLiteral("mount: ") + QString::fromLocal8Bit(std::strerror(errno)));
    if (parts.at(2) == QLatin1String("full")) {
        QFile filler(QString::fromLocal8Bit(target) + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly))
            driverFails(QStringLiteral("no filler"));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
}

// ---- The parent's side ----

// Tells when a process closes a file of a folder, read or written: the only sign from outside
// that the program reached the point where it reads that file.
class CloseWatch {
public:
    explicit CloseWatch(const QString &folder)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                              IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);
    }
    ~CloseWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool valid() const { return m_fd >= 0; }

    // Whether `name` has been closed since the watch began.
    bool closed(const QString &name)
    {
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char *p = buffer; p < buffer + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(p);
                if (event->len > 0)
                    m_closed.insert(QFile::decodeName(event->name));
                p += sizeof(inotify_event) + event->len;
            }
        }
        return m_closed.contains(name);
    }

private:
    int m_fd;
    QSet<QString> m_closed;
};

// Whether the process `pid` has a handler of its own for `signal` (its SigCgt mask).
bool catchesSignal(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

// The process's status as a shell gives it: the exit code, or 128 + the signal that ended it.
int shellStatus(const QProcess &p)
{
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 128 + p.exitCode();
}

// Waits until `ready` holds while `process` still runs; false when it ended first or the
// deadline passed (notReached() tells which).
bool waitUntil(QProcess &process, const std::function<bool()> &ready, int msecs = kEventWaitMs)
{
    const QDeadlineTimer deadline(msecs);
    while (!ready()) {
        if (deadline.hasExpired() || process.waitForFinished(20))
            return false;
    }
    return true;
}

// Why a wait for `what` failed: `process` ended first, or it still runs and the wait ran out.
QString notReached(const QProcess &process, const QString &what)
{
    if (process.state() == QProcess::NotRunning)
        return QStringLiteral("%1: the program ended first, with status %2").arg(what).arg(shellStatus(process));
    return QStringLiteral("%1: not within the wait's bound").arg(what);
}

QProcessEnvironment programEnvironment(const test::ProgramFolder &folder)
{
    // Per-user settings go to a folder of the test's own, beside the program folder.
    static QTemporaryDir userConfig;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MARLUNE_HOME"), folder.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), userConfig.path());
    env.remove(QString::fromLatin1(kWayOutVariable));
    return env;
}

void startMarlune(QProcess &process, const test::ProgramFolder &folder)
{
    process.setProcessEnvironment(programEnvironment(folder));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(MARLUNE_PROGRAM), {});
    QVERIFY2(process.waitForStarted(30000), qPrintable(process.errorString()));
}

// A child's run: the texts of the boxes it answered, in order, and how many dive files waited in
// new when it closed the main window (-1 when it did not close it).
struct DrivenRun {
    QStringList boxes;
    int waitingAtClose = -1;
};

// Runs this test program as a child that runs the program and ends it by `ending`. The child
// must end with status 0.
// With `smallFs`, the child runs in a mount namespace of its own (unshare) on a small file
// system as kSmallFsVariable describes it. A child that has not ended after `msecs` is killed.
DrivenRun runDrivenChild(const test::ProgramFolder &folder, const QString &ending,
                         int msecs = kEventWaitMs, const QString &smallFs = QString())
{
    QProcess child;
    QProcessEnvironment env = programEnvironment(folder);
    env.insert(QString::fromLatin1(kWayOutVariable), ending);
    if (!smallFs.isEmpty())
        env.insert(QString::fromLatin1(kSmallFsVariable), smallFs);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (smallFs.isEmpty())
        child.start(QCoreApplication::applicationFilePath(), {});
    else
        child.start(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("--map-root-user"),
                                                QCoreApplication::applicationFilePath()});
    DrivenRun run;
    [&] { QVERIFY2(child.waitForStarted(30000), qPrintable(child.errorString())); }();
    const bool ended = child.waitForFinished(msecs);
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("box: "))
            run.boxes << QString::fromUtf8(line.mid(5)).replace(QLatin1String("\\n"), QLatin1String("\n"));
        else if (line.startsWith("closed: ")) {
            run.waitingAtClose = line.mid(8).toInt();
        }
    }
    [&] {
        QVERIFY2(ended, "the program did not end");
        QCOMPARE(shellStatus(child), 0);
    }();
    return run;
}

// The texts of the boxes a child ended by `ending` answered, in order.
QStringList runDriven(const test::ProgramFolder &folder, const QString &ending)
{
    return runDrivenChild(folder, ending).boxes;
}

// Starts this test program as a child that runs the program with the driver taking `ending`,
// for the test to end from outside.
void startDrivenChild(QProcess &child, const test::ProgramFolder &folder, const QString &ending)
{
    QProcessEnvironment env = programEnvironment(folder);
    env.insert(QString::fromLatin1(kWayOutVariable), ending);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY2(child.waitForStarted(30000), qPrintable(child.errorString()));
}

// The texts of the boxes in a driven child's output, in order.
QStringList boxesIn(const QByteArray &output)
{
    QStringList boxes;
    for (const QByteArray &line : output.split('\n'))
        if (line.startsWith("box: "))
            boxes << QString::fromUtf8(line.mid(5)).replace(QLatin1String("\\n"), QLatin1String("\n"));
    return boxes;
}

// The files the program reads under fixed names of its folder, as far as a start and the
// "own-files" walk reach them (the dive log's journal is the engine's, which looks at it at every
// opening).
const QStringList kFixedFiles = {
    QStringLiteral(".marlune.lock"), QStringLiteral("divelist.bmp"), QStringLiteral("pclink.bmp"),
    QStringLiteral("gaslistb.bmp"), QStringLiteral("corvaqk2.bmp"), QStringLiteral("TIPOFDAY.TXT"),
    QStringLiteral("screensave2.bmp"), QStringLiteral("gdata.txt"), QStringLiteral("comport.txt"),
    QStringLiteral("dsort.txt"), QStringLiteral("gdatalast.mit"), QStringLiteral("gdata.mit"),
    QStringLiteral("Reprog/chklst.txt"), QStringLiteral("Reprog/bpcsp2shchk.sog"),
    QStringLiteral("new/.marlune-stored"), QStringLiteral("rb.mdb-journal")};

// The kind of file a name stands for, as lstat() tells it: "file", "fifo", "link", "folder",
// "missing" or "other".
QString kindOf(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("missing");
    if (S_ISREG(info.st_mode))
        return QStringLiteral("file");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("fifo");
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("link");
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("folder");
    return QStringLiteral("other");
}

class ListingHost : public ImportHost {
public:
    QStringList listDiveFiles(const QString &folder) override
    {
        return QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    }
    void yieldEvents() override {}
};

// A program folder whose wizard is done (the main window follows the splash), with the test
// dives waiting in `new` or already imported, and the dive list's sort file in its default
// form, dated in the past so that its writing at the end shows.
void prepare(test::ProgramFolder &folder, bool imported)
{
    app().openDiveLog();
    QVERIFY(widenTables());
    ensureFolders();
    storeGetStarted(QStringLiteral("Close"));
    for (const QString &name : kDives)
        QVERIFY(QFile::copy(test::testData(QStringLiteral("dives/") + name),
                            folder.file(QStringLiteral("new/") + name)));
    if (imported) {
        folder.dialogs().expectBox(QStringLiteral("Dive(s) put into database."));
        ListingHost host;
        Importer(host).run();
    }
    app().closeDiveDatabase();
    QVERIFY(test::writeFile(folder.file(QStringLiteral("dsort.txt")), "\r\n"));
    QFile sort(folder.file(QStringLiteral("dsort.txt")));
    QVERIFY(sort.open(QIODevice::ReadWrite));
    QVERIFY(sort.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
}

int storedDives(const test::ProgramFolder &folder)
{
    Database db(folder.file(QStringLiteral("rb.mdb")));
    Recordset count;
    count.open(db, QStringLiteral("SELECT COUNT(*) FROM main"));
    return count.value(0).toInt();
}

// The dive list wrote its sort file when the shutdown order unloaded it.
bool sortFileWritten(const test::ProgramFolder &folder)
{
    return QFileInfo(folder.file(QStringLiteral("dsort.txt"))).lastModified().date().year() > 2001;
}

// A program folder after its first start with kImportFiles dive files waiting in `new`, one dive
// each, for the start-up import.
void prepareImport(test::ProgramFolder &folder)
{
    prepare(folder, false);
    const QString newFolder = folder.file(QStringLiteral("new"));
    for (const QString &name : kDives)
        QVERIFY(QFile::remove(QDir(newFolder).filePath(name)));
    const QByteArray dive = test::readFile(test::testData(QStringLiteral("dives/sound-dive.txt")));
    for (int n = 1; n <= kImportFiles; ++n)
        QVERIFY(test::writeFile(QDir(newFolder).filePath(QStringLiteral("dive%1.txt").arg(n, 4, 10, QLatin1Char('0'))),
                                dive));
}

// After an import that was ended part of the way: each file is either stored once and gone from
// `new`, or still in `new` and not stored, and the files of its second part were never imported.
void checkStoppedImport(const test::ProgramFolder &folder)
{
    const QStringList waiting = waitingFiles(folder.file(QStringLiteral("new")));
    Database db(folder.file(QStringLiteral("rb.mdb")));
    Recordset rows;
    rows.open(db, QStringLiteral("SELECT Location FROM main"));
    QStringList stored;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext())
        stored << rows.text(0);
    const QSet<QString> storedOnce(stored.cbegin(), stored.cend());
    QCOMPARE(storedOnce.size(), stored.size());
    QVERIFY2(stored.size() >= kImportFiles / 3, qPrintable(QString::number(stored.size())));
    QVERIFY2(!waiting.isEmpty(), "the import ran to its end after the close");
    QCOMPARE(stored.size() + waiting.size(), kImportFiles);
    for (const QString &name : waiting)
        QVERIFY2(!storedOnce.contains(name), qPrintable(name + QStringLiteral(" stored and still waiting")));
}

// A program folder after its first start with only `files` waiting in `new`: each name with the
// test dive file whose bytes it holds.
void prepareWaiting(test::ProgramFolder &folder, const QList<QPair<QString, QString>> &files)
{
    prepare(folder, false);
    const QString newFolder = folder.file(QStringLiteral("new"));
    for (const QString &name : kDives)
        QVERIFY(QFile::remove(QDir(newFolder).filePath(name)));
    for (const auto &[name, data] : files)
        QVERIFY(QFile::copy(test::testData(QStringLiteral("dives/") + data), QDir(newFolder).filePath(name)));
}

// The Location of every stored dive, in the order of their identifiers.
QStringList storedLocations(const test::ProgramFolder &folder)
{
    Database db(folder.file(QStringLiteral("rb.mdb")));
    Recordset rows;
    rows.open(db, QStringLiteral("SELECT Location FROM main ORDER BY DiveID"));
    QStringList stored;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext())
        stored << rows.text(0);
    return stored;
}

// Whether this machine lets the test mount a small file system in a namespace of its own.
bool smallFileSystemsPossible()
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("--map-root-user"),
                                            QStringLiteral("true")});
    return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit
           && probe.exitCode() == 0;
}

// The largest resident size, in kilobytes, of the children this test has waited for.
long childrenPeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

// An X server of the test's own, on a display number it picks itself, with a window manager on
// it when asked; both end with the object.
class XServer {
public:
    explicit XServer(bool windowManager)
    {
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("1280x1024x24"),
                                                QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                                QStringLiteral("-noreset")});
        if (!m_server.waitForStarted(kEventWaitMs)) {
            m_error = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
            return;
        }
        // The server writes its display number once it accepts clients.
        const QDeadlineTimer deadline(kEventWaitMs);
        while (!m_server.canReadLine() && !deadline.hasExpired() && m_server.state() == QProcess::Running)
            m_server.waitForReadyRead(100);
        const QByteArray number = m_server.readLine().trimmed();
        if (number.isEmpty()) {
            m_error = QStringLiteral("Xvfb gave no display number: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
            return;
        }
        m_display = QStringLiteral(":") + QString::fromLatin1(number);
        if (!windowManager)
            return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        m_manager.setProcessEnvironment(env);
        m_manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!m_manager.waitForStarted(30000))
            m_error = QStringLiteral("openbox did not start: ") + m_manager.errorString();
    }
    ~XServer()
    {
        for (QProcess *p : {&m_manager, &m_server}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(10000))
                    p->kill();
                p->waitForFinished(10000);
            }
        }
    }
    // Empty when the server (and the window manager) run.
    QString error() const { return m_error; }
    QString display() const { return m_display; }
    // The server ends under its clients, as when the X session goes away.
    bool stop()
    {
        m_server.terminate();
        return m_server.waitForFinished(30000);
    }
    // Runs xdotool on this display; false when it failed or did not end within the wait's bound.
    bool xdotool(const QStringList &arguments)
    {
        QProcess tool;
        return runXdotool(tool, arguments, false) && tool.exitCode() == 0;
    }
    // The ids of the visible windows whose title matches the regular expression `title`; false
    // when the search failed, e.g. when a window it was looking at went away under it.
    bool windows(const QString &title, QStringList *ids)
    {
        QProcess tool;
        if (!runXdotool(tool, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--name"), title},
                        true))
            return false;
        // Xlib reports a failed request on the error channel and ends the tool with 1, the
        // status of a search that found nothing. A window gone under the search is no news.
        const QByteArray errors = tool.readAllStandardError();
        if (!errors.contains("BadWindow"))
            std::fputs(errors.constData(), stderr);
        if (!errors.isEmpty() || tool.exitCode() > 1)
            return false;
        ids->clear();
        for (const QByteArray &line : tool.readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty())
                *ids << QString::fromLatin1(line.trimmed());
        return true;
    }

private:
    // With `output`, the tool's output and errors are kept for the caller; without, the output is
    // dropped (a search prints the windows it found) and only the errors are shown.
    bool runXdotool(QProcess &tool, const QStringList &arguments, bool output)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        tool.setProcessEnvironment(env);
        if (!output) {
            tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            tool.setStandardOutputFile(QProcess::nullDevice());
        }
        tool.start(QStringLiteral("xdotool"), arguments);
        if (!tool.waitForFinished(kEventWaitMs)) {
            tool.kill();
            tool.waitForFinished();
            return false;
        }
        return tool.exitStatus() == QProcess::NormalExit;
    }

    QProcess m_server;
    QProcess m_manager;
    QTemporaryDir m_config;
    QString m_display;
    QString m_error;
};

// The marlune program on the X server `x` instead of offscreen.
void startMarluneOn(QProcess &process, const test::ProgramFolder &folder, const XServer &x)
{
    QProcessEnvironment env = programEnvironment(folder);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), x.display());
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(MARLUNE_PROGRAM), {});
    QVERIFY2(process.waitForStarted(30000), qPrintable(process.errorString()));
}

} // namespace

class TestProgramExit : public QObject {
    Q_OBJECT
private slots:
    // The main window closed from outside with the dive list open: every window is unloaded in
    // the shutdown order (the dive list writes its sort file) and the program ends with 0.
    void closedFromOutside_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("imported");
        QTest::newRow("SIGTERM, dives imported") << int(SIGTERM) << true;
        QTest::newRow("SIGINT, dives imported") << int(SIGINT) << true;
        QTest::newRow("SIGHUP, dives imported") << int(SIGHUP) << true;
        QTest::newRow("SIGTERM, dives waiting in new") << int(SIGTERM) << false;
    }
    void closedFromOutside()
    {
        QFETCH(int, signal);
        QFETCH(bool, imported);
        test::ProgramFolder folder;
        prepare(folder, imported);
        CloseWatch watch(folder.path());
        QVERIFY(watch.valid());
        QProcess marlune;
        startMarlune(marlune, folder);
        // Dives waiting are imported at once and the import's closing box waits; imported
        // ones are listed when the dive list reads its sort file.
        const QDir waiting(folder.file(QStringLiteral("new")));
        const bool ready = imported
            ? waitUntil(marlune, [&] { return watch.closed(QStringLiteral("dsort.txt")); })
            : waitUntil(marlune, [&] { return waiting.isEmpty(); });
        QVERIFY2(ready, "the program did not reach its dive list");
        QCOMPARE(::kill(marlune.processId(), signal), 0);
        QVERIFY(marlune.waitForFinished(60000));
        QCOMPARE(shellStatus(marlune), 0);
        QCOMPARE(storedDives(folder), kDives.size());
        QVERIFY(waiting.isEmpty());
        if (imported)
            QVERIFY(sortFileWritten(folder));
        QVERIFY(!QFile::exists(folder.file(QStringLiteral(".marlune.lock"))));
    }

    // A write to a connection that has gone (the X server ended under the program while it
    // drew) raises SIGPIPE: it must not end the program, which then closes as it should. The
    // signal is sent to the running program as the kernel would send it, then SIGTERM ends it;
    // SIGPIPE, the lower number, is taken first.
    void brokenConnectionDoesNotEndIt()
    {
        test::ProgramFolder folder;
        prepare(folder, true);
        CloseWatch watch(folder.path());
        QVERIFY(watch.valid());
        QProcess marlune;
        startMarlune(marlune, folder);
        QVERIFY2(waitUntil(marlune, [&] { return watch.closed(QStringLiteral("dsort.txt")); }),
                 qPrintable(notReached(marlune, QStringLiteral("the program did not reach its dive list"))));
        QCOMPARE(::kill(marlune.processId(), SIGPIPE), 0);
        QCOMPARE(::kill(marlune.processId(), SIGTERM), 0);
        QVERIFY2(marlune.waitForFinished(kEventWaitMs), "the program did not end");
        QCOMPARE(shellStatus(marlune), 0);
        QVERIFY(sortFileWritten(folder));
    }

    // The program closed while its start-up import runs, a third of the way through, each way a
    // person or the desktop closes it: the import ends after the file in hand, as its stop
    // button ends it, and the program ends with 0 at once, with no box left.
    void closedDuringImport_data()
    {
        QTest::addColumn<QString>("wayOut");
        QTest::addColumn<int>("signal");
        QTest::newRow("close box") << "import-close-box" << 0;
        QTest::newRow("File/Exit") << "import-menu-exit" << 0;
        QTest::newRow("Alt+F4 to the window manager") << "alt-f4" << 0;
        QTest::newRow("SIGTERM") << "signal" << int(SIGTERM);
        QTest::newRow("SIGINT") << "signal" << int(SIGINT);
        QTest::newRow("SIGHUP") << "signal" << int(SIGHUP);
    }
    void closedDuringImport()
    {
        QFETCH(QString, wayOut);
        QFETCH(int, signal);
        test::ProgramFolder folder;
        prepareImport(folder);
        if (QTest::currentTestFailed())
            return;
        const QString newFolder = folder.file(QStringLiteral("new"));
        int waitingAtClose = -1;
        if (wayOut.startsWith(QLatin1String("import-"))) {
            // Inside the program, as a person clicks.
            const DrivenRun run = runDrivenChild(folder, wayOut);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(run.boxes, QStringList());
            waitingAtClose = run.waitingAtClose;
        } else {
            // The marlune program: signalled, or on an X server with a window manager that
            // closes its active window on Alt+F4.
            std::unique_ptr<XServer> x;
            QProcess marlune;
            if (signal == 0) {
                x = std::make_unique<XServer>(true);
                QVERIFY2(x->error().isEmpty(), qPrintable(x->error()));
                startMarluneOn(marlune, folder, *x);
            } else {
                startMarlune(marlune, folder);
            }
            if (QTest::currentTestFailed())
                return;
            QVERIFY2(waitUntil(marlune, [&] { return thirdImported(newFolder, kImportFiles); }),
                     qPrintable(notReached(marlune, QStringLiteral("the program did not import a third of the files"))));
            if (x) {
                QVERIFY(x->xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                                    QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                    QStringLiteral("^Marlune System$"), QStringLiteral("windowactivate"),
                                    QStringLiteral("--sync"), QStringLiteral("key"),
                                    QStringLiteral("alt+F4")}));
            } else {
                QCOMPARE(::kill(marlune.processId(), signal), 0);
            }
            waitingAtClose = int(waitingFiles(newFolder).size());
            QVERIFY2(marlune.waitForFinished(kEventWaitMs), "the program did not end");
            QCOMPARE(shellStatus(marlune), 0);
        }
        QVERIFY2(waitingAtClose > 0, "the main window was not closed during the import");
        // The import ends after the file in hand: what leaves new after the close is the group
        // being stored (files leave new a group at a time) with what was scanned before the
        // program's next turns saw the close, a few groups at most; an import that went on would
        // take most of the files still waiting.
        const int leftAfterClose = waitingAtClose - int(waitingFiles(newFolder).size());
        QVERIFY2(leftAfterClose < waitingAtClose / 4,
                 qPrintable(QStringLiteral("%1 files left new after the close").arg(leftAfterClose)));
        checkStoppedImport(folder);
        QVERIFY(!QFile::exists(folder.file(QStringLiteral(".marlune.lock"))));
    }

    // A second signal ends the program at once, while the first one's closing still runs.
    void secondSignalEndsAtOnce()
    {
        test::ProgramFolder folder;
        prepareImport(folder);
        if (QTest::currentTestFailed())
            return;
        const QString newFolder = folder.file(QStringLiteral("new"));
        QProcess marlune;
        startMarlune(marlune, folder);
        QVERIFY2(waitUntil(marlune, [&] { return thirdImported(newFolder, kImportFiles); }),
                 "the program did not import a third of the files");
        QCOMPARE(::kill(marlune.processId(), SIGTERM), 0);
        // Two signals of a kind sent at once may reach the program as one: the second is sent
        // once the first has been taken (the program no longer catches the signal).
        QVERIFY2(waitUntil(marlune, [&] { return !catchesSignal(marlune.processId(), SIGTERM); }),
                 "the first signal was not taken");
        QCOMPARE(::kill(marlune.processId(), SIGTERM), 0);
        QVERIFY2(marlune.waitForFinished(kEventWaitMs), "the program did not end");
        // Ended by the signal itself, not by the closing that the first one began.
        QCOMPARE(shellStatus(marlune), 128 + SIGTERM);
    }

    // The X server ends under the program, as when the display's session goes away: Qt ends the
    // program through exit(), which must not crash it, and the dive log stays sound, whether the
    // dive list was open or the start-up import was running.
    void displayLost_data()
    {
        QTest::addColumn<bool>("duringImport");
        QTest::newRow("dive list open") << false;
        QTest::newRow("a third of the start-up import done") << true;
    }
    void displayLost()
    {
        QFETCH(bool, duringImport);
        test::ProgramFolder folder;
        if (duringImport)
            prepareImport(folder);
        else
            prepare(folder, true);
        if (QTest::currentTestFailed())
            return;
        XServer x(false);
        QVERIFY2(x.error().isEmpty(), qPrintable(x.error()));
        CloseWatch watch(folder.path());
        QVERIFY(watch.valid());
        QProcess marlune;
        startMarluneOn(marlune, folder, x);
        if (QTest::currentTestFailed())
            return;
        const QString newFolder = folder.file(QStringLiteral("new"));
        const bool ready = duringImport
            ? waitUntil(marlune, [&] { return thirdImported(newFolder, kImportFiles); })
            : waitUntil(marlune, [&] { return watch.closed(QStringLiteral("dsort.txt")); });
        QVERIFY2(ready, "the program did not reach the moment");
        QVERIFY(x.stop());
        QVERIFY2(marlune.waitForFinished(60000), "the program did not end");
        QVERIFY2(marlune.exitStatus() == QProcess::NormalExit,
                 qPrintable(QStringLiteral("ended by signal %1").arg(marlune.exitCode())));
        Database log(folder.file(QStringLiteral("rb.mdb")));
        Recordset check;
        check.open(log, QStringLiteral("PRAGMA integrity_check"));
        check.moveFirst();
        QCOMPARE(check.text(0), QStringLiteral("ok"));
    }

    // The instrument's type is asked once the link reads "Connected", whenever the first start's
    // "No dives" box is answered: at once, or only after the questions, which then come on top
    // of it. The real program on an X server with a window manager, the simulator on port 1.
    void productQuestionsWhateverTheFirstBoxWaits_data()
    {
        QTest::addColumn<bool>("answeredLate");
        QTest::newRow("first box answered at once") << false;
        QTest::newRow("first box left open until the questions") << true;
    }
    void productQuestionsWhateverTheFirstBoxWaits()
    {
        QFETCH(bool, answeredLate);
        test::ProgramFolder folder;
        XServer x(true);
        QVERIFY2(x.error().isEmpty(), qPrintable(x.error()));
        QProcess instrument;
        instrument.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        instrument.setStandardOutputFile(QProcess::nullDevice());
        instrument.start(QStringLiteral(MARLUNE_SIMULATOR),
                         {QStringLiteral("--port"), QStringLiteral("1"), QStringLiteral("--home"),
                          folder.path(), QStringLiteral("--log"), folder.file(QStringLiteral("sim.log"))});
        QVERIFY2(instrument.waitForStarted(30000), qPrintable(instrument.errorString()));
        const auto endInstrument = qScopeGuard([&] {
            instrument.terminate();
            if (!instrument.waitForFinished(10000))
                instrument.kill();
        });
        QVERIFY2(waitUntil(instrument, [&] { return QFileInfo(folder.file(QStringLiteral("ports/com1"))).isSymLink(); }),
                 "the simulator did not link its port");
        QProcess marlune;
        startMarluneOn(marlune, folder, x);
        if (QTest::currentTestFailed())
            return;
        // Each window is followed by its id: a box answered and the next one in its place share
        // a title, and a search between the two may meet either.
        const auto shown = [&](const QString &title) {
            QStringList ids;
            return x.windows(title, &ids) ? ids.value(0) : QString();
        };
        // The visible windows titled `title` now, from the first search that goes through.
        const auto visible = [&](const QString &title, QStringList *ids) {
            return waitUntil(marlune, [&] { return x.windows(title, ids); });
        };
        const auto gone = [&](const QString &title, const QString &id) {
            QStringList ids;
            return x.windows(title, &ids) && !ids.contains(id);
        };
        // The key goes to the active window through the X test extension: sent to the window
        // itself, its release would meet a window the press has closed. The activation is
        // repeated until the window manager has taken the window.
        const auto press = [&](const QString &id, const QString &key) {
            return waitUntil(marlune, [&] {
                       return x.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
                   })
                && x.xdotool({QStringLiteral("key"), key});
        };
        const QString noDives = QStringLiteral("^Marlune$");
        const QString question = QStringLiteral("^Product Type$");
        // The getting-started pages of a first start come before the main window; once they are
        // closed, "My Dives" opens with the empty log's box (the splash has the box's title, and
        // is gone by then).
        const QString started = QStringLiteral("Getting Started");
        const QString myDives = QStringLiteral("^My Dives$");
        QString pages;
        QVERIFY2(waitUntil(marlune, [&] { return !(pages = shown(started)).isEmpty() || !shown(myDives).isEmpty(); }),
                 qPrintable(notReached(marlune, QStringLiteral("neither the getting-started pages nor \"My Dives\" came"))));
        if (!pages.isEmpty())
            QVERIFY(press(pages, QStringLiteral("alt+F4")));
        QVERIFY2(waitUntil(marlune, [&] { return !shown(myDives).isEmpty(); }),
                 qPrintable(notReached(marlune, QStringLiteral("\"My Dives\" did not open"))));
        QString box;
        QVERIFY2(waitUntil(marlune, [&] { return !(box = shown(noDives)).isEmpty(); }),
                 qPrintable(notReached(marlune, QStringLiteral("the \"No dives\" box did not come"))));
        if (!answeredLate) {
            QVERIFY(press(box, QStringLiteral("Return")));
            QVERIFY2(waitUntil(marlune, [&] { return gone(noDives, box); }),
                     qPrintable(notReached(marlune, QStringLiteral("the box stayed"))));
        }
        // Three questions, each answered No (its Escape), the next one coming in its place once
        // the answered one has gone.
        for (int n = 1; n <= 3; ++n) {
            QString asked;
            QVERIFY2(waitUntil(marlune, [&] { return !(asked = shown(question)).isEmpty(); }),
                     qPrintable(notReached(marlune, QStringLiteral("question %1 did not come").arg(n))));
            QStringList boxes;
            if (answeredLate)
                QVERIFY2(visible(noDives, &boxes) && boxes.contains(box), "the first box closed before the questions");
            QVERIFY(press(asked, QStringLiteral("Escape")));
            QVERIFY2(waitUntil(marlune, [&] { return gone(question, asked); }),
                     qPrintable(notReached(marlune, QStringLiteral("question %1 stayed after its answer").arg(n))));
        }
        if (answeredLate) {
            QVERIFY(press(box, QStringLiteral("Return")));
            QVERIFY2(waitUntil(marlune, [&] { return gone(noDives, box); }),
                     qPrintable(notReached(marlune, QStringLiteral("the box stayed"))));
        }
        // Answered once, the type is known: no question comes again while the link stays up. An
        // absence, watched for a stated window.
        QTest::qWait(4000);
        QStringList questions;
        QVERIFY2(visible(question, &questions) && questions.isEmpty(), "the questions came again");
        QString main;
        QVERIFY2(waitUntil(marlune, [&] { return !(main = shown(QStringLiteral("^Marlune System$"))).isEmpty(); }),
                 qPrintable(notReached(marlune, QStringLiteral("the main window is not shown"))));
        QVERIFY(press(main, QStringLiteral("alt+F4")));
        QVERIFY2(marlune.waitForFinished(kEventWaitMs), "the program did not end");
        QCOMPARE(shellStatus(marlune), 0);
    }

    // A second copy ends with 0 before it writes anything.
    void secondCopy()
    {
        test::ProgramFolder folder;
        prepare(folder, true);
        QLockFile other(folder.file(QStringLiteral(".marlune.lock")));
        QVERIFY(other.tryLock(0));
        const auto before = test::snapshot(folder.path());
        QProcess marlune;
        startMarlune(marlune, folder);
        QVERIFY(marlune.waitForFinished(60000));
        QCOMPARE(shellStatus(marlune), 0);
        QCOMPARE(test::snapshot(folder.path()), before);
    }

    // The question about an unusable log, closed by its close box from outside: that is its No,
    // which ends the program with 0 and leaves every file as it was.
    void unusableLogQuestionClosedFromOutside()
    {
        test::ProgramFolder folder;
        prepare(folder, true);
        QVERIFY(test::writeFile(folder.file(QStringLiteral("rb.mdb")), "not a dive log\r\n"));
        const auto before = test::snapshot(folder.path());
        CloseWatch watch(folder.path());
        QProcess marlune;
        startMarlune(marlune, folder);
        // The log is read just before the question shows.
        QVERIFY(waitUntil(marlune, [&] { return watch.closed(QStringLiteral("rb.mdb")); }));
        QCOMPARE(::kill(marlune.processId(), SIGTERM), 0);
        QVERIFY(marlune.waitForFinished(60000));
        QCOMPARE(shellStatus(marlune), 0);
        QCOMPARE(test::snapshot(folder.path()), before);
    }

    // The ways out a person takes inside the program, each in a child running the program.
    void waysOutInside_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("unusableLog");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("menu's Exit") << "menu-exit" << false << QStringList();
        QTest::newRow("reprogramming window closed after the hand-over, then the main window")
            << "reprog" << false
            << QStringList{"CLOSE ALL OTHER PROGRAMS FOR MOST RELIABLE LINK. DO NOT USE MOUSE OR "
                           "KEYBOARD WHEN UNIT IS PROGRAMMING."};
        QTest::newRow("No on the unusable-log question")
            << "boxes" << true
            << QStringList{"The dive log %1 does not open as a dive log: it is damaged, empty or "
                           "another kind of file. Its backups have not been changed.\n\nRestore "
                           "the newest backup that opens as a dive log? The unusable file will be "
                           "kept as rb.mdb.unusable-1.\nNo ends Marlune and leaves every file as "
                           "it is."};
    }
    void waysOutInside()
    {
        QFETCH(QString, ending);
        QFETCH(bool, unusableLog);
        QFETCH(QStringList, boxes);
        test::ProgramFolder folder;
        prepare(folder, true);
        const QString log = folder.file(QStringLiteral("rb.mdb"));
        if (unusableLog)
            QVERIFY(test::writeFile(log, "not a dive log\r\n"));
        const QStringList shown = runDriven(folder, ending);
        if (QTest::currentTestFailed())
            return;
        for (QString &box : boxes)
            box.replace(QLatin1String("%1"), log);
        QCOMPARE(shown, boxes);
        if (unusableLog) {
            QCOMPARE(test::readFile(log), QByteArray("not a dive log\r\n"));
        } else {
            QVERIFY(sortFileWritten(folder));
            QCOMPARE(storedDives(folder), kDives.size());
        }
    }

    // The whole program started on a folder where the backup cannot be written: the user is told
    // in a real box, every generation stays as it was, and the program goes on to its end.
    void failedBackupIsShown()
    {
        test::ProgramFolder folder;
        prepare(folder, true);
        for (int g = 1; g <= 9; ++g)
            QVERIFY(QFile::copy(folder.file(QStringLiteral("rb.mdb")),
                                folder.file(g == 1 ? QStringLiteral("backup.mdb")
                                                   : QStringLiteral("backup%1.mdb").arg(g))));
        QVERIFY(QDir().mkpath(folder.file(QStringLiteral("backup.mdb.part/kept"))));
        auto backups = [&] {
            auto files = test::snapshot(folder.path());
            for (auto it = files.begin(); it != files.end();)
                it = it.key().startsWith(QLatin1String("backup")) ? std::next(it) : files.erase(it);
            return files;
        };
        const auto before = backups();
        const QStringList shown = runDriven(folder, QStringLiteral("menu-exit"));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(shown, QStringList{QStringLiteral(
            "The dive log %1 could not be backed up: %2 could not be written (File exists). Every "
            "earlier backup was left as it was.")
            .arg(folder.file(QStringLiteral("rb.mdb")), folder.file(QStringLiteral("backup.mdb.part")))});
        QCOMPARE(backups(), before);
    }

    // A dive log marked read-only is never written, whoever runs the program: the waiting dives
    // are not stored and stay in new, the user is told so, and the log keeps every byte.
    void readOnlyLogStoresNothing()
    {
        test::ProgramFolder folder;
        prepare(folder, false);
        const QString log = folder.file(QStringLiteral("rb.mdb"));
        QVERIFY(QFile::setPermissions(log, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray before = test::readFile(log);
        const QStringList shown = runDriven(folder, QStringLiteral("menu-exit"));
        QFile::setPermissions(log, QFile::ReadOwner | QFile::WriteOwner);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0), QStringLiteral("The dive log %1 is read-only. It was backed up but "
                                             "not compacted, and no change can be stored in it "
                                             "until it can be written.").arg(log));
        QVERIFY2(shown.at(1).startsWith(QStringLiteral(
                     "The dive of sound-dive-2.txt could not be stored in the database. The file "
                     "stays in the folder new.")),
                 qPrintable(shown.at(1)));
        QCOMPARE(test::readFile(log), before);
        QCOMPARE(storedDives(folder), 0);
        QCOMPARE(QDir(folder.file(QStringLiteral("new"))).entryList(QDir::Files).size(), kDives.size());
    }

    // A file refused after its first rows whose move to corrupt fails (a plain file stands in the
    // folder's place): started three times, the program stores its rows once, tells which file
    // could not be moved and why once, and never takes the file for a new one again.
    void refusedFileThatCannotMoveIsStoredOnce()
    {
        test::ProgramFolder folder;
        prepareWaiting(folder, {{QStringLiteral("refused.txt"), QStringLiteral("gas-six-values.txt")}});
        const QString corrupt = folder.file(QStringLiteral("corrupt"));
        QVERIFY(QDir(corrupt).removeRecursively());
        QVERIFY(test::writeFile(corrupt, "in the folder's place"));
        QList<QStringList> shown;
        for (int start = 1; start <= 3; ++start) {
            shown << runDriven(folder, QStringLiteral("menu-exit"));
            if (QTest::currentTestFailed())
                return;
        }
        const QString told = QStringLiteral(
            "The dive of refused.txt was put into the database, but the file could not be moved "
            "to the folder corrupt. Path/File access error: %1/refused.txt Not a directory\nIt "
            "stays in the folder new and will not be stored again.").arg(corrupt);
        QCOMPARE(shown, (QList<QStringList>{
                            {QStringLiteral("Errors Gas - Too many parameters  !"), told}, {}, {}}));
        QCOMPARE(storedLocations(folder), QStringList{QStringLiteral("refused.txt")});
        QCOMPARE(waitingFiles(folder.file(QStringLiteral("new"))), QStringList{QStringLiteral("refused.txt")});

        // Once corrupt is a folder again, the next start moves the file there, quietly.
        QVERIFY(QFile::remove(corrupt));
        QVERIFY(QDir().mkpath(corrupt));
        QCOMPARE(runDriven(folder, QStringLiteral("menu-exit")), QStringList());
        QVERIFY(waitingFiles(folder.file(QStringLiteral("new"))).isEmpty());
        QCOMPARE(test::readFile(folder.file(QStringLiteral("corrupt/refused.txt"))),
                 test::readFile(test::testData(QStringLiteral("dives/gas-six-values.txt"))));
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("new/.marlune-stored"))));
        QCOMPARE(storedLocations(folder), QStringList{QStringLiteral("refused.txt")});
    }

    // A small file system over dbtxt that cannot take the dives' copies: the start-up import
    // stops at the first copy that fails with one box naming the cause and the files left in new,
    // and never claims dives it did not store.
    void fullFileSystemStopsTheImport_data()
    {
        QTest::addColumn<QString>("smallFs");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<int>("stored");
        QTest::newRow("full") << "dbtxt;64k;full" << "No space left on device" << 0;
        // Each dive's copy takes three pages of 4 KiB.
        QTest::newRow("room for two dives") << "dbtxt;28k;room" << "No space left on device" << 2;
        QTest::newRow("read-only") << "dbtxt;64k;read-only" << "Read-only file system" << 0;
    }
    void fullFileSystemStopsTheImport()
    {
        QFETCH(QString, smallFs);
        QFETCH(QString, cause);
        QFETCH(int, stored);
        if (!smallFileSystemsPossible())
            QSKIP("no mount namespace for a small file system (unshare --mount --map-root-user)");
        const int files = 40;
        QList<QPair<QString, QString>> waiting;
        for (int n = 1; n <= files; ++n)
            waiting.append({QStringLiteral("dive%1.txt").arg(n, 2, 10, QLatin1Char('0')), QStringLiteral("sound-dive.txt")});
        test::ProgramFolder folder;
        prepareWaiting(folder, waiting);
        const QStringList shown = runDrivenChild(folder, QStringLiteral("menu-exit"), 120000, smallFs).boxes;
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(shown.size(), 1);
        const QString box = shown.first();
        QVERIFY2(box.startsWith(QStringLiteral("The import stopped: the copies of the dive files in "
                                               "the folders old and dbtxt could not be written. ")),
                 qPrintable(box));
        QVERIFY2(box.contains(folder.file(QStringLiteral("dbtxt/"))) && box.contains(cause), qPrintable(box));
        QVERIFY2(box.endsWith(QStringLiteral("\n%1 file(s) stay in the folder new and will be imported "
                                             "once the copies can be written. %2")
                                  .arg(files - stored)
                                  .arg(stored ? QStringLiteral("%1 dive(s) were put into the database.").arg(stored)
                                              : QStringLiteral("No dive was put into the database."))),
                 qPrintable(box));
        QCOMPARE(storedDives(folder), stored);
        QCOMPARE(waitingFiles(folder.file(QStringLiteral("new"))).size(), files - stored);
    }

    // What writes of a run ended by a kill leave (hidden files ".marlune-", twelve lower-case hex
    // digits, ".part" in the program folder and its six folders) is removed at the next start;
    // nothing else is: not a person's files named like them, not what a link points to, not a
    // folder.
    void writeLeftoversAreRemovedAtStart()
    {
        test::ProgramFolder folder;
        prepare(folder, false);
        QTemporaryDir outside;
        const QString target = outside.filePath(QStringLiteral("kept.txt"));
        QVERIFY(test::writeFile(target, "outside"));
        // Names that only resemble a leftover's: another letter case, another length, other
        // characters, another ending.
        const QStringList lookAlikes{
            QStringLiteral(".MARLUNE-Notes.PART"),         QStringLiteral(".marlune-my notes for the dive.part"),
            QStringLiteral(".marlune-1A2B3C4D5E6F.part"),  QStringLiteral(".marlune-1a2b3c4d5e6f.PART"),
            QStringLiteral(".Marlune-1a2b3c4d5e6f.part"),  QStringLiteral(".marlune-1a2b3c4d5e6.part"),
            QStringLiteral(".marlune-1a2b3c4d5e6f0.part"), QStringLiteral(".marlune-1a2b3c4d5e6g.part"),
            QStringLiteral(".marlune-1a2b3c4d5e6f.parts"), QStringLiteral("marlune-1a2b3c4d5e6f.part"),
            QStringLiteral(".marlune--1a2b3c4d5e6.part"),  QStringLiteral(".marlune-1a2b3c4d5e6f.part~")};
        QStringList leftovers;
        QStringList kept;
        for (const QString &sub : {QStringLiteral("old"), QStringLiteral("dbtxt"), QStringLiteral("new"),
                                   QStringLiteral("corrupt"), QStringLiteral("jpg"), QStringLiteral("Reprog"),
                                   QStringLiteral(".")}) {
            for (const char *digits : {"1a2b3c4d5e6f", "000000000000", "fedcba987654"}) {
                const QString path = folder.file(sub + QStringLiteral("/.marlune-%1.part").arg(QLatin1String(digits)));
                QVERIFY(test::writeFile(path, "half a copy"));
                leftovers << path;
            }
            for (const QString &name : lookAlikes) {
                const QString path = folder.file(sub + QLatin1Char('/') + name);
                QVERIFY(test::writeFile(path, "a person's file"));
                kept << path;
            }
        }
        // A link of the leftovers' shape goes, what it points at stays; a link of another
        // name stays.
        const QString link = folder.file(QStringLiteral("old/.marlune-0123456789ab.part"));
        QVERIFY(QFile::link(target, link));
        leftovers << link;
        const QString otherLink = folder.file(QStringLiteral("old/.marlune-linked.part"));
        QVERIFY(QFile::link(target, otherLink));
        kept << otherLink << folder.file(QStringLiteral("old/.keep"))
             << folder.file(QStringLiteral("dbtxt/.marlune-abcdef012345.part/inside"));
        QVERIFY(QDir().mkpath(folder.file(QStringLiteral("dbtxt/.marlune-abcdef012345.part"))));
        for (const QString &path : {folder.file(QStringLiteral("old/.keep")),
                                    folder.file(QStringLiteral("dbtxt/.marlune-abcdef012345.part/inside"))})
            QVERIFY(test::writeFile(path, "not a leftover"));

        QCOMPARE(runDriven(folder, QStringLiteral("menu-exit")),
                 QStringList{QStringLiteral("Dive(s) put into database.")});
        for (const QString &path : leftovers)
            QVERIFY2(!QFileInfo(path).exists() && !QFileInfo(path).isSymLink(), qPrintable(path));
        for (const QString &path : kept)
            QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
        QVERIFY(QFileInfo(otherLink).isSymLink());
        QCOMPARE(test::readFile(target), QByteArray("outside"));
        QCOMPARE(storedDives(folder), kDives.size());
    }

    // A file of the program's own that it reads at every start (the list of stored files, the
    // dive list's sort file) replaced by something the program never wrote: the program starts
    // without blocking or reading more than such a file needs, imports the waiting dive once,
    // and deletes no file that it did not store.
    void ownFileReplacedBySomethingElse_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("sort file a FIFO") << "sort-fifo";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("folder") << "folder";
        QTest::newRow("copy named outside dbtxt") << "escape";
        QTest::newRow("link to a list") << "link";
    }
    void ownFileReplacedBySomethingElse()
    {
        QFETCH(QString, form);
        test::ProgramFolder folder;
        prepareWaiting(folder, {{QStringLiteral("victim.txt"), QStringLiteral("sound-dive.txt")}});
        const QString list = folder.file(QStringLiteral("new/.marlune-stored"));
        const QString linkedList = folder.file(QStringLiteral("listed.json"));
        const QByteArray linkedListBytes = R"([{"name":"victim.txt","dbtxtname":"listed-copy.txt",)"
                                           R"("ids":["D0000900"],"corrupt":false}])";
        QStringList before;
        if (form == QLatin1String("sort-fifo")) {
            const QString sort = folder.file(QStringLiteral("dsort.txt"));
            QVERIFY(QFile::remove(sort));
            QCOMPARE(::mkfifo(QFile::encodeName(sort).constData(), 0644), 0);
        } else if (form == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(list).constData(), 0644), 0);
        } else if (form == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), list));
        } else if (form == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(list));
            QVERIFY(test::writeFile(list + QStringLiteral("/inside"), "a file of its own"));
        } else if (form == QLatin1String("link")) {
            // A link to a plain file holding a list that takes the waiting file for one already
            // stored (its copy in dbtxt and its row are there): read through the link, it would
            // send the file away unstored.
            QVERIFY(test::writeFile(linkedList, linkedListBytes));
            QVERIFY(QFile::link(linkedList, list));
            QVERIFY(QFile::copy(test::testData(QStringLiteral("dives/sound-dive.txt")),
                                folder.file(QStringLiteral("dbtxt/listed-copy.txt"))));
            Database db(folder.file(QStringLiteral("rb.mdb")));
            db.execute(QStringLiteral("INSERT INTO main (DiveID, Location, dbtxtname) VALUES "
                                      "('D0000900', 'victim.txt', 'listed-copy.txt')"));
            before << QStringLiteral("victim.txt");
        } else {
            // A list naming the waiting file with a copy that is the waiting file itself, and a
            // row that matches the entry.
            QVERIFY(test::writeFile(list, R"([{"name":"victim.txt","dbtxtname":"../new/victim.txt",)"
                                          R"("ids":["D0000900"],"corrupt":false}])"));
            Database db(folder.file(QStringLiteral("rb.mdb")));
            db.execute(QStringLiteral("INSERT INTO main (DiveID, Location, dbtxtname) VALUES "
                                      "('D0000900', 'victim.txt', '../new/victim.txt')"));
            before << QStringLiteral("victim.txt");
        }
        const QStringList shown = runDrivenChild(folder, QStringLiteral("menu-exit"), 60000).boxes;
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(shown, QStringList{QStringLiteral("Dive(s) put into database.")});
        QCOMPARE(storedLocations(folder), before + QStringList{QStringLiteral("victim.txt")});
        QVERIFY(waitingFiles(folder.file(QStringLiteral("new"))).isEmpty());
        QCOMPARE(test::readFile(folder.file(QStringLiteral("old/victim.txt"))),
                 test::readFile(test::testData(QStringLiteral("dives/sound-dive.txt"))));
        // The list read no more than a list needs: no child of this test grew near a gigabyte.
        QVERIFY2(childrenPeakKilobytes() < 1024 * 1024, qPrintable(QString::number(childrenPeakKilobytes())));
        if (form == QLatin1String("folder"))
            QCOMPARE(test::readFile(folder.file(QStringLiteral("new/.marlune-stored.unusable/inside"))),
                     QByteArray("a file of its own"));
        if (form == QLatin1String("link")) {
            // The link was set aside as it stands; the file it points at is as it was.
            const QFileInfo setAside(folder.file(QStringLiteral("new/.marlune-stored.unusable")));
            QVERIFY(setAside.isSymLink());
            QCOMPARE(setAside.symLinkTarget(), linkedList);
            QCOMPARE(test::readFile(linkedList), linkedListBytes);
        }
    }

    // A dive file with a run of 2,000 CRs after its version, through the started program: one
    // dive, with the file's interval and start, and a log that stays small.
    void runOfCrsStoresOneDive()
    {
        test::ProgramFolder folder;
        prepareWaiting(folder, {});
        QVERIFY(test::writeFile(folder.file(QStringLiteral("new/crs.txt")),
                                QByteArray(14, ' ') + "ver= V3.1" + QByteArray(2000, '\r')
                                    + "\nRecint=10\r\n Start     , 995278354\r\n"
                                      "Finish     , 995281431\r\nProfile\r\nEnd\r\n"));
        QCOMPARE(runDriven(folder, QStringLiteral("menu-exit")),
                 QStringList{QStringLiteral("Dive(s) put into database.")});
        if (QTest::currentTestFailed())
            return;
        QStringList stored;
        {
            Database db(folder.file(QStringLiteral("rb.mdb")));
            Recordset rows;
            rows.open(db, QStringLiteral("SELECT Version, Interval, Startcode, Location FROM main"));
            for (rows.moveFirst(); !rows.eof(); rows.moveNext())
                stored << rows.text(0) + QLatin1Char('|') + rows.text(1) + QLatin1Char('|')
                              + rows.text(2) + QLatin1Char('|') + rows.text(3);
        }
        QCOMPARE(stored, QStringList{QStringLiteral("V3.1\r|10|995278354|crs.txt")});
        const qint64 logSize = QFileInfo(folder.file(QStringLiteral("rb.mdb"))).size();
        QVERIFY2(logSize < 1024 * 1024, qPrintable(QString::number(logSize)));
        QVERIFY(waitingFiles(folder.file(QStringLiteral("new"))).isEmpty());
    }

    // The flush that puts the dives' copies on the disk fails (a failing disk, EIO): the
    // started program's import stops with one box naming the cause and the files left in new,
    // stores nothing, and keeps every file in new.
    void failingFlushStopsTheImport()
    {
        const int files = 20;
        QList<QPair<QString, QString>> waiting;
        for (int n = 1; n <= files; ++n)
            waiting.append({QStringLiteral("dive%1.txt").arg(n, 2, 10, QLatin1Char('0')),
                            QStringLiteral("sound-dive.txt")});
        test::ProgramFolder folder;
        prepareWaiting(folder, waiting);
        qputenv(kFailingFlushVariable, QByteArray::number(EIO));
        const QStringList shown = runDriven(folder, QStringLiteral("menu-exit"));
        qunsetenv(kFailingFlushVariable);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(shown, QStringList{QStringLiteral(
                            "The import stopped: the copies of the dive files in the folders old "
                            "and dbtxt could not be written. Write error: %1 %2\n%3 file(s) stay "
                            "in the folder new and will be imported once the copies can be "
                            "written. No dive was put into the database.")
                                        .arg(folder.file(QStringLiteral("old")),
                                             QString::fromLocal8Bit(std::strerror(EIO)))
                                        .arg(files)});
        QCOMPARE(storedDives(folder), 0);
        QCOMPARE(waitingFiles(folder.file(QStringLiteral("new"))).size(), files);
    }

    // Each file that the program reads under a fixed name of its folder, replaced by a FIFO or by
    // a link to /dev/zero: the start goes on past every window that reads one (the file is taken
    // for a missing one: no box) and SIGTERM ends the program at once with 0, its dive list
    // writing its sort file as it closes. The lock file instead ends the start with a box that
    // names it, which SIGTERM closes at once (status 0, as every ending from outside), and
    // nothing is made of what stands under the lock's name.
    void fixedFileAFifo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("form");
        QTest::newRow("nothing replaced") << QString() << QString();
        for (const QString &name : kFixedFiles)
            QTest::addRow("%s a FIFO", qPrintable(name)) << name << "fifo";
    }
    void fixedFileAFifo()
    {
        QFETCH(QString, name);
        QFETCH(QString, form);
        checkFixedFile(name, form);
    }
    void fixedFileALinkToDevZero_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("form");
        for (const QString &name : kFixedFiles)
            QTest::addRow("%s a link to /dev/zero", qPrintable(name)) << name << "zero";
    }
    void fixedFileALinkToDevZero()
    {
        QFETCH(QString, name);
        QFETCH(QString, form);
        checkFixedFile(name, form);
    }

private:
    // Each start walks the program through every window that reads a fixed file, then ends it by
    // SIGTERM; the two forms are two functions so that ctest runs them side by side.
    void checkFixedFile(const QString &name, const QString &form)
    {
        test::ProgramFolder folder;
        prepare(folder, true);
        const QString path = folder.file(name);
        if (!name.isEmpty()) {
            QFile::remove(path);
            if (form == QLatin1String("fifo"))
                QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
            else
                QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        }
        const bool lock = name == QLatin1String(".marlune.lock");

        QProcess child;
        startDrivenChild(child, folder, QStringLiteral("own-files"));
        if (QTest::currentTestFailed())
            return;
        const auto stop = qScopeGuard([&] {
            if (child.state() != QProcess::NotRunning) {
                child.kill();
                child.waitForFinished(30000);
            }
        });
        QByteArray output;
        const bool reached = waitUntil(child, [&] {
            output += child.readAllStandardOutput();
            return output.contains(lock ? "box: " : "walked\n");
        });
        QVERIFY2(reached, lock ? "no box came" : "the program did not reach every window");
        QCOMPARE(::kill(child.processId(), SIGTERM), 0);
        QVERIFY2(child.waitForFinished(30000), "SIGTERM did not end the program");
        output += child.readAllStandardOutput();
        QCOMPARE(shellStatus(child), 0);
        if (lock) {
            QCOMPARE(boxesIn(output), QStringList{QStringLiteral(
                "The lock file %1 is %2, not a plain file. Marlune keeps its lock there so that no "
                "second copy works on the program folder at the same time, and cannot start while "
                "something else stands under that name, so it will end now. Remove %1 and start "
                "Marlune again.").arg(path, form == QLatin1String("fifo") ? QStringLiteral("a pipe (FIFO)")
                                                                          : QStringLiteral("a link"))});
            QCOMPARE(kindOf(path), form == QLatin1String("fifo") ? QStringLiteral("fifo")
                                                                 : QStringLiteral("link"));
            QVERIFY(!sortFileWritten(folder));
        } else {
            QCOMPARE(boxesIn(output), QStringList{QStringLiteral(
                "CLOSE ALL OTHER PROGRAMS FOR MOST RELIABLE LINK. DO NOT USE MOUSE OR KEYBOARD WHEN "
                "UNIT IS PROGRAMMING.")});
            QVERIFY(sortFileWritten(folder));
        }
    }


private slots:
    // The steps of an ending from outside after the hand-over: the reprogramming window first,
    // whose closing shows the main window again, then the main window, which ends the program.
    void endStepsAfterHandOver()
    {
        test::ProgramFolder folder;
        prepare(folder, true);
        WindowRegistry &w = WindowRegistry::instance();
        w.show(QStringLiteral("frmGetS"));
        QVERIFY(isLoaded<MainWindow>());
        folder.dialogs().expectBox(QStringLiteral(
            "CLOSE ALL OTHER PROGRAMS FOR MOST RELIABLE LINK. DO NOT USE MOUSE OR KEYBOARD WHEN "
            "UNIT IS PROGRAMMING."));
        form<MainWindow>().mnuReprogIR_Click();
        QVERIFY(!isLoaded<MainWindow>());
        QVERIFY(isLoaded<ReprogWindow>());
        w.journal().clear();

        endStep();
        QVERIFY(!isLoaded<ReprogWindow>());
        QVERIFY(isLoaded<MainWindow>());
        QVERIFY(!programEndRequested());
        endStep();
        QVERIFY(!isLoaded<MainWindow>());
        QVERIFY(programEndRequested());
        QCOMPARE(w.journal().first(), QStringLiteral("unload:ReProg_Link"));
        QVERIFY(w.journal().contains(QStringLiteral("unload:main")));
        QVERIFY(folder.dialogs().unexpected.isEmpty());
    }
};

int main(int argc, char **argv)
{
    g_ending = qEnvironmentVariable(kWayOutVariable);
    if (!g_ending.isEmpty()) {
        if (qEnvironmentVariableIsSet(kSmallFsVariable))
            mountSmallFileSystem(qEnvironmentVariable(kSmallFsVariable));
        if (qEnvironmentVariableIsSet(kFailingFlushVariable)) {
            g_flushFailure = qEnvironmentVariableIntValue(kFailingFlushVariable);
            setFileSystemFlush(failingFlush);
        }
        qAddPreRoutine(startWayOutDriver);
        return runProgram(argc, argv);
    }
    QApplication application(argc, argv);
    TestProgramExit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programexit.moc"
