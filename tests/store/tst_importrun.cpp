// The importer on the main window: its controls, the stop button and a second call during a run.

#include "StoreFixture.h"

#include "app/ImportFrame.h"
#include "app/ImportRun.h"
#include "app/MainWindow.h"
#include "divelog/DiveListWindow.h"
#include "platform/Controls.h"
#include "platform/Helpers.h"
#include "store/SafeWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>

using namespace marlune;
using namespace marlune::test;

namespace {

const QString kDone = QStringLiteral("Dive(s) put into database.");

QStringList listItems(const QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// Runs `action` at the n-th yield from now (each yield processes the posted calls once).
void atYield(int n, std::function<void()> action)
{
    QTimer::singleShot(0, qApp, [n, action] {
        if (n <= 1)
            action();
        else
            atYield(n - 1, action);
    });
}

// The error the flush of a batch of copies fails with while failingFlush stands in for syncfs.
int g_flushFailure = 0;
int failingFlush(int)
{
    return g_flushFailure;
}

} // namespace

class TestImportRun : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_log = std::make_unique<DiveLogFolder>();
        mainImporter().setClock(fixedTime);
        mainImporter().writerState() = WriterState();
        // A yield at every chance, as the cases count them.
        mainImporter().setYieldInterval(0);
    }
    void cleanup()
    {
        QVERIFY2(m_log->dialogs().unexpected.isEmpty(),
                 qPrintable(m_log->dialogs().unexpected.join(" | ")));
        QCOMPARE(m_log->dialogs().pending(), 0);
        m_log.reset();
    }

    void runShowsProgressOnTheMainWindow();
    void noFilesTurnsTheButtonRed();
    void stopButtonEndsTheRunAfterTheCurrentFile();
    void stopBeforeTheScanEndsTheRunAfterThatFile();
    void secondCallWhileRunningDoesNothing();
    void runEndingEarlyRelistsALoadedDiveList_data();
    void runEndingEarlyRelistsALoadedDiveList();
    void copiesThatCannotBeWrittenKeepTheFileInNew_data();
    void copiesThatCannotBeWrittenKeepTheFileInNew();
    void runThatStoresNothingSaysSo();
    void failingFlushStopsTheRunWithOneBox_data();
    void failingFlushStopsTheRunWithOneBox();

private:
    std::unique_ptr<DiveLogFolder> m_log;
};

void TestImportRun::runShowsProgressOnTheMainWindow()
{
    MainWindow &w = form<MainWindow>();
    const QByteArray one = readFile(testData("dives/sound-dive.txt"));
    const QByteArray two = readFile(testData("dives/sound-dive-2.txt"));
    m_log->addNewFile("MyLatestDives1.txt", one);
    m_log->addNewFile("MyLatestDives2.txt", two);
    w.Timer4->start();
    m_log->dialogs().expectBox(kDone);

    QStringList seen;
    atYield(3, [&] {
        seen << (w.Frame2->isVisible() ? "frame" : "no frame")
             << w.Frame2->lblcurrentfile->text() << w.Frame2->lblprogress->text()
             << (w.Frame2->stopimport->isVisible() ? "stop" : "no stop")
             << (busyCursorShown() ? "busy" : "idle") << QString::number(w.LastNewFileCount);
    });
    w.Command4_Click();

    QCOMPARE(seen, (QStringList{"frame", "1", "System processing : MyLatestDives1.txt", "stop",
                                "busy", "999"}));
    QCOMPARE(w.Frame2->lbltotalfiles->text(), QString("2"));
    QCOMPARE(w.Frame2->lbltotalsizes->text(), QString::number(1 + one.size() + two.size()));
    QCOMPARE(w.Frame2->lblcurrentfile->text(), QString("2"));
    QCOMPARE(w.Frame2->lblcurrentsizes->text(), QString("1"));
    QVERIFY(w.Frame2->lblprogress->text().isEmpty());
    QVERIFY(!w.Frame2->isVisible());
    QVERIFY(!w.Frame2->stopimport->isVisible());
    QVERIFY(!w.Command4->isVisible());
    QVERIFY(!w.Picture9->isVisible());
    QVERIFY(!w.Timer4->isActive());
    QVERIFY(!busyCursorShown());
    QVERIFY(!app().ImportRunning);
    QCOMPARE(listItems(w.List1), (QStringList{"MyLatestDives1.txt", "MyLatestDives2.txt",
                                              "MyLatestDives1.txt", "MyLatestDives2.txt"}));
    QCOMPARE(w.File1->currentRow(), 1);
    QCOMPARE(m_log->dialogs().boxes.size(), 1);
    QCOMPARE(count("main"), 2);
    QVERIFY(m_log->files("new").isEmpty());
    QCOMPARE(mainImporter().RunId(), QString("1FFCBDAE"));
    // The main window resynchronised the counter of the empty log when it loaded.
    QCOMPARE(mainField("D0000002", "dbtxtname").toString(), QString("1FFCBDAEMyLatestDives2.txt"));
}

