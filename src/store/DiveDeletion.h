#pragma once
// Removing stored dives for the dive list's delete command.

namespace marlune {

// Removes the dive CurrentDiveID: its GAS and tissue rows, every main row of the identifier and
// its buddylist rows, so a reissued identifier does not inherit them. All of it in one
// transaction: every row goes, or none. An identifier that matches nothing changes nothing.
// A database failure reaches the caller. The caller follows it with UpdateSerialNo.
void DeleteDiveRecords();

// Removes the rows that belong to no dive: main, GAS and tissue rows whose DiveID is Null or
// empty, and GAS rows whose DiveID is "*". A dive that has an identifier is never touched.
// One transaction; a database failure reaches the caller.
void PurgeBlankDive();

} // namespace marlune
