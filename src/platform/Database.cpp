#include "platform/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QUuid>

#include <sqlite3.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace marlune {

namespace {

// The connections open now.
QSet<Database *> &openDatabases()
{
    static QSet<Database *> open;
    return open;
}

// The process may end through exit() while connections are open (Qt leaves that way when its
// display connection breaks): static objects are then destroyed, those holding a connection
// among them, after Qt SQL's own registry is gone, and a connection closed that late reaches a
// registry that no longer exists. Exit routines and static objects end in the reverse order of
// their making, so a routine registered once the first connection is open (that connection made
// Qt SQL's registry) runs before the registry ends: it closes whatever is still open.
void closeOpenDatabases()
{
    const QList<Database *> open = openDatabases().values();
    for (Database *db : open)
        db->close();
}

void noteOpen(Database *db)
{
    static bool closesAtExit = false;
    openDatabases().insert(db);
    if (!closesAtExit)
        closesAtExit = std::atexit(closeOpenDatabases) == 0;
}

// Runs a text function registered with addTextFunction: NULL in, NULL out.
void textFunctionTrampoline(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto function = reinterpret_cast<Database::TextFunction>(sqlite3_user_data(context));
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])));
    const QByteArray result = function(text).toUtf8();
    sqlite3_result_text(context, result.constData(), int(result.size()), SQLITE_TRANSIENT);
}

// The engine opens "<database>-journal" whenever that name is there, to roll back what a crash
// left, and writes its journal under it: it would wait on a FIFO there, read a device without
// end, or write through a link. Its journal is only ever a regular file of its own, so anything
// else under the name (but a folder, which may hold someone's files) is removed first, as if it
// were not there; the database is not opened when that fails.
void clearForeignJournal(const QFileInfo &database)
{
    // The engine keeps the journal beside the file a link leads to.
    const QString journal = database.canonicalFilePath() + QStringLiteral("-journal");
    const QByteArray name = QFile::encodeName(journal);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
        return;
    if (::unlink(name.constData()) != 0)
        throw DbError(QStringLiteral("The journal '%1' is not a file and cannot be removed.").arg(journal));
}

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.data());
    return nullptr;
}

QString quotedName(const QString &name)
{
    // Table and field names come only from the program's fixed texts; quote them all the same.
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QSqlQuery runQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(QStringLiteral("%1 [%2]").arg(q.lastError().text(), sql));
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        throw DbError(QStringLiteral("%1 [%2]").arg(q.lastError().text(), sql));
    return q;
}

} // namespace

// ----- Database -----

