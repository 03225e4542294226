#pragma once
// Details tests: a dive log with one dive and readers of its rows.

#include "store/StoreFixture.h"

#include <QMap>

namespace marlune::test {

// Adds a `main` row with the given fields (names as stored).
inline void addDive(const QString &diveId, const QMap<QString, QVariant> &fields = {})
{
    QStringList names{QStringLiteral("DiveID")};
    QStringList marks{QStringLiteral("?")};
    QVariantList values{diveId};
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    app().db().execute(QStringLiteral("INSERT INTO main (%1) VALUES (%2)")
                           .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                       values);
}

inline void addLookup(const QString &table, const QStringList &texts)
{
    for (const QString &t : texts)
        app().db().execute(QStringLiteral("INSERT INTO %1 (%1) VALUES (?)").arg(table), {t});
}

// A one-field table's values in stored order.
inline QStringList column(const QString &sql, const QVariantList &values = {})
{
    QStringList out;
    for (const QVariantList &r : rows(sql, values))
        out << r.first().toString();
    return out;
}

inline QStringList storedLookup(const QString &table)
{
    return column(QStringLiteral("SELECT %1 FROM %1 ORDER BY rowid").arg(table));
}

inline QStringList buddyRows(const QString &diveId)
{
    return column(QStringLiteral("SELECT buddylist FROM buddylist WHERE diveid = ? ORDER BY rowid"),
                  {diveId});
}

} // namespace marlune::test
