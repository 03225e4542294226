// The record checks on a table of faulty rows, the deletion and the purge of blank rows.

#include "StoreFixture.h"

#include "platform/Database.h"
#include "store/DiveDeletion.h"
#include "store/DiveLog.h"
#include "store/RecordChecks.h"

#include <QTest>

using namespace marlune;
using namespace marlune::test;

namespace {

using Fields = QMap<QString, QVariant>;

// A main row that passes every rule; `changes` replace or add fields (a Null QVariant stores Null).
void addMain(const QString &id, const Fields &changes = {})
{
    // Kept in a QMap, so columns come out sorted by key; names, marks and values are built in that
    // same order, which keeps each value bound to its own column.
    Fields f{{"DiveID", id}, {"startdate", "Jul/15/2023 10:12:34"},
             {"finisheddate", "Jul/15/2023 11:03:51"}, {"MaxDepth", "0045.1"},
             {"Version", "V3.1\r"}, {"Interval", "10"}, {"systemid", "QK3"}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        f[it.key()] = it.value();
    QStringList names, marks;
    QVariantList values;
    for (auto it = f.begin(); it != f.end(); ++it) {
        // Names are double-quoted so the mixed-case columns are used exactly as given; values go
        // through placeholders, so a Null QVariant becomes SQL NULL rather than text.
        names << '"' + it.key() + '"';
        marks << "?";
        values << it.value();
    }
    app().db().execute("INSERT INTO main (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")",
                       values);
}

// Positions in `row`, as `with` uses them: 0 diveid, 1 Gastype, 2 GasN2, 3 GasHe, 4 gasmod, 5
// Gasstat.
void addGas(const QVariantList &row)
{
    app().db().execute("INSERT INTO GAS (diveid, Gastype, GasN2, GasHe, gasmod, Gasstat) "
                       "VALUES (?, ?, ?, ?, ?, ?)",
                       row);
}

// Positions in `row`: 0 diveid, 1 Tissuetype, 2 TissueN2, 3 TissueHe.
void addTissue(const QVariantList &row)
{
    app().db().execute("INSERT INTO tissue (diveid, Tissuetype, TissueN2, TissueHe) VALUES (?, ?, ?, ?)",
                       row);
}

void addBuddy(const QString &id, const QString &name)
{
    app().db().execute("INSERT INTO buddylist (diveid, buddylist) VALUES (?, ?)", {id, name});
}


// Sound gas row of dive D0000001; its status ends with a CR and kGas2's does not, yet the "sound
// dive" case expects no message for either.
const QVariantList kGas{"D0000001", "0001", "79", "0", "567", "1\r"};
const QVariantList kGas2{"D0000001", "0002", "68", "0", "337", "1"};
// Sound tissue row; the trailing CR on its He value also passes.
const QVariantList kTissue{"D0000001", "0001", "140", "14\r"};

// Takes the row by value and returns the altered copy, so kGas and kTissue never change between
// cases.
QVariantList with(QVariantList row, int pos, const QVariant &v)
{
    row[pos] = v;
    return row;
}

} // namespace

class TestRecordChecks : public QObject {
    Q_OBJECT
private slots:
    // A new DiveLogFolder is made before each case and destroyed after it.
    void init() { m_log = std::make_unique<DiveLogFolder>(); }
    void cleanup() { m_log.reset(); }

    void messages_data();
    void messages();
    void emptyIdentifierChoosesHighestOfTheKind();
    void emptyIdentifierWithoutDivesOfTheKindFails();
    void deletionRemovesTheDiveWhole();
    void deletionIsAllOrNothing();
    void twoRowsSharingAnIdentifier();
    void purgeRemovesOnlyRowsWithoutIdentifier();
    void counterAfterDeletingTheNewestDive();

private:
    std::unique_ptr<DiveLogFolder> m_log;
};

