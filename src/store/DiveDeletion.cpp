/*
 * Deletes rows keyed by DiveID inside one transaction: a COUNT query decides whether a table is
 * visited at all, then a recordset over the matching rows deletes them one by one. Both public
 * functions run their work through inTransaction, so a database error thrown inside skips the
 * commit. Each query's text is first stored in the shared SqlText, then opened from there.
 */
#include "store/DiveDeletion.h"

#include "common/AppState.h"

namespace marlune {

namespace {

// Returns the first column of the first row; with COUNT(*) a table without matching rows gives 0.
qlonglong countRows(const QString &sql, const QVariantList &values = {})
{
    AppState &s = app();
    s.SqlText = sql;
    Recordset counted;
    counted.open(s.db(), s.SqlText, values);
    counted.moveFirst();
    return counted.value(0).toLongLong();
}

// Opens `sql` and deletes its rows.
void deleteRows(const QString &sql, const QVariantList &values)
{
    AppState &s = app();
    Recordset rs;
    s.SqlText = sql;
    rs.open(s.db(), s.SqlText, values);
    // An empty set skips moveFirst; rows are deleted by walking to eof with deleteCurrent then
    // moveNext.
    if (rs.recordCount() > 0) {
        rs.moveFirst();
        while (!rs.eof()) {
            rs.deleteCurrent();
            rs.moveNext();
        }
    }
    rs.close();
}

// Runs `work` in one transaction: all of its changes land, or none.
template <class F> void inTransaction(F &&work)
{
    // The commit is reached only when work returns normally.
    Transaction transaction(app().db());
    work();
    transaction.commit();
}

} // namespace

void DeleteDiveRecords()
{
    // Read once, so every table in the transaction is matched against the same identifier.
    const QString id = app().CurrentDiveID;
    inTransaction([&] {
        if (countRows(QStringLiteral("SELECT COUNT(*) FROM gas  WHERE  DiveID = ?"), {id}) != 0)
            deleteRows(QStringLiteral("select * FROM gas WHERE DiveID = ?"), {id});
        if (countRows(QStringLiteral("SELECT COUNT(*) FROM tissue  WHERE  DiveID = ?"), {id}) != 0)
            deleteRows(QStringLiteral("select * FROM tissue WHERE DiveID = ?"), {id});
        if (countRows(QStringLiteral("SELECT COUNT(*) FROM main  WHERE  DiveID = ?"), {id}) != 0)
            deleteRows(QStringLiteral("select * FROM main WHERE DiveID = ?"), {id});
        if (countRows(QStringLiteral("SELECT COUNT(*) FROM buddylist  WHERE  DiveID = ?"), {id}) != 0)
            deleteRows(QStringLiteral("select * FROM buddylist WHERE DiveID = ?"), {id});
    });
}

void PurgeBlankDive()
{
    // Bound to the two placeholders of the gas query only; tissue and main bind just the empty
    // text, so "*" removes gas rows alone.
    const QVariantList blank{QStringLiteral(""), QStringLiteral("*")};
    inTransaction([&] {
        // Counts the whole table, not its blank rows: only an empty table skips the delete query,
        // which may then match nothing.
        if (countRows(QStringLiteral("SELECT COUNT(*) FROM gas ")) != 0)
            deleteRows(QStringLiteral("select * FROM gas WHERE DiveID IS NULL OR DiveID = ? "
                                      "OR DiveID = ?"),
                       blank);
        if (countRows(QStringLiteral("SELECT COUNT(*) FROM tissue ")) != 0)
            deleteRows(QStringLiteral("select * FROM tissue WHERE DiveID IS NULL OR DiveID = ?"),
                       {QStringLiteral("")});
        if (countRows(QStringLiteral("SELECT COUNT(*) FROM main ")) != 0)
            deleteRows(QStringLiteral("select * FROM main WHERE DiveID IS NULL OR DiveID = ?"),
                       {QStringLiteral("")});
    });
}

} // namespace marlune
