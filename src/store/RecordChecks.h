#pragma once
// The record checks: whether one stored dive is sound enough to open in the profile viewer.
// Each check reads one table's rows of CurrentDiveID and appends one line (CR + message) per
// fault to ProfileErrorText; the caller empties ProfileErrorText first and calls the four in
// order. A database failure is not caught: it reaches the caller.

#include <QString>

namespace marlune {

void CheckMainProfile();
void CheckProfileData();
void CheckGasProfile();
void CheckTissueProfile();

// The sequence the dive list runs before it opens a dive: empties ProfileErrorText, makes
// `diveId` the current dive, runs the four checks in order and returns ProfileErrorText
// (empty when the dive is sound).
QString CheckDive(const QString &diveId);

} // namespace marlune
