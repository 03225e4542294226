// The dive log: identifiers, the counter, device time, and the database layer on real files.
#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "common/StoredDate.h"
#include "platform/Database.h"
#include "store/DiveLog.h"
#include "store/Maintenance.h"
#include "store/RecordChecks.h"
#include "support/EngineRows.h"
#include "support/Fixture.h"
#include "viewer/ViewerDive.h"

#include <QFile>
#include <functional>
#include <map>
#include <memory>
#include <QTest>
#include <stdexcept>

using namespace marlune;

// Most slots make a test::ProgramFolder and call app().openDiveLog() before they use app().db().
// The device-time slots work only on the strings in app().
class TestDiveLog : public QObject {
    Q_OBJECT

    static QVariant serialNo()
    {
        // Returns serial_no from the first SERIALNO row as it is stored, so a log that has never
        // issued an identifier reads as Null.
        Recordset r;
        r.open(app().db(), QStringLiteral("SELECT * FROM SERIALNO"));
        r.moveFirst();
        return r.value(QStringLiteral("serial_no"));
    }

    // Stores the dives (DiveID, startdate) of `ids` and `dates`, the whole list `repeat` times.
    static void storeDives(const QVariantList &ids, const QVariantList &dates, int repeat = 1)
    {
        // All inserts, repeats included, run in one Transaction and are committed once at the end.
        // transactionGuard shows that leaving without commit keeps none of them.
        Database &db = app().db();
        Transaction transaction(db);
        for (int r = 0; r < repeat; ++r)
            for (qsizetype i = 0; i < ids.size(); ++i)
                db.execute(QStringLiteral("INSERT INTO main (DiveID, startdate) VALUES (?, ?)"),
                           {ids.at(i), dates.at(i)});
        transaction.commit();
    }

    // The field of the last row of the whole table read in the order `sql` sorts by: what the
    // counter and the dashboard took before they read one row. Null when the table is empty.
    static QVariant lastOfWholeTable(const QString &sql, const QString &field)
    {
        // Reads every row the statement returns, moves to the last one and returns its field as
        // text. When there are no rows it returns Null without moving.
        Recordset all;
        all.open(app().db(), sql);
        if (all.recordCount() == 0)
            return {};
        all.moveLast();
        return all.text(field);
    }

private slots:
    // The rows fit one rule. The last seven characters are read as a number with any fraction cut
    // off, and one is added. The sum is written as D plus seven zero-padded digits when it fits,
    // and bare otherwise. So "10000000" keeps only "0000000" and gives D0000001, and "D9999999"
    // gives a bare 10000000. A Null serial is the one exception and gives D0000002.
    void identifierRule_data()
    {
        QTest::addColumn<QVariant>("serial");
        QTest::addColumn<QString>("next");
        QTest::newRow("null") << QVariant() << "D0000002";
        QTest::newRow("empty") << QVariant(QString()) << "D0000001";
        QTest::newRow("zero") << QVariant("D0000000") << "D0000001";
        QTest::newRow("nine") << QVariant("D0000009") << "D0000010";
        QTest::newRow("carry") << QVariant("D0000099") << "D0000100";
        QTest::newRow("seven digits") << QVariant("D1234566") << "D1234567";
        QTest::newRow("overflow") << QVariant("D9999999") << "10000000";
        QTest::newRow("eight digits") << QVariant("10000000") << "D0000001";
        QTest::newRow("not a number") << QVariant("Dabc") << "D0000001";
        // Seven characters holding more than 64 bits: the sum's digits, never a wrapped one.
        QTest::newRow("9.9e300") << QVariant("D9.9e300")
                                 << QString::number(9.9e300, 'f', 0);
        QTest::newRow("9e18") << QVariant("9e18") << "9000000000000000001";
        QTest::newRow("-9e18") << QVariant("-9e18") << "-8999999999999999999";
        QTest::newRow("fraction cut") << QVariant("0001.5") << "D0000002";
    }
    void identifierRule()
    {
        QFETCH(QVariant, serial);
        QFETCH(QString, next);
        QCOMPARE(nextDiveId(serial), next);
    }
    // Beyond a double there is no sum: an overflow for the caller, never an identifier.
    void identifierBeyondADouble()
    {
        // The last seven characters, "9e99999", stand for a number larger than any double, so
        // nextDiveId throws std::overflow_error.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, nextDiveId(QVariant("D9e99999")));
    }

