#pragma once
// The dive-log database engine: SQLite through Qt SQL, offering the operations the program
// expects of its database engine (open, compact, table definitions, updatable result sets).
//
// Failures throw DbError, so a caller that "goes on with the next step" wraps each step, and a
// caller without error handling lets the error reach its own caller.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <stdexcept>

class QSqlDatabase;

namespace marlune {

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &what) : std::runtime_error(what.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

class Database {
public:
    // Opens an existing database file. A missing file, or one that is not a database, is an
    // error: opening never creates a file. A file marked read-only (markedReadOnly) opens
    // read-only: every change is refused, whoever runs the program.
    explicit Database(const QString &path);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void close();
    bool isOpen() const;
    bool isReadOnly() const { return m_readOnly; }
    QString path() const { return m_path; }
    QSqlDatabase connection() const;

    // Whether the file `path` must not be written: this program cannot write it, or its
    // permissions give nobody the right to. A file so marked stays read-only even for a user
    // whom the system would let write it (the superuser), as a file with the Windows read-only
    // attribute does for every user.
    static bool markedReadOnly(const QString &path);

    // Table definitions. Table names match without regard to case.
    bool hasTable(const QString &table) const;
    int fieldCount(const QString &table) const;           // throws when there is no such table
    QStringList fieldNames(const QString &table) const;   // the stored names, in position order
    bool tableUpdatable(const QString &table) const;      // the definition may be changed
    void addTextField(const QString &table, const QString &field, int maxLength);

    // Runs a statement that returns no rows; every value is a bound parameter ("?").
    void execute(const QString &sql, const QVariantList &values = {});

    // Writes a compacted copy of the database file `source`, which nothing has open, into the
    // new file `destination`. Throws when the copy cannot be made; `source` is never changed.
    // The copy is not flushed to the disk: a caller that relies on it surviving a power cut
    // flushes it.
    static void compact(const QString &source, const QString &destination);

    // Whether `path` opens as a database holding every table in `tables`.
    static bool holdsTables(const QString &path, const QStringList &tables);

    // Makes `name(text)` an SQL function of this connection: NULL gives NULL, any other value
    // goes in as text. Whoever opens the connection adds the functions its statements use.
    // Throws DbError when the engine refuses it.
    using TextFunction = QString (*)(const QString &);
    void addTextFunction(const char *name, TextFunction function);

private:
    friend class DatabaseRef;
    friend class Transaction;
    void beginTransaction();
    void commit();
    void rollback();

    QString m_path;
    QString m_connectionName;
    bool m_readOnly = false;
    // Lives exactly as long as the connection is open; DatabaseRef watches it.
    std::shared_ptr<Database *> m_alive;
};

// A reference to a Database that knows when its connection has been closed or destroyed (as
// when the shared connection is replaced): then get() gives the engine's "Object invalid or no
// longer set." instead of reaching a connection that is gone.
class DatabaseRef {
public:
    DatabaseRef() = default;
    explicit DatabaseRef(Database &db) : m_db(db.m_alive) {}
    bool valid() const;
    Database &get() const;                                 // throws DbError when not valid
    void reset() { m_db.reset(); }

private:
    std::weak_ptr<Database *> m_db;
};

// One unit of work: begins a transaction; commit() makes its changes land, and a guard that is
// destroyed without commit() (an exception, an early return) rolls them back, so all of them
// land or none. A connection that is gone by then is left alone.
class Transaction {
public:
    explicit Transaction(Database &db);                    // throws DbError
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();                                         // throws DbError; then rolls back

private:
    DatabaseRef m_db;
    bool m_done = false;
};

// A result set: the rows of one statement, positioned on a current row, with fields by name
// (without regard to case) and by position. A statement on one table ("SELECT ... FROM t ...")
// gives an updatable set: Edit, AddNew, Update and Delete change the table's rows.
class Recordset {
public:
    Recordset() = default;

    // Runs `sql` (values bound to its "?" placeholders) and moves to the first row. Replaces
    // whatever the set held before.
    void open(Database &db, const QString &sql, const QVariantList &values = {});
    void close();
    // Opened, and its connection still open. A set whose connection was closed or replaced
    // refuses every move, read and change with "Object invalid or no longer set.".
    bool isOpen() const { return m_opened && m_db.valid(); }

    bool bof() const;
    bool eof() const;
    int recordCount() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();

    int fieldCount() const { return m_fields.size(); }
    QString fieldName(int position) const;
    int fieldPosition(const QString &name) const;          // -1 when there is no such field
    QVariant value(int position) const;                    // throws without a current row
    QVariant value(const QString &name) const;
    QString text(int position) const { return value(position).toString(); }
    QString text(const QString &name) const { return value(name).toString(); }

    void edit();                                           // put the current row into editing
    void addNew();                                         // start a new row
    void setValue(const QString &name, const QVariant &value);
    void setValue(int position, const QVariant &value);
    void update();                                         // store the edited or new row
    void deleteCurrent();                                  // remove the current row

private:
    enum class Mode { None, Edit, Add };
    void requireLive() const;           // opened sets only: the connection is still there
    void requireRow() const;
    const QVariantList &row() const;

    DatabaseRef m_db;
    bool m_opened = false;
    QString m_table;                    // the table an updatable set changes; empty otherwise
    QStringList m_fields;
    QVector<QVariantList> m_rows;
    QVector<qint64> m_rowIds;
    QVector<bool> m_deleted;
    int m_current = 0;                  // -1 before the first row (BOF), size() after the last (EOF)
    Mode m_mode = Mode::None;
    QVariantList m_buffer;
    QVector<bool> m_changed;
};

} // namespace marlune
