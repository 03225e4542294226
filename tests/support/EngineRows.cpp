/*
 * Counts, through SQLite's own hooks, each statement the engine starts and the rows it hands back,
 * filing them in the one EngineRows that is live. The constructor registers an auto extension, so
 * every connection opened afterwards gets the trace callback. A STMT event opens a new Run and
 * remembers its index by statement handle, and each ROW event adds one to that Run. The destructor
 * cancels the extension and detaches; connections opened earlier keep their trace, but it does
 * nothing while no EngineRows is active.
 */
#include "support/EngineRows.h"

#include <QHash>

#include <sqlite3.h>

namespace marlune::test {

struct EngineRowsTrace {
    static inline EngineRows *active = nullptr;
    // The run each prepared statement is in now; a statement starts a new run each time it runs.
    static inline QHash<sqlite3_stmt *, qsizetype> current;

    static int trace(unsigned type, void *, void *p, void *)
    {
        if (!active)
            return 0;
        auto *statement = static_cast<sqlite3_stmt *>(p);
        if (type == SQLITE_TRACE_STMT) {
            // The index is taken before the append, so it is the new Run's position; when a
            // statement runs again its handle is mapped to the newer Run.
            current.insert(statement, active->m_runs.size());
            active->m_runs.append({QString::fromUtf8(sqlite3_sql(statement)), 0});
        } else if (type == SQLITE_TRACE_ROW) {
            const auto at = current.constFind(statement);
            // Bounds check because clear() can empty m_runs while handles still map to old
            // indexes.
            if (at != current.constEnd() && *at < active->m_runs.size())
                ++active->m_runs[*at].rows;
        }
        return 0;
    }

    // Run by the engine for every connection opened from now on.
    static int onOpen(sqlite3 *db, const char **, const sqlite3_api_routines *)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW, &EngineRowsTrace::trace, nullptr);
        return SQLITE_OK;
    }

    // The auto extension API takes a plain void(*)(void) entry, so onOpen is cast to that; the
    // same pointer must be given to cancel it.
    static void (*entry())(void)
    {
        return reinterpret_cast<void (*)(void)>(&EngineRowsTrace::onOpen);
    }
};

EngineRows::EngineRows()
{
    EngineRowsTrace::active = this;
    EngineRowsTrace::current.clear();
    sqlite3_auto_extension(EngineRowsTrace::entry());
}

EngineRows::~EngineRows()
{
    sqlite3_cancel_auto_extension(EngineRowsTrace::entry());
    EngineRowsTrace::active = nullptr;
    EngineRowsTrace::current.clear();
}

EngineRows::Run EngineRows::largest(const QString &text) const
{
    // Starts at 0 rows, and >= lets a later run win a tie; with no match the empty Run is
    // returned.
    Run most;
    for (const Run &run : m_runs)
        if (run.sql.contains(text, Qt::CaseInsensitive) && run.rows >= most.rows)
            most = run;
    return most;
}

} // namespace marlune::test