void TestRecordChecks::messages_data()
{
    QTest::addColumn<Fields>("main");          // changes to the sound main row; "-" = no row
    QTest::addColumn<QList<QVariantList>>("gas");
    QTest::addColumn<QList<QVariantList>>("tissue");
    QTest::addColumn<QString>("text");

    // A default QVariant stores NULL, which the checks treat differently from an empty string: a
    // null start date fails while an empty one passes.
    const QVariant null;
    const QList<QVariantList> gas{kGas, kGas2}, tissue{kTissue};
    QTest::newRow("sound dive") << Fields{} << gas << tissue << "";
    // Each fault adds a text starting with a CR, joined in main, gas, tissue order; with no main
    // row only that message appears, even though gas and tissue rows exist.
    QTest::newRow("no main row") << Fields{{"-", 1}} << gas << tissue << "\rMain Profile not found !";
    QTest::newRow("null start date, no gas, no tissue")
        << Fields{{"startdate", null}} << QList<QVariantList>{} << QList<QVariantList>{}
        << "\rMain Profile - Error in Start Date format !\rGas Profile not found !\rTissue Profile not found !";
    QTest::newRow("empty start date passes") << Fields{{"startdate", ""}} << gas << tissue << "";
    QTest::newRow("null finish date") << Fields{{"finisheddate", null}} << gas << tissue
                                      << "\rMain Profile - Error in Finished Date format !";
    // The identifier goes into all three tables, and each table's check reports it, giving three
    // messages.
    QTest::newRow("identifier of 7 characters")
        << Fields{{"DiveID", "D000001"}} << QList<QVariantList>{with(kGas, 0, "D000001")}
        << QList<QVariantList>{with(kTissue, 0, "D000001")}
        << "\rMain Profile - Error in Main DiveID format !\rGas Profile - Error in DiveID format !"
           "\rTissue Profile - Error in Tissue DiveID format !";
    // The sound depth "0045.1" has six characters; nine fail, and so does Null.
    QTest::newRow("depth of 9 characters") << Fields{{"MaxDepth", "123456789"}} << gas << tissue
                                           << "\rMain Profile - Error in Depth format !";
    QTest::newRow("null depth") << Fields{{"MaxDepth", null}} << gas << tissue
                                << "\rMain Profile - Error in Depth format !";
    // The sound "V3.1\r" has five characters; one and nine fail, while Null passes.
    QTest::newRow("version of 1 character") << Fields{{"Version", "V"}} << gas << tissue
                                            << "\rMain Profile - Error in version format !";
    QTest::newRow("version of 9 characters") << Fields{{"Version", "V3.1.2.34"}} << gas << tissue
                                             << "\rMain Profile - Error in version format !";
    QTest::newRow("null version passes") << Fields{{"Version", null}} << gas << tissue << "";
    // "1000" gives the range message, but "1a" and Null give the format message; the two texts
    // differ.
    QTest::newRow("interval 1000") << Fields{{"Interval", "1000"}} << gas << tissue
                                   << "\rMain Profile - Error in interval number!";
    QTest::newRow("interval 1a") << Fields{{"Interval", "1a"}} << gas << tissue
                                 << "\rMain Profile - Error in interval number format !";
    QTest::newRow("null interval") << Fields{{"Interval", null}} << gas << tissue
                                   << "\rMain Profile - Error in interval number format !";
    // Position 2 (N2) blank gives "Blank in Gas Type", 1000 gives Type2; position 1 of three
    // characters gives Type1; position 3 (He) gives Type3.
    QTest::newRow("blank gas N2") << Fields{} << QList<QVariantList>{with(kGas, 2, "  ")} << tissue
                                  << "\rGas Profile - Blank in Gas Type !";
    QTest::newRow("gas N2 1000") << Fields{} << QList<QVariantList>{with(kGas, 2, "1000")} << tissue
                                 << "\rGas Profile - Error in Gas Type2 format !";
    QTest::newRow("gas type of 3 characters") << Fields{} << QList<QVariantList>{with(kGas, 1, "001")}
                                              << tissue << "\rGas Profile - Error in Gas Type1 format !";
    QTest::newRow("gas He x") << Fields{} << QList<QVariantList>{with(kGas, 3, "x")} << tissue
                              << "\rGas Profile - Error in Gas Type3 format !";
    QTest::newRow("gas He 1000") << Fields{} << QList<QVariantList>{with(kGas, 3, "1000")} << tissue
                                 << "\rGas Profile - Error in Gas Type3 format !";
    QTest::newRow("gas mode 6a") << Fields{} << QList<QVariantList>{with(kGas, 4, "6a")} << tissue
                                 << "\rGas Profile - Error in Gas Mode format !";
    QTest::newRow("blank gas mode") << Fields{} << QList<QVariantList>{with(kGas, 4, "")} << tissue
                                    << "\rGas Profile - Blank in Gas Mode !";
    // "1234\r" counts five characters with its CR and fails; a lone CR fails as a format error,
    // while a single space counts as blank.
    QTest::newRow("gas status of 5 characters with its CR")
        << Fields{} << QList<QVariantList>{with(kGas, 5, "1234\r")} << tissue
        << "\rGas Profile - Error in Gas Status format !";
    QTest::newRow("gas status a lone CR") << Fields{} << QList<QVariantList>{with(kGas, 5, "\r")}
                                          << tissue << "\rGas Profile - Error in Gas Status format !";
    QTest::newRow("blank gas status") << Fields{} << QList<QVariantList>{with(kGas, 5, " ")} << tissue
                                      << "\rGas Profile - Blank in Gas Status !";
    // The first row is sound, the second has a bad He and the third a bad N2; only the second
    // row's message appears, so the check stops at the first faulty row.
    QTest::newRow("only the first faulty gas row")
        << Fields{} << QList<QVariantList>{kGas, with(kGas, 3, "x"), with(kGas, 2, "1000")} << tissue
        << "\rGas Profile - Error in Gas Type3 format !";
    // The gas row is faulty too, but after a main fault no gas message is added.
    QTest::newRow("after a main fault the gas check stops at position 0")
        << Fields{{"Interval", "1000"}} << QList<QVariantList>{with(kGas, 2, "1000")} << tissue
        << "\rMain Profile - Error in interval number!";
    // A blank tissue N2 yields the text naming "Tissue DiveID", as the check words it.
    QTest::newRow("blank tissue N2") << Fields{} << gas << QList<QVariantList>{with(kTissue, 2, " ")}
                                     << "\rTissue Profile - Blank in Tissue DiveID !";
    // Tissue He accepts 1000 where gas He does not; 10000 is the first value that fails.
    QTest::newRow("tissue He 1000 passes") << Fields{} << gas
                                           << QList<QVariantList>{with(kTissue, 3, "1000")} << "";
    QTest::newRow("tissue He 10000") << Fields{} << gas << QList<QVariantList>{with(kTissue, 3, "10000")}
                                     << "\rTissue Profile - Error in Tissue format !";
    QTest::newRow("tissue type 1a") << Fields{} << gas << QList<QVariantList>{with(kTissue, 1, "001a")}
                                    << "\rTissue Profile - Error in Tissue Type1 format !";
    // Tab and CR around the value pass.
    QTest::newRow("tissue N2 with tab and CR around passes")
        << Fields{} << gas << QList<QVariantList>{with(kTissue, 2, "\t1\r")} << "";
}

