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
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlQuery>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace marlune;

namespace {

// Shorthand for the one window registry, through which the cases show forms by name, ask which
// forms are loaded and read the journal of load and unload events.
WindowRegistry &windows()
{
    return WindowRegistry::instance();
}

// Opens the program folder's rb.mdb and reads the getstarted field of the first SERIALNO row. The
// cases treat "Open" as the wizard being due at the next start and "Close" as the wizard being
// skipped. The connection is dropped on return, so nothing stays open across a start.
QString getstarted()
{
    Database db(programPath(QStringLiteral("rb.mdb")));
    Recordset r;
    r.open(db, QStringLiteral("SELECT * FROM SERIALNO"));
    r.moveFirst();
    return r.text(QStringLiteral("getstarted"));
}

// The UPDATE has no WHERE clause, so every SERIALNO row gets the value, whichever of them
// getstarted() then reads first.
void setGetstarted(const QString &value)
{
    Database db(programPath(QStringLiteral("rb.mdb")));
    db.execute(QStringLiteral("UPDATE SERIALNO SET getstarted = ?"), {value});
}

// Number of marker rows (one per finished start) in a dive-log file.
int markers(const QString &file)
{
    // Counts every buddy row, whatever its text, so the 'restored' row that fixDatabase plants
    // counts as one marker too. The file gets a connection of its own, which closes at return.
    Database db(file);
    Recordset r;
    r.open(db, QStringLiteral("SELECT COUNT(*) FROM buddy "));
    return r.value(0).toInt();
}

// Appends the row "start n" to buddy in the program's rb.mdb. The text matters where rows are
// picked by pattern: in compactionKeepsEveryRow, LIKE 'start 1%' matches start 1 and starts 10 to
// 19.
void addMarker(int n)
{
    Database db(programPath(QStringLiteral("rb.mdb")));
    db.execute(QStringLiteral("INSERT INTO buddy (buddy) VALUES (?)"),
               {QStringLiteral("start %1").arg(n)});
}

// One program start up to the wizard's decision, as a new run.
void startRun()
{
    // MainWindowLoaded is cleared first because the maintenance only rotates and makes backups
    // before the main window has loaded, as noRotationOnceMainWindowLoaded shows. The log is
    // closed before and after, so the test's own connections, copies and byte reads meet a closed
    // file. The maintenance's decision is not looked at here.
    app().MainWindowLoaded = false;
    app().closeDiveDatabase();
    runStartupMaintenance();
    app().closeDiveDatabase();
}

// Rebuilds `table` of rb.mdb with `count` text fields named f0, f1, ... (keeping `first` as the
// name of field 0, and `last` as the name of the last one when given).
void rebuildTable(const QString &table, int count, const QString &first, const QString &last = QString())
{
    // Drops the table, so its rows are lost, and makes it again with text fields only. For
    // example, count 24 with first DiveID and last dbtxtname25 gives DiveID, f1 to f22 and
    // dbtxtname25. With no last name the final field would be f23. A count of 1 gives just the
    // first field. The table name goes into the SQL as written.
    Database db(programPath(QStringLiteral("rb.mdb")));
    db.execute(QStringLiteral("DROP TABLE %1").arg(table));
    QStringList fields{first + QStringLiteral(" TEXT")};
    for (int i = 1; i < count; ++i)
        fields << ((i == count - 1 && !last.isEmpty()) ? last : QStringLiteral("f%1").arg(i))
                      + QStringLiteral(" TEXT");
    db.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, fields.join(QStringLiteral(", "))));
}

// Returns the field names in table order. The cases rely on that order when they compare the
// leading names with those from before a start and the rest with the names that were added.
QStringList fieldNames(const QString &table)
{
    Database db(programPath(QStringLiteral("rb.mdb")));
    return db.fieldNames(table);
}

// The file change counter in an SQLite file's header: it grows by one with every transaction
// that writes the file.
quint32 changeCounter(const QString &file)
{
    // Bytes 24 to 27 of an SQLite header hold the change counter, most significant byte first, so
    // the bytes 00 00 00 03 read as 3. A file shorter than the 28 header bytes, such as an empty
    // or short text file, reads as 0.
    const QByteArray header = test::readFile(file).left(28);
    if (header.size() < 28)
        return 0;
    return (quint32(quint8(header[24])) << 24) | (quint32(quint8(header[25])) << 16)
           | (quint32(quint8(header[26])) << 8) | quint32(quint8(header[27]));
}

// A dive log holding `count` markers, written to `file`.
void writeLogWithMarkers(const QString &file, int count)
{
    // The earlier file is removed because QFile::copy does not overwrite. Copying rb.mdb brings
    // every table along with whatever markers rb.mdb holds, which in a fresh folder is none, so
    // the file ends with exactly `count` markers. All the inserts go into one transaction.
    QFile::remove(file);
    QVERIFY(QFile::copy(programPath(QStringLiteral("rb.mdb")), file));
    Database db(file);
    Transaction transaction(db);
    for (int n = 1; n <= count; ++n)
        db.execute(QStringLiteral("INSERT INTO buddy (buddy) VALUES (?)"),
                   {QStringLiteral("start %1").arg(n)});
    transaction.commit();
}

// Writes a file that does not open as a dive log, of the kind named (made beside `file` first,
// since rb.mdb itself may be the model for a damaged log).
void writeUnusableLog(const QString &kind, const QString &file)
{
    // Each kind is built under file + ".new" and only renamed onto `file` at the end. The
    // truncated and missing-SERIALNO kinds copy rb.mdb, and writing in place would have removed
    // that model when `file` is rb.mdb itself.
    const QString made = file + QStringLiteral(".new");
    QFile::remove(made);
    if (kind == QLatin1String("text file")) {
        QVERIFY(test::writeFile(made, "Dive log notes\r\nnot a database\r\n"));
    } else if (kind == QLatin1String("empty")) {
        QVERIFY(test::writeFile(made, QByteArray()));
    } else if (kind == QLatin1String("truncated")) {
        // A real log of several pages, cut in the middle.
        writeLogWithMarkers(made, 300);
        const QByteArray bytes = test::readFile(made);
        QVERIFY(bytes.size() > 8192);
        QVERIFY(test::writeFile(made, bytes.left(bytes.size() / 2)));
    } else if (kind == QLatin1String("SQLite without the tables")) {
        // The SQLite library is called directly to make a well-formed SQLite file whose only table
        // is notes, holding one row. The file opens as SQLite but has none of the dive log's
        // tables.
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(made).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('x')",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
    } else if (kind == QLatin1String("main without SERIALNO")) {
        // A full log with no markers, less its SERIALNO table. Its main and Profile tables are
        // still there, which is why this kind is the one marked to widen.
        writeLogWithMarkers(made, 0);
        Database db(made);
        db.execute(QStringLiteral("DROP TABLE SERIALNO"));
    } else {
        QFAIL("unknown kind");
    }
    // The target is removed first because QFile::rename does not replace an existing file.
    QFile::remove(file);
    QVERIFY(QFile::rename(made, file));
}

// The kinds of unusable log; `widens`: whether the maintenance still finds Profile and main in
// it to widen (otherwise it shows its "TableDef not Updatable!" box).
void unusableKinds()
{
    // Shared data for the two unusable-log cases. Four kinds hold neither Profile nor main for the
    // widening, so the maintenance shows its TableDef box for them. The log missing only SERIALNO
    // is widened without any box.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("widens");
    for (const char *kind : {"text file", "empty", "truncated", "SQLite without the tables"})
        QTest::newRow(kind) << QString::fromLatin1(kind) << false;
    QTest::newRow("main without SERIALNO") << QStringLiteral("main without SERIALNO") << true;
}

