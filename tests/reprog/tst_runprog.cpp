// The "Running Programs" window and the process list under it: which processes of a process
// folder are listed and by what name, which identifiers may be ended, and a child process this
// test starts itself being listed and ended, in the list and through the window.

#include "reprog/RunProgWindow.h"
#include "reprog/RunningProcesses.h"
#include "support/Fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

using namespace marlune;
using namespace marlune::test;

namespace {

// The user id passed to userProcesses. A row is listed only when the first field of its Uid line
// is 1000, as the rows below show.
constexpr uint TestUid = 1000;
// Passed as the program's own identifier to userProcesses and mayEndProcess. The folder 50 must
// therefore be left out of every listing and refused by every end check.
constexpr qint64 OwnPid = 50;

// One process folder of a made-up process folder tree.
void addProcess(const QString &root, qint64 pid, const QByteArray &uidLine, const QByteArray &state,
                const QString &exeTarget, const QByteArray &comm, quint64 flags = 0x400000)
{
    // Each process gets a folder named by its identifier under the root, e.g. root/100. The
    // status, comm and stat files and the exe link go inside it.
    const QString folder = root + QLatin1Char('/') + QString::number(pid);
    QVERIFY(QDir().mkpath(folder));
    // The State line carries the full text, e.g. "S (sleeping)". The Uid line carries four
    // tab-separated ids. The row with "0\t1000\t1000\t1000" shows that only the first of these
    // decides.
    QVERIFY(writeFile(folder + QStringLiteral("/status"),
                      "Name:\tx\nState:\t" + state + "\nTgid:\t1\nUid:\t" + uidLine + "\nGid:\t0\n"));
    // Expected names carry no newline, so "worker\n" must come out as "worker" when comm is used.
    QVERIFY(writeFile(folder + QStringLiteral("/comm"), comm));
    // A name with blanks and a parenthesis, as a command name may have, before the fields.
    QVERIFY(writeFile(folder + QStringLiteral("/stat"),
                      QByteArray::number(pid) + " (a) b) " + state.left(1) + " 1 1 1 0 -1 "
                          + QByteArray::number(flags) + " 10 0 0 0\n"));
    // An empty target makes no exe link at all, so the listing has to fall back on the comm file
    // (row "no readable executable").
    if (!exeTarget.isEmpty())
        QVERIFY(QFile::link(exeTarget, folder + QStringLiteral("/exe")));
}

// Matches on identifier only; the name is ignored, so it suits checks that a process is absent.
bool listed(const QList<RunningProcess> &processes, qint64 pid)
{
    for (const RunningProcess &p : processes) {
        if (p.pid == pid)
            return true;
    }
    return false;
}

// A child of this test that runs until it is ended.
bool startSleeper(QProcess &child)
{
    // The child sleeps for 600 seconds, far longer than any test, so it only ends when a test ends
    // it. The result is false if the child has not started within 10 seconds.
    child.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    return child.waitForStarted(10000);
}

} // namespace

class TestRunProg : public QObject {
    Q_OBJECT
private slots:
    void listedProcesses_data();
    void listedProcesses();
    void orderAndOtherEntries();
    void mayEnd_data();
    void mayEnd();
    void childIsListedAndEnded();
    void windowEndsTheChosenProcess();
    void windowSaysWhenAProcessCannotBeEnded();
};