void TestRecordChecks::messages()
{
    QFETCH(Fields, main);
    QFETCH(QList<QVariantList>, gas);
    QFETCH(QList<QVariantList>, tissue);
    QFETCH(QString, text);
    // The checked identifier follows the main changes, so the 7-character case checks "D000001",
    // which its gas and tissue rows also carry.
    const QString id = main.value("DiveID", "D0000001").toString();
    // The "-" key only marks that no main row is stored; it is never written as a column.
    if (!main.contains("-"))
        addMain(id, main);
    for (const auto &g : gas)
        addGas(g);
    for (const auto &t : tissue)
        addTissue(t);
    // CheckDive returns the joined messages, empty for a sound dive.
    QCOMPARE(CheckDive(id), text);
    // The checks change no stored data.
    QCOMPARE(count("main"), main.contains("-") ? 0 : 1);
}

void TestRecordChecks::emptyIdentifierChoosesHighestOfTheKind()
{
    addMain("D0000003");
    addMain("D0000007");
    addMain("D0000009", {{"systemid", "Vezezuded"}});
    addGas(with(kGas, 0, "D0000007"));
    addTissue(with(kTissue, 0, "D0000007"));
    // With an empty identifier the highest DiveID among main rows of the current system is chosen:
    // D0000009 belongs to another system, so D0000007 wins over D0000003 and is stored in
    // CurrentDiveID; only it has gas and tissue rows, so no message.
    app().CurrentSystemID = "QK3";
    QCOMPARE(CheckDive(""), QString());
    QCOMPARE(app().CurrentDiveID, QString("D0000007"));
}

