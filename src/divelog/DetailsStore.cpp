/*
 * Reads the details window's lookup lists and a dive's buddies from the dive log, and writes the
 * window's values back. saveDiveDetails wraps writeDetails in a Transaction. writeDetails edits
 * the dive's main row, adds any new department, site or weather lookup row, then replaces the
 * dive's buddylist rows and adds buddy lookup rows. The two readers return an empty list at once
 * for a recordset with no rows; otherwise they walk it from first to end and skip Null values.
 * countOf backs each "already stored?" check.
 */
#include "divelog/DetailsStore.h"

#include "divelog/DetailsText.h"
#include "store/RecordWriters.h"

namespace marlune {

namespace {

// Reads the first column of the first row as a whole number, for the COUNT(*) statements used
// here, which give exactly one row.
int countOf(Database &db, const QString &statement, const QVariantList &values)
{
    Recordset count;
    count.open(db, statement, values);
    count.moveFirst();
    return count.value(0).toInt();
}

// A box's text as stored: an empty box is empty text, never Null (a box that loaded a Null
// field, or was never set, holds a null string).
QString boxText(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// Adds a row holding `text` to a one-field lookup table unless a row already has it.
void addLookupRow(Database &db, const QString &table, const QString &countStatement,
                  const QString &text)
{
    // Checked before inserting, so a text already in the table gets no second row: saving
    // department "North" twice adds one row.
    if (countOf(db, countStatement, {text}) != 0)
        return;
    Recordset rows;
    // The new row's only set field has the table's own name, which holds for the department, site,
    // weather and buddy tables used here.
    rows.open(db, QStringLiteral("SELECT * FROM ") + table);
    rows.addNew();
    rows.setValue(table, text);
    rows.update();
}

void addLookupRowUnlessBlank(Database &db, const QString &table, const QString &countStatement,
                             const QString &text)
{
    // Blankness is judged on the trimmed text, but the untrimmed text is stored: "  " adds
    // nothing, while " North" is stored with its blank.
    if (!trimBlanks(text).isEmpty())
        addLookupRow(db, table, countStatement, text);
}

void writeDetails(Database &db, const QString &diveId, const DiveDetails &d)
{
    Recordset dive;
    dive.open(db, QStringLiteral("SELECT * FROM main WHERE DiveID = ?"), {diveId});
    dive.moveFirst();
    dive.edit();
    dive.setValue(QStringLiteral("UserName"), boxText(d.UserName));
    dive.setValue(QStringLiteral("department"), boxText(d.department));
    dive.setValue(QStringLiteral("site"), boxText(d.site));
    dive.setValue(QStringLiteral("Location"), boxText(d.Location));
    dive.setValue(QStringLiteral("weather"), boxText(d.weather));
    dive.setValue(QStringLiteral("Suit"), boxText(d.Suit));
    dive.setValue(QStringLiteral("divenote"), boxText(d.divenote));
    dive.setValue(QStringLiteral("sitenote"), boxText(d.sitenote));
    dive.setValue(QStringLiteral("Coments"), boxText(d.Coments));
    dive.update();

    addLookupRowUnlessBlank(
        db, QStringLiteral("department"),
        QStringLiteral("SELECT COUNT(*) FROM department WHERE department = ?"), d.department);
    addLookupRowUnlessBlank(db, QStringLiteral("site"),
                            QStringLiteral("SELECT COUNT(*) FROM site WHERE site = ?"), d.site);
    addLookupRowUnlessBlank(db, QStringLiteral("weather"),
                            QStringLiteral("SELECT COUNT(*) FROM weather WHERE weather = ?"),
                            d.weather);

    // The dive's buddies are written afresh: the old rows go, one row per entry follows.
    if (countOf(db, QStringLiteral("SELECT count(*) FROM buddylist WHERE diveid = ?"), {diveId})
        != 0) {
        // Deleting and then moving on visits every old row once; the count check above skips
        // opening this set when the dive has none.
        Recordset old;
        old.open(db, QStringLiteral("SELECT * FROM buddylist WHERE diveid = ?"), {diveId});
        old.moveFirst();
        while (!old.eof()) {
            old.deleteCurrent();
            old.moveNext();
        }
    }
    // Every entry gets its own row, duplicates included. Entries "Ann" and "Ann" give two
    // buddylist rows but one buddy row, because the second count sees the first insert.
    for (const QString &buddy : d.buddies) {
        Recordset list;
        list.open(db, QStringLiteral("SELECT * FROM buddylist"));
        list.addNew();
        list.setValue(QStringLiteral("diveid"), diveId);
        list.setValue(QStringLiteral("buddylist"), buddy);
        list.update();
        // Blank names are kept as entered: the list shows them, so the lookup has them too.
        addLookupRow(db, QStringLiteral("buddy"),
                     QStringLiteral("SELECT COUNT(*) FROM BUDDY WHERE BUDDY = ?"), buddy);
    }
}

} // namespace

QStringList lookupValues(Database &db, const QString &statement, const QString &field)
{
    Recordset rows;
    rows.open(db, statement);
    QStringList values;
    // A recordset with no rows has both bof and eof set; returning here keeps moveFirst from
    // running on it.
    if (rows.bof() && rows.eof())
        return values;
    rows.moveFirst();
    while (!rows.eof()) {
        const QVariant v = rows.value(field);
        if (!v.isNull())
            values << v.toString();
        rows.moveNext();
    }
    return values;
}

QStringList diveBuddies(Database &db, const QString &diveId)
{
    // Returns before any recordset is opened.
    if (diveId.isEmpty())
        return {};
    Recordset rows;
    rows.open(db, QStringLiteral("SELECT * FROM buddylist WHERE DiveID = ?"), {diveId});
    QStringList names;
    if (rows.bof() && rows.eof())
        return names;
    rows.moveFirst();
    while (!rows.eof()) {
        const QVariant v = rows.value(QStringLiteral("buddylist"));
        if (!v.isNull())
            names << v.toString();
        rows.moveNext();
    }
    return names;
}

void saveDiveDetails(Database &db, const QString &diveId, const DiveDetails &details)
{
    // commit is reached only when writeDetails returns; an exception from any step leaves the
    // Transaction uncommitted as it propagates.
    Transaction work(db);
    writeDetails(db, diveId, details);
    work.commit();
}

} // namespace marlune