    // A fresh log has a Null counter, so the first new dive gets D0000002, as in the "null" row.
    // That identifier becomes CurrentDiveID, and the counter stores each identifier as it is
    // issued.
    void freshLogIssuesD0000002ThenCounts()
    {
        test::ProgramFolder folder;
        app().openDiveLog();
        QVERIFY(serialNo().isNull());
        QCOMPARE(NewDiveRecord(QStringLiteral("V3.02")), QStringLiteral("D0000002"));
        QCOMPARE(app().CurrentDiveID, QStringLiteral("D0000002"));
        QCOMPARE(NewDiveRecord(QStringLiteral("V3.02")), QStringLiteral("D0000003"));
        QCOMPARE(serialNo().toString(), QStringLiteral("D0000003"));

        // The new row carries the given version, while fields that were not given, such as
        // Location, stay Null.
        Recordset r;
        r.open(app().db(), QStringLiteral("SELECT * FROM main order by DiveID "));
        QCOMPARE(r.recordCount(), 2);
        r.moveFirst();
        QCOMPARE(r.text(QStringLiteral("DIVEID")), QStringLiteral("D0000002"));
        QCOMPARE(r.text(QStringLiteral("version")), QStringLiteral("V3.02"));
        QVERIFY(r.value(QStringLiteral("Location")).isNull());
    }

    // UpdateSerialNo on an empty log writes D0000000, so the next dive is D0000001. Without it,
    // the Null counter would give D0000002.
    void resyncFollowsHighestStoredDive()
    {
        test::ProgramFolder folder;
        app().openDiveLog();
        UpdateSerialNo();
        QCOMPARE(serialNo().toString(), QStringLiteral("D0000000"));
        QCOMPARE(NewDiveRecord(QStringLiteral("v")), QStringLiteral("D0000001"));
        NewDiveRecord(QStringLiteral("v"));
        NewDiveRecord(QStringLiteral("v"));
        // The newest dive goes; the next one receives its identifier again.
        app().db().execute(QStringLiteral("DELETE FROM main WHERE DiveID = ?"),
                           {QStringLiteral("D0000003")});
        // The resync writes the highest identifier still stored, D0000002 once D0000003 is
        // deleted, so D0000003 is issued again.
        UpdateSerialNo();
        QCOMPARE(serialNo().toString(), QStringLiteral("D0000002"));
        QCOMPARE(NewDiveRecord(QStringLiteral("v")), QStringLiteral("D0000003"));
    }