void TestRecordChecks::emptyIdentifierWithoutDivesOfTheKindFails()
{
    addMain("D0000009", {{"systemid", "Vezezuded"}});
    app().CurrentSystemID = "QK3";
    // Cleared first so the checks below show the failing check wrote nothing to either value.
    app().CurrentDiveID.clear();
    app().ProfileErrorText.clear();
    // No main row of system QK3 exists, and the test expects a DbError rather than a message.
    QVERIFY_THROWS_EXCEPTION(DbError, CheckMainProfile());
    QVERIFY(app().CurrentDiveID.isEmpty());
    QVERIFY(app().ProfileErrorText.isEmpty());
}

void TestRecordChecks::deletionRemovesTheDiveWhole()
{
    addMain("D0000001");
    addMain("D0000002");
    // Three gas rows of D0000001, differing only in gas type, so deletion must remove every row of
    // the dive, not just one.
    for (const char *type : {"0001", "0002", "0003"})
        addGas(with(kGas, 1, type));
    addGas(with(kGas, 0, "D0000002"));
    addTissue(kTissue);
    addTissue(with(kTissue, 0, "D0000002"));
    addBuddy("D0000001", "Ann");
    addBuddy("D0000001", "Bob");
    addBuddy("D0000002", "Cy");

    // DeleteDiveRecords takes no argument; it works on app().CurrentDiveID.
    app().CurrentDiveID = "D0000001";
    DeleteDiveRecords();
    QCOMPARE(rows("SELECT DiveID FROM main"), (QList<QVariantList>{{"D0000002"}}));
    QCOMPARE(rows("SELECT diveid FROM GAS"), (QList<QVariantList>{{"D0000002"}}));
    QCOMPARE(rows("SELECT diveid FROM tissue"), (QList<QVariantList>{{"D0000002"}}));
    QCOMPARE(rows("SELECT diveid, buddylist FROM buddylist"), (QList<QVariantList>{{"D0000002", "Cy"}}));

    // An identifier that matches nothing changes nothing; a dive without tissue rows goes whole.
    app().CurrentDiveID = "D0000077";
    // D0000002 still has one main, one gas and one tissue row: 3 in total.
    DeleteDiveRecords();
    QCOMPARE(count("main") + count("GAS") + count("tissue"), 3);
    // D0000002 now has no tissue rows; its deletion must still remove its main, gas and buddy
    // rows.
    app().db().execute("DELETE FROM tissue");
    app().CurrentDiveID = "D0000002";
    DeleteDiveRecords();
    QCOMPARE(count("main") + count("GAS") + count("buddylist"), 0);
}

