#pragma once
// The record checks: whether one stored dive is sound enough to open in the profile viewer.
// Each check reads one table's rows of CurrentDiveID and appends one line (CR + message) per
// fault to ProfileErrorText; the caller empties ProfileErrorText first and calls the four in
// order. A database failure is not caught: it reaches the caller.

#include <QString>
#include <QVariant>
#include <QVector>

namespace marlune {

void CheckMainProfile();
void CheckProfileData();
void CheckGasProfile();
void CheckTissueProfile();

// The sequence the dive list runs before it opens a dive: empties ProfileErrorText, makes
// `diveId` the current dive, runs the four checks in order and returns ProfileErrorText
// (empty when the dive is sound).
QString CheckDive(const QString &diveId);

// The rows of one dive in main, GAS and tissue, every field in stored order, each table's rows
// in the order "where DiveID = ?" gives them (by rowid).
struct DiveCheckRows {
    QVector<QVariantList> main, gas, tissue;
};

// CheckDive on rows read beforehand, for a caller that reads many dives at once: the same
// messages and the same ProfileErrorText and CurrentDiveID afterwards. `diveId` is not empty
// (an empty identifier makes the checks look for a dive, which only CheckDive does).
QString CheckDiveRows(const QString &diveId, const DiveCheckRows &rows);

} // namespace marlune