    // The counter takes the last row in identifier order, the dashboard the last in date order;
    // rows that tie in the order count in the order they were stored.
    void lastRowOfEachOrder_data()
    {
        QTest::addColumn<QVariantList>("ids");
        QTest::addColumn<QVariantList>("dates");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<QString>("highestId");
        QTest::addColumn<QVariant>("latestDate");   // null: there is no dive
        const QVariant null;
        // An empty log syncs the counter to D0000000, while the whole-table read finds no
        // identifier and no date.
        QTest::newRow("empty log") << QVariantList() << QVariantList() << 1 << "D0000000" << null;
        QTest::newRow("one dive") << QVariantList{"D0000001"} << QVariantList{"Jan/10/2009 14:05:09"}
                                  << 1 << "D0000001" << QVariant("Jan/10/2009 14:05:09");
        // Dates are ordered by time. Jan/10/2009 is the latest, although "Apr" would come first in
        // text order.
        QTest::newRow("dates by time, not by month name")
            << QVariantList{"D0000003", "D0000001", "D0000002"}
            << QVariantList{"Apr/02/2008 09:00:00", "Jan/10/2009 14:05:09", "Dec/24/2008 23:59:59"}
            << 1 << "D0000003" << QVariant("Jan/10/2009 14:05:09");
        // A one-digit day is still read as a date: Jan/2/2009 comes before Jan/10/2009 in time.
        QTest::newRow("one-digit day") << QVariantList{"D0000001", "D0000002"}
                                       << QVariantList{"Jan/10/2009", "Jan/2/2009 23:00:00"}
                                       << 1 << "D0000002" << QVariant("Jan/10/2009");
        // D0000005 and d0000005 tie, and the two dates tie despite the leading space and the lower
        // case. In each tie the row stored later is taken.
        QTest::newRow("ties: the one stored last")
            << QVariantList{"D0000005", "d0000005", "D0000004"}
            << QVariantList{"Jan/10/2009 14:05:09", " jan/10/2009 14:05:09", "Mar/01/2001 00:00:00"}
            << 1 << "d0000005" << QVariant(" jan/10/2009 14:05:09");
        QTest::newRow("ties stored the other way round")
            << QVariantList{"d0000005", "D0000004", "D0000005"}
            << QVariantList{" jan/10/2009 14:05:09", "Mar/01/2001 00:00:00", "Jan/10/2009 14:05:09"}
            << 1 << "D0000005" << QVariant("Jan/10/2009 14:05:09");
        // Four rows are repeated 1500 times, Null identifier and Null date included. The value
        // that wins is the one from the third row of the last repeat, the last stored of its tie,
        // and Null never comes last.
        QTest::newRow("many ties") << QVariantList{"d0000007", "D0000006", "D0000007", null}
                                   << QVariantList{"jan/10/2009 14:05:09", "Dec/24/2008 23:59:59",
                                                   "Jan/10/2009 14:05:09 ", null}
                                   << 1500 << "D0000007" << QVariant("Jan/10/2009 14:05:09 ");
        // Both "unknown" texts come after every date, and the later stored "  unknown" is the one
        // taken.
        QTest::newRow("texts that are not dates come after every date")
            << QVariantList{"D0000001", "D0000002", "D0000003", "D0000004"}
            << QVariantList{"unknown", "Jan/10/2009 14:05:09", "  unknown", "Dec/24/2008"}
            << 1 << "D0000004" << QVariant("  unknown");
        // The empty date ranks after the real date, so the latest date reads as the empty text.
        QTest::newRow("an empty date after every date")
            << QVariantList{"D0000001", "D0000002"} << QVariantList{"", "Jan/10/2009 14:05:09"}
            << 1 << "D0000002" << QVariant("");
        // Null identifiers and dates do not hide the single stored values: D0000002 and
        // Dec/24/2008 win.
        QTest::newRow("missing identifiers and dates")
            << QVariantList{null, "D0000002", null} << QVariantList{null, "Dec/24/2008", null}
            << 1 << "D0000002" << QVariant("Dec/24/2008");
        // When every value is Null, the counter reads back as the empty text, and the latest date
        // is the empty text too. It is not Null, so latestStartDate returns it instead of
        // throwing.
        QTest::newRow("nothing but missing values") << QVariantList{null, null} << QVariantList{null, null}
                                                    << 1 << "" << QVariant("");
        // Identifiers compare as text. "D0000010" beats "D0000009", and "10000000" ranks below
        // both because digits sort before letters.
        QTest::newRow("identifiers in text order") << QVariantList{"D0000010", "10000000", "D0000009"}
                                                   << QVariantList{null, null, null} << 1 << "D0000010"
                                                   << QVariant("");
    }
    void lastRowOfEachOrder()
    {
        QFETCH(QVariantList, ids);
        QFETCH(QVariantList, dates);
        QFETCH(int, repeat);
        QFETCH(QString, highestId);
        QFETCH(QVariant, latestDate);
        test::ProgramFolder folder;
        app().openDiveLog();
        storeDives(ids, dates, repeat);
        // Without the lookup index on DiveID (a log the maintenance has not seen) and with it.
        for (const bool indexed : {false, true}) {
            if (indexed)
                ensureIndexes();
            // UpdateSerialNo must store the same identifier that the last row of the whole table
            // gives in DiveID order.
            UpdateSerialNo();
            QCOMPARE(serialNo().toString(), highestId);
            QCOMPARE(lastOfWholeTable(QStringLiteral("SELECT * FROM main order by DiveID "),
                                      QStringLiteral("diveid"))
                         .toString(),
                     ids.isEmpty() ? QString() : highestId);
            const QVariant wholeDate = lastOfWholeTable(
                QStringLiteral("SELECT * FROM MAIN  order by ") + storedDateOrder(QStringLiteral("Startdate")),
                QStringLiteral("startdate"));
            QCOMPARE(wholeDate, latestDate);
            // When no dive has a date to give, latestStartDate throws DbError instead of returning
            // empty text.
            if (latestDate.isNull())
                QVERIFY_THROWS_EXCEPTION(DbError, latestStartDate());
            else
                QCOMPARE(latestStartDate(), latestDate.toString());
        }
    }