void TestImportRun::noFilesTurnsTheButtonRed()
{
    MainWindow &w = form<MainWindow>();
    w.Command4->show();
    w.Picture9->show();
    w.Command4_Click();
    QVERIFY(!w.Command4->isVisibleTo(&w));
    QVERIFY(!w.Picture9->isVisibleTo(&w));
    QVERIFY(!w.Frame2->isVisibleTo(&w));
    QCOMPARE(backColor(w.Command4), colorFromBgr(0x0000FF));
    QVERIFY(m_log->dialogs().boxes.isEmpty());
}

void TestImportRun::stopButtonEndsTheRunAfterTheCurrentFile()
{
    MainWindow &w = form<MainWindow>();
    for (int i = 1; i <= 3; ++i)
        m_log->addNewDataFile(QString("MyLatestDives%1.txt").arg(i), "sound-dive.txt");
    m_log->dialogs().expectBox(kDone);
    // The first yield is the one before the scan; the stop comes during the scan.
    atYield(5, [&] { QTest::mouseClick(w.Frame2->stopimport, Qt::LeftButton); });
    w.Command4_Click();
    QCOMPARE(count("main"), 1);
    QCOMPARE(rows("SELECT COUNT(*) FROM tissue").first().first().toInt(), 16);
    QCOMPARE(m_log->files("new"), (QStringList{"MyLatestDives2.txt", "MyLatestDives3.txt"}));
    QCOMPARE(m_log->dialogs().boxes.size(), 1);
    QVERIFY(!w.Frame2->stopimport->isVisible());
}

void TestImportRun::stopBeforeTheScanEndsTheRunAfterThatFile()
{
    // The yields come by time: a click lands in the window's turn before a file's scan more
    // often than in the scan. It ends the run after that file all the same.
    mainImporter().setYieldInterval(Importer::DefaultYieldInterval);
    MainWindow &w = form<MainWindow>();
    for (int i = 1; i <= 3; ++i)
        m_log->addNewDataFile(QString("MyLatestDives%1.txt").arg(i), "sound-dive.txt");
    m_log->dialogs().expectBox(kDone);
    atYield(1, [&] { QTest::mouseClick(w.Frame2->stopimport, Qt::LeftButton); });
    w.Command4_Click();
    QCOMPARE(count("main"), 1);
    QCOMPARE(m_log->files("new"), (QStringList{"MyLatestDives2.txt", "MyLatestDives3.txt"}));
    QCOMPARE(m_log->dialogs().boxes.size(), 1);
    QVERIFY(!app().ImportRunning);
}