// Takes the map by value and drops each entry whose name does not start with "backup". erase
// returns the entry after the removed one, so the loop only steps on with std::next when it keeps
// an entry. It is used where rb.mdb itself may change but the generations must not.
QMap<QString, QByteArray> backupsOnly(QMap<QString, QByteArray> files)
{
    for (auto it = files.begin(); it != files.end();)
        it = it.key().startsWith(QLatin1String("backup")) ? std::next(it) : files.erase(it);
    return files;
}

// The permissions a file's mode gives (owner, group, others), whoever asks.
QFile::Permissions modeOf(const QString &file)
{
    // QFile::permissions also reports what the current user may do (the ReadUser, WriteUser and
    // ExeUser flags). Masking with the owner, group and other bits keeps only what the mode says,
    // so the result is the same whoever runs the test.
    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                    | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                    | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    return QFile::permissions(file) & mode;
}

// Nine backups, each a dive log with as many markers as its generation number.
void writeNineBackups()
{
    // Generation 1 is backup.mdb and generations 2 to 9 are backup2.mdb to backup9.mdb, each
    // holding g markers. A rotation that moved or dropped a generation therefore shows in the
    // counts.
    for (int g = 1; g <= 9; ++g)
        writeLogWithMarkers(programPath(g == 1 ? QStringLiteral("backup.mdb")
                                               : QStringLiteral("backup%1.mdb").arg(g)),
                            g);
}

QString unusableQuestion(const QString &keptAs)
{
    // The whole text is compared, with %1 becoming the path of rb.mdb and %2 the set-aside name
    // offered. The program's wording and this copy must change together.
    return QStringLiteral("The dive log %1 does not open as a dive log: it is damaged, empty or "
                          "another kind of file. Its backups have not been changed.\r\n\r\n"
                          "Restore the newest backup that opens as a dive log? The unusable file "
                          "will be kept as %2.\r\nNo ends Marlune and leaves every file as it is.")
        .arg(programPath(QStringLiteral("rb.mdb")), keptAs);
}

// The box the maintenance shows when it cannot widen Profile or main. In the cases that check the
// result, it comes with WizardDecision::Aborted.
const char *kTableDefBox = "TableDef not Updatable! Unable to complete task.";

} // namespace

