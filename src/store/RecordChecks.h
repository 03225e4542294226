#pragma once
// The record checks: whether one stored dive is sound enough to open in the profile viewer.
// Each check reads one table's rows of CurrentDiveID and appends one line (CR + message) per
// fault to ProfileErrorText; the caller empties ProfileErrorText first and calls the four in
// order. A database failure is not caught: it reaches the caller.

namespace marlune {

void CheckMainProfile();
void CheckProfileData();
void CheckGasProfile();
void CheckTissueProfile();

} // namespace marlune