// Each row builds one process folder. An empty expected name means the whole listing must be
// empty; otherwise it must hold just that process.
void TestRunProg::listedProcesses_data()
{
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<QByteArray>("uidLine");
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<QString>("exeTarget");
    QTest::addColumn<QByteArray>("comm");
    QTest::addColumn<quint64>("flags");
    QTest::addColumn<QString>("name");   // empty: not listed
    // Both an executable link and a comm are given, and the expected "gedit" is the link's file
    // name, not the comm text "gedit-main".
    QTest::newRow("the executable's file name")
        << qint64(100) << QByteArray("1000\t1000\t1000\t1000") << QByteArray("S (sleeping)")
        << "/usr/bin/gedit" << QByteArray("gedit-main\n") << quint64(0x400000) << "gedit";
    QTest::newRow("a name without a full stop is listed")
        << qint64(101) << QByteArray("1000\t1000\t1000\t1000") << QByteArray("R (running)")
        << "/opt/tool/run" << QByteArray("run\n") << quint64(0x400000) << "run";
    // The link target ends in " (deleted)"; the listed name must drop that suffix and stay
    // "firefox".
    QTest::newRow("a replaced executable keeps its name")
        << qint64(102) << QByteArray("1000\t1000\t1000\t1000") << QByteArray("S (sleeping)")
        << "/usr/lib/firefox/firefox (deleted)" << QByteArray("firefox\n") << quint64(0x400000) << "firefox";
    QTest::newRow("no readable executable: the command name")
        << qint64(103) << QByteArray("1000\t1000\t1000\t1000") << QByteArray("S (sleeping)")
        << "" << QByteArray("worker\n") << quint64(0x400000) << "worker";
    QTest::newRow("another user's process is not listed")
        << qint64(104) << QByteArray("0\t0\t0\t0") << QByteArray("S (sleeping)")
        << "/usr/sbin/cron" << QByteArray("cron\n") << quint64(0x400000) << "";
    QTest::newRow("the real user decides, not the effective one")
        << qint64(105) << QByteArray("0\t1000\t1000\t1000") << QByteArray("S (sleeping)")
        << "/usr/bin/passwd" << QByteArray("passwd\n") << quint64(0x400000) << "";
    // Only the state letter differs from a listed row: a "Z" process must be left out.
    QTest::newRow("an ended, uncollected process is not listed")
        << qint64(106) << QByteArray("1000\t1000\t1000\t1000") << QByteArray("Z (zombie)")
        << "" << QByteArray("sleep\n") << quint64(0x400000) << "";
    QTest::newRow("the program itself is not listed")
        << OwnPid << QByteArray("1000\t1000\t1000\t1000") << QByteArray("S (sleeping)")
        << "/usr/bin/marlune" << QByteArray("marlune\n") << quint64(0x400000) << "";
    // Only this row uses the flags 0x208040 instead of the default 0x400000; with them the process
    // must not be listed.
    QTest::newRow("a kernel thread is not listed")
        << qint64(2) << QByteArray("1000\t1000\t1000\t1000") << QByteArray("S (sleeping)")
        << "" << QByteArray("kthreadd\n") << quint64(0x208040) << "";
}

void TestRunProg::listedProcesses()
{
    QFETCH(qint64, pid);
    QFETCH(QByteArray, uidLine);
    QFETCH(QByteArray, state);
    QFETCH(QString, exeTarget);
    QFETCH(QByteArray, comm);
    QFETCH(quint64, flags);
    QFETCH(QString, name);
    // A fresh temporary root per row, removed when the row ends, so each listing sees only the one
    // folder added below.
    QTemporaryDir root;
    addProcess(root.path(), pid, uidLine, state, exeTarget, comm, flags);
    const QList<RunningProcess> processes = userProcesses(root.path(), OwnPid, TestUid);
    if (name.isEmpty())
        QVERIFY(processes.isEmpty());
    else
        QCOMPARE(processes, (QList<RunningProcess>{{pid, name}}));
}

void TestRunProg::orderAndOtherEntries()
{
    // Processes come in the order of their identifiers (9 before 10, not by text); folders
    // that are not process identifiers and a process folder without a status are passed over.
    QTemporaryDir root;
    // The first field of this Uid line is 1000, so all three processes belong to TestUid and only
    // the other entries can be dropped.
    const QByteArray uid = "1000\t1000\t1000\t1000";
    addProcess(root.path(), 10, uid, "S", "/bin/b", "b\n");
    addProcess(root.path(), 9, uid, "S", "/bin/a", "a\n");
    addProcess(root.path(), 200, uid, "S", "/bin/c", "c\n");
    // "self" and "sys" are not numbers. "300" is a number but has no status file; all three must
    // be skipped.
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("self"))));
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("sys"))));
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("300"))));
    // Text order would give 10, 200, 9; the expected 9, 10, 200 shows the order is numeric.
    QCOMPARE(userProcesses(root.path(), OwnPid, TestUid),
             (QList<RunningProcess>{{9, "a"}, {10, "b"}, {200, "c"}}));
}

void TestRunProg::mayEnd_data()
{
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<bool>("allowed");
    // Every identifier up to 1 is refused, and so is the program's own. The smallest one allowed
    // is 2.
    QTest::newRow("negative: a whole group") << qint64(-1) << false;
    QTest::newRow("0: the own group") << qint64(0) << false;
    QTest::newRow("1: the system's first process") << qint64(1) << false;
    QTest::newRow("the program itself") << OwnPid << false;
    QTest::newRow("2") << qint64(2) << true;
    QTest::newRow("another process") << OwnPid + 1 << true;
}

void TestRunProg::mayEnd()
{
    QFETCH(qint64, pid);
    QFETCH(bool, allowed);
    QCOMPARE(mayEndProcess(pid, OwnPid), allowed);
}

