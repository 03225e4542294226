// The dive log: identifiers, the counter, device time, and the database layer on real files.
#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "common/StoredDate.h"
#include "platform/Database.h"
#include "store/DiveLog.h"
#include "support/Fixture.h"

#include <QFile>
#include <QTest>
#include <stdexcept>

using namespace marlune;

// Slots that touch the database first create a test::ProgramFolder and then open the dive log
// through app(). identifierRule, deviceTime and deviceTimeRefusesText use no folder; they work
// only on free functions and on the StartTime and FinishTime fields of app().
class TestDiveLog : public QObject {
    Q_OBJECT

    static QVariant serialNo()
    {
        // Reads serial_no from the first SERIALNO row through the connection held by app(), so the
        // dive log must already be open. A null result means the counter was never written.
        Recordset r;
        r.open(app().db(), QStringLiteral("SELECT * FROM SERIALNO"));
        r.moveFirst();
        return r.value(QStringLiteral("serial_no"));
    }

private slots:
    // Each row pairs a stored counter value with the identifier that nextDiveId must derive from
    // it. For example, "carry" turns D0000099 into D0000100: the digits go up by one and are
    // padded back to seven.
    void identifierRule_data()
    {
        QTest::addColumn<QVariant>("serial");
        QTest::addColumn<QString>("next");
        // A null counter and an empty-string counter are distinct cases. Null yields D0000002,
        // while empty yields D0000001, the same as a counter of D0000000.
        QTest::newRow("null") << QVariant() << "D0000002";
        QTest::newRow("empty") << QVariant(QString()) << "D0000001";
        QTest::newRow("zero") << QVariant("D0000000") << "D0000001";
        QTest::newRow("nine") << QVariant("D0000009") << "D0000010";
        QTest::newRow("carry") << QVariant("D0000099") << "D0000100";
        QTest::newRow("seven digits") << QVariant("D1234566") << "D1234567";
        QTest::newRow("overflow") << QVariant("D9999999") << "10000000";
        // A value that is not D followed by digits, whether eight bare digits or letters, restarts
        // the sequence at D0000001.
        QTest::newRow("eight digits") << QVariant("10000000") << "D0000001";
        QTest::newRow("not a number") << QVariant("Dabc") << "D0000001";
    }
    // nextDiveId is checked alone, with no database, so the rule stays separate from how the
    // counter is stored.
    void identifierRule()
    {
        QFETCH(QVariant, serial);
        QFETCH(QString, next);
        QCOMPARE(nextDiveId(serial), next);
    }

    // On a fresh log the counter is null, so the first record gets D0000002, matching the "null"
    // row above. The next record gets D0000003, and SERIALNO then holds the last identifier
    // issued, not the next one.
    void freshLogIssuesD0000002ThenCounts()
    {
        test::ProgramFolder folder;
        app().openDiveLog();
        QVERIFY(serialNo().isNull());
        // NewDiveRecord returns the new identifier and also sets app().CurrentDiveID to it.
        QCOMPARE(NewDiveRecord(QStringLiteral("V3.02")), QStringLiteral("D0000002"));
        QCOMPARE(app().CurrentDiveID, QStringLiteral("D0000002"));
        QCOMPARE(NewDiveRecord(QStringLiteral("V3.02")), QStringLiteral("D0000003"));
        QCOMPARE(serialNo().toString(), QStringLiteral("D0000003"));

        // Ordering by DiveID puts D0000002 first. Only DiveID and version are filled in, so other
        // columns such as Location stay null.
        Recordset r;
        r.open(app().db(), QStringLiteral("SELECT * FROM main order by DiveID "));
        QCOMPARE(r.recordCount(), 2);
        r.moveFirst();
        QCOMPARE(r.text(QStringLiteral("DIVEID")), QStringLiteral("D0000002"));
        QCOMPARE(r.text(QStringLiteral("version")), QStringLiteral("V3.02"));
        QVERIFY(r.value(QStringLiteral("Location")).isNull());
    }

    void resyncFollowsHighestStoredDive()
    {
        test::ProgramFolder folder;
        app().openDiveLog();
        // UpdateSerialNo rebuilds the counter from the dives stored in main. With no dives it
        // writes D0000000, so the next record is D0000001.
        UpdateSerialNo();
        QCOMPARE(serialNo().toString(), QStringLiteral("D0000000"));
        QCOMPARE(NewDiveRecord(QStringLiteral("v")), QStringLiteral("D0000001"));
        NewDiveRecord(QStringLiteral("v"));
        NewDiveRecord(QStringLiteral("v"));
        // The newest dive goes; the next one receives its identifier again.
        app().db().execute(QStringLiteral("DELETE FROM main WHERE DiveID = ?"),
                           {QStringLiteral("D0000003")});
        // After D0000003 is deleted, the highest stored dive is D0000002. The counter drops back
        // to it, and D0000003 is issued again.
        UpdateSerialNo();
        QCOMPARE(serialNo().toString(), QStringLiteral("D0000002"));
        QCOMPARE(NewDiveRecord(QStringLiteral("v")), QStringLiteral("D0000003"));
    }