    // However many dives are stored, the counter and the latest dive take one row each from the
    // engine, not the whole table.
    void counterAndLatestDiveReadOneRow()
    {
        // Both checks look at the Run that engine.largest returns for statements over main. Its
        // row count must be 1, and the statement text is shown when it is not.
        test::ProgramFolder folder;
        test::EngineRows engine;
        app().openDiveLog();
        QVariantList ids, dates;
        // There are 500 dives, D0000001 to D0000500. The day is 1 + i % 28, so day 28 (i = 27, 55,
        // ...) is the latest date: Jun/28/1996 08:53:20.
        for (int i = 1; i <= 500; ++i) {
            ids << QStringLiteral("D%1").arg(i, 7, 10, QLatin1Char('0'));
            dates << QStringLiteral("Jun/%1/1996 08:53:20").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        }
        storeDives(ids, dates);
        for (const bool indexed : {false, true}) {
            if (indexed)
                ensureIndexes();
            // The recorded runs are cleared before each call, so the count read afterwards comes
            // from that call.
            engine.clear();
            UpdateSerialNo();
            QCOMPARE(serialNo().toString(), QStringLiteral("D0000500"));
            const test::EngineRows::Run counter = engine.largest(QStringLiteral("FROM main"));
            QVERIFY2(counter.rows == 1, qPrintable(QStringLiteral("%1 rows: %2").arg(counter.rows).arg(counter.sql)));
            engine.clear();
            QCOMPARE(latestStartDate(), QStringLiteral("Jun/28/1996 08:53:20"));
            const test::EngineRows::Run latest = engine.largest(QStringLiteral("FROM main"));
            QVERIFY2(latest.rows == 1, qPrintable(QStringLiteral("%1 rows: %2").arg(latest.rows).arg(latest.sql)));
        }
    }

    // With no current dive, the record checks and the viewer take the highest identifier of the
    // current kind from one row: the last of that kind's identifier order.
    void newestOfAKind_data()
    {
        QTest::addColumn<QVariantList>("ids");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<QString>("checked");   // the dive the checks choose; empty: they fail
        QTest::addColumn<QString>("newest");    // the viewer's choice
        const QVariant null;
        // No dive has kind QK3, so CheckMainProfile throws DbError and newestDiveId returns the
        // empty text.
        QTest::newRow("none of the kind") << QVariantList{"D0000009"} << QStringList{"Vezezuded"}
                                          << 1 << "" << "";
        QTest::newRow("highest of the kind, not of the log")
            << QVariantList{"D0000003", "D0000007", "D0000009"}
            << QStringList{"QK3", "QK3", "Vezezuded"} << 1 << "D0000007" << "D0000007";
        // The kind is matched without regard to case, so qk3 counts as QK3 and D0000008 is the
        // highest of that kind.
        QTest::newRow("kind in another case") << QVariantList{"D0000008", "D0000002"}
                                              << QStringList{"qk3", "QK3"} << 1 << "D0000008"
                                              << "D0000008";
        QTest::newRow("ties: the one stored last")
            << QVariantList{"D0000007", "d0000007", "D0000006"} << QStringList{"QK3", "QK3", "QK3"}
            << 1 << "d0000007" << "d0000007";
        QTest::newRow("many ties") << QVariantList{"d0000007", "D0000009", "D0000007", null}
                                   << QStringList{"QK3", "Vezezuded", "QK3", "QK3"} << 500
                                   << "D0000007" << "D0000007";
        // With a single row whose identifier is Null, the checks choose "0" while the viewer
        // returns the empty text.
        QTest::newRow("only a missing identifier") << QVariantList{null} << QStringList{"QK3"} << 1
                                                   << "0" << "";
    }
    void newestOfAKind()
    {
        QFETCH(QVariantList, ids);
        QFETCH(QStringList, kinds);
        QFETCH(int, repeat);
        QFETCH(QString, checked);
        QFETCH(QString, newest);
        test::ProgramFolder folder;
        test::EngineRows engine;
        app().openDiveLog();
        {
            Transaction transaction(app().db());
            for (int r = 0; r < repeat; ++r)
                for (qsizetype i = 0; i < ids.size(); ++i)
                    app().db().execute(QStringLiteral("INSERT INTO main (DiveID, systemid) VALUES (?, ?)"),
                                       {ids.at(i), kinds.at(i)});
            transaction.commit();
        }
        for (const bool indexed : {false, true}) {
            if (indexed)
                ensureIndexes();
            engine.clear();
            // Each pass sets the kind to QK3 and clears CurrentDiveID, so CheckMainProfile has to
            // choose the dive itself.
            app().CurrentSystemID = QStringLiteral("QK3");
            app().CurrentDiveID.clear();
            if (checked.isEmpty()) {
                QVERIFY_THROWS_EXCEPTION(DbError, CheckMainProfile());
                QVERIFY(app().CurrentDiveID.isEmpty());
            } else {
                CheckMainProfile();
                QCOMPARE(app().CurrentDiveID, checked);
            }
            QCOMPARE(newestDiveId(app().db(), QStringLiteral("QK3")), newest);
            // Any statement over main that filters on SystemID may return one row at most.
            const test::EngineRows::Run most = engine.largest(QStringLiteral("WHERE SystemID"));
            QVERIFY2(most.rows <= 1, qPrintable(QStringLiteral("%1 rows: %2").arg(most.rows).arg(most.sql)));
        }
    }