Database::Database(const QString &path) : m_path(path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw DbError(QStringLiteral("Could not find file '%1'.").arg(path));
    m_readOnly = markedReadOnly(path);
    clearForeignJournal(info);
    m_connectionName = QStringLiteral("marlune-") + QUuid::createUuid().toString(QUuid::Id128);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    // mode=rw: an existing file only; a missing one is never created. mode=ro with the read-only
    // open: the engine refuses every change.
    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    db.setDatabaseName(url.toString(QUrl::FullyEncoded)
                       + (m_readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
    db.setConnectOptions(m_readOnly
                             ? QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;"
                                              "QSQLITE_BUSY_TIMEOUT=2000")
                             : QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=2000"));
    bool ok = db.open();
    if (ok) {
        QSqlQuery probe(db);
        ok = probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    }
    if (!ok) {
        const QString err = db.lastError().text();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        m_connectionName.clear();
        throw DbError(QStringLiteral("Unrecognized database format '%1'. %2").arg(path, err));
    }
    m_alive = std::make_shared<Database *>(this);
    noteOpen(this);
}

void Database::addTextFunction(const char *name, TextFunction function)
{
    sqlite3 *h = isOpen() ? handleOf(connection()) : nullptr;
    if (!h || sqlite3_create_function(h, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                      reinterpret_cast<void *>(function), textFunctionTrampoline,
                                      nullptr, nullptr)
                  != SQLITE_OK)
        throw DbError(QStringLiteral("Cannot add the function %1 on '%2'.")
                          .arg(QString::fromLatin1(name), m_path));
}

Database::~Database()
{
    close();
}

void Database::close()
{
    // Every result set and transaction guard on this connection sees it gone from here on.
    m_alive.reset();
    if (m_connectionName.isEmpty())
        return;
    openDatabases().remove(this);
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
}

bool Database::markedReadOnly(const QString &path)
{
    const QFileInfo info(path);
    const QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return !info.isWritable() || !(info.permissions() & anyWrite);
}

bool Database::isOpen() const
{
    return !m_connectionName.isEmpty();
}

QSqlDatabase Database::connection() const
{
    if (m_connectionName.isEmpty())
        throw DbError(QStringLiteral("Object invalid or no longer set."));
    return QSqlDatabase::database(m_connectionName, false);
}

bool Database::hasTable(const QString &table) const
{
    QSqlQuery q = runQuery(connection(),
                           QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                          "AND name = ? COLLATE NOCASE"),
                           {table});
    return q.next();
}

QStringList Database::fieldNames(const QString &table) const
{
    if (!hasTable(table))
        throw DbError(QStringLiteral("Item not found in this collection: %1").arg(table));
    QSqlQuery q = runQuery(connection(),
                           QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"),
                           {table});
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

int Database::fieldCount(const QString &table) const
{
    return fieldNames(table).size();
}

bool Database::tableUpdatable(const QString &table) const
{
    return hasTable(table) && !m_readOnly;
}

void Database::addTextField(const QString &table, const QString &field, int maxLength)
{
    if (!hasTable(table))
        throw DbError(QStringLiteral("Item not found in this collection: %1").arg(table));
    execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 VARCHAR(%3) COLLATE NOCASE")
                .arg(quotedName(table), quotedName(field))
                .arg(maxLength));
}

void Database::execute(const QString &sql, const QVariantList &values)
{
    runQuery(connection(), sql, values);
}

void Database::beginTransaction()
{
    if (!connection().transaction())
        throw DbError(connection().lastError().text());
}

void Database::commit()
{
    if (!connection().commit())
        throw DbError(connection().lastError().text());
}

void Database::rollback()
{
    connection().rollback();
}

// ----- DatabaseRef and Transaction -----

bool DatabaseRef::valid() const
{
    const auto db = m_db.lock();
    return db && *db && (*db)->isOpen();
}

Database &DatabaseRef::get() const
{
    const auto db = m_db.lock();
    if (!db || !*db || !(*db)->isOpen())
        throw DbError(QStringLiteral("Object invalid or no longer set."));
    return **db;
}

Transaction::Transaction(Database &db) : m_db(db)
{
    db.beginTransaction();
}

Transaction::~Transaction()
{
    if (!m_done && m_db.valid())
        m_db.get().rollback();
}

void Transaction::commit()
{
    Database &db = m_db.get();
    m_done = true;
    try {
        db.commit();
    } catch (const DbError &) {
        db.rollback();
        throw;
    }
}

void Database::compact(const QString &source, const QString &destination)
{
    if (QFileInfo::exists(destination))
        throw DbError(QStringLiteral("Database '%1' already exists.").arg(destination));
    {
        Database db(source);
        // The engine would flush the new file and its journal several times while it writes the
        // copy (at every spill of its page cache), which costs more than the copy itself; the
        // caller flushes the finished copy once instead. The source is only read.
        db.execute(QStringLiteral("PRAGMA synchronous = OFF"));
        db.execute(QStringLiteral("VACUUM INTO ?"), {destination});
    }
    // The copy must exist and open as a database before anyone relies on it.
    Database check(destination);
    check.close();
}

bool Database::holdsTables(const QString &path, const QStringList &tables)
{
    try {
        Database db(path);
        for (const QString &t : tables)
            if (!db.hasTable(t))
                return false;
        return true;
    } catch (const DbError &) {
        return false;
    }
}

// ----- Recordset -----

void Recordset::open(Database &db, const QString &sql, const QVariantList &values)
{
    close();
    // A statement on one table is updatable: its rows carry their rowid.
    static const QRegularExpression single(
        QStringLiteral("^\\s*select\\s+(.+?)\\s+from\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*"
                       "(where\\b.*|order\\s+by\\b.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QString text = sql;
    const auto m = single.match(text);
    bool updatable = m.hasMatch() && !m.captured(1).contains(QLatin1Char('('));
    if (updatable) {
        m_table = m.captured(2);
        text = QStringLiteral("SELECT %1, rowid AS marlune_rowid FROM %2 %3")
                   .arg(m.captured(1), m.captured(2), m.captured(3));
    }
    QSqlQuery q = runQuery(db.connection(), text, values);
    const QSqlRecord rec = q.record();
    const int columns = updatable ? rec.count() - 1 : rec.count();
    for (int i = 0; i < columns; ++i)
        m_fields << rec.fieldName(i);
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << q.value(i);
        m_rows << row;
        m_rowIds << (updatable ? q.value(columns).toLongLong() : -1);
        m_deleted << false;
    }
    m_db = DatabaseRef(db);
    m_opened = true;
    m_current = 0;
}

void Recordset::close()
{
    m_db.reset();
    m_opened = false;
    m_table.clear();
    m_fields.clear();
    m_rows.clear();
    m_rowIds.clear();
    m_deleted.clear();
    m_current = 0;
    m_mode = Mode::None;
}

void Recordset::requireLive() const
{
    if (m_opened && !m_db.valid())
        throw DbError(QStringLiteral("Object invalid or no longer set."));
}

bool Recordset::bof() const
{
    requireLive();
    return m_rows.isEmpty() || m_current < 0;
}

bool Recordset::eof() const
{
    requireLive();
    return m_rows.isEmpty() || m_current >= m_rows.size();
}

int Recordset::recordCount() const
{
    requireLive();
    int n = 0;
    for (bool d : m_deleted)
        n += d ? 0 : 1;
    return n;
}

void Recordset::moveFirst()
{
    requireLive();
    if (m_rows.isEmpty())
        throw DbError(QStringLiteral("No current record."));
    m_current = 0;
    while (m_current < m_rows.size() && m_deleted[m_current])
        ++m_current;
}

void Recordset::moveLast()
{
    requireLive();
    if (m_rows.isEmpty())
        throw DbError(QStringLiteral("No current record."));
    m_current = m_rows.size() - 1;
    while (m_current >= 0 && m_deleted[m_current])
        --m_current;
}

void Recordset::moveNext()
{
    if (eof())
        throw DbError(QStringLiteral("No current record."));
    do {
        ++m_current;
    } while (m_current < m_rows.size() && m_deleted[m_current]);
}

void Recordset::movePrevious()
{
    if (bof())
        throw DbError(QStringLiteral("No current record."));
    do {
        --m_current;
    } while (m_current >= 0 && m_deleted[m_current]);
}

QString Recordset::fieldName(int position) const
{
    if (position < 0 || position >= m_fields.size())
        throw DbError(QStringLiteral("Item not found in this collection."));
    return m_fields.at(position);
}

int Recordset::fieldPosition(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Recordset::requireRow() const
{
    if (!m_db.valid())
        throw DbError(QStringLiteral("Object invalid or no longer set."));
    if (bof() || eof() || m_deleted[m_current])
        throw DbError(QStringLiteral("No current record."));
}

const QVariantList &Recordset::row() const
{
    requireRow();
    return m_rows.at(m_current);
}

QVariant Recordset::value(int position) const
{
    requireLive();
    if (m_mode != Mode::None && position >= 0 && position < m_buffer.size())
        return m_buffer.at(position);
    const QVariantList &r = row();
    if (position < 0 || position >= r.size())
        throw DbError(QStringLiteral("Item not found in this collection."));
    return r.at(position);
}

QVariant Recordset::value(const QString &name) const
{
    const int pos = fieldPosition(name);
    if (pos < 0)
        throw DbError(QStringLiteral("Item not found in this collection: %1").arg(name));
    return value(pos);
}

void Recordset::edit()
{
    requireRow();
    if (m_table.isEmpty())
        throw DbError(QStringLiteral("Operation is not supported for this type of object."));
    m_mode = Mode::Edit;
    m_buffer = m_rows.at(m_current);
    m_changed = QVector<bool>(m_fields.size(), false);
}

void Recordset::addNew()
{
    requireLive();
    if (!m_opened || m_table.isEmpty())
        throw DbError(QStringLiteral("Operation is not supported for this type of object."));
    m_mode = Mode::Add;
    m_buffer = QVariantList();
    for (int i = 0; i < m_fields.size(); ++i)
        m_buffer << QVariant();
    m_changed = QVector<bool>(m_fields.size(), false);
}

void Recordset::setValue(int position, const QVariant &v)
{
    if (m_mode == Mode::None)
        throw DbError(QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    if (position < 0 || position >= m_fields.size())
        throw DbError(QStringLiteral("Item not found in this collection."));
    m_buffer[position] = v;
    m_changed[position] = true;
}

void Recordset::setValue(const QString &name, const QVariant &v)
{
    const int pos = fieldPosition(name);
    if (pos < 0)
        throw DbError(QStringLiteral("Item not found in this collection: %1").arg(name));
    setValue(pos, v);
}

void Recordset::update()
{
    requireLive();
    if (m_mode == Mode::None)
        throw DbError(QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    QStringList names;
    QVariantList values;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_changed[i]) {
            names << quotedName(m_fields.at(i));
            values << m_buffer.at(i);
        }
    }
    // The edit stays open until its statement has run, so a failed update can be mended.
    const Mode mode = m_mode;
    if (mode == Mode::Edit) {
        if (!names.isEmpty()) {
            QStringList sets;
            for (const QString &n : names)
                sets << n + QStringLiteral(" = ?");
            values << m_rowIds.at(m_current);
            m_db.get().execute(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                              .arg(quotedName(m_table), sets.join(QStringLiteral(", "))),
                          values);
        }
        m_rows[m_current] = m_buffer;
    } else {
        QString sql;
        if (names.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedName(m_table));
        } else {
            QStringList marks;
            for (int i = 0; i < names.size(); ++i)
                marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quotedName(m_table), names.join(QStringLiteral(", ")),
                           marks.join(QStringLiteral(", ")));
        }
        QSqlQuery q = runQuery(m_db.get().connection(), sql, values);
        // A new row joins the end of the set; the current row stays where it was.
        m_rows << m_buffer;
        m_rowIds << q.lastInsertId().toLongLong();
        m_deleted << false;
    }
    m_mode = Mode::None;
    m_buffer.clear();
}

void Recordset::deleteCurrent()
{
    requireRow();
    if (m_table.isEmpty())
        throw DbError(QStringLiteral("Operation is not supported for this type of object."));
    m_db.get().execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quotedName(m_table)),
                  {m_rowIds.at(m_current)});
    m_deleted[m_current] = true;
}

} // namespace marlune
