#include "divelog/DiveListChecks.h"

#include "common/AppState.h"
#include "divelog/DiveListTable.h"
#include "store/RecordChecks.h"

#include <QDir>
#include <QFile>

namespace marlune {

bool isPlainFileName(const QString &location)
{
    return !location.isEmpty() && !location.contains(QLatin1Char('/'))
           && !location.contains(QLatin1Char('\\')) && !location.contains(QStringLiteral(".."));
}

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

} // namespace

DiveListCheckPass checkListedDives(const DiveListTable &table, const QString &programFolder,
                                   const DiveChecker &checker)
{
    AppState &s = app();
    DiveListCheckPass pass;
    const int n = table.rowCount();
    pass.faults.resize(n);
    pass.paints.fill(RowPaint::Normal, n);
    for (int r = 0; r < n; ++r) {
        const QString id = table.diveId(r);
        bool failed = false;
        try {
            pass.faults[r] = checker ? checker(id) : CheckDive(id);
        } catch (const std::exception &) {
            // A dive whose rows cannot be checked is not sound; the next rows are still checked.
            pass.faults[r] = s.ProfileErrorText;
            failed = true;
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

std::optional<bool> applyRelease(QVector<RowPaint> &paints, int shift, int currentRow,
                                 int rangeEndRow)
{
    const int n = int(paints.size());
    auto paint = [&](int r) {
        if (r >= 0 && r < n)
            paints[r] = RowPaint::Selected;
    };
    switch (shift & 7) {
    case ShiftKey:
        for (int r = qMin(currentRow, rangeEndRow); r <= qMax(currentRow, rangeEndRow); ++r)
            paint(r);
        return currentRow == rangeEndRow;
    case CtrlKey:
        if (rangeEndRow != currentRow)
            return std::nullopt;
        paint(currentRow);
        return false;
    default:
        for (RowPaint &p : paints)
            if (p == RowPaint::Selected)
                p = RowPaint::Normal;
        paint(currentRow);
        return true;
    }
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
