#pragma once
// The dive list's record checks and its selection, without any window: the check pass over every
// listed dive (faulty rows, their files copied to corrupt, the error panel's text), the rows'
// colours and the selected rows. The rows a mouse release selects are the grid's
// (DiveListWindow's applyRelease).

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace marlune {

struct DiveListTable;

// The paint of a listed row: the grid's own colours, FaultRed (a dive with faults) or
// SelectionBlue (selected: blue with white text).
enum class RowPaint : unsigned char { Normal, Fault, Selected };

inline constexpr unsigned int FaultRed = 255;            // &HBBGGRR
inline constexpr unsigned int SelectionBlue = 0xFF0000;  // &HBBGGRR
inline constexpr unsigned int SelectionText = 0xFFFFFF;

// The outcome of the check pass over every listed row.
struct DiveListCheckPass {
    QVector<QString> faults;      // per row: the messages of its checks (empty: sound)
    QVector<RowPaint> paints;     // per row, after the pass and the highlight of the last row
    bool panelShown = false;      // the error panel was made visible
    QString panelText;            // the messages of the last faulty dive
    QStringList copyFailures;     // faulty dives whose file could not be copied to corrupt
};

// The checks of one dive: empties ProfileErrorText, runs the record checks on `diveId` and
// returns the messages. Tests may pass their own.
using DiveChecker = std::function<QString(const QString &diveId)>;

// Runs the record checks on every row of `table` in order. A faulty row is painted red and, when
// its Location is a plain file name, its file in `programFolder`/old is copied over any file of
// that name in corrupt; the panel then shows its messages. A dive whose file cannot be copied, or
// whose checks fail, does not stop the pass. The last row ends highlighted and CurrentDiveID
// names it. Without `checker` the rows of every stored dive are read with one statement per
// table (CheckDiveRows), giving what CheckDive gives dive by dive.
DiveListCheckPass checkListedDives(const DiveListTable &table, const QString &programFolder,
                                   const DiveChecker &checker = {});

// The rows whose paint is SelectionBlue.
QVector<bool> selectedRows(const QVector<RowPaint> &paints);

} // namespace marlune
