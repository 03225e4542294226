// Start-up, maintenance and shutdown, on real dive-log files in a fresh program folder.
#include "app/GettingStarted.h"
#include "app/MainWindow.h"
#include "app/Splash.h"
#include "app/Startup.h"
#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "store/Maintenance.h"
#include "support/Fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace marlune;

namespace {

// WindowRegistry is used to show forms by name and to read the journal of load and unload events.
WindowRegistry &windows()
{
    return WindowRegistry::instance();
}

QString getstarted()
{
    // Each helper opens its own Database on rb.mdb, separate from the connection app() holds, and
    // closes it on return. A getstarted value of "Open" means the wizard is shown at start and
    // "Close" means it is skipped.
    Database db(programPath(QStringLiteral("rb.mdb")));
    Recordset r;
    r.open(db, QStringLiteral("SELECT * FROM SERIALNO"));
    r.moveFirst();
    return r.text(QStringLiteral("getstarted"));
}

void setGetstarted(const QString &value)
{
    Database db(programPath(QStringLiteral("rb.mdb")));
    // There is no WHERE clause, so every SERIALNO row gets the value.
    db.execute(QStringLiteral("UPDATE SERIALNO SET getstarted = ?"), {value});
}

// Number of marker rows (one per finished start) in a dive-log file.
int markers(const QString &file)
{
    // Takes a file path rather than assuming rb.mdb, so backup copies can be told apart by how
    // many markers they hold.
    Database db(file);
    Recordset r;
    r.open(db, QStringLiteral("SELECT COUNT(*) FROM buddy "));
    return r.value(0).toInt();
}

void addMarker(int n)
{
    // Each marker row reads "start n". compactionKeepsEveryRow relies on that text when it deletes
    // by pattern.
    Database db(programPath(QStringLiteral("rb.mdb")));
    db.execute(QStringLiteral("INSERT INTO buddy (buddy) VALUES (?)"),
               {QStringLiteral("start %1").arg(n)});
}

// One program start up to the wizard's decision, as a new run.
void startRun()
{
    // Backup rotation runs only while MainWindowLoaded is false (see
    // noRotationOnceMainWindowLoaded). The dive database is closed before and after, so each run
    // starts and ends with no app() connection open.
    app().MainWindowLoaded = false;
    app().closeDiveDatabase();
    runStartupMaintenance();
    app().closeDiveDatabase();
}

// Rebuilds `table` of rb.mdb with `count` text fields named f0, f1, ... (keeping `first` as the
// name of field 0).
void rebuildTable(const QString &table, int count, const QString &first)
{
    // The table is dropped and recreated, so its rows are lost. For example, count 3 with first
    // "DiveID" creates the columns DiveID TEXT, f1 TEXT, f2 TEXT.
    Database db(programPath(QStringLiteral("rb.mdb")));
    db.execute(QStringLiteral("DROP TABLE %1").arg(table));
    QStringList fields{first + QStringLiteral(" TEXT")};
    for (int i = 1; i < count; ++i)
        fields << QStringLiteral("f%1 TEXT").arg(i);
    db.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, fields.join(QStringLiteral(", "))));
}

QStringList fieldNames(const QString &table)
{
    // Returns the column names in table order, which the widening checks compare position by
    // position.
    Database db(programPath(QStringLiteral("rb.mdb")));
    return db.fieldNames(table);
}

} // namespace