void TestRecordChecks::deletionIsAllOrNothing()
{
    addMain("D0000001");
    addGas(kGas);
    addTissue(kTissue);
    addBuddy("D0000001", "Ann");
    // The buddies, deleted last, cannot be deleted: the GAS, tissue and main rows deleted
    // before must come back.
    app().db().execute("CREATE TRIGGER keep_buddies BEFORE DELETE ON buddylist "
                       "BEGIN SELECT RAISE(ABORT, 'locked'); END");
    app().CurrentDiveID = "D0000001";
    // The trigger's abort surfaces as DbError.
    QVERIFY_THROWS_EXCEPTION(DbError, DeleteDiveRecords());
    // All four counts stay at 1: the gas, tissue and main deletions made before the buddy one are
    // rolled back with it.
    QCOMPARE(count("GAS"), 1);
    QCOMPARE(count("tissue"), 1);
    QCOMPARE(count("main"), 1);
    QCOMPARE(count("buddylist"), 1);
}

void TestRecordChecks::twoRowsSharingAnIdentifier()
{
    // The extra "Location" column makes the two rows with the same identifier differ.
    addMain("D0000001", {{"Location", "first"}});
    addMain("D0000001", {{"Location", "second"}});
    addMain("D0000002");
    addGas(kGas);
    addTissue(kTissue);
    addBuddy("D0000001", "Ann");
    addBuddy("D0000002", "Cy");
    app().CurrentDiveID = "D0000001";
    DeleteDiveRecords();
    // Every main row of the identifier goes with its buddies; the other dive keeps its own.
    QCOMPARE(rows("SELECT DiveID FROM main"), (QList<QVariantList>{{"D0000002"}}));
    // kGas and kTissue belong to D0000001, so both tables end empty.
    QCOMPARE(count("GAS") + count("tissue"), 0);
    QCOMPARE(rows("SELECT diveid, buddylist FROM buddylist"), (QList<QVariantList>{{"D0000002", "Cy"}}));
}

void TestRecordChecks::purgeRemovesOnlyRowsWithoutIdentifier()
{
    addMain("D0000001");
    // DiveID an empty string; the next row stores a Null DiveID through the change.
    addMain("", {});
    addMain("X", {{"DiveID", QVariant()}});
    addGas(kGas);
    // Gas rows with "*", Null and empty identifiers are all expected to go.
    addGas(with(kGas, 0, "*"));
    addGas(with(kGas, 0, QVariant()));
    addGas(with(kGas, 0, ""));
    addTissue(kTissue);
    addTissue(with(kTissue, 0, QVariant()));
    addBuddy("D0000001", "Ann");
    PurgeBlankDive();
    QCOMPARE(rows("SELECT DiveID FROM main"), (QList<QVariantList>{{"D0000001"}}));
    QCOMPARE(rows("SELECT diveid FROM GAS"), (QList<QVariantList>{{"D0000001"}}));
    QCOMPARE(rows("SELECT diveid FROM tissue"), (QList<QVariantList>{{"D0000001"}}));
    // Buddy rows are left as they are by the purge.
    QCOMPARE(count("buddylist"), 1);
    // The remaining dive still passes every check after the purge.
    QCOMPARE(CheckDive("D0000001"), QString());
}

void TestRecordChecks::counterAfterDeletingTheNewestDive()
{
    for (int i = 1; i <= 12; ++i)
        addMain(QString("D%1").arg(i, 7, 10, QChar('0')));
    app().CurrentDiveID = "D0000012";
    DeleteDiveRecords();
    // After D0000012 is deleted the counter is expected to hold the highest remaining identifier,
    // D0000011, so the next new record gets D0000012 again.
    UpdateSerialNo();
    QCOMPARE(rows("SELECT serial_no FROM SERIALNO").first().first().toString(), QString("D0000011"));
    QCOMPARE(NewDiveRecord("V3.1\r"), QString("D0000012"));
}

QTEST_MAIN(TestRecordChecks)
#include "tst_recordchecks.moc"
