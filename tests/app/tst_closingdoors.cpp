// The program closed while one of its handlers yields to the event loop: the main window's close
// box during an import started by each of the handlers that start one (the watcher's tick, the
// dashboard's "Database Update", "Dive File Find", the import button, the link window's hand-over
// after a download). The import ends after the file in hand, nothing is shown or loaded again, and
// the closed windows are destroyed once the handler has returned; and the window registry's own
// part: a window unloaded while a handler yields outlives the yield.
#include "link/LinkFixture.h"

#include "app/MainWindow.h"
#include "app/Startup.h"
#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "platform/Database.h"
#include "platform/Yield.h"
#include "store/Maintenance.h"
#include "support/Fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

using namespace marlune;

namespace {

// Dive files waiting in `new` when the import starts.
const int kWaiting = 300;

const QStringList kSoundDives = {
    test::testData(QStringLiteral("dives/sound-dive.txt")),
    test::testData(QStringLiteral("dives/sound-dive-2.txt")),
    test::testData(QStringLiteral("dives/sound-dive-3.txt")),
};

QStringList waitingFiles()
{
    return QDir(programPath(QStringLiteral("new"))).entryList({QStringLiteral("*.txt")}, QDir::Files);
}

void fillNew(int count)
{
    const QByteArray dive = test::readFile(kSoundDives.first());
    for (int n = 1; n <= count; ++n)
        QVERIFY(test::writeFile(programPath(QStringLiteral("new/waiting%1.txt").arg(n, 4, 10, QLatin1Char('0'))),
                                dive));
}

// A started program folder whose wizard is done, the main window shown, its timers held.
MainWindow &startMain()
{
    {
        Database db(programPath(QStringLiteral("rb.mdb")));
        db.execute(QStringLiteral("UPDATE SERIALNO SET getstarted = 'Close'"));
    }
    WindowRegistry::instance().show(QStringLiteral("frmGetS"));
    MainWindow &main = form<MainWindow>();
    for (QTimer *t : {main.Timer1, main.Timer2, main.Timer3, main.Timer4})
        t->stop();
    return main;
}

// Clicks the main window's close box (the window system's close request) from the import's
// yields, once a third of the files waiting at its making have left `new`.
class CloseAtAThird : public QObject {
public:
    CloseAtAThird() : m_atStart(int(waitingFiles().size()))
    {
        m_tick.setInterval(5);
        connect(&m_tick, &QTimer::timeout, this, [this] {
            if (m_closed || waitingFiles().size() > m_atStart - m_atStart / 3)
                return;
            Form *main = WindowRegistry::instance().loadedForm(QString::fromLatin1(MainWindow::FormName));
            if (!main || !main->windowHandle())
                return;
            m_closed = true;
            main->windowHandle()->close();
        });
        m_tick.start();
    }
    bool closed() const { return m_closed; }

private:
    QTimer m_tick;
    const int m_atStart;
    bool m_closed = false;
};

// After the close: the import ended part of the way, each of the `total` files stored once and
// gone from `new` or still waiting; no window is loaded; the program is ending.
void checkClosedDuringImport(const CloseAtAThird &closer, int total)
{
    QVERIFY2(closer.closed(), "the main window was never closed");
    QCOMPARE(WindowRegistry::instance().loadedNames(), QStringList());
    QVERIFY(programEndRequested());
    const QStringList waiting = waitingFiles();
    QVERIFY2(!waiting.isEmpty(), "the import ran to its end after the close");
    Database db(programPath(QStringLiteral("rb.mdb")));
    Recordset rows;
    rows.open(db, QStringLiteral("SELECT Location FROM main"));
    QSet<QString> stored;
    int count = 0;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext(), ++count)
        stored.insert(rows.text(0));
    QCOMPARE(stored.size(), count);
    QCOMPARE(count + int(waiting.size()), total);
    for (const QString &name : waiting)
        QVERIFY2(!stored.contains(name), qPrintable(name));
}

} // namespace

