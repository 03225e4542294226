// Saving the dive details into a real dive log: the dive's row, the lookup rows, the buddies,
// all in one unit of work.
#include "DetailsFixture.h"

#include "divelog/DetailsStore.h"

#include <QTest>

using namespace marlune;
using namespace marlune::test;

namespace {

// The dive id that every test saves to.
const QString kDive = QStringLiteral("D0000007");

// Fills the fields the tests do not vary. The CR-LF endings and the path inside sitenote are
// expected back unchanged.
DiveDetails details()
{
    DiveDetails d;
    d.UserName = QStringLiteral("AB12");
    d.Location = QStringLiteral("DIVE0007.txt");
    d.Suit = QStringLiteral("7mm");
    d.divenote = QStringLiteral("note\r\n");
    d.sitenote = QStringLiteral("Imageplz0 /p/a.jpg\r\n");
    d.Coments = QStringLiteral("cold");
    return d;
}

} // namespace

class TestDetailsStore : public QObject {
    Q_OBJECT
private slots:
    // MaxDepth is not one of the saved fields and keeps its value, while an old Username and a
    // null Divenote are overwritten. The apostrophes in the site show that text is stored as
    // typed.
    void writesTheNineFieldsOnly()
    {
        DiveLogFolder log;
        addDive(kDive, {{"MaxDepth", "45.3"}, {"Username", "old"}, {"Divenote", QVariant()}});
        DiveDetails d = details();
        d.department = QStringLiteral("Navy");
        d.site = QStringLiteral("O'Brien's Reef");
        d.weather = QStringLiteral("Sunny");
        saveDiveDetails(app().db(), kDive, d);
        const QVariantList row = rows(QStringLiteral(
            "SELECT Username, department, site, Location, weather, Suit, Divenote, sitenote, "
            "coments, MaxDepth FROM main WHERE DiveID = ?"), {kDive}).first();
        QCOMPARE(row, (QVariantList{"AB12", "Navy", "O'Brien's Reef", "DIVE0007.txt", "Sunny",
                                    "7mm", "note\r\n", "Imageplz0 /p/a.jpg\r\n", "cold", "45.3"}));
    }