void TestRunProg::childIsListedAndEnded()
{
    QProcess child;
    QVERIFY(startSleeper(child));
    const qint64 pid = child.processId();
    // With no arguments the listing covers real processes. The checks that follow require it to
    // hold the child under the name "sleep" and not this test's own identifier.
    const QList<RunningProcess> before = userProcesses();
    QVERIFY(before.contains(RunningProcess{pid, QStringLiteral("sleep")}));
    QVERIFY(!listed(before, QCoreApplication::applicationPid()));

    // Ending the test's own process must be refused; otherwise this call would end the test
    // itself.
    QVERIFY(!endProcess(QCoreApplication::applicationPid()));
    QVERIFY(endProcess(pid));
    QVERIFY(child.waitForFinished(10000));
    // CrashExit shows the child was ended by a signal and did not reach its normal exit.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // waitForFinished has collected the child, so its identifier is gone from the listing. Only
    // then is a second end refused.
    QVERIFY(!listed(userProcesses(), pid));
    // Gone: ending it again is refused.
    QVERIFY(!endProcess(pid));
}

void TestRunProg::windowEndsTheChosenProcess()
{
    ProgramFolder folder;
    QProcess child;
    QVERIFY(startSleeper(child));
    const qint64 pid = child.processId();
    // Each List1 item keeps its process identifier under Qt::UserRole; the scan below uses that
    // identifier, not the item text.
    auto &window = form<RunProgWindow>();
    QCOMPARE(window.windowTitle(), QStringLiteral("Running Programs"));
    // With nothing selected, Command2 must be disabled. The next lines select the child's entry
    // and check that it becomes enabled.
    QVERIFY(!window.Command2->isEnabled());

    QListWidgetItem *entry = nullptr;
    for (int i = 0; i < window.List1->count(); ++i) {
        QListWidgetItem *item = window.List1->item(i);
        QVERIFY(item->data(Qt::UserRole).toLongLong() != QCoreApplication::applicationPid());
        if (item->data(Qt::UserRole).toLongLong() == pid)
            entry = item;
    }
    QVERIFY(entry);
    QCOMPARE(entry->text(), QStringLiteral("sleep"));
    entry->setSelected(true);
    QVERIFY(window.Command2->isEnabled());

    window.Command2->click();
    // The window lets the event loop run once, in which the child may already be collected.
    if (child.state() != QProcess::NotRunning)
        QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QVERIFY(!window.Command2->isEnabled());
    // Ending a process that exists must show no message box.
    QCOMPARE(folder.dialogs().boxes.size(), 0);
    // After Command1 is clicked, no item may still carry the ended child's identifier.
    window.Command1->click();
    for (int i = 0; i < window.List1->count(); ++i)
        QVERIFY(window.List1->item(i)->data(Qt::UserRole).toLongLong() != pid);
}

void TestRunProg::windowSaysWhenAProcessCannotBeEnded()
{
    ProgramFolder folder;
    QProcess child;
    QVERIFY(startSleeper(child));
    const qint64 pid = child.processId();
    auto &window = form<RunProgWindow>();
    // Command1 is clicked before the scan; afterwards the child must appear exactly once.
    window.Command1->click();
    QList<QListWidgetItem *> entries;
    for (int i = 0; i < window.List1->count(); ++i) {
        if (window.List1->item(i)->data(Qt::UserRole).toLongLong() == pid)
            entries << window.List1->item(i);
    }
    QCOMPARE(entries.size(), 1);
    entries.first()->setSelected(true);
    // The process ends before "Close Process": its entry names a process that is gone.
    child.kill();
    QVERIFY(child.waitForFinished(10000));
    // The box is registered before the click. pending() 0 afterwards proves the click showed
    // exactly this text, and boxes.size() 1 proves no other box was shown.
    folder.dialogs().expectBox(
        QStringLiteral("You can't Kill This Process, Maybe because it's important for System"));
    window.Command2->click();
    QCOMPARE(folder.dialogs().pending(), 0);
    QCOMPARE(folder.dialogs().boxes.size(), 1);
    QVERIFY(!window.Command2->isEnabled());
    // The failed end still leaves the dead identifier out of the list and Command2 disabled.
    for (int i = 0; i < window.List1->count(); ++i)
        QVERIFY(window.List1->item(i)->data(Qt::UserRole).toLongLong() != pid);
}

QTEST_MAIN(TestRunProg)
#include "tst_runprog.moc"