void TestImportRun::secondCallWhileRunningDoesNothing()
{
    MainWindow &w = form<MainWindow>();
    m_log->addNewDataFile("MyLatestDives1.txt", "sound-dive.txt");
    m_log->dialogs().expectBox(kDone);
    bool called = false;
    atYield(4, [&] {
        mainImporter().setClock([] { return QDateTime(QDate(2030, 1, 1), QTime(1, 2, 3)); });
        // What the link window's "Save to Database" does while the import runs.
        form<MainWindow>().Command4_Click();
        called = true;
    });
    w.Command4_Click();
    QVERIFY(called);
    QCOMPARE(mainImporter().RunId(), QString("1FFCBDAE"));
    QCOMPARE(count("main"), 1);
    QCOMPARE(m_log->dialogs().boxes.size(), 1);
    QVERIFY(!app().ImportRunning);
}

void TestImportRun::runEndingEarlyRelistsALoadedDiveList_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("listed");
    const QStringList storedThenRefused{"sound-dive-2.txt", "version-missing.txt"};
    QTest::newRow("stored, list shown") << storedThenRefused << true
                                        << QStringList{"D0000001", "D0000002"};
    QTest::newRow("stored, list hidden") << storedThenRefused << false
                                         << QStringList{"D0000001", "D0000002"};
    QTest::newRow("nothing stored") << QStringList{"version-missing.txt"} << true
                                    << QStringList{"D0000001"};
}

void TestImportRun::runEndingEarlyRelistsALoadedDiveList()
{
    QFETCH(QStringList, files);
    QFETCH(bool, shown);
    QFETCH(QStringList, listed);
    MainWindow &w = form<MainWindow>();
    // A first run ends normally and shows the list of its dive.
    m_log->addNewDataFile("MyLatestDives1.txt", "sound-dive.txt");
    m_log->dialogs().expectBox(kDone);
    w.Command4_Click();
    QPointer<DiveListWindow> list = static_cast<DiveListWindow *>(
        WindowRegistry::instance().loadedForm(QString::fromLatin1(DiveListWindow::FormName)));
    QVERIFY(list);
    QVERIFY(list->isVisible());
    list->setVisible(shown);
    list->SortLetter = "s";
    list->paints()[0] = RowPaint::Fault;   // what a reload would paint over

    // A second run stores what it can, then a refused file ends it early.
    for (int i = 0; i < files.size(); ++i)
        m_log->addNewDataFile(QString("MyLatestDives%1.txt").arg(i + 2), files.at(i));
    m_log->dialogs().expectBox("Version or Interval not found !");
    w.Command4_Click();

    QVERIFY(list);
    QCOMPARE(WindowRegistry::instance().loadedForm(QString::fromLatin1(DiveListWindow::FormName)),
             list.data());
    QCOMPARE(list->isVisible(), shown);
    QCOMPARE(list->SortLetter, QString("s"));
    QStringList ids;
    for (int r = 0; r < list->table().rowCount(); ++r)
        ids << list->table().diveId(r);
    QCOMPARE(ids, listed);
    QCOMPARE(list->ListRowCount, int(listed.size()));
    QCOMPARE(count("main"), int(listed.size()));
    // Relisted: the last row alone selected. Not relisted: the row as it was left.
    QCOMPARE(list->paints().constLast(), listed.size() > 1 ? RowPaint::Selected : RowPaint::Fault);
    QCOMPARE(list->summaryBoxes.value("txtdiveid")->text(), listed.last());
}

void TestImportRun::copiesThatCannotBeWrittenKeepTheFileInNew_data()
{
    QTest::addColumn<QString>("blocked");       // what stands where a copy must go
    QTest::addColumn<bool>("plainFile");        // a plain file (else a folder)
    QTest::addColumn<QString>("why");           // the system's reason
    QTest::addColumn<QStringList>("failing");   // the files whose copies fail
    QTest::addColumn<bool>("everyFile");        // the cause meets every file: the run stops
    QTest::newRow("old is a plain file") << "old" << true << "Not a directory"
                                         << QStringList{"MyLatestDives1.txt", "MyLatestDives2.txt"} << true;
    QTest::newRow("dbtxt is a plain file") << "dbtxt" << true << "Not a directory"
                                           << QStringList{"MyLatestDives1.txt", "MyLatestDives2.txt"} << true;
    QTest::newRow("a folder in old under the first file's name")
        << "old/MyLatestDives1.txt" << false << "Is a directory" << QStringList{"MyLatestDives1.txt"}
        << false;
}