    void oneFieldUpdateTouchesOnlyItsDive()
    {
        test::ProgramFolder folder;
        app().openDiveLog();
        NewDiveRecord(QStringLiteral("v"));
        const QString first = app().CurrentDiveID;
        NewDiveRecord(QStringLiteral("v"));
        // The identifier with spaces around it still finds D0000001, and the upper-case field name
        // MAXDEPTH reaches MaxDepth. The value is stored as the given text "0045.1", while the
        // second dive keeps its Null.
        updateDiveField(QStringLiteral("  ") + first + QStringLiteral(" "), QStringLiteral("MAXDEPTH"),
                        QStringLiteral("0045.1"));
        Recordset r;
        r.open(app().db(), QStringLiteral("SELECT * FROM MAIN order by DiveID "));
        r.moveFirst();
        QCOMPARE(r.text(QStringLiteral("MaxDepth")), QStringLiteral("0045.1"));
        r.moveNext();
        QVERIFY(r.value(QStringLiteral("MaxDepth")).isNull());
        // A dive without a row is an error for the caller, not a silent no-op.
        QVERIFY_THROWS_EXCEPTION(DbError, updateDiveField(QStringLiteral("D9999999"),
                                                          QStringLiteral("MaxDepth"),
                                                          QStringLiteral("1")));
    }

    void deviceTime_data()
    {
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QString>("text");
        // The seconds count from Dec/31/1991 00:00:00.
        QTest::newRow("zero") << "0" << "Dec/31/1991 00:00:00";
        QTest::newRow("day less a second") << "86399" << "Dec/31/1991 23:59:59";
        QTest::newRow("one day") << "86400" << "Jan/01/1992 00:00:00";
        QTest::newRow("1996") << "140000000" << "Jun/07/1996 08:53:20";
        QTest::newRow("finish fallback") << "150000000" << "Oct/01/1996 02:40:00";
        // 86400 * 60 seconds is 60 days: day 1 is Jan/01 and day 32 is Feb/01, so day 60 is
        // Feb/29, as 1992 is a leap year.
        QTest::newRow("leap day") << QString::number(86400 * 60) << "Feb/29/1992 00:00:00";
    }
    // deviceTimeText and both Convert functions give the same text. The Convert functions replace
    // app().StartTime and app().FinishTime in place.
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

