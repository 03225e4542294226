#pragma once
// What the database engine hands to the program: every run of a statement with the number of
// rows it returned, on each connection opened while an EngineRows lives (one at a time). It
// watches the engine itself, so it sees every statement the program runs, whatever opened the
// connection.

#include <QList>
#include <QString>

namespace marlune::test {

class EngineRows {
public:
    struct Run {
        QString sql;       // the statement's text as the engine received it
        int rows = 0;      // rows it returned to the program
    };

    EngineRows();
    ~EngineRows();
    EngineRows(const EngineRows &) = delete;
    EngineRows &operator=(const EngineRows &) = delete;

    const QList<Run> &runs() const { return m_runs; }
    void clear() { m_runs.clear(); }
    // The run with the most rows among those whose text contains `text` (without regard to
    // case); a run of no rows when there is none.
    Run largest(const QString &text) const;

private:
    friend struct EngineRowsTrace;
    QList<Run> m_runs;
};

} // namespace marlune::test