void TestImportRun::copiesThatCannotBeWrittenKeepTheFileInNew()
{
    QFETCH(QString, blocked);
    QFETCH(bool, plainFile);
    QFETCH(QString, why);
    QFETCH(QStringList, failing);
    QFETCH(bool, everyFile);
    MainWindow &w = form<MainWindow>();
    const QStringList names{"MyLatestDives1.txt", "MyLatestDives2.txt"};
    const QByteArray one = readFile(testData("dives/sound-dive.txt"));
    m_log->addNewFile(names.at(0), one);
    m_log->addNewDataFile(names.at(1), "sound-dive-2.txt");
    const QString blockedPath = m_log->path(blocked);
    QVERIFY(QDir(blockedPath).removeRecursively());
    if (plainFile)
        QVERIFY(writeFile(blockedPath, "in the folder's place"));
    else
        QVERIFY(QDir().mkpath(blockedPath));

    // A cause that meets one file: that file gets its box when its turn comes and the run goes
    // on with the next. One that meets every file: one box names it and the files left in new,
    // and the run ends there, never claiming dives it did not store.
    QStringList expected;
    const auto target = [&](const QString &name) {
        return blocked == "dbtxt" ? m_log->path("dbtxt/1FFCBDAE" + name) : m_log->path("old/" + name);
    };
    if (everyFile) {
        expected << QString("The import stopped: the copies of the dive files in the folders old "
                            "and dbtxt could not be written. Path/File access error: %1 %2\n"
                            "%3 file(s) stay in the folder new and will be imported once the "
                            "copies can be written. No dive was put into the database.")
                        .arg(target(failing.first()), why)
                        .arg(failing.size());
    } else {
        for (const QString &name : failing)
            expected << QString("The dive of %1 could not be stored: its copies in the folders old "
                                "and dbtxt could not be written. The file stays in the folder new. "
                                "Path/File access error: %2 %3")
                            .arg(name, target(name), why);
        expected << kDone;
    }
    for (const QString &text : expected)
        m_log->dialogs().expectBox(text);
    w.show();
    w.Command4->show();
    QTest::mouseClick(w.Command4, Qt::LeftButton);

    QStringList shown;
    for (const MsgBoxRequest &box : m_log->dialogs().boxes)
        shown << box.text;
    QCOMPARE(shown, expected);
    // No row for a failing file; it stays in new as it was. The others are stored and leave new.
    QCOMPARE(m_log->files("new"), failing);
    QCOMPARE(readFile(m_log->path("new/MyLatestDives1.txt")), one);
    QCOMPARE(count("main"), int(names.size() - failing.size()));
    QStringList stored;
    for (const QVariantList &row : rows("SELECT Location, dbtxtname FROM main")) {
        stored << row.at(0).toString();
        QVERIFY(QFileInfo(m_log->path("dbtxt/" + row.at(1).toString())).isFile());
    }
    for (const QString &name : failing)
        QVERIFY(!stored.contains(name));
    QVERIFY(!app().ImportRunning);

    // Once the copies can be written, the next run imports the files that waited.
    QVERIFY(QFile::remove(blockedPath) || QDir(blockedPath).removeRecursively());
    QVERIFY(QDir().mkpath(m_log->path(blocked.section('/', 0, 0))));
    m_log->dialogs().expectBox(kDone);
    w.Command4->show();
    QTest::mouseClick(w.Command4, Qt::LeftButton);
    QVERIFY(m_log->files("new").isEmpty());
    QCOMPARE(count("main"), int(names.size()));
    QCOMPARE(readFile(m_log->path("old/MyLatestDives1.txt")), one);
}