    void oneFieldUpdateTouchesOnlyItsDive()
    {
        test::ProgramFolder folder;
        app().openDiveLog();
        NewDiveRecord(QStringLiteral("v"));
        const QString first = app().CurrentDiveID;
        NewDiveRecord(QStringLiteral("v"));
        // The identifier is padded with spaces on both sides and the field name is upper case. The
        // test expects the first dive's row to be found anyway and read back under the name
        // MaxDepth.
        updateDiveField(QStringLiteral("  ") + first + QStringLiteral(" "), QStringLiteral("MAXDEPTH"),
                        QStringLiteral("0045.1"));
        Recordset r;
        r.open(app().db(), QStringLiteral("SELECT * FROM MAIN order by DiveID "));
        r.moveFirst();
        QCOMPARE(r.text(QStringLiteral("MaxDepth")), QStringLiteral("0045.1"));
        // The second dive's MaxDepth stays null, which shows the update matched exactly one row.
        r.moveNext();
        QVERIFY(r.value(QStringLiteral("MaxDepth")).isNull());
        // A dive without a row is an error for the caller, not a silent no-op.
        QVERIFY_THROWS_EXCEPTION(DbError, updateDiveField(QStringLiteral("D9999999"),
                                                          QStringLiteral("MaxDepth"),
                                                          QStringLiteral("1")));
    }

    void deviceTime_data()
    {
        // Seconds are counted from Dec/31/1991 00:00:00. For example, 86400 * 60 = 5184000 s is 60
        // days: Jan/01 is day 1, Jan/31 is day 31, and day 60 lands on Feb/29/1992, the leap day.
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << "0" << "Dec/31/1991 00:00:00";
        QTest::newRow("day less a second") << "86399" << "Dec/31/1991 23:59:59";
        QTest::newRow("one day") << "86400" << "Jan/01/1992 00:00:00";
        QTest::newRow("1996") << "140000000" << "Jun/07/1996 08:53:20";
        QTest::newRow("finish fallback") << "150000000" << "Oct/01/1996 02:40:00";
        QTest::newRow("leap day") << QString::number(86400 * 60) << "Feb/29/1992 00:00:00";
    }
    // The same conversion is reached three ways: deviceTimeText returns the text, while
    // ConvertStartTime and ConvertFinishTime rewrite app().StartTime and app().FinishTime in
    // place. All three must give the same result.
    void deviceTime()
    {
        QFETCH(QString, seconds);
        QFETCH(QString, text);
        QCOMPARE(deviceTimeText(seconds), text);
        app().StartTime = seconds;
        ConvertStartTime();
        QCOMPARE(app().StartTime, text);
        app().FinishTime = seconds;
        ConvertFinishTime();
        QCOMPARE(app().FinishTime, text);
    }