// Each slot makes its own test::ProgramFolder, so the cases do not share files. A slot named
// x_data feeds rows to the slot x, which then runs once per row.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // Calling Timer1_Timer stands in for the splash timer firing, after the checks that it runs
    // with a 1500 ms interval. With getstarted at "Open", the start shows the wizard on its first
    // tip instead of the main window and stores "Close" so the next start skips it. It has also
    // run the maintenance, as dbtxt/test.txt and the working folder show.
    void firstStartShowsWizardThenMainWindow()
    {
        test::ProgramFolder folder;
        QCOMPARE(getstarted(), QStringLiteral("Open"));
        windows().show(QStringLiteral("frmSplash"));
        auto &splash = form<SplashWindow>();
        QVERIFY(splash.Timer1->isActive());
        QCOMPARE(splash.Timer1->interval(), 1500);
        QCOMPARE(splash.lblProductName->text(), QStringLiteral("Marlune"));
        splash.Timer1_Timer();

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
        QVERIFY(QFile::exists(folder.file(QStringLiteral("dbtxt/test.txt"))));
        QCOMPARE(QDir::currentPath(), programFolder());

        // Closing the wizard shows the main window.
        wizard.close();
        // Closing the wizard is what brings up the main window. Its two-second Timer4 is running,
        // and the metric units show both in the checked menu entry and in the units menu title.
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
        // Boxes shown without a matching expectBox are collected in unexpected, so an empty list
        // means this start showed no box.
        QVERIFY(folder.dialogs().unexpected.isEmpty());
    }

    void installedDefaultsAreLaidOutOnce()
    {
        // The folder is left without its defaults here, so layOutProgramFolder itself makes
        // rb.mdb, the subfolders and the installed files. A ports folder already present does not
        // stop it from treating the folder as new.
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
        // A marker is added so that a layout which made rb.mdb again would show as a count of 0
        // instead of 1.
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
        // Frame1_Click on the splash moves on at once, as the timer would. With getstarted already
        // "Close", the wizard is skipped, the main window shows and the stored value stays.
        test::ProgramFolder folder;
        setGetstarted(QStringLiteral("Close"));
        windows().show(QStringLiteral("frmSplash"));
        form<SplashWindow>().Frame1_Click();
        QVERIFY(!isLoaded<GettingStartedWindow>());
        QVERIFY(isLoaded<MainWindow>());
        QVERIFY(form<MainWindow>().isVisible());
        QCOMPARE(getstarted(), QStringLiteral("Close"));
    }

    void wizardPagesStayInRange()
    {
        test::ProgramFolder folder;
        // Command1[0] steps back and Command1[1] steps forward. Five forward clicks from page 0
        // stop at page 3, the last of four tips, where next is disabled and Command2 appears. Five
        // back clicks stop at page 0, where back is disabled. Ticking an option button does not
        // change the page.
        windows().show(QStringLiteral("frmGetS"));
        auto &wizard = form<GettingStartedWindow>();
        QVERIFY(!wizard.Command1[0]->isEnabled());
        QVERIFY(wizard.Command2->isHidden());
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
        // Toggling Check1 writes getstarted at once, while the wizard is still open.
        QCOMPARE(getstarted(), QStringLiteral("Close"));
        wizard.Check1->setChecked(true);
        QCOMPARE(getstarted(), QStringLiteral("Open"));
    }

    void tenStartsKeepNineGenerations()
    {
        // Trace of the counts: start k copies the log into backup.mdb while it holds k-1 markers,
        // and moves each older generation up by one. After start 10, backup.mdb holds 9 and
        // backupN holds 10-N, down to backup9.mdb with 1. The copy made at start 1, with no
        // markers, would be a tenth generation and is not kept. The log itself has all 10.
        test::ProgramFolder folder;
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
        // rB2.mdb, the file in the way of which a folder makes the compaction fail in
        // failedCompactionKeepsTheLog, is not left behind after ten starts.
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("rB2.mdb"))));
        QCOMPARE(markers(folder.file(QStringLiteral("rb.mdb"))), 10);
    }

    void noRotationOnceMainWindowLoaded()
    {
        // Once MainWindowLoaded is set, a run of the maintenance leaves backup.mdb byte for byte
        // as the first start made it, even though the log has a new marker. It also adds no second
        // generation.
        test::ProgramFolder folder;
        startRun();
        const QByteArray first = test::readFile(folder.file(QStringLiteral("backup.mdb")));
        addMarker(1);
        app().MainWindowLoaded = true;
        runStartupMaintenance();
        QCOMPARE(test::readFile(folder.file(QStringLiteral("backup.mdb"))), first);
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("backup2.mdb"))));
    }

    void wideningTables_data()
    {
        // Each row gives main's field count before the start and the fields expected after it. The
        // installed 26 fields gain dbtxtname. With 24 fields, dbtxtname24 and dbtxtname25 are
        // added first, named after their positions, and then dbtxtname. Tables of 27 or 30 fields
        // are left alone, so a wider table is neither cut nor given more.
        QTest::addColumn<int>("mainFields");
        QTest::addColumn<QStringList>("added");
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
        // The installed main has 26 fields, so it is only rebuilt, and emptied, for the other
        // counts.
        if (mainFields != 26)
            rebuildTable(QStringLiteral("main"), mainFields, QStringLiteral("DiveID"));
        const QStringList before = fieldNames(QStringLiteral("main"));
        QCOMPARE(before.size(), mainFields);
        startRun();
        const QStringList after = fieldNames(QStringLiteral("main"));
        // The fields from before keep their names and their order, and the new ones follow after
        // them.
        QCOMPARE(after.mid(0, mainFields), before);
        QCOMPARE(after.mid(mainFields), added);

        // Profile is widened in the same start to 50 fields, with item1 at position 1 and item49
        // at position 49.
        const QStringList profile = fieldNames(QStringLiteral("Profile"));
        QCOMPARE(profile.size(), 50);
        QCOMPARE(profile.at(1), QStringLiteral("item1"));
        QCOMPARE(profile.at(49), QStringLiteral("item49"));
        // A second start changes nothing more.
        startRun();
        // A second start finds both tables wide enough and leaves them as they are.
        QCOMPARE(fieldNames(QStringLiteral("main")), after);
        QCOMPARE(fieldNames(QStringLiteral("Profile")).size(), 50);
    }

    // Profile is dropped so the widening cannot complete, and dbtxt is removed so that a later
    // step, the placeholder test.txt, would show if it ran. The maintenance returns Aborted after
    // the TableDef box. main keeps its 26 fields, so it was not widened either.
    void missingTableStopsMaintenance()
    {
        test::ProgramFolder folder;
        {
            Database db(programPath(QStringLiteral("rb.mdb")));
            db.execute(QStringLiteral("DROP TABLE Profile"));
        }
        QDir(folder.file(QStringLiteral("dbtxt"))).removeRecursively();
        folder.dialogs().expectBox(QStringLiteral("TableDef not Updatable! Unable to complete task."));
        // Set so this run is like one made after the main window has loaded, which takes no part
        // in rotation.
        app().MainWindowLoaded = true;
        QCOMPARE(runStartupMaintenance(), WizardDecision::Aborted);
        QVERIFY(folder.dialogs().unexpected.isEmpty());
        // The remaining steps were skipped.
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("dbtxt/test.txt"))));
        QCOMPARE(fieldNames(QStringLiteral("main")).size(), 26);
    }

    // A folder named rB2.mdb is in the compaction's way, so compactDiveLog reports false and the
    // log keeps every byte. backup.mdb is found holding the log's one marker after the failed
    // attempt.
    void failedCompactionKeepsTheLog()
    {
        test::ProgramFolder folder;
        addMarker(1);
        const QByteArray before = test::readFile(folder.file(QStringLiteral("rb.mdb")));
        // A folder in the way of the compaction file makes the compaction fail.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("rB2.mdb")));
        QVERIFY(!compactDiveLog());
        QCOMPARE(test::readFile(folder.file(QStringLiteral("rb.mdb"))), before);
        QCOMPARE(markers(folder.file(QStringLiteral("rb.mdb"))), 1);
        QCOMPARE(markers(folder.file(QStringLiteral("backup.mdb"))), 1);

        // A log that is no database at all is left exactly as it was too.
        QDir(folder.path()).rmdir(QStringLiteral("rB2.mdb"));
        // A file that is no database at all: the compaction again returns false, the text stays,
        // and no rB2.mdb is left from the attempt.
        test::writeFile(folder.file(QStringLiteral("rb.mdb")), QByteArray("not a database"));
        QVERIFY(!compactDiveLog());
        QCOMPARE(test::readFile(folder.file(QStringLiteral("rb.mdb"))), QByteArray("not a database"));
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("rB2.mdb"))));
    }

    // Trace: 20 markers are added, and LIKE 'start 1%' deletes start 1 and starts 10 to 19, which
    // is 11 rows. That leaves 9 rows, starts 2 to 9 and start 20, and the compaction keeps every
    // one of them. Afterwards backup.mdb is byte for byte equal to the compacted rb.mdb.
    void compactionKeepsEveryRow()
    {
        test::ProgramFolder folder;
        for (int i = 1; i <= 20; ++i)
            addMarker(i);
        {
            Database db(programPath(QStringLiteral("rb.mdb")));
            db.execute(QStringLiteral("DELETE FROM buddy WHERE buddy LIKE ?"), {QStringLiteral("start 1%")});
        }
        QVERIFY(compactDiveLog());
        QCOMPARE(markers(folder.file(QStringLiteral("rb.mdb"))), 9);
        QCOMPARE(test::readFile(folder.file(QStringLiteral("backup.mdb"))),
                 test::readFile(folder.file(QStringLiteral("rb.mdb"))));
    }

    // dbtxt gets its placeholder test.txt when a listing of its files shows none: entries that
    // are not a visible regular file (or a link to one) do not count, however many there are.
    void folders_data()
    {
        // holds is a comma list of what to put into dbtxt. "others" makes 50 each of hidden files,
        // folders, dangling links, links to a folder and FIFOs. withFile says whether a dive file
        // is among them, in which case no test.txt is expected.
        QTest::addColumn<QString>("holds");
        QTest::addColumn<bool>("withFile");
        QTest::newRow("empty dbtxt") << "" << false;
        QTest::newRow("dbtxt holds a dive") << "file" << true;
        QTest::newRow("a dive among many other entries") << "others,file" << true;
        QTest::newRow("a link to a dive") << "link" << true;
        QTest::newRow("hidden files only") << "hidden" << false;
        QTest::newRow("folders only") << "folder" << false;
        QTest::newRow("a link to nothing") << "dangling" << false;
        QTest::newRow("a link to a folder") << "folderlink" << false;
        QTest::newRow("a FIFO") << "fifo" << false;
        QTest::newRow("all but a dive") << "others" << false;
    }
    void folders()
    {
        // test.txt and every other program subfolder are removed first, so the run must both
        // decide on the placeholder and make the subfolders again. The links point into a
        // temporary folder outside the program folder, either to dive.txt or to a name that does
        // not exist there.
        QFETCH(QString, holds);
        QFETCH(bool, withFile);
        test::ProgramFolder folder;
        QDir dir(folder.path());
        dir.remove(QStringLiteral("dbtxt/test.txt"));
        for (const QString &sub : programSubfolders())
            if (sub != QLatin1String("dbtxt"))
                QDir(folder.file(sub)).removeRecursively();
        QTemporaryDir outside;
        QVERIFY(test::writeFile(outside.filePath(QStringLiteral("dive.txt")), "dive"));
        const QString dbtxt = folder.file(QStringLiteral("dbtxt/"));
        // For the "others" kind the loop index goes into each entry's name, so the 50 entries of a
        // kind do not collide. "file" and "link" each make a single ABCD1.txt.
        for (const QString &kind : holds.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const bool others = kind == QLatin1String("others");
            for (int i = 0; i < (others ? 50 : 1); ++i) {
                const QString n = QString::number(i);
                if (kind == QLatin1String("file"))
                    QVERIFY(test::writeFile(dbtxt + QStringLiteral("ABCD1.txt"), "dive"));
                if (kind == QLatin1String("link"))
                    QVERIFY(QFile::link(outside.filePath(QStringLiteral("dive.txt")), dbtxt + QStringLiteral("ABCD1.txt")));
                if (others || kind == QLatin1String("hidden"))
                    QVERIFY(test::writeFile(dbtxt + QStringLiteral(".hidden") + n, "dive"));
                if (others || kind == QLatin1String("folder"))
                    QVERIFY(dir.mkpath(dbtxt + QStringLiteral("folder") + n));
                if (others || kind == QLatin1String("dangling"))
                    QVERIFY(QFile::link(outside.filePath(QStringLiteral("missing")), dbtxt + QStringLiteral("dangling") + n));
                if (others || kind == QLatin1String("folderlink"))
                    QVERIFY(QFile::link(outside.path(), dbtxt + QStringLiteral("folderlink") + n));
                if (others || kind == QLatin1String("fifo"))
                    QCOMPARE(::mkfifo(QFile::encodeName(dbtxt + QStringLiteral("fifo") + n).constData(), 0600), 0);
            }
        }
        startRun();
        // test.txt is there exactly when no dive file was counted, and each subfolder was made
        // again whatever dbtxt held.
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
    // The backup is a copy of a log holding one marker ("start 7"), and the log is then removed.
    // Showing the main window asks whether to copy the backup. Yes loads the window over a log
    // with that one marker. No leaves rb.mdb missing, loads no main window and requests the
    // program's end.
    void missingLogOffer()
    {
        QFETCH(bool, yes);
        test::ProgramFolder folder;
        addMarker(7);
        QVERIFY(QFile::copy(folder.file(QStringLiteral("rb.mdb")), folder.file(QStringLiteral("backup.mdb"))));
        QVERIFY(QFile::remove(folder.file(QStringLiteral("rb.mdb"))));
        folder.dialogs().expectBox(
            QStringLiteral("Main Database not found, Would you like to duplicate from the backup database?"),
            yes ? MsgAnswer::Yes : MsgAnswer::No);
        windows().show(QStringLiteral("main"));
        QVERIFY(folder.dialogs().unexpected.isEmpty());
        QCOMPARE(folder.dialogs().boxes.size(), 1);
        // The title is compared exactly as the program writes it, and No is the box's default
        // button.
        QCOMPARE(folder.dialogs().boxes[0].title, QStringLiteral("Comfirmation"));
        QVERIFY(folder.dialogs().boxes[0].defaultNo);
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

    // With the backup a text file, Yes to the copy is followed by a second box saying it could not
    // be done. The log stays missing, yet the main window still loads.
    void missingLogWithoutUsableBackupIsReported()
    {
        test::ProgramFolder folder;
        QVERIFY(QFile::remove(folder.file(QStringLiteral("rb.mdb"))));
        test::writeFile(folder.file(QStringLiteral("backup.mdb")), "garbage");
        folder.dialogs().expectBox(
            QStringLiteral("Main Database not found, Would you like to duplicate from the backup database?"),
            MsgAnswer::Yes);
        folder.dialogs().expectBox(QStringLiteral("The backup database backup.mdb is missing or is not a "
                                                  "dive log database. rb.mdb could not be restored."));
        windows().show(QStringLiteral("main"));
        QVERIFY(folder.dialogs().unexpected.isEmpty());
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("rb.mdb"))));
        QVERIFY(isLoaded<MainWindow>());
    }

    // A QLockFile held in this process under the program's lock name plays the other copy, and
    // tryLock(0) takes it without waiting. Showing the main window then unloads it again, as
    // unload:main in the journal shows, and asks the program to end.
    void secondCopyUnloadsItself()
    {
        test::ProgramFolder folder;
        QLockFile other(programPath(QStringLiteral(".marlune.lock")));
        QVERIFY(other.tryLock(0));
        windows().show(QStringLiteral("main"));
        QVERIFY(!isLoaded<MainWindow>());
        QVERIFY(programEndRequested());
        QVERIFY(windows().journal().contains(QStringLiteral("unload:main")));
        QVERIFY(windows().loadedNames().isEmpty() || !windows().loadedNames().contains(QStringLiteral("main")));
    }

    // Any key on the splash, here A, ends the program before the wizard and before the
    // maintenance. That no backup.mdb exists afterwards shows that no maintenance ran.
    void keyOnSplashEndsProgram()
    {
        test::ProgramFolder folder;
        windows().show(QStringLiteral("frmSplash"));
        auto &splash = form<SplashWindow>();
        QTest::keyClick(&splash, Qt::Key_A);
        QVERIFY(!isLoaded<SplashWindow>());
        QVERIFY(programEndRequested());
        QVERIFY(!isLoaded<GettingStartedWindow>());
        // No maintenance ran.
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("backup.mdb"))));
    }

    // yes is the answer to the first box, and chosen is the file picked in the dialog that
    // follows, where empty means the dialog was cancelled. copied says whether rb.mdb was
    // replaced, and message is the second box expected, if any.
    void fixDatabase_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<QString>("message");
        QTest::newRow("No") << false << QString() << false << QString();
        QTest::newRow("a dive log") << true << "saved.mdb" << true << QString();
        // A name ending in .MDB is turned down without any box, and rb.mdb stays as it was.
        QTest::newRow("upper-case extension") << true << "old.MDB" << false << QString();
        QTest::newRow("cancelled") << true << QString() << false << QString();
        QTest::newRow("not a dive log") << true << "junk.mdb" << false
                                        << "The chosen file is not a dive log database. rb.mdb was not changed.";
        QTest::newRow("other database") << true << "other.mdb" << false
                                        << "The chosen file is not a dive log database. rb.mdb was not changed.";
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
            // saved.mdb gets one buddy row, so a copy of it onto rb.mdb shows as one marker.
            Database db(folder.file(QStringLiteral("saved.mdb")));
            db.execute(QStringLiteral("INSERT INTO buddy (buddy) VALUES ('restored')"));
        }
        QFile::copy(folder.file(QStringLiteral("saved.mdb")), folder.file(QStringLiteral("old.MDB")));
        test::writeFile(folder.file(QStringLiteral("junk.mdb")), "junk");
        // other.mdb is a real log without SERIALNO, so it opens as SQLite but is refused just like
        // junk.mdb.
        QFile::copy(folder.file(QStringLiteral("rb.mdb")), folder.file(QStringLiteral("other.mdb")));
        {
            Database db(folder.file(QStringLiteral("other.mdb")));
            db.execute(QStringLiteral("DROP TABLE SERIALNO"));
        }
        // The log's bytes from before, kept to show that every refused or cancelled choice leaves
        // the log untouched.
        const QByteArray before = test::readFile(folder.file(QStringLiteral("rb.mdb")));

        windows().show(QStringLiteral("frmSplash"));
        auto &splash = form<SplashWindow>();
        folder.dialogs().expectBox(
            QStringLiteral("Restore backup database file to fix database corruption. Note, most recent "
                           "planned dives willbe lost! Backup2.mdb is most recent backup file\r\n"
                           "Fix Database?"),
            yes ? MsgAnswer::Yes : MsgAnswer::No);
        // After Yes a file dialog follows. With No, neither the dialog nor a second box is
        // expected.
        if (yes)
            folder.dialogs().expectFile(chosen.isEmpty() ? QString() : folder.file(chosen));
        if (!message.isEmpty())
            folder.dialogs().expectBox(message);
        splash.Command1_Click();

        // pending() at 0 shows that every expected dialog was asked for. The splash timer keeps
        // running whether or not the log was replaced. Command1's back colour tells the outcome:
        // green after a copy, yellow otherwise.
        QVERIFY(folder.dialogs().unexpected.isEmpty());
        QCOMPARE(folder.dialogs().pending(), 0);
        QCOMPARE(folder.dialogs().boxes[0].title, QStringLiteral("Restore backup database"));
        QVERIFY(folder.dialogs().boxes[0].text.contains(
            QStringLiteral("Backup2.mdb is most recent backup file\r\nFix Database?")));
        QVERIFY(splash.Timer1->isActive());
        if (copied) {
            QCOMPARE(markers(folder.file(QStringLiteral("rb.mdb"))), 1);
            QCOMPARE(backColor(splash.Command1), QColor(0, 255, 0));
        } else {
            QCOMPARE(test::readFile(folder.file(QStringLiteral("rb.mdb"))), before);
            QCOMPARE(backColor(splash.Command1), QColor(255, 255, 0));
        }
    }

    // With getstarted at "Close", showing frmGetS loads the main window directly. Eight more
    // windows are then loaded, and closing the main window must unload them in a fixed order until
    // nothing is loaded and the program's end is requested.
    void shutdownOrder()
    {
        test::ProgramFolder folder;
        setGetstarted(QStringLiteral("Close"));
        windows().show(QStringLiteral("frmGetS"));
        QVERIFY(isLoaded<MainWindow>());
        // The viewer loaded on an empty dive log finds no gases for its dive.
        folder.dialogs().expectBox(QStringLiteral("Bad record. Use Delete to remove"));
        // The case runs no window's timer: on a busy machine the loading can outlast one (the
        // dive list's one-second "No dives" message), which would then fire inside the closing.
        auto holdTimers = [] {
            // Blocking signals keeps each timer from reaching its slot without stopping it. The
            // blocking is applied again after each form loads, since each form brings timers of
            // its own.
            for (const QString &name : windows().loadedNames()) {
                for (QTimer *timer : windows().loadedForm(name)->findChildren<QTimer *>())
                    timer->blockSignals(true);
            }
        };
        holdTimers();
        for (const char *name : {"PC_Link_1", "rbdetails", "rbmain", "rbinterface", "GasBlend",
                                 "frmTip", "frmAbout", "BlinkForm"}) {
            windows().form(QString::fromLatin1(name));
            holdTimers();
        }
        // Only what the closing does is compared, so the loads made during setup are cleared from
        // the journal.
        windows().journal().clear();
        // The details window and the viewer each leave a capture; the details window, showing
        // no stored dive, reports that its save found no row.
        folder.dialogs().expectBox(QStringLiteral("No current record."));
        form<MainWindow>().close();
        // main unloads first, then the other windows. rbdetails and rbinterface are each followed
        // by a brief load and unload of ScrSavForm1, and PC_Link_1 is loaded once more after
        // GasBlend before it unloads for good.
        const QStringList expected = {
            "unload:main", "unload:PC_Link_1", "unload:rbdetails", "load:ScrSavForm1",
            "unload:ScrSavForm1", "unload:rbmain", "unload:rbinterface", "load:ScrSavForm1",
            "unload:ScrSavForm1", "unload:GasBlend", "load:PC_Link_1", "unload:PC_Link_1",
            "unload:frmTip", "unload:frmAbout", "unload:BlinkForm"};
        QCOMPARE(windows().journal(), expected);
        QVERIFY(windows().loadedNames().isEmpty());
        QVERIFY(programEndRequested());
    }

    // A ReProg_Link window keeps the program alive: after the main window unloads itself,
    // ReProg_Link is still loaded and no end is requested.
    void reprogrammingWindowOutlivesShutdown()
    {
        test::ProgramFolder folder;
        setGetstarted(QStringLiteral("Close"));
        windows().show(QStringLiteral("frmGetS"));
        folder.dialogs().expectBox(QStringLiteral("CLOSE ALL OTHER PROGRAMS FOR MOST RELIABLE LINK. DO NOT USE MOUSE OR KEYBOARD WHEN UNIT IS PROGRAMMING."));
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
        // Choosing feet stores "Feet" and shows it in the menu title and the checked entry.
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
    // A log that does not open as one: each start asks, No ends the program, and neither the log
    // nor any backup changes, however often it starts.
    void unusableLogKeepsEveryBackup_data() { unusableKinds(); }
    // Nine good backups and one unusable log are set up. Every start must ask, and answering No
    // must end the program without touching any file.
    void unusableLogKeepsEveryBackup()
    {
        QFETCH(QString, kind);
        test::ProgramFolder folder;
        writeNineBackups();
        writeUnusableLog(kind, folder.file(QStringLiteral("rb.mdb")));
        const auto before = test::snapshot(folder.path());
        // Each of ten starts shows the question with rb.mdb.unusable-1 as the set-aside name,
        // since No sets nothing aside. Each start ends the program with no window left, and
        // resetProgramEnd lets the next start run.
        for (int start = 1; start <= 10; ++start) {
            windows().show(QStringLiteral("frmSplash"));
            folder.dialogs().expectBox(unusableQuestion(QStringLiteral("rb.mdb.unusable-1")),
                                       MsgAnswer::No);
            form<SplashWindow>().Timer1_Timer();
            QVERIFY(programEndRequested());
            QVERIFY(windows().loadedNames().isEmpty());
            resetProgramEnd();
        }
        QVERIFY(folder.dialogs().unexpected.isEmpty());
        QCOMPARE(folder.dialogs().boxes.size(), 10);
        const MsgBoxRequest &question = folder.dialogs().boxes.last();
        QCOMPARE(question.text, unusableQuestion(QStringLiteral("rb.mdb.unusable-1")));
        QCOMPARE(question.title, QStringLiteral("Dive log not usable"));
        QCOMPARE(question.buttons, MsgButtons::YesNo);
        // The whole folder, the log and all nine backups included, is byte for byte what it was
        // before the first start.
        QCOMPARE(test::snapshot(folder.path()), before);
    }

    // Reached without the question (as a later opening of the wizard is), the maintenance does not
    // rotate or copy a log that does not open as one either.
    void maintenanceLeavesBackupsOfUnusableLog_data() { unusableKinds(); }
    // Here the maintenance is reached directly, without the question, ten times over an unusable
    // log. The backups must stay as they were, and no compaction file may be left.
    void maintenanceLeavesBackupsOfUnusableLog()
    {
        QFETCH(QString, kind);
        QFETCH(bool, widens);
        test::ProgramFolder folder;
        writeNineBackups();
        writeUnusableLog(kind, folder.file(QStringLiteral("rb.mdb")));
        // Only the backups are compared because the log missing only SERIALNO is widened, so
        // rb.mdb itself changes in that row.
        const auto before = backupsOnly(test::snapshot(folder.path()));
        QCOMPARE(before.size(), 9);
        for (int start = 1; start <= 10; ++start) {
            // The four kinds without Profile and main give the TableDef box at every start, while
            // the widened kind gives none.
            if (!widens)
                folder.dialogs().expectBox(QString::fromLatin1(kTableDefBox));
            startRun();
        }
        QVERIFY(folder.dialogs().unexpected.isEmpty());
        QCOMPARE(folder.dialogs().boxes.size(), widens ? 0 : 10);
        for (const MsgBoxRequest &box : folder.dialogs().boxes)
            QCOMPARE(box.text, QString::fromLatin1(kTableDefBox));
        QCOMPARE(backupsOnly(test::snapshot(folder.path())), before);
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("rB2.mdb"))));
    }

    // backup.mdb is a text file and backup2.mdb an SQLite file without the tables. backup3.mdb and
    // backup4.mdb hold 3 and 4 markers, and the log is a truncated one. Answering Yes must restore
    // backup3.mdb, the first in the order backup.mdb, backup2.mdb, and so on that opens as a dive
    // log.
    void unusableLogYesRestoresNewestUsableBackup()
    {
        test::ProgramFolder folder;
        // The two newest generations do not open as dive logs; the third is the one to restore.
        writeLogWithMarkers(folder.file(QStringLiteral("backup3.mdb")), 3);
        writeLogWithMarkers(folder.file(QStringLiteral("backup4.mdb")), 4);
        writeUnusableLog(QStringLiteral("text file"), folder.file(QStringLiteral("backup.mdb")));
        writeUnusableLog(QStringLiteral("SQLite without the tables"),
                         folder.file(QStringLiteral("backup2.mdb")));
        writeUnusableLog(QStringLiteral("truncated"), folder.file(QStringLiteral("rb.mdb")));
        const QByteArray unusable = test::readFile(folder.file(QStringLiteral("rb.mdb")));
        // A file set aside at an earlier start keeps its name and bytes.
        QVERIFY(test::writeFile(folder.file(QStringLiteral("rb.mdb.unusable-1")), "earlier"));

        windows().show(QStringLiteral("frmSplash"));
        // Since rb.mdb.unusable-1 is already taken, the question offers the next free name,
        // rb.mdb.unusable-2.
        folder.dialogs().expectBox(unusableQuestion(QStringLiteral("rb.mdb.unusable-2")),
                                   MsgAnswer::Yes);
        folder.dialogs().expectBox(QStringLiteral(
            "rb.mdb was restored from backup3.mdb. The unusable file was kept as rb.mdb.unusable-2."));
        // Yes sets the damaged log aside under that name, keeping its bytes, and copies
        // backup3.mdb into place. The start then goes on to the wizard, since getstarted is Open
        // in a fresh folder.
        form<SplashWindow>().Timer1_Timer();

        QVERIFY(folder.dialogs().unexpected.isEmpty());
        QVERIFY(!programEndRequested());
        QVERIFY(isLoaded<GettingStartedWindow>());
        QCOMPARE(test::readFile(folder.file(QStringLiteral("rb.mdb.unusable-2"))), unusable);
        QCOMPARE(test::readFile(folder.file(QStringLiteral("rb.mdb.unusable-1"))), QByteArray("earlier"));
        // The restored log has backup3.mdb's 3 markers, and the maintenance that followed copied
        // them into backup.mdb.
        QCOMPARE(markers(folder.file(QStringLiteral("rb.mdb"))), 3);
        // The maintenance went on with the restored log: it was backed up.
        QCOMPARE(markers(folder.file(QStringLiteral("backup.mdb"))), 3);
    }

    // backup.mdb is empty, backup5.mdb is text, and no other generation exists. Yes is answered
    // but no backup opens, so a second box names the range searched and the program ends.
    void unusableLogWithoutUsableBackupEnds()
    {
        test::ProgramFolder folder;
        writeUnusableLog(QStringLiteral("empty"), folder.file(QStringLiteral("backup.mdb")));
        writeUnusableLog(QStringLiteral("text file"), folder.file(QStringLiteral("backup5.mdb")));
        writeUnusableLog(QStringLiteral("text file"), folder.file(QStringLiteral("rb.mdb")));
        const auto before = test::snapshot(folder.path());
        windows().show(QStringLiteral("frmSplash"));
        folder.dialogs().expectBox(unusableQuestion(QStringLiteral("rb.mdb.unusable-1")),
                                   MsgAnswer::Yes);
        folder.dialogs().expectBox(QStringLiteral(
            "None of the backups backup.mdb to backup9.mdb opens as a dive log, so rb.mdb cannot "
            "be restored. Marlune will end; every file stays as it is."));
        form<SplashWindow>().Timer1_Timer();
        QVERIFY(folder.dialogs().unexpected.isEmpty());
        QVERIFY(programEndRequested());
        QVERIFY(windows().loadedNames().isEmpty());
        // Nothing was set aside, so rb.mdb keeps its name and bytes, as do both damaged backups.
        QCOMPARE(test::snapshot(folder.path()), before);
    }

    // setAsideName offers the first numbered name not yet taken, starting at 1.
    void setAsideNameIsFree()
    {
        test::ProgramFolder folder;
        const QString log = folder.file(QStringLiteral("rb.mdb"));
        QCOMPARE(setAsideName(log), log + QStringLiteral(".unusable-1"));
        QVERIFY(test::writeFile(log + QStringLiteral(".unusable-1"), "kept"));
        // A dangling link is a name taken too.
        QVERIFY(QFile::link(folder.file(QStringLiteral("nowhere")), log + QStringLiteral(".unusable-2")));
        // .unusable-1 is a file and .unusable-2 a link to nothing, so the first free name is
        // .unusable-3. A name counts as taken even when the entry under it points nowhere.
        QCOMPARE(setAsideName(log), log + QStringLiteral(".unusable-3"));
    }

    // A second copy ends before it writes anything: no layout, no rotation, no compaction.
    void secondCopyTouchesNoFile()
    {
        // TIPOFDAY.TXT and the jpg folder are removed so that a layout, which would make them
        // again, cannot pass unseen. The lock is held as by another copy before the start.
        test::ProgramFolder folder;
        setGetstarted(QStringLiteral("Close"));
        writeNineBackups();
        // What a start would make again: a default file and a folder.
        QVERIFY(QFile::remove(folder.file(QStringLiteral("TIPOFDAY.TXT"))));
        QVERIFY(QDir(folder.file(QStringLiteral("jpg"))).removeRecursively());
        QLockFile other(programPath(QStringLiteral(".marlune.lock")));
        QVERIFY(other.tryLock(0));
        const auto before = test::snapshot(folder.path());

        // Ended, with no window and no box, and a folder equal to the snapshot: the start stopped
        // before any layout, rotation or compaction.
        QCOMPARE(startProgram(), StartOutcome::Ended);
        QVERIFY(windows().loadedNames().isEmpty());
        QVERIFY(folder.dialogs().boxes.isEmpty());
        QCOMPARE(test::snapshot(folder.path()), before);

        // Once the other copy has ended, the start goes on and holds the lock itself.
        other.unlock();
        // With the lock free, the start runs: the splash loads and the layout brings back
        // TIPOFDAY.TXT.
        QCOMPARE(startProgram(), StartOutcome::Running);
        QVERIFY(isLoaded<SplashWindow>());
        QVERIFY(QFile::exists(folder.file(QStringLiteral("TIPOFDAY.TXT"))));
        // A third lock on the same name fails, so the program now holds the lock. Asking again
        // from within the holder reports Alone.
        QLockFile third(programPath(QStringLiteral(".marlune.lock")));
        QVERIFY(!third.tryLock(0));
        QCOMPARE(takeInstanceLock(), InstanceCheck::Alone);
    }

    void unwritableFolderIsNamed_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("folder cannot be made") << "under a file";
        QTest::newRow("folder without write permission") << "read-only";
    }
    // Either MARLUNE_HOME points below a plain file, so the folder cannot be made, or the folder
    // is made read-only for its owner. The second row is skipped for the superuser. Both must end
    // the start with one critical box that names the folder, and with nothing written.
    void unwritableFolderIsNamed()
    {
        QFETCH(QString, how);
        test::ProgramFolder folder;
        QString home = folder.path();
        if (how == QLatin1String("under a file")) {
            QVERIFY(test::writeFile(folder.file(QStringLiteral("plainfile")), "x"));
            home = folder.file(QStringLiteral("plainfile/marlune"));
            qputenv("MARLUNE_HOME", QFile::encodeName(home));
        } else {
            if (geteuid() == 0)
                QSKIP("the superuser writes into a folder whatever its permissions say");
            QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
        }
        const auto before = test::snapshot(folder.path());
        folder.dialogs().expectBox(
            QStringLiteral("The program folder %1 cannot be written. Marlune keeps its dive log "
                           "and files there and cannot run without writing to it, so it will end "
                           "now.")
                .arg(home));
        const StartOutcome outcome = startProgram();
        // Permission and MARLUNE_HOME are set back before the checks, since a failing QCOMPARE
        // returns from the case at once and would leave them changed.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("MARLUNE_HOME", QFile::encodeName(folder.path()));
        QCOMPARE(outcome, StartOutcome::Failed);
        QVERIFY(folder.dialogs().unexpected.isEmpty());
        QCOMPARE(folder.dialogs().boxes.size(), 1);
        QCOMPARE(folder.dialogs().boxes[0].icon, MsgIcon::Critical);
        QVERIFY(windows().loadedNames().isEmpty());
        QCOMPARE(test::snapshot(folder.path()), before);
    }

    // Something else than a plain file under the lock's name (or under the name the lock takes
    // while it removes a lock left by a copy that crashed): the lock would read it through a link
    // or wait on a FIFO, so the start ends at once with a box that names it and says to remove
    // it. Nothing is laid out, and what stands there is left as it is.
    void lockThatIsNoFileIsNamed_data()
    {
        // name is the entry that stands in the way, what is how it is made, and kind is the words
        // the box uses for it. The last row keeps a stale plain lock and puts the FIFO under its
        // removal name.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << ".marlune.lock" << "fifo" << "a pipe (FIFO)";
        QTest::newRow("link to /dev/zero") << ".marlune.lock" << "zero" << "a link";
        QTest::newRow("link to a plain file") << ".marlune.lock" << "file link" << "a link";
        QTest::newRow("link to nothing") << ".marlune.lock" << "dangling" << "a link";
        QTest::newRow("folder") << ".marlune.lock" << "folder" << "a folder";
        QTest::newRow("stale lock, its removal name a FIFO") << ".marlune.lock.rmlock" << "fifo"
                                                             << "a pipe (FIFO)";
    }
    void lockThatIsNoFileIsNamed()
    {
        QFETCH(QString, name);
        QFETCH(QString, what);
        QFETCH(QString, kind);
        test::ProgramFolder folder;
        setGetstarted(QStringLiteral("Close"));
        // TIPOFDAY.TXT is removed so that a layout, which would make it again, cannot pass unseen.
        QVERIFY(QFile::remove(folder.file(QStringLiteral("TIPOFDAY.TXT"))));
        const QString path = folder.file(name);
        const QByteArray name8 = QFile::encodeName(path);
        if (what == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(name8.constData(), 0644), 0);
        } else if (what == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (what == QLatin1String("file link")) {
            QVERIFY(test::writeFile(folder.file(QStringLiteral("elsewhere")), "12\nmarlune\n\n"));
            QVERIFY(QFile::link(folder.file(QStringLiteral("elsewhere")), path));
        } else if (what == QLatin1String("dangling")) {
            QVERIFY(QFile::link(folder.file(QStringLiteral("nowhere")), path));
        } else {
            QVERIFY(QDir(folder.path()).mkdir(name));
        }
        // For the .rmlock row a plain lock is written holding the id of a process that has already
        // ended, then the program name and an empty line. The lock thus reads as one left by a
        // copy that no longer runs, which QLockFile removes by way of the .rmlock name.
        if (name != QLatin1String(".marlune.lock")) {
            // The lock of a copy that ended without removing it: its process no longer runs.
            QProcess ended;
            // The command true exits at once. Its id is read after it has started, and it no
            // longer runs once it has finished.
            ended.start(QStringLiteral("true"), {});
            QVERIFY(ended.waitForStarted(30000));
            const qint64 pid = ended.processId();
            QVERIFY(ended.waitForFinished(30000));
            QVERIFY(test::writeFile(folder.file(QStringLiteral(".marlune.lock")),
                                    QByteArray::number(pid) + "\nmarlune\n\n"));
        }
        folder.dialogs().expectBox(QStringLiteral(
            "The lock file %1 is %2, not a plain file. Marlune keeps its lock there so that no "
            "second copy works on the program folder at the same time, and cannot start while "
            "something else stands under that name, so it will end now. Remove %1 and start "
            "Marlune again.").arg(path, kind));
        QCOMPARE(startProgram(), StartOutcome::Failed);
        QVERIFY(folder.dialogs().unexpected.isEmpty());
        QCOMPARE(folder.dialogs().boxes.size(), 1);
        QCOMPARE(folder.dialogs().boxes[0].icon, MsgIcon::Critical);
        QVERIFY(windows().loadedNames().isEmpty());
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("TIPOFDAY.TXT"))));
        struct stat info {};
        // lstat does not follow links, so it reports the entry itself: still a FIFO, a folder or a
        // link, just as it was made.
        QCOMPARE(::lstat(name8.constData(), &info), 0);
        QCOMPARE(S_ISFIFO(info.st_mode), what == QLatin1String("fifo"));
        QCOMPARE(S_ISDIR(info.st_mode), what == QLatin1String("folder"));
        QCOMPARE(S_ISLNK(info.st_mode), what != QLatin1String("fifo") && what != QLatin1String("folder"));
    }

    // A read-only log is backed up, but never compacted or replaced by a writable file.
    void readOnlyLogIsNotCompacted()
    {
        // The first run makes the backups, so the second is a later start. The log gets a marker
        // and then loses write permission for everyone.
        test::ProgramFolder folder;
        startRun();
        addMarker(1);
        const QString log = folder.file(QStringLiteral("rb.mdb"));
        const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(log, readOnly));
        const QByteArray before = test::readFile(log);
        folder.dialogs().expectBox(
            QStringLiteral("The dive log %1 is read-only. It was backed up but not compacted, and "
                           "no change can be stored in it until it can be written.")
                .arg(log));
        // This start copies the read-only log into backup.mdb and reports once that it is
        // read-only. It does not compact the log, so neither its bytes, nor its mode, nor any
        // rB2.mdb change.
        startRun();
        QVERIFY(folder.dialogs().unexpected.isEmpty());
        QCOMPARE(folder.dialogs().boxes.size(), 1);
        QCOMPARE(test::readFile(log), before);
        QCOMPARE(modeOf(log), readOnly);
        QCOMPARE(test::readFile(folder.file(QStringLiteral("backup.mdb"))), before);
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("rB2.mdb"))));
        QFile::setPermissions(log, readOnly | QFile::WriteOwner);
    }

    // A log marked read-only is opened read-only by every connection the program makes on it:
    // the start-up's, the dashboard's refresh and the dive list's. None can change it, whoever
    // runs the program (the superuser included).
    void readOnlyLogRefusesChangesOnEveryConnection()
    {
        test::ProgramFolder folder;
        setGetstarted(QStringLiteral("Close"));
        startRun();
        const QString log = folder.file(QStringLiteral("rb.mdb"));
        QVERIFY(QFile::setPermissions(log, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray before = test::readFile(log);
        // Returns true only when writing through app().db(), the program's current connection,
        // throws DbError. Each check below thus tests whichever connection the step before it left
        // open.
        const auto refused = [] {
            try {
                app().db().execute(QStringLiteral("INSERT INTO buddy (buddy) VALUES ('written')"));
            } catch (const DbError &) {
                return true;
            }
            return false;
        };
        folder.dialogs().expectBox(
            QStringLiteral("The dive log %1 is read-only. It was backed up but not compacted, and "
                           "no change can be stored in it until it can be written.")
                .arg(log));
        // Clearing MainWindowLoaded makes showing frmGetS run the start-up maintenance again,
        // which reports the read-only log once. With getstarted at "Close", the main window then
        // loads directly.
        app().MainWindowLoaded = false;
        windows().show(QStringLiteral("frmGetS"));
        MainWindow &main = form<MainWindow>();
        // The main window's timers are stopped so each connection below is opened only by the
        // explicit call that comes before its check.
        for (QTimer *t : {main.Timer1, main.Timer2, main.Timer3, main.Timer4})
            t->stop();
        // The main window's loading ends with the dashboard's refresh.
        QVERIFY(refused());
        // Timer4_Timer loads the dive list rbmain, UpdateDashboard is the dashboard's refresh, and
        // openDiveLog is the program's own opening of the log. After each of them the write is
        // refused, and the file's bytes never change.
        main.Timer4_Timer();
        QVERIFY(windows().isLoaded(QStringLiteral("rbmain")));
        QVERIFY(refused());
        main.UpdateDashboard();
        QVERIFY(refused());
        app().openDiveLog();
        QVERIFY(refused());
        app().closeDiveDatabase();
        QVERIFY(folder.dialogs().unexpected.isEmpty());
        QCOMPARE(test::readFile(log), before);
        QFile::setPermissions(log, QFile::ReadOwner | QFile::WriteOwner);
    }

    // A backup that cannot be made leaves every generation as it was and says so: the copy is
    // written before any generation moves.
    void failedBackupKeepsEveryGeneration_data()
    {
        // inTheWay is the name a folder is put under, reason is the system's error text the box
        // must quote, and readOnly also makes the log read-only. The first two rows block the new
        // copy itself, and the last blocks the name the oldest generation is moved to.
        QTest::addColumn<QString>("inTheWay");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("copy cannot be written") << "backup.mdb.part" << "File exists" << false;
        QTest::newRow("copy cannot be written, read-only log")
            << "backup.mdb.part" << "File exists" << true;
        QTest::newRow("oldest generation cannot be set aside")
            << "backup9.mdb.old" << "Is a directory" << false;
    }
    void failedBackupKeepsEveryGeneration()
    {
        QFETCH(QString, inTheWay);
        QFETCH(QString, reason);
        QFETCH(bool, readOnly);
        test::ProgramFolder folder;
        startRun();
        writeNineBackups();
        const QString log = folder.file(QStringLiteral("rb.mdb"));
        // Any file already under that name is removed, and a folder holding a file is made in its
        // place, so the backup step cannot write there.
        const QString blocker = folder.file(inTheWay);
        QFile::remove(blocker);
        QVERIFY(QDir().mkpath(blocker + QStringLiteral("/kept")));
        if (readOnly)
            QVERIFY(QFile::setPermissions(log, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // The nine generations from before; the failed start must leave each of them byte for byte
        // as it was.
        const auto before = backupsOnly(test::snapshot(folder.path()));
        folder.dialogs().expectBox(
            QStringLiteral("The dive log %1 could not be backed up: %2 could not be written (%3). "
                           "Every earlier backup was left as it was.")
                .arg(log, blocker, reason));
        if (readOnly)
            folder.dialogs().expectBox(
                QStringLiteral("The dive log %1 is read-only. It was backed up but not compacted, "
                               "and no change can be stored in it until it can be written.")
                    .arg(log));
        startRun();
        QVERIFY(folder.dialogs().unexpected.isEmpty());
        QCOMPARE(folder.dialogs().boxes.size(), readOnly ? 2 : 1);
        // The backup's box comes first, with the exclamation icon, and in the read-only row the
        // read-only box follows it.
        QCOMPARE(folder.dialogs().boxes.first().icon, MsgIcon::Exclamation);
        QCOMPARE(backupsOnly(test::snapshot(folder.path())), before);

        // Once the way is clear, the next start makes the generation.
        QVERIFY(QDir(blocker).removeRecursively());
        // In the read-only row this start reports the log again, with the same text as the last
        // box.
        if (readOnly)
            folder.dialogs().expectBox(folder.dialogs().boxes.last().text);
        // With the way clear, backup.mdb becomes a copy of the log. The earlier backup.mdb with 1
        // marker moves to backup2.mdb, and backup8.mdb with 8 moves to backup9.mdb, while the old
        // backup9.mdb with 9 is dropped. Neither blocked name is left behind.
        startRun();
        QCOMPARE(folder.dialogs().boxes.size(), readOnly ? 3 : 1);
        QCOMPARE(test::readFile(folder.file(QStringLiteral("backup.mdb"))), test::readFile(log));
        QCOMPARE(markers(folder.file(QStringLiteral("backup2.mdb"))), 1);
        QCOMPARE(markers(folder.file(QStringLiteral("backup9.mdb"))), 8);
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("backup.mdb.part"))));
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("backup9.mdb.old"))));
        QFile::setPermissions(log, QFile::ReadOwner | QFile::WriteOwner);
    }

    // Each table's widening is one transaction: a failure part way adds no field at all.
    void wideningIsAllOrNothing_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("fields");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("clash");
        QTest::newRow("main") << "main" << 24 << "DiveID" << "dbtxtname25";
        QTest::newRow("Profile") << "Profile" << 2 << "item" << "item3";
    }
    // main is made with 24 fields, the last named dbtxtname25, so the widening adds dbtxtname24
    // and then clashes. Profile is made with item and item3, so item2 is added before item3
    // clashes. In both rows the start aborts with the TableDef box, and the field list is as
    // before, so the first addition was undone as well.
    void wideningIsAllOrNothing()
    {
        QFETCH(QString, table);
        QFETCH(int, fields);
        QFETCH(QString, first);
        QFETCH(QString, clash);
        test::ProgramFolder folder;
        // The field the widening adds second is there already under its name.
        rebuildTable(table, fields, first, clash);
        const QStringList before = fieldNames(table);
        folder.dialogs().expectBox(QString::fromLatin1(kTableDefBox));
        app().MainWindowLoaded = true;
        QCOMPARE(runStartupMaintenance(), WizardDecision::Aborted);
        QVERIFY(folder.dialogs().unexpected.isEmpty());
        QCOMPARE(fieldNames(table), before);
    }

    // The new log is written in one transaction, and each widening in one more.
    void schemaAndWideningWriteOnce()
    {
        // A fresh log reads 1, the single transaction that wrote its tables. widenTables runs on
        // the log app() has open, and the counter reads 3 after it, one more for each of the two
        // tables it widens.
        test::ProgramFolder folder;
        const QString log = folder.file(QStringLiteral("rb.mdb"));
        QCOMPARE(changeCounter(log), 1u);
        app().openDiveLog();
        QVERIFY(widenTables());
        app().closeDiveDatabase();
        QCOMPARE(changeCounter(log), 3u);
        QCOMPARE(fieldNames(QStringLiteral("Profile")).size(), 50);
        QCOMPARE(fieldNames(QStringLiteral("main")).size(), 27);
    }

    // After a start the log holds five non-unique lookup indexes, and lookupIndexNames names as
    // many. Lookups written in other letter cases use them, two dives may share DiveID and
    // Startcode, and a dropped index is made again at the next start.
    void lookupIndexes()
    {
        test::ProgramFolder folder;
        startRun();
        Database db(programPath(QStringLiteral("rb.mdb")));
        const auto indexes = [&db] {
            QStringList found;
            QSqlQuery q(db.connection());
            q.exec(QStringLiteral("SELECT m.name, m.tbl_name, i.name, l.\"unique\" FROM sqlite_master m, "
                                  "pragma_index_info(m.name) i, pragma_index_list(m.tbl_name) l "
                                  "WHERE m.type = 'index' AND l.name = m.name ORDER BY m.name"));
            while (q.next())
                found << QStringLiteral("%1 %2(%3) unique=%4")
                             .arg(q.value(0).toString(), q.value(1).toString(),
                                  q.value(2).toString(), q.value(3).toString());
            return found;
        };
        const QStringList expected = {"GAS_DiveID GAS(diveid) unique=0",
                                      "buddylist_diveid buddylist(diveid) unique=0",
                                      "main_DiveID main(DiveID) unique=0",
                                      "main_Startcode main(Startcode) unique=0",
                                      "tissue_DiveID tissue(diveid) unique=0"};
        QCOMPARE(indexes(), expected);
        QCOMPARE(lookupIndexNames().size(), 5);

        // The program's statements find their rows through them, whatever the case.
        const auto plan = [&db](const QString &sql) {
            // EXPLAIN QUERY PLAN gives its description in column 3, and the descriptions are
            // joined so a check can look for an index name anywhere in the plan.
            QSqlQuery q(db.connection());
            q.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
            QString text;
            while (q.next())
                text += q.value(3).toString();
            return text;
        };
        // The table and column names are written in other cases than in the index definitions.
        // SQLite matches names without regard to case, so each lookup still goes through its
        // index.
        QVERIFY(plan(QStringLiteral("SELECT * FROM MAIN  where DiveID = 'd0000001' ")).contains(QStringLiteral("main_DiveID")));
        QVERIFY(plan(QStringLiteral("SELECT * FROM main WHERE startcode = '1' ")).contains(QStringLiteral("main_Startcode")));
        QVERIFY(plan(QStringLiteral("SELECT * FROM GAS  WHERE DiveID = 'D0000001'")).contains(QStringLiteral("GAS_DiveID")));

        // Two dives may share an identifier and a start code.
        for (int i = 0; i < 2; ++i)
            db.execute(QStringLiteral("INSERT INTO main (DiveID, Startcode) VALUES (?, ?)"),
                       {QStringLiteral("D0000001"), QStringLiteral("140000000")});

        // A missing index is made again at the next start; the others are not touched.
        db.execute(QStringLiteral("DROP INDEX tissue_DiveID"));
        // The test's connection is closed before the start, and a new connection counts the
        // indexes afterwards: five again, the dropped one included.
        db.close();
        startRun();
        Database again(programPath(QStringLiteral("rb.mdb")));
        QSqlQuery q(again.connection());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 5);
    }
};

// QTEST_MAIN makes the application object and runs each private slot in turn, once for every row
// of its _data slot where there is one.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