void TestImportRun::runThatStoresNothingSaysSo()
{
    // Every file of the run meets a cause of its own (a folder in old under its name): each is
    // named, and the end does not claim dives that were not stored.
    MainWindow &w = form<MainWindow>();
    const QStringList names{"MyLatestDives1.txt", "MyLatestDives2.txt"};
    for (const QString &name : names) {
        m_log->addNewDataFile(name, "sound-dive.txt");
        QVERIFY(QDir().mkpath(m_log->path("old/" + name)));
        m_log->dialogs().expectBox(QString("The dive of %1 could not be stored: its copies in the "
                                           "folders old and dbtxt could not be written. The file "
                                           "stays in the folder new. Path/File access error: %2 Is "
                                           "a directory")
                                       .arg(name, m_log->path("old/" + name)));
    }
    m_log->dialogs().expectBox("No dive was put into the database.");
    w.show();
    w.Command4->show();
    QTest::mouseClick(w.Command4, Qt::LeftButton);
    QCOMPARE(m_log->dialogs().boxes.size(), 3);
    QCOMPARE(count("main"), 0);
    QCOMPARE(m_log->files("new"), names);
    QVERIFY(!app().ImportRunning);
}

void TestImportRun::failingFlushStopsTheRunWithOneBox_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("a failing disk") << EIO;
    QTest::newRow("no space left") << ENOSPC;
}

// The flush that puts the run's copies on the disk fails: no copy is there, for any file, so the
// run stops with one box naming the cause and the files left in new, as a write that fails for
// every file stops it; every file stays in new, as it was, with nothing left beside it.
void TestImportRun::failingFlushStopsTheRunWithOneBox()
{
    QFETCH(int, code);
    MainWindow &w = form<MainWindow>();
    const int files = 20;
    const QByteArray dive = readFile(testData("dives/sound-dive.txt"));
    for (int n = 1; n <= files; ++n)
        m_log->addNewFile(QString("dive%1.txt").arg(n, 2, 10, QLatin1Char('0')), dive);
    g_flushFailure = code;
    setFileSystemFlush(failingFlush);
    auto restore = qScopeGuard([] { setFileSystemFlush(nullptr); });
    m_log->dialogs().expectBox(QString("The import stopped: the copies of the dive files in the "
                                       "folders old and dbtxt could not be written. Write error: "
                                       "%1 %2\n%3 file(s) stay in the folder new and will be "
                                       "imported once the copies can be written. No dive was put "
                                       "into the database.")
                                   .arg(m_log->path("old"), QString::fromLocal8Bit(std::strerror(code)))
                                   .arg(files));
    w.show();
    w.Command4->show();
    QTest::mouseClick(w.Command4, Qt::LeftButton);

    QCOMPARE(m_log->dialogs().boxes.size(), 1);
    QCOMPARE(count("main"), 0);
    QCOMPARE(m_log->files("new").size(), files);
    QCOMPARE(readFile(m_log->path("new/dive20.txt")), dive);
    QVERIFY(!app().ImportRunning);
    for (const char *sub : {"old", "dbtxt", "new"}) {
        QStringList names = QDir(m_log->path(sub)).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.removeAll("test.txt");
        QCOMPARE(names, QString(sub) == "new" ? m_log->files("new") : QStringList());
    }

    // Once the copies reach the disk, the next run imports every file that waited.
    restore.dismiss();
    setFileSystemFlush(nullptr);
    m_log->dialogs().expectBox(kDone);
    w.Command4->show();
    QTest::mouseClick(w.Command4, Qt::LeftButton);
    QVERIFY(m_log->files("new").isEmpty());
    QCOMPARE(count("main"), files);
}

QTEST_MAIN(TestImportRun)
#include "tst_importrun.moc"