    // Input that is not a number, or that overflows the calendar, throws std::invalid_argument.
    // The field keeps its original text, so a caller that catches the error still has the raw
    // value.
    void deviceTimeRefusesText()
    {
        app().StartTime = QStringLiteral("12ab");
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ConvertStartTime());
        QCOMPARE(app().StartTime, QStringLiteral("12ab"));
        // Digits run together from two lines overflow the calendar: an error, not a date.
        app().FinishTime = QStringLiteral("150000000150000000");
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ConvertFinishTime());
        QCOMPARE(app().FinishTime, QStringLiteral("150000000150000000"));
    }

    // Constructing a Database on a missing path throws DbError and must not leave an empty file
    // behind. A 4096-byte file of 'x' is refused the same way.
    void openingMissingFileNeverCreatesIt()
    {
        test::ProgramFolder folder;
        const QString missing = folder.file(QStringLiteral("nothere.mdb"));
        QVERIFY_THROWS_EXCEPTION(DbError, Database db(missing));
        QVERIFY(!QFile::exists(missing));
        // A file that is not a database is refused too.
        test::writeFile(folder.file(QStringLiteral("junk.mdb")), QByteArray(4096, 'x'));
        QVERIFY_THROWS_EXCEPTION(DbError, Database db(folder.file(QStringLiteral("junk.mdb"))));
        // holdsTables returns false for a file that is not a database. It returns true for the
        // installed rb.mdb even though the table names are given in a different case.
        QVERIFY(!Database::holdsTables(folder.file(QStringLiteral("junk.mdb")),
                                       {QStringLiteral("main")}));
        QVERIFY(Database::holdsTables(programPath(QStringLiteral("rb.mdb")),
                                      {QStringLiteral("MAIN"), QStringLiteral("serialno")}));
    }

    // Identifier values, column names and table names all match regardless of case. Here the
    // lower-case d0000001 finds the row stored as D0000001.
    void namesAndTextIgnoreCase()
    {
        test::ProgramFolder folder;
        app().openDiveLog();
        Database &db = app().db();
        db.execute(QStringLiteral("INSERT INTO main (DiveID, Location) VALUES (?, ?)"),
                   {QStringLiteral("D0000001"), QStringLiteral("Blue Hole")});
        Recordset r;
        r.open(db, QStringLiteral("SELECT * FROM MAIN  where DiveID = ? "), {QStringLiteral("d0000001")});
        QCOMPARE(r.recordCount(), 1);
        QCOMPARE(r.text(QStringLiteral("location")), QStringLiteral("Blue Hole"));
        // In main, the column at index 4 is Location, so access by index and by name reach the
        // same value.
        QCOMPARE(r.text(4), QStringLiteral("Blue Hole"));
        QCOMPARE(r.fieldName(4), QStringLiteral("Location"));
        // A value holding a quote is data, not statement text.
        const QString quoted = QStringLiteral("O'Neill's Reef'); DROP TABLE main; --");
        r.edit();
        r.setValue(QStringLiteral("Location"), quoted);
        r.update();
        r.open(db, QStringLiteral("SELECT * FROM main WHERE Location = ?"), {quoted});
        QCOMPARE(r.recordCount(), 1);
        QVERIFY(db.hasTable(QStringLiteral("main")));
    }

    void recordsetEditsAddsAndDeletes()
    {
        test::ProgramFolder folder;
        app().openDiveLog();
        Database &db = app().db();
        Recordset r;
        r.open(db, QStringLiteral("SELECT * FROM buddy "));
        // On an empty table eof and bof are both true, and edit throws DbError because there is no
        // current row.
        QVERIFY(r.eof() && r.bof());
        QVERIFY_THROWS_EXCEPTION(DbError, r.edit());
        for (const char *name : {"Ann", "Bob", "Cid"}) {
            // addNew, setValue and update together append one row per name.
            r.addNew();
            r.setValue(QStringLiteral("buddy"), QString::fromLatin1(name));
            r.update();
        }
        r.open(db, QStringLiteral("SELECT * FROM buddy "));
        QCOMPARE(r.recordCount(), 3);
        r.moveFirst();
        // moveFirst then moveNext stands on the second row inserted. After deleteCurrent, a count
        // for lower-case "bob" returns 0, which also shows the comparison ignores case.
        r.moveNext();
        r.deleteCurrent();
        r.open(db, QStringLiteral("SELECT COUNT(*) FROM buddy  WHERE BUDDY = ?"), {QStringLiteral("bob")});
        QCOMPARE(r.value(0).toInt(), 0);
        QVERIFY_THROWS_EXCEPTION(DbError, r.edit());   // a count is not updatable
        r.open(db, QStringLiteral("SELECT * FROM buddy "));
        // moveLast stands on Cid. moveNext then goes past the end, after which eof is true and
        // reading a value throws DbError.
        r.moveLast();
        QCOMPARE(r.text(0), QStringLiteral("Cid"));
        r.moveNext();
        QVERIFY(r.eof());
        QVERIFY_THROWS_EXCEPTION(DbError, r.value(0));
    }

    void dateSortOrdersByTime()
    {
        test::ProgramFolder folder;
        app().openDiveLog();
        Database &db = app().db();
        // Dates are stored as text in Mon/DD/YYYY hh:mm:ss form. Sorted as plain text, Apr < Dec <
        // Jan, but the expected order is by time: Dec/31/1995, Apr/01/1996, Jan/05/1997 09:59:59,
        // Jan/05/1997 10:00:00.
        const QStringList dates = {QStringLiteral("Jan/05/1997 10:00:00"),
                                   QStringLiteral("Apr/01/1996 09:00:00"),
                                   QStringLiteral("Jan/05/1997 09:59:59"),
                                   QStringLiteral("Dec/31/1995 23:00:00")};
        for (int i = 0; i < dates.size(); ++i)
            db.execute(QStringLiteral("INSERT INTO main (DiveID, startdate) VALUES (?, ?)"),
                       {QStringLiteral("D000000%1").arg(i + 1), dates.at(i)});
        Recordset r;
        r.open(db, QStringLiteral("SELECT * FROM MAIN  order by Startdate "));
        QStringList order;
        for (r.moveFirst(); !r.eof(); r.moveNext())
            order << r.text(QStringLiteral("startdate"));
        QCOMPARE(order, (QStringList{dates[3], dates[1], dates[2], dates[0]}));
        // The sorted set stays updatable.
        r.moveLast();
        r.edit();
        r.setValue(QStringLiteral("site"), QStringLiteral("latest"));
        r.update();
        r.open(db, QStringLiteral("SELECT * FROM main WHERE site = ?"), {QStringLiteral("latest")});
        QCOMPARE(r.text(QStringLiteral("DiveID")), QStringLiteral("D0000001"));
    }

    void transactionIsAllOrNothing()
    {
        test::ProgramFolder folder;
        app().openDiveLog();
        Database &db = app().db();
        // The row inserted inside the transaction must be gone after rollback, leaving the count
        // at 0.
        db.beginTransaction();
        db.execute(QStringLiteral("INSERT INTO buddy (buddy) VALUES (?)"), {QStringLiteral("x")});
        db.rollback();
        Recordset r;
        r.open(db, QStringLiteral("SELECT COUNT(*) FROM buddy "));
        QCOMPARE(r.value(0).toInt(), 0);
    }
};

QTEST_MAIN(TestDiveLog)
#include "tst_divelog.moc"