    void lookupRows_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("after");
        // A typed site, department or weather is added to its lookup table only when no stored row
        // matches it regardless of case. A blank or empty text adds nothing.
        QTest::newRow("new site added") << "site" << QStringList{"Reef"} << "Wreck"
                                        << QStringList{"Reef", "Wreck"};
        QTest::newRow("site differing only in case adds no row")
            << "site" << QStringList{"Blue Hole"} << "BLUE hole" << QStringList{"Blue Hole"};
        // The blanks are ignored only when testing for emptiness; the added row keeps them, so "
        // Navy " is stored with its spaces.
        QTest::newRow("department with blanks stored with them")
            << "department" << QStringList{} << " Navy " << QStringList{" Navy "};
        QTest::newRow("blank department adds no row")
            << "department" << QStringList{"Navy"} << "   " << QStringList{"Navy"};
        QTest::newRow("weather with an apostrophe")
            << "weather" << QStringList{"Sunny"} << "Can't see" << QStringList{"Sunny", "Can't see"};
        QTest::newRow("apostrophe matched without regard to case")
            << "weather" << QStringList{"Can't see"} << "CAN'T SEE" << QStringList{"Can't see"};
        QTest::newRow("empty weather adds no row")
            << "weather" << QStringList{} << "" << QStringList{};
    }
    void lookupRows()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, stored);
        QFETCH(QString, typed);
        QFETCH(QStringList, after);
        DiveLogFolder log;
        addDive(kDive);
        addLookup(table, stored);
        DiveDetails d = details();
        // The typed text goes into the field that feeds this row's lookup table, and the other
        // fields come from details().
        if (table == QLatin1String("site"))
            d.site = typed;
        else if (table == QLatin1String("department"))
            d.department = typed;
        else
            d.weather = typed;
        saveDiveDetails(app().db(), kDive, d);
        QCOMPARE(storedLookup(table), after);
        // The dive's row holds the text as typed, whatever the lookup did.
        QCOMPARE(mainField(kDive, table).toString(), typed);
    }

    void buddies_data()
    {
        QTest::addColumn<QStringList>("known");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("buddyTable");
        // buddylist gets one row for each listed entry, duplicates included and in list order. The
        // buddy lookup gains each name at most once, and only when no known name matches it
        // regardless of case.
        QTest::newRow("same buddy twice gives two rows")
            << QStringList{} << QStringList{"Ann", "Ann"} << QStringList{"Ann"};
        QTest::newRow("apostrophe survives")
            << QStringList{"Bob"} << QStringList{"Sean O'Neil"} << QStringList{"Bob", "Sean O'Neil"};
        QTest::newRow("known in other case")
            << QStringList{"ann"} << QStringList{"ANN", "Bob"} << QStringList{"ann", "Bob"};
        // An empty name still counts: both empty entries reach buddylist, and the lookup gains a
        // single empty row.
        QTest::newRow("empty entry kept, added once")
            << QStringList{} << QStringList{"", ""} << QStringList{""};
        QTest::newRow("no buddies") << QStringList{"Ann"} << QStringList{} << QStringList{"Ann"};
    }
    void buddies()
    {
        QFETCH(QStringList, known);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, buddyTable);
        DiveLogFolder log;
        addDive(kDive);
        addDive(QStringLiteral("D0000008"));
        addLookup(QStringLiteral("buddy"), known);
        // Earlier rows of this dive go; another dive's rows stay.
        app().db().execute(QStringLiteral("INSERT INTO buddylist (diveid, buddylist) VALUES (?, ?)"),
                           {kDive, QStringLiteral("Old")});
        app().db().execute(QStringLiteral("INSERT INTO buddylist (diveid, buddylist) VALUES (?, ?)"),
                           {QStringLiteral("D0000008"), QStringLiteral("Other")});
        DiveDetails d = details();
        d.buddies = listed;
        saveDiveDetails(app().db(), kDive, d);
        QCOMPARE(buddyRows(kDive), listed);
        QCOMPARE(buddyRows(QStringLiteral("D0000008")), QStringList{"Other"});
        QCOMPARE(storedLookup(QStringLiteral("buddy")), buddyTable);
        // diveBuddies reads this dive's buddies back in the order they were saved.
        QCOMPARE(diveBuddies(app().db(), kDive), listed);
    }

    void failedSaveChangesNothing()
    {
        DiveLogFolder log;
        addDive(kDive, {{"site", "Reef"}});
        app().db().execute(QStringLiteral("INSERT INTO buddylist (diveid, buddylist) VALUES (?, ?)"),
                           {kDive, QStringLiteral("Ann")});
        // The buddy lookup is gone: the last statements fail after the row and lookups were written.
        app().db().execute(QStringLiteral("DROP TABLE buddy"));
        DiveDetails d = details();
        d.site = QStringLiteral("Wreck");
        d.buddies = QStringList{QStringLiteral("Bob")};
        // The save is a single unit of work. When it throws DbError, the unchanged site, the
        // still-null Username, the empty site lookup and the old buddy row all show that none of
        // it remained.
        QVERIFY_THROWS_EXCEPTION(DbError, saveDiveDetails(app().db(), kDive, d));
        QCOMPARE(mainField(kDive, QStringLiteral("site")).toString(), QStringLiteral("Reef"));
        QVERIFY(mainField(kDive, QStringLiteral("Username")).isNull());
        QCOMPARE(storedLookup(QStringLiteral("site")), QStringList{});
        QCOMPARE(buddyRows(kDive), QStringList{"Ann"});
    }

    void missingDiveRowWritesNothing()
    {
        DiveLogFolder log;
        DiveDetails d = details();
        d.site = QStringLiteral("Wreck");
        d.buddies = QStringList{QStringLiteral("Bob")};
        // With no main row for the dive, the save throws and writes no lookup or buddylist rows
        // either.
        QVERIFY_THROWS_EXCEPTION(DbError, saveDiveDetails(app().db(), kDive, d));
        QCOMPARE(count(QStringLiteral("site")), 0);
        QCOMPARE(count(QStringLiteral("buddylist")), 0);
    }

    void lookupListsSkipNullAndKeepDuplicates()
    {
        DiveLogFolder log;
        addLookup(QStringLiteral("site"), {QStringLiteral("Reef"), QStringLiteral("Reef")});
        app().db().execute(QStringLiteral("INSERT INTO site (site) VALUES (NULL)"));
        addLookup(QStringLiteral("site"), {QStringLiteral("Arch")});
        // lookupValues skips the NULL row and keeps the duplicate, in stored order. The field is
        // asked for as "Site" although addLookup created the column as site.
        QCOMPARE(lookupValues(app().db(), QStringLiteral("SELECT * FROM site "), QStringLiteral("Site")),
                 (QStringList{"Reef", "Reef", "Arch"}));
        // An empty table and an empty dive id each give an empty list.
        QCOMPARE(lookupValues(app().db(), QStringLiteral("SELECT * FROM weather "),
                              QStringLiteral("weather")),
                 QStringList{});
        QCOMPARE(diveBuddies(app().db(), QString()), QStringList{});
    }
};

QTEST_MAIN(TestDetailsStore)
#include "tst_detailsstore.moc"
