#include "divelog/DiveListChecks.h"

#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "divelog/DiveListTable.h"
#include "platform/Database.h"
#include "store/RecordChecks.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace marlune {

namespace {

// Copies the dive's raw file from old into corrupt, replacing a file of that name there.
bool copyToCorrupt(const QString &programFolder, const QString &location)
{
    const QDir folder(programFolder);
    const QString source = folder.filePath(QStringLiteral("old/") + location);
    const QString target = folder.filePath(QStringLiteral("corrupt/") + location);
    if (!QFile::exists(source))
        return false;
    folder.mkpath(QStringLiteral("corrupt"));
    QFile::remove(target);
    return QFile::copy(source, target);
}

// The rows of one table that each main row's identifier matches, read with one statement for
// the whole log: for every main row in rowid order, the table's rows that "where DiveID = ?"
// gives for its identifier, in the same order. The rows are read forward only, one dive's at a
// time, so the log is never held in memory.
class MatchedRows {
public:
    // With `withId` each row also carries the main row's identifier (mainDiveId).
    MatchedRows(const QSqlDatabase &connection, const char *table, bool withId)
        : m_query(connection), m_first(withId ? 3 : 2)
    {
        m_query.setForwardOnly(true);
        const QString sql =
            QStringLiteral("SELECT m.rowid, t.rowid, %1t.* FROM main AS m LEFT JOIN %2 AS t "
                           "ON t.DiveID = m.DiveID ORDER BY m.rowid, t.rowid")
                .arg(withId ? QStringLiteral("m.DiveID, ") : QString(), QLatin1String(table));
        if (!m_query.exec(sql))
            throw DbError(m_query.lastError().text());
        m_columns = m_query.record().count() - m_first;
        m_onRow = m_query.next();
    }

    bool atEnd() const { return !m_onRow; }
    qint64 mainRowId() const { return m_query.value(0).toLongLong(); }
    QVariant mainDiveId() const { return m_query.value(2); }

    // The rows matched by main row `rowId`; moves past them.
    QVector<QVariantList> take(qint64 rowId)
    {
        QVector<QVariantList> rows;
        while (m_onRow && mainRowId() == rowId) {
            if (!m_query.value(1).isNull()) {
                QVariantList row;
                row.reserve(m_columns);
                for (int i = 0; i < m_columns; ++i)
                    row << m_query.value(m_first + i);
                rows << std::move(row);
            }
            m_onRow = m_query.next();
        }
        if (m_query.lastError().isValid())
            throw DbError(m_query.lastError().text());
        return rows;
    }

private:
    QSqlQuery m_query;
    int m_first;            // the position of the table's first field
    int m_columns = 0;
    bool m_onRow = false;
};

// The record checks of every stored dive with a non-empty identifier, by identifier, from three
// statements instead of three per dive. Throws DbError when the log cannot be read this way.
QHash<QString, QString> checkEveryDive(Database &db)
{
    const QSqlDatabase connection = db.connection();
    MatchedRows main(connection, "main", true), gas(connection, "GAS", false),
        tissue(connection, "tissue", false);
    QHash<QString, QString> results;
    while (!main.atEnd()) {
        const qint64 rowId = main.mainRowId();
        const QVariant id = main.mainDiveId();
        DiveCheckRows rows;
        rows.main = main.take(rowId);
        rows.gas = gas.take(rowId);
        rows.tissue = tissue.take(rowId);
        const QString key = id.toString();
        if (!id.isNull() && !key.isEmpty() && !results.contains(key))
            results.insert(key, CheckDiveRows(key, rows));
    }
    return results;
}

} // namespace

DiveListCheckPass checkListedDives(const DiveListTable &table, const QString &programFolder,
                                   const DiveChecker &checker)
{
    AppState &s = app();
    DiveListCheckPass pass;
    const int n = table.rowCount();
    pass.faults.resize(n);
    pass.paints.fill(RowPaint::Normal, n);
    // Without a checker of the caller's, every dive is checked from three statements; a log that
    // cannot be read that way is checked dive by dive.
    QHash<QString, QString> checked;
    if (!checker && n > 0) {
        try {
            checked = checkEveryDive(s.db());
        } catch (const DbError &) {
            checked.clear();
        }
    }
    for (int r = 0; r < n; ++r) {
        const QString id = table.diveId(r);
        bool failed = false;
        const auto found = checked.constFind(id);
        if (!id.isEmpty() && found != checked.constEnd()) {
            s.ProfileErrorText = *found;
            s.CurrentDiveID = id;
            pass.faults[r] = *found;
        } else {
            try {
                pass.faults[r] = checker ? checker(id) : CheckDive(id);
            } catch (const std::exception &) {
                // A dive whose rows cannot be checked is not sound; the next rows are still
                // checked.
                pass.faults[r] = s.ProfileErrorText;
                failed = true;
            }
        }
        if (pass.faults.at(r).isEmpty() && !failed)
            continue;
        pass.paints[r] = RowPaint::Fault;
        const QString location = table.location(r);
        if (isPlainFileName(location) && !copyToCorrupt(programFolder, location))
            pass.copyFailures << location;
        if (!pass.faults.at(r).isEmpty()) {
            pass.panelShown = true;
            pass.panelText = pass.faults.at(r);
        }
    }
    if (n > 0) {
        pass.paints[n - 1] = RowPaint::Selected;
        s.CurrentDiveID = table.diveId(n - 1);
    }
    return pass;
}

QVector<bool> selectedRows(const QVector<RowPaint> &paints)
{
    QVector<bool> selected;
    selected.reserve(paints.size());
    for (RowPaint p : paints)
        selected << (p == RowPaint::Selected);
    return selected;
}

} // namespace marlune