    void deviceTimeRefusesText()
    {
        app().StartTime = QStringLiteral("12ab");
        // Refused text throws std::invalid_argument and leaves the field holding its original
        // text.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ConvertStartTime());
        QCOMPARE(app().StartTime, QStringLiteral("12ab"));
        // Digits run together from two lines overflow the calendar: an error, not a date.
        app().FinishTime = QStringLiteral("150000000150000000");
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ConvertFinishTime());
        QCOMPARE(app().FinishTime, QStringLiteral("150000000150000000"));
    }

    // The conversion covers exactly the calendar's years 100 to 9999.
    void deviceTimeCalendarRange_data()
    {
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QString>("text");   // empty: refused
        QTest::newRow("first second of year 100") << "-59705596800" << "Jan/01/0100 00:00:00";
        QTest::newRow("last second of year 99") << "-59705596801" << QString();
        QTest::newRow("year 191") << "-56820873600" << "Jun/01/0191 00:00:00";
        QTest::newRow("last second of year 9999") << "252708163199" << "Dec/31/9999 23:59:59";
        QTest::newRow("first second of year 10000") << "252708163200" << QString();
        QTest::newRow("year 10091") << "255600000000" << QString();
    }
    // Outside the range both deviceTimeText and ConvertStartTime throw std::invalid_argument, and
    // StartTime keeps its digits. Inside it, both give the same text.
    void deviceTimeCalendarRange()
    {
        QFETCH(QString, seconds);
        QFETCH(QString, text);
        app().StartTime = seconds;
        if (text.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, deviceTimeText(seconds));
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ConvertStartTime());
            QCOMPARE(app().StartTime, seconds);
        } else {
            QCOMPARE(deviceTimeText(seconds), text);
            ConvertStartTime();
            QCOMPARE(app().StartTime, text);
        }
    }

    void openingMissingFileNeverCreatesIt()
    {
        test::ProgramFolder folder;
        const QString missing = folder.file(QStringLiteral("nothere.mdb"));
        // Opening a path with no file throws DbError, and the path must still not exist
        // afterwards.
        QVERIFY_THROWS_EXCEPTION(DbError, Database db(missing));
        QVERIFY(!QFile::exists(missing));
        // A file that is not a database is refused too.
        test::writeFile(folder.file(QStringLiteral("junk.mdb")), QByteArray(4096, 'x'));
        // 4096 bytes of 'x' are not a database: opening throws DbError, and holdsTables answers
        // false.
        QVERIFY_THROWS_EXCEPTION(DbError, Database db(folder.file(QStringLiteral("junk.mdb"))));
        QVERIFY(!Database::holdsTables(folder.file(QStringLiteral("junk.mdb")),
                                       {QStringLiteral("main")}));
        // holdsTables matches table names without regard to case: MAIN and serialno are both found
        // in rb.mdb.
        QVERIFY(Database::holdsTables(programPath(QStringLiteral("rb.mdb")),
                                      {QStringLiteral("MAIN"), QStringLiteral("serialno")}));
    }

    void namesAndTextIgnoreCase()
    {
        test::ProgramFolder folder;
        app().openDiveLog();
        Database &db = app().db();
        db.execute(QStringLiteral("INSERT INTO main (DiveID, Location) VALUES (?, ?)"),
                   {QStringLiteral("D0000001"), QStringLiteral("Blue Hole")});
        Recordset r;
        // The bound "d0000001" finds the stored D0000001, and field names such as "location" match
        // without regard to case.
        r.open(db, QStringLiteral("SELECT * FROM MAIN  where DiveID = ? "), {QStringLiteral("d0000001")});
        QCOMPARE(r.recordCount(), 1);
        QCOMPARE(r.text(QStringLiteral("location")), QStringLiteral("Blue Hole"));
        // A field can be read by its position as well as by its name. Position 4 holds Location.
        QCOMPARE(r.text(4), QStringLiteral("Blue Hole"));
        QCOMPARE(r.fieldName(4), QStringLiteral("Location"));
        // A value holding a quote is data, not statement text.
        const QString quoted = QStringLiteral("O'Neill's Reef'); DROP TABLE main; --");
        // The text is written through edit, setValue and update, then found again by a bound
        // parameter, and the main table is still there.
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
        // An empty set is at both eof and bof. edit throws DbError because there is no current
        // row.
        QVERIFY(r.eof() && r.bof());
        QVERIFY_THROWS_EXCEPTION(DbError, r.edit());
        for (const char *name : {"Ann", "Bob", "Cid"}) {
            // Each addNew, setValue and update appends one buddy row.
            r.addNew();
            r.setValue(QStringLiteral("buddy"), QString::fromLatin1(name));
            r.update();
        }
        r.open(db, QStringLiteral("SELECT * FROM buddy "));
        QCOMPARE(r.recordCount(), 3);
        r.moveFirst();
        r.moveNext();
        // deleteCurrent removes the second row, Bob. A count by "bob" then finds 0, because text
        // compares without regard to case.
        r.deleteCurrent();
        r.open(db, QStringLiteral("SELECT COUNT(*) FROM buddy  WHERE BUDDY = ?"), {QStringLiteral("bob")});
        QCOMPARE(r.value(0).toInt(), 0);
        QVERIFY_THROWS_EXCEPTION(DbError, r.edit());   // a count is not updatable
        r.open(db, QStringLiteral("SELECT * FROM buddy "));
        r.moveLast();
        QCOMPARE(r.text(0), QStringLiteral("Cid"));
        // Moving past the last row reaches eof, and reading a value there throws DbError.
        r.moveNext();
        QVERIFY(r.eof());
        QVERIFY_THROWS_EXCEPTION(DbError, r.value(0));
    }

    void dateSortOrdersByTime()
    {
        test::ProgramFolder folder;
        app().openDiveLog();
        Database &db = app().db();
        const QStringList dates = {QStringLiteral("Jan/05/1997 10:00:00"),
                                   QStringLiteral("Apr/01/1996 09:00:00"),
                                   QStringLiteral("Jan/05/1997 09:59:59"),
                                   QStringLiteral("Dec/31/1995 23:00:00")};
        for (int i = 0; i < dates.size(); ++i)
            db.execute(QStringLiteral("INSERT INTO main (DiveID, startdate) VALUES (?, ?)"),
                       {QStringLiteral("D000000%1").arg(i + 1), dates.at(i)});
        Recordset r;
        // Without the date key a sort is by text, that is by month name.
        r.open(db, QStringLiteral("SELECT * FROM MAIN  order by Startdate "));
        // Text order puts "Apr" first, so the first row is Apr/01/1996 even though Dec/31/1995 is
        // earlier in time.
        QCOMPARE(r.text(QStringLiteral("startdate")), dates[1]);
        r.open(db, QStringLiteral("SELECT * FROM MAIN  order by ") + storedDateOrder(QStringLiteral("Startdate")));
        QStringList order;
        for (r.moveFirst(); !r.eof(); r.moveNext())
            order << r.text(QStringLiteral("startdate"));
        // storedDateOrder sorts by time: 1995, then 1996, then the two Jan/05/1997 rows with
        // 09:59:59 before 10:00:00.
        QCOMPARE(order, (QStringList{dates[3], dates[1], dates[2], dates[0]}));
        // The sorted set stays updatable.
        r.moveLast();
        r.edit();
        r.setValue(QStringLiteral("site"), QStringLiteral("latest"));
        r.update();
        r.open(db, QStringLiteral("SELECT * FROM main WHERE site = ?"), {QStringLiteral("latest")});
        // The last row in time order is D0000001, and the edit lands on that row.
        QCOMPARE(r.text(QStringLiteral("DiveID")), QStringLiteral("D0000001"));
    }

    // Only an explicit commit keeps the two inserted rows. Leaving the scope, an exception, a
    // failing statement and a replaced connection all leave none.
    void transactionGuard_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("committed") << "commit" << 2;
        QTest::newRow("left without commit") << "leave" << 0;
        QTest::newRow("failure inside") << "throw" << 0;
        QTest::newRow("failing statement inside") << "bad statement" << 0;
        QTest::newRow("connection replaced inside") << "replace" << 0;
    }
    void transactionGuard()
    {
        QFETCH(QString, ending);
        QFETCH(int, rowsAfter);
        test::ProgramFolder folder;
        app().openDiveLog();
        auto insert = [](Database &db, const char *name) {
            db.execute(QStringLiteral("INSERT INTO buddy (buddy) VALUES (?)"), {QString::fromLatin1(name)});
        };
        try {
            Transaction work(app().db());
            insert(app().db(), "ann");
            insert(app().db(), "bob");
            if (ending == QLatin1String("commit"))
                work.commit();
            else if (ending == QLatin1String("throw"))
                throw std::runtime_error("failure inside the unit of work");
            else if (ending == QLatin1String("bad statement"))
                app().db().execute(QStringLiteral("INSERT INTO nosuchtable (x) VALUES (?)"), {1});
            else if (ending == QLatin1String("replace")) {
                // Opening the log again replaces the connection the guard was made on.
                app().openDiveLog();
                // The guard's connection is gone: its commit is refused, not sent elsewhere.
                QVERIFY_THROWS_EXCEPTION(DbError, work.commit());
            }
        } catch (const std::exception &) {
        }
        // Reopens the log when no open connection is left, so the count below can run however the
        // unit of work ended.
        if (!app().DiveDatabase || !app().DiveDatabase->isOpen())
            app().openDiveLog();
        Recordset r;
        r.open(app().db(), QStringLiteral("SELECT COUNT(*) FROM buddy "));
        QCOMPARE(r.value(0).toInt(), rowsAfter);
        // The connection takes a new unit of work afterwards.
        Transaction next(app().db());
        insert(app().db(), "cid");
        next.commit();
        r.open(app().db(), QStringLiteral("SELECT COUNT(*) FROM buddy "));
        QCOMPARE(r.value(0).toInt(), rowsAfter + 1);
    }

    void resultSetOnReplacedConnection_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char *op : {"value", "text by name", "eof", "bof", "recordCount", "moveNext",
                               "moveFirst", "moveLast", "edit", "addNew", "update", "deleteCurrent"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }
    void resultSetOnReplacedConnection()
    {
        QFETCH(QString, operation);
        test::ProgramFolder folder;
        app().openDiveLog();
        app().db().execute(QStringLiteral("INSERT INTO buddy (buddy) VALUES (?)"), {QStringLiteral("ann")});
        Recordset r;
        r.open(app().db(), QStringLiteral("SELECT * FROM buddy "));
        r.moveFirst();
        // update needs a pending edit, so the set is put into edit mode before its connection is
        // replaced.
        if (operation == QLatin1String("update")) {
            r.edit();
            r.setValue(QStringLiteral("buddy"), QStringLiteral("bob"));
        }
        QVERIFY(r.isOpen());
        // The dashboard's refresh replaces the shared connection.
        app().useDiveDatabase(std::make_unique<Database>(programPath(QStringLiteral("rb.mdb"))));
        QVERIFY(!r.isOpen());
        const std::map<QString, std::function<void()>> ops{
            {"value", [&] { r.value(0); }},
            {"text by name", [&] { r.text(QStringLiteral("buddy")); }},
            {"eof", [&] { r.eof(); }},
            {"bof", [&] { r.bof(); }},
            {"recordCount", [&] { r.recordCount(); }},
            {"moveNext", [&] { r.moveNext(); }},
            {"moveFirst", [&] { r.moveFirst(); }},
            {"moveLast", [&] { r.moveLast(); }},
            {"edit", [&] { r.edit(); }},
            {"addNew", [&] { r.addNew(); }},
            {"update", [&] { r.update(); }},
            {"deleteCurrent", [&] { r.deleteCurrent(); }},
        };
        // Each operation must throw DbError with this message. If nothing is thrown, the message
        // stays empty and the comparison fails.
        QString message;
        try {
            ops.at(operation)();
        } catch (const DbError &e) {
            message = e.message();
        }
        QCOMPARE(message, QStringLiteral("Object invalid or no longer set."));
        // Nothing reached the log through the old set.
        Recordset check;
        // The pending edit to "bob" never reached the log: the one row still reads "ann".
        check.open(app().db(), QStringLiteral("SELECT buddy FROM buddy "));
        QCOMPARE(check.recordCount(), 1);
        QCOMPARE(check.text(0), QStringLiteral("ann"));
        // Opened again, the same set works on the new connection.
        r.open(app().db(), QStringLiteral("SELECT * FROM buddy "));
        QCOMPARE(r.text(QStringLiteral("buddy")), QStringLiteral("ann"));
    }

    // A set whose Database went out of scope reports that it is closed, and reading it throws
    // DbError. Only after close() does eof answer true without throwing.
    void resultSetOutlivesItsDatabase()
    {
        test::ProgramFolder folder;
        Recordset r;
        {
            Database db(programPath(QStringLiteral("rb.mdb")));
            r.open(db, QStringLiteral("SELECT * FROM SERIALNO"));
            QVERIFY(!r.eof());
        }
        QVERIFY(!r.isOpen());
        QVERIFY_THROWS_EXCEPTION(DbError, r.value(0));
        QVERIFY_THROWS_EXCEPTION(DbError, r.eof());
        // A set closed on purpose is simply empty.
        r.close();
        QVERIFY(r.eof());
    }
};

QTEST_MAIN(TestDiveLog)
#include "tst_divelog.moc"