// The default test::ProgramFolder already holds rb.mdb, since most slots read it straight away.
// Message boxes and file choices are queued on folder.dialogs() before the action that raises
// them, and any box that was not queued ends up in unexpected.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void firstStartShowsWizardThenMainWindow()
    {
        test::ProgramFolder folder;
        QCOMPARE(getstarted(), QStringLiteral("Open"));
        windows().show(QStringLiteral("frmSplash"));
        auto &splash = form<SplashWindow>();
        // The splash waits 1500 ms. Calling Timer1_Timer directly runs that tick without waiting.
        QVERIFY(splash.Timer1->isActive());
        QCOMPARE(splash.Timer1->interval(), 1500);
        QCOMPARE(splash.lblProductName->text(), QStringLiteral("Marlune"));
        splash.Timer1_Timer();

        // The tick unloads the splash and runs maintenance. Because getstarted was "Open", the
        // wizard is shown and the main window is not. The flag then becomes "Close", so the wizard
        // does not appear again at a later start unless it is re-ticked.
        QVERIFY(!isLoaded<SplashWindow>());
        QVERIFY(isLoaded<GettingStartedWindow>());
        auto &wizard = form<GettingStartedWindow>();
        QVERIFY(wizard.isVisible());
        QVERIFY(wizard.Check1->isChecked());
        QCOMPARE(wizard.Label4->text(), QStringLiteral("Tip 1 of 4"));
        QCOMPARE(wizard.Label2->text(), QStringLiteral("Introduction and Getting Started"));
        QVERIFY(!isLoaded<MainWindow>());
        QCOMPARE(getstarted(), QStringLiteral("Close"));
        QCOMPARE(app().FeatureFlag, 1);
        // Maintenance also writes dbtxt/test.txt and sets the working directory to the program
        // folder.
        QVERIFY(QFile::exists(folder.file(QStringLiteral("dbtxt/test.txt"))));
        QCOMPARE(QDir::currentPath(), programFolder());

        // Closing the wizard shows the main window.
        wizard.close();
        QVERIFY(!isLoaded<GettingStartedWindow>());
        QVERIFY(isLoaded<MainWindow>());
        auto &main = form<MainWindow>();
        QVERIFY(main.isVisible());
        QVERIFY(app().MainWindowLoaded);
        QVERIFY(main.Timer4->isActive());
        QCOMPARE(main.Timer4->interval(), 2000);
        QCOMPARE(app().DisplayUnits, QStringLiteral("metre"));
        QVERIFY(main.mnuMeters->isChecked());
        QVERIFY(!main.mnuFeet->isChecked());
        QCOMPARE(main.mnuUnits->title(), QStringLiteral("metres"));
        QCOMPARE(app().CurrentSystemID, QStringLiteral("Vezezuded"));
        QCOMPARE(app().ProductType, QStringLiteral("OTHER"));
        QVERIFY(main.lbltotaldive->text().startsWith(QStringLiteral("System has a total of : ")));
        QVERIFY(folder.dialogs().unexpected.isEmpty());
    }

    void installedDefaultsAreLaidOutOnce()
    {
        // ProgramFolder(false) leaves the folder empty, so layOutProgramFolder has to create
        // rb.mdb with its tables, every subfolder, TIPOFDAY.TXT and the manual.
        test::ProgramFolder folder(false);
        // A folder that only holds the simulated instrument's port link is still new.
        QDir(folder.path()).mkpath(QStringLiteral("ports"));
        QVERIFY(layOutProgramFolder());
        QVERIFY(Database::holdsTables(folder.file(QStringLiteral("rb.mdb")),
                                      {QStringLiteral("main"), QStringLiteral("SERIALNO")}));
        for (const QString &sub : programSubfolders())
            QVERIFY(QDir(folder.file(sub)).exists());
        QVERIFY(QFile::exists(folder.file(QStringLiteral("TIPOFDAY.TXT"))));
        QVERIFY(QFile::exists(folder.file(QStringLiteral("manualmarlune.mht"))));

        // An existing file is never overwritten.
        test::writeFile(folder.file(QStringLiteral("TIPOFDAY.TXT")), "my own tip\r\n");
        // The marker shows whether the second layout replaced rb.mdb: a replaced file would hold
        // no markers instead of 1.
        addMarker(1);
        QVERIFY(layOutProgramFolder());
        QCOMPARE(test::readFile(folder.file(QStringLiteral("TIPOFDAY.TXT"))), QByteArray("my own tip\r\n"));
        QCOMPARE(markers(folder.file(QStringLiteral("rb.mdb"))), 1);

        // A log missing beside its backup is not replaced by an empty one.
        QVERIFY(QFile::rename(folder.file(QStringLiteral("rb.mdb")), folder.file(QStringLiteral("backup.mdb"))));
        QVERIFY(layOutProgramFolder());
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("rb.mdb"))));
    }

    void laterStartSkipsWizard()
    {
        test::ProgramFolder folder;
        setGetstarted(QStringLiteral("Close"));
        windows().show(QStringLiteral("frmSplash"));
        // Frame1_Click skips the splash delay. With getstarted at "Close", control goes straight
        // to the main window and the flag stays as it was.
        form<SplashWindow>().Frame1_Click();
        QVERIFY(!isLoaded<GettingStartedWindow>());
        QVERIFY(isLoaded<MainWindow>());
        QVERIFY(form<MainWindow>().isVisible());
        QCOMPARE(getstarted(), QStringLiteral("Close"));
    }

    void wizardPagesStayInRange()
    {
        test::ProgramFolder folder;
        windows().show(QStringLiteral("frmGetS"));
        auto &wizard = form<GettingStartedWindow>();
        // On page 0, Back (Command1[0]) is disabled and Command2 is hidden.
        QVERIFY(!wizard.Command1[0]->isEnabled());
        QVERIFY(wizard.Command2->isHidden());
        // Pages run from 0 to 3, and five Next clicks stop at 3 ("Tip 4 of 4"). There Next is
        // disabled and Command2 is shown. Choosing Option1[0] does not change the page.
        for (int i = 0; i < 5; ++i)
            wizard.Command1_Click(1);
        QCOMPARE(wizard.page(), 3);
        QCOMPARE(wizard.Label4->text(), QStringLiteral("Tip 4 of 4"));
        QCOMPARE(wizard.Label2->text(), QStringLiteral("PC Link Screen"));
        QVERIFY(!wizard.Command1[1]->isEnabled());
        QVERIFY(!wizard.Command2->isHidden());
        wizard.Option1[0]->setChecked(true);
        QCOMPARE(wizard.page(), 3);
        for (int i = 0; i < 5; ++i)
            wizard.Command1_Click(0);
        QCOMPARE(wizard.page(), 0);
        QCOMPARE(wizard.Label1->text().left(46),
                 QStringLiteral("Thank you for purchasing the Marlune software."));

        // Unticking stores "Close", ticking again "Open".
        wizard.Check1->setChecked(false);
        QCOMPARE(getstarted(), QStringLiteral("Close"));
        wizard.Check1->setChecked(true);
        QCOMPARE(getstarted(), QStringLiteral("Open"));
    }

    void tenStartsKeepNineGenerations()
    {
        test::ProgramFolder folder;
        // Start k copies a log that holds k-1 markers, because each marker is added after its run.
        for (int start = 1; start <= 10; ++start) {
            startRun();
            addMarker(start);
        }
        // backup.mdb is the copy made at the latest start (nine markers then), each older
        // generation one start earlier; the copy of the first start is gone.
        QCOMPARE(markers(folder.file(QStringLiteral("backup.mdb"))), 9);
        for (int g = 2; g <= 9; ++g)
            QCOMPARE(markers(folder.file(QStringLiteral("backup%1.mdb").arg(g))), 10 - g);
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("backup10.mdb"))));
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("rB2.mdb"))));
        QCOMPARE(markers(folder.file(QStringLiteral("rb.mdb"))), 10);
    }

    void noRotationOnceMainWindowLoaded()
    {
        test::ProgramFolder folder;
        startRun();
        const QByteArray first = test::readFile(folder.file(QStringLiteral("backup.mdb")));
        addMarker(1);
        // With MainWindowLoaded true, maintenance leaves backup.mdb byte-identical to the first
        // run's copy and creates no backup2.mdb, even though rb.mdb changed in between.
        app().MainWindowLoaded = true;
        runStartupMaintenance();
        QCOMPARE(test::readFile(folder.file(QStringLiteral("backup.mdb"))), first);
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("backup2.mdb"))));
    }

    void wideningTables_data()
    {
        QTest::addColumn<int>("mainFields");
        QTest::addColumn<QStringList>("added");
        // Each row gives main's column count before start and the columns maintenance appends.
        // With 26 columns only dbtxtname is added. With 24, the columns dbtxtname24 and
        // dbtxtname25 are added first, then dbtxtname. With 27 or more, nothing is added.
        QTest::newRow("installed 26") << 26 << QStringList{QStringLiteral("dbtxtname")};
        QTest::newRow("24") << 24
                            << QStringList{QStringLiteral("dbtxtname24"),
                                           QStringLiteral("dbtxtname25"),
                                           QStringLiteral("dbtxtname")};
        QTest::newRow("27 unchanged") << 27 << QStringList{};
        QTest::newRow("30 unchanged") << 30 << QStringList{};
    }
    void wideningTables()
    {
        QFETCH(int, mainFields);
        QFETCH(QStringList, added);
        test::ProgramFolder folder;
        // 26 is the installed layout, so no rebuild is needed.
        if (mainFields != 26)
            rebuildTable(QStringLiteral("main"), mainFields, QStringLiteral("DiveID"));
        const QStringList before = fieldNames(QStringLiteral("main"));
        QCOMPARE(before.size(), mainFields);
        startRun();
        const QStringList after = fieldNames(QStringLiteral("main"));
        // Existing columns must keep their names and order as a prefix, and new columns are
        // appended only after them.
        QCOMPARE(after.mid(0, mainFields), before);
        QCOMPARE(after.mid(mainFields), added);

        // Profile is widened to 50 columns, with item1 to item49 at positions 1 to 49. Position 0
        // is not checked.
        const QStringList profile = fieldNames(QStringLiteral("Profile"));
        QCOMPARE(profile.size(), 50);
        QCOMPARE(profile.at(1), QStringLiteral("item1"));
        QCOMPARE(profile.at(49), QStringLiteral("item49"));
        // A second start changes nothing more.
        startRun();
        QCOMPARE(fieldNames(QStringLiteral("main")), after);
        QCOMPARE(fieldNames(QStringLiteral("Profile")).size(), 50);
    }

    void missingTableStopsMaintenance()
    {
        test::ProgramFolder folder;
        {
            Database db(programPath(QStringLiteral("rb.mdb")));
            // The inner scope closes this connection before maintenance opens the file.
            db.execute(QStringLiteral("DROP TABLE Profile"));
        }
        // dbtxt is removed, so a new test.txt would show that the folder step ran.
        QDir(folder.file(QStringLiteral("dbtxt"))).removeRecursively();
        folder.dialogs().expectBox(QStringLiteral("TableDef not Updatable! Unable to complete task."));
        // Setting this to true also keeps backup rotation out of the run (see
        // noRotationOnceMainWindowLoaded).
        app().MainWindowLoaded = true;
        // Once Profile is gone, maintenance shows the TableDef box and returns Aborted. The later
        // folder and widening steps do not run, so main keeps its 26 columns.
        QCOMPARE(runStartupMaintenance(), WizardDecision::Aborted);
        QVERIFY(folder.dialogs().unexpected.isEmpty());
        // The remaining steps were skipped.
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("dbtxt/test.txt"))));
        QCOMPARE(fieldNames(QStringLiteral("main")).size(), 26);
    }

    void failedCompactionKeepsTheLog()
    {
        test::ProgramFolder folder;
        addMarker(1);
        const QByteArray before = test::readFile(folder.file(QStringLiteral("rb.mdb")));
        // A folder in the way of the compaction file makes the compaction fail.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("rB2.mdb")));
        // The failure returns false and leaves rb.mdb byte-identical. backup.mdb is still written
        // before the attempt (a start without maintenance leaves none, see
        // keyOnSplashEndsProgram), so it holds the marker.
        QVERIFY(!compactDiveLog());
        QCOMPARE(test::readFile(folder.file(QStringLiteral("rb.mdb"))), before);
        QCOMPARE(markers(folder.file(QStringLiteral("rb.mdb"))), 1);
        QCOMPARE(markers(folder.file(QStringLiteral("backup.mdb"))), 1);

        // A log that is no database at all is left exactly as it was too.
        QDir(folder.path()).rmdir(QStringLiteral("rB2.mdb"));
        // A log that is not a database also gives false, leaves the file untouched and leaves no
        // rB2.mdb behind.
        test::writeFile(folder.file(QStringLiteral("rb.mdb")), QByteArray("not a database"));
        QVERIFY(!compactDiveLog());
        QCOMPARE(test::readFile(folder.file(QStringLiteral("rb.mdb"))), QByteArray("not a database"));
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("rB2.mdb"))));
    }

    void compactionKeepsEveryRow()
    {
        test::ProgramFolder folder;
        for (int i = 1; i <= 20; ++i)
            addMarker(i);
        {
            Database db(programPath(QStringLiteral("rb.mdb")));
            // "start 1%" matches start 1 and start 10 to start 19, which is 11 rows, so 9 of the
            // 20 remain.
            db.execute(QStringLiteral("DELETE FROM buddy WHERE buddy LIKE ?"), {QStringLiteral("start 1%")});
        }
        // After compaction, rb.mdb still holds those 9 rows, and backup.mdb is byte-identical to
        // it.
        QVERIFY(compactDiveLog());
        QCOMPARE(markers(folder.file(QStringLiteral("rb.mdb"))), 9);
        QCOMPARE(test::readFile(folder.file(QStringLiteral("backup.mdb"))),
                 test::readFile(folder.file(QStringLiteral("rb.mdb"))));
    }

    void folders_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("empty dbtxt") << false;
        QTest::newRow("dbtxt holds a dive") << true;
    }
    void folders()
    {
        // false leaves dbtxt empty, while true puts a dive file in it. Every other subfolder is
        // removed in both cases.
        QFETCH(bool, withFile);
        test::ProgramFolder folder;
        QDir dir(folder.path());
        dir.remove(QStringLiteral("dbtxt/test.txt"));
        for (const QString &sub : programSubfolders())
            if (sub != QLatin1String("dbtxt"))
                QDir(folder.file(sub)).removeRecursively();
        if (withFile)
            test::writeFile(folder.file(QStringLiteral("dbtxt/ABCD1.txt")), "dive");
        startRun();
        // Startup recreates every subfolder but writes dbtxt/test.txt only when dbtxt holds no
        // file.
        QCOMPARE(QFile::exists(folder.file(QStringLiteral("dbtxt/test.txt"))), !withFile);
        for (const QString &sub : programSubfolders())
            QVERIFY2(QDir(folder.file(sub)).exists(), qPrintable(sub));
    }

    void missingLogOffer_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes copies the backup") << true;
        QTest::newRow("No ends the program") << false;
    }
    void missingLogOffer()
    {
        QFETCH(bool, yes);
        test::ProgramFolder folder;
        // The marker goes into the backup copy, so a restored rb.mdb can be recognised by its
        // count of 1.
        addMarker(7);
        QVERIFY(QFile::copy(folder.file(QStringLiteral("rb.mdb")), folder.file(QStringLiteral("backup.mdb"))));
        QVERIFY(QFile::remove(folder.file(QStringLiteral("rb.mdb"))));
        folder.dialogs().expectBox(
            QStringLiteral("Main Database not found, Would you like to duplicate from the backup database?"),
            yes ? MsgAnswer::Yes : MsgAnswer::No);
        windows().show(QStringLiteral("main"));
        QVERIFY(folder.dialogs().unexpected.isEmpty());
        // Exactly one box appears, titled as shown, with No as its default button.
        QCOMPARE(folder.dialogs().boxes.size(), 1);
        QCOMPARE(folder.dialogs().boxes[0].title, QStringLiteral("Comfirmation"));
        QVERIFY(folder.dialogs().boxes[0].defaultNo);
        // Yes copies the backup into place and loads the main window. No leaves rb.mdb missing,
        // does not load main, and requests program end.
        if (yes) {
            QVERIFY(isLoaded<MainWindow>());
            QCOMPARE(markers(folder.file(QStringLiteral("rb.mdb"))), 1);
            QVERIFY(!programEndRequested());
        } else {
            QVERIFY(!isLoaded<MainWindow>());
            QVERIFY(!QFile::exists(folder.file(QStringLiteral("rb.mdb"))));
            QVERIFY(programEndRequested());
        }
    }

    void missingLogWithoutUsableBackupIsReported()
    {
        test::ProgramFolder folder;
        QVERIFY(QFile::remove(folder.file(QStringLiteral("rb.mdb"))));
        test::writeFile(folder.file(QStringLiteral("backup.mdb")), "garbage");
        // Answering Yes with an unusable backup leads to a second box reporting failure. rb.mdb is
        // still missing, yet the main window loads.
        folder.dialogs().expectBox(QStringLiteral("Main Database not found"), MsgAnswer::Yes);
        folder.dialogs().expectBox(QStringLiteral("rb.mdb could not be restored"));
        windows().show(QStringLiteral("main"));
        QVERIFY(folder.dialogs().unexpected.isEmpty());
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("rb.mdb"))));
        QVERIFY(isLoaded<MainWindow>());
    }

    void secondCopyUnloadsItself()
    {
        test::ProgramFolder folder;
        // tryLock(0) takes the lock without waiting, so the program sees another holder. The main
        // window unloads itself, the journal records unload:main, and program end is requested.
        QLockFile other(programPath(QStringLiteral(".marlune.lock")));
        QVERIFY(other.tryLock(0));
        windows().show(QStringLiteral("main"));
        QVERIFY(!isLoaded<MainWindow>());
        QVERIFY(programEndRequested());
        QVERIFY(windows().journal().contains(QStringLiteral("unload:main")));
        QVERIFY(windows().loadedNames().isEmpty() || !windows().loadedNames().contains(QStringLiteral("main")));
    }

    void keyOnSplashEndsProgram()
    {
        test::ProgramFolder folder;
        windows().show(QStringLiteral("frmSplash"));
        auto &splash = form<SplashWindow>();
        // Any key on the splash unloads it and ends the program before maintenance. The absence of
        // backup.mdb shows that no maintenance ran.
        QTest::keyClick(&splash, Qt::Key_A);
        QVERIFY(!isLoaded<SplashWindow>());
        QVERIFY(programEndRequested());
        QVERIFY(!isLoaded<GettingStartedWindow>());
        // No maintenance ran.
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("backup.mdb"))));
    }

    void fixDatabase_data()
    {
        // The columns are: the answer to "Fix Database?", the file picked in the dialog (empty
        // means cancelled), whether rb.mdb gets replaced, and any extra box that is expected.
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<QString>("message");
        QTest::newRow("No") << false << QString() << false << QString();
        QTest::newRow("a dive log") << true << "saved.mdb" << true << QString();
        // A file with an upper-case .MDB extension is not copied, yet no message is shown.
        QTest::newRow("upper-case extension") << true << "old.MDB" << false << QString();
        QTest::newRow("cancelled") << true << QString() << false << QString();
        QTest::newRow("not a dive log") << true << "junk.mdb" << false
                                        << "The chosen file is not a dive log database.";
        QTest::newRow("other database") << true << "other.mdb" << false
                                        << "The chosen file is not a dive log database.";
    }
    void fixDatabase()
    {
        QFETCH(bool, yes);
        QFETCH(QString, chosen);
        QFETCH(bool, copied);
        QFETCH(QString, message);
        test::ProgramFolder folder;
        // Candidates: a dive log with a marker, an upper-case name, junk and a foreign database.
        QFile::copy(folder.file(QStringLiteral("rb.mdb")), folder.file(QStringLiteral("saved.mdb")));
        {
            Database db(folder.file(QStringLiteral("saved.mdb")));
            db.execute(QStringLiteral("INSERT INTO buddy (buddy) VALUES ('restored')"));
        }
        QFile::copy(folder.file(QStringLiteral("saved.mdb")), folder.file(QStringLiteral("old.MDB")));
        test::writeFile(folder.file(QStringLiteral("junk.mdb")), "junk");
        // other.mdb loses SERIALNO, so it is refused as "not a dive log" just like junk.mdb.
        QFile::copy(folder.file(QStringLiteral("rb.mdb")), folder.file(QStringLiteral("other.mdb")));
        {
            Database db(folder.file(QStringLiteral("other.mdb")));
            db.execute(QStringLiteral("DROP TABLE SERIALNO"));
        }
        const QByteArray before = test::readFile(folder.file(QStringLiteral("rb.mdb")));

        windows().show(QStringLiteral("frmSplash"));
        auto &splash = form<SplashWindow>();
        // Expectations are queued in the order the dialogs appear: the confirmation, then the file
        // choice if Yes, then the refusal message.
        folder.dialogs().expectBox(QStringLiteral("Fix Database?"), yes ? MsgAnswer::Yes : MsgAnswer::No);
        if (yes)
            folder.dialogs().expectFile(chosen.isEmpty() ? QString() : folder.file(chosen));
        if (!message.isEmpty())
            folder.dialogs().expectBox(message);
        splash.Command1_Click();

        QVERIFY(folder.dialogs().unexpected.isEmpty());
        // Every queued expectation must have been used up. The first box has a fixed title, and
        // its text names Backup2.mdb.
        QCOMPARE(folder.dialogs().pending(), 0);
        QCOMPARE(folder.dialogs().boxes[0].title, QStringLiteral("Restore backup database"));
        QVERIFY(folder.dialogs().boxes[0].text.contains(
            QStringLiteral("Backup2.mdb is most recent backup file\r\nFix Database?")));
        // The splash timer keeps running after the fix. Command1 turns green (0,255,0) when the
        // log was replaced and yellow (255,255,0) otherwise, in which case rb.mdb is
        // byte-identical to before.
        QVERIFY(splash.Timer1->isActive());
        if (copied) {
            QCOMPARE(markers(folder.file(QStringLiteral("rb.mdb"))), 1);
            QCOMPARE(backColor(splash.Command1), QColor(0, 255, 0));
        } else {
            QCOMPARE(test::readFile(folder.file(QStringLiteral("rb.mdb"))), before);
            QCOMPARE(backColor(splash.Command1), QColor(255, 255, 0));
        }
    }

    void shutdownOrder()
    {
        test::ProgramFolder folder;
        setGetstarted(QStringLiteral("Close"));
        // With getstarted at "Close", showing frmGetS ends with the main window loaded.
        windows().show(QStringLiteral("frmGetS"));
        QVERIFY(isLoaded<MainWindow>());
        // The viewer loaded on an empty dive log finds no gases for its dive.
        folder.dialogs().expectBox(QStringLiteral("Bad record. Use Delete to remove"));
        for (const char *name : {"PC_Link_1", "rbdetails", "rbmain", "rbinterface", "GasBlend",
                                 "frmTip", "frmAbout", "BlinkForm"})
            windows().form(QString::fromLatin1(name));
        // The journal is cleared so that only the events from closing the main window are
        // compared.
        windows().journal().clear();
        form<MainWindow>().close();
        // The order is fixed: main first, then the link and viewer forms. PC_Link_1 is unloaded,
        // loaded again and unloaded a second time, then the small windows go. Afterwards no form
        // is loaded and program end is requested.
        const QStringList expected = {
            "unload:main", "unload:PC_Link_1", "unload:rbdetails", "unload:rbmain",
            "unload:rbinterface", "unload:GasBlend", "load:PC_Link_1", "unload:PC_Link_1",
            "unload:frmTip", "unload:frmAbout", "unload:BlinkForm"};
        QCOMPARE(windows().journal(), expected);
        QVERIFY(windows().loadedNames().isEmpty());
        QVERIFY(programEndRequested());
    }

    void reprogrammingWindowOutlivesShutdown()
    {
        test::ProgramFolder folder;
        setGetstarted(QStringLiteral("Close"));
        windows().show(QStringLiteral("frmGetS"));
        // While ReProg_Link is loaded, unloading main neither unloads it nor requests program end.
        windows().show(QStringLiteral("ReProg_Link"));
        form<MainWindow>().unloadMe();
        QVERIFY(windows().isLoaded(QStringLiteral("ReProg_Link")));
        QVERIFY(!programEndRequested());
    }

    void unitsAreStoredAndShown()
    {
        test::ProgramFolder folder;
        setGetstarted(QStringLiteral("Close"));
        windows().show(QStringLiteral("frmGetS"));
        auto &main = form<MainWindow>();
        // mnuFeet_Click sets DisplayUnits to "Feet", retitles the menu and moves the check mark
        // from metres to feet.
        main.mnuFeet_Click();
        QCOMPARE(app().DisplayUnits, QStringLiteral("Feet"));
        QCOMPARE(main.mnuUnits->title(), QStringLiteral("Feet"));
        QVERIFY(main.mnuFeet->isChecked() && !main.mnuMeters->isChecked());
        main.unloadMe();
        // The next loading reads the stored units back.
        resetProgramEnd();
        app().DisplayUnits.clear();
        windows().show(QStringLiteral("main"));
        QCOMPARE(app().DisplayUnits, QStringLiteral("Feet"));
        QVERIFY(form<MainWindow>().mnuFeet->isChecked());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
