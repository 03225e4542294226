// The program's ways out, each run as a process of its own so that its exit status shows how the
// process really ended (a fault in the last steps of a run, after the event loop, shows only
// there):
// - the marlune program, ended from outside as a desktop session ends it at logout (a signal),
//   which closes its windows as their close boxes would;
// - the marlune program as a second copy on a folder in use;
// - this test program running the program's own start (runProgram) while a driver inside it
//   clicks what a person would: the menu's Exit, the No of the unusable-log question, the
//   reprogramming hand-over and the closing of both windows.
#include "app/EndSignals.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "divelog/DiveListWindow.h"
#include "platform/Database.h"
#include "reprog/ReprogWindow.h"
#include "store/Importer.h"
#include "store/Maintenance.h"
#include "support/Fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/inotify.h>
#include <unistd.h>

using namespace marlune;

namespace {

// Set in the environment of a child that runs the program with the driver: the way out to take.
const char *const kWayOutVariable = "MARLUNE_TEST_WAY_OUT";

const QStringList kDives = {QStringLiteral("sound-dive.txt"), QStringLiteral("sound-dive-2.txt"),
                            QStringLiteral("sound-dive-3.txt")};

// ---- The driver inside a child ----

QString g_wayOut;

// Ends the child at once with status 3 after saying why; the test shows it.
[[noreturn]] void driverFails(const QString &why)
{
    std::fprintf(stderr, "driver: %s\n", qPrintable(why));
    std::fflush(stderr);
    std::_Exit(3);
}

// Does what a person would, one step per tick, while the program runs: answers the boxes the way
// out expects and clicks or closes the windows it names.
class WayOutDriver : public QObject {
public:
    WayOutDriver() : QObject(QCoreApplication::instance())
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

    void answer(QMessageBox *box)
    {
        const QString text = box->text();
        QMessageBox::StandardButton button = QMessageBox::NoButton;
        if (g_wayOut == QLatin1String("unusable-no")
            && text.startsWith(QLatin1String("The dive log ")))
            button = QMessageBox::No;
        else if (g_wayOut == QLatin1String("reprog")
                 && (text.startsWith(QLatin1String("CLOSE ALL OTHER PROGRAMS"))
                     || text.startsWith(QLatin1String("Choose different com port number"))))
            button = QMessageBox::Ok;
        if (button == QMessageBox::NoButton || !box->button(button))
            driverFails(QStringLiteral("unexpected box: ") + text);
        box->button(button)->click();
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

    void tick()
    {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            if (box->isVisible())
                answer(box);
            return;
        }
        if (openDialogCount() > 0)
            return;
        if (g_wayOut == QLatin1String("menu-exit")) {
            if (m_phase == 0 && diveListOpen())
                later(1, [] { form<MainWindow>().mnuexit->trigger(); });
        } else if (g_wayOut == QLatin1String("reprog")) {
            if (m_phase == 0 && diveListOpen())
                later(1, [] { form<MainWindow>().mnuReprogIR->trigger(); });
            // The reprogramming window took over; its close box shows the main window again.
            else if (m_phase == 1 && loaded(ReprogWindow::FormName) && !loaded(MainWindow::FormName))
                later(2, [] { closeWindow(ReprogWindow::FormName); });
            else if (m_phase == 2 && loaded(MainWindow::FormName) && !loaded(ReprogWindow::FormName))
                later(3, [] { closeWindow(MainWindow::FormName); });
        }
    }

    QTimer m_tick;
    int m_phase = 0;
};

void startWayOutDriver()
{
    new WayOutDriver;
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

// The process's status as a shell gives it: the exit code, or 128 + the signal that ended it.
int shellStatus(const QProcess &p)
{
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 128 + p.exitCode();
}

// Waits until `ready` holds while `process` still runs; false when it ended first or the
// deadline passed.
bool waitUntil(QProcess &process, const std::function<bool()> &ready, int msecs = 60000)
{
    const QDeadlineTimer deadline(msecs);
    while (!ready()) {
        if (deadline.hasExpired() || process.waitForFinished(20))
            return false;
    }
    return true;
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

// This test program as a child that runs the program and takes `way` out of it.
void startDriven(QProcess &process, const test::ProgramFolder &folder, const QString &way)
{
    QProcessEnvironment env = programEnvironment(folder);
    env.insert(QString::fromLatin1(kWayOutVariable), way);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY2(process.waitForStarted(30000), qPrintable(process.errorString()));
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

// Every file under the folder with its bytes and time of change.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QByteArray entry = info.isDir() ? QByteArray("<folder>") : test::readFile(path);
        entry += "|" + QByteArray::number(info.lastModified().toMSecsSinceEpoch());
        files.insert(QDir(folder).relativeFilePath(path), entry);
    }
    return files;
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

    // A second copy ends with 0 before it writes anything.
    void secondCopy()
    {
        test::ProgramFolder folder;
        prepare(folder, true);
        QLockFile other(folder.file(QStringLiteral(".marlune.lock")));
        QVERIFY(other.tryLock(0));
        const auto before = snapshot(folder.path());
        QProcess marlune;
        startMarlune(marlune, folder);
        QVERIFY(marlune.waitForFinished(60000));
        QCOMPARE(shellStatus(marlune), 0);
        QCOMPARE(snapshot(folder.path()), before);
    }

    // The question about an unusable log, closed by its close box from outside: that is its No,
    // which ends the program with 0 and leaves every file as it was.
    void unusableLogQuestionClosedFromOutside()
    {
        test::ProgramFolder folder;
        prepare(folder, true);
        QVERIFY(test::writeFile(folder.file(QStringLiteral("rb.mdb")), "not a dive log\r\n"));
        const auto before = snapshot(folder.path());
        CloseWatch watch(folder.path());
        QProcess marlune;
        startMarlune(marlune, folder);
        // The log is read just before the question shows.
        QVERIFY(waitUntil(marlune, [&] { return watch.closed(QStringLiteral("rb.mdb")); }));
        QCOMPARE(::kill(marlune.processId(), SIGTERM), 0);
        QVERIFY(marlune.waitForFinished(60000));
        QCOMPARE(shellStatus(marlune), 0);
        QCOMPARE(snapshot(folder.path()), before);
    }

    // The ways out a person takes inside the program, each in a child running the program.
    void waysOutInside_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("unusableLog");
        QTest::newRow("menu's Exit") << "menu-exit" << false;
        QTest::newRow("reprogramming window closed after the hand-over, then the main window")
            << "reprog" << false;
        QTest::newRow("No on the unusable-log question") << "unusable-no" << true;
    }
    void waysOutInside()
    {
        QFETCH(QString, way);
        QFETCH(bool, unusableLog);
        test::ProgramFolder folder;
        prepare(folder, true);
        if (unusableLog)
            QVERIFY(test::writeFile(folder.file(QStringLiteral("rb.mdb")), "not a dive log\r\n"));
        QProcess child;
        startDriven(child, folder, way);
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(shellStatus(child), 0);
        if (unusableLog) {
            QCOMPARE(test::readFile(folder.file(QStringLiteral("rb.mdb"))),
                     QByteArray("not a dive log\r\n"));
        } else {
            QVERIFY(sortFileWritten(folder));
            QCOMPARE(storedDives(folder), kDives.size());
        }
    }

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
    g_wayOut = qEnvironmentVariable(kWayOutVariable);
    if (!g_wayOut.isEmpty()) {
        qAddPreRoutine(startWayOutDriver);
        return runProgram(argc, argv);
    }
    QApplication application(argc, argv);
    TestProgramExit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programexit.moc"