class TestClosingDoors : public QObject {
    Q_OBJECT
private slots:
    // The main window closed by its close box while an import it started yields.
    void closedDuringImport_data()
    {
        QTest::addColumn<QString>("door");
        QTest::newRow("watcher tick") << "watcher";
        QTest::newRow("Database Update, at once") << "update";
        QTest::newRow("Database Update, double click") << "update-double";
        QTest::newRow("Dive File Find") << "find";
        QTest::newRow("import button") << "button";
    }
    void closedDuringImport()
    {
        QFETCH(QString, door);
        test::ProgramFolder folder;
        MainWindow &main = startMain();
        QPointer<MainWindow> mainWindow(&main);
        fillNew(kWaiting);
        int total = kWaiting;
        QTemporaryDir elsewhere;
        if (door == QLatin1String("find")) {
            const QString chosen = elsewhere.filePath(QStringLiteral("found.txt"));
            QVERIFY(QFile::copy(kSoundDives.first(), chosen));
            folder.dialogs().expectFile(chosen);
            total += 1;
        }
        CloseAtAThird closer;

        if (door == QLatin1String("watcher"))
            main.Timer1_Timer();
        else if (door == QLatin1String("update"))
            main.lblmdu_Click(1);
        else if (door == QLatin1String("update-double"))
            main.lblmdu_DblClick(0);
        else if (door == QLatin1String("find"))
            main.Command3_Click();
        else
            main.Command4->click();

        checkClosedDuringImport(closer, total);
        QVERIFY(folder.dialogs().boxes.isEmpty());
        // The closed windows are destroyed once the handler has returned.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(mainWindow.isNull());
    }

    // The link window hands a finished download to the import and unloads itself; the main
    // window closed during that import loads no link window again.
    void closedDuringTheImportAfterADownload()
    {
        test::LinkCase c;
        LinkWindow &w = c.refreshed(4, kSoundDives);
        QVERIFY(widenTables());
        fillNew(kWaiting);
        CloseAtAThird closer;
        c.folder().dialogs().expectBox(QStringLiteral("3  Dives Downloaded."));
        c.folder().dialogs().expectBox(
            QStringLiteral("It is advised to import downloaded dives into database now. Proceed?"),
            MsgAnswer::Yes);
        w.cmddownloadall_Click();
        for (const QString &dive : kSoundDives) {
            const QByteArray file = test::readFile(dive);
            QVERIFY(c.waitForReceivedSize(file.size() - 16));
            // The last dive's tick ends the download, and runs the import it hands over.
            c.window().Timer3_Timer();
        }
        checkClosedDuringImport(closer, kWaiting + int(kSoundDives.size()));
        QCOMPARE(c.folder().dialogs().pending(), 0);
        QCOMPARE(c.folder().dialogs().boxes.size(), 2);
    }

    // A window unloaded while a handler yields stays in existence until the yield has returned,
    // saying it was unloaded, and is destroyed once the handler has returned to the event loop.
    void windowUnloadedDuringAYieldOutlivesIt()
    {
        test::ProgramFolder folder;
        MainWindow &main = startMain();
        QPointer<MainWindow> window(&main);
        bool keptThroughYield = false;
        bool saidUnloaded = false;
        bool keptThroughNextYield = false;
        bool handled = false;
        // The handler runs from the event loop, as a tick or a click does.
        QTimer::singleShot(0, this, [&] {
            QTimer::singleShot(0, this, [] {
                form<MainWindow>().windowHandle()->close();
            });
            for (QDeadlineTimer deadline(30000); window && !window->isUnloaded() && !deadline.hasExpired();)
                yieldEvents();
            keptThroughYield = !window.isNull();
            saidUnloaded = window && window->isUnloaded();
            yieldEvents();
            keptThroughNextYield = !window.isNull();
            handled = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(handled, 30000);
        QVERIFY(keptThroughYield);
        QVERIFY(saidUnloaded);
        QVERIFY(keptThroughNextYield);
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 30000);
    }
};

QTEST_MAIN(TestClosingDoors)
#include "tst_closingdoors.moc"
