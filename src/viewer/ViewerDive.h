#pragma once
// What the viewer reads of a dive from the dive log: the newest dive of a kind, the header boxes
// from its main row, its gases from table GAS, and the viewer's unit choice stored in Display.

#include "viewer/ViewerGases.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace marlune {

class Database;
class Recordset;

inline constexpr char ViewerMsgBadRecord[] = "Bad record. Use Delete to remove";
inline constexpr char ViewerCaptionPrefix[] = "RO Deradud - ";

// The highest DiveID of the dives of `systemId`; empty when there is none.
QString newestDiveId(Database &db, const QString &systemId);

// The maximum depth box and its label: feet to two decimals ("99.74", "Feet") or whole metres,
// halves to even ("30", "metres"). Nothing for the box when the stored value is no number.
struct MaxDepthText {
    std::optional<QString> text;
    QString label;
};
MaxDepthText maxDepthText(const QVariant &stored, bool feet);

// The time-down box from the stored start date ("Jul/15/2023 10:12:34"): day, month
// abbreviation, year and time, "15/Jul/2023 10:12:34". Nothing when it is no date.
std::optional<QString> timeDownText(const QVariant &stored);

// A field shown as stored; empty for Null.
QString fieldText(const QVariant &stored);

// Reads the gases of dive `diveId` into `gases` (table order, gases 0 to 30), with their
// operating depths in whole feet or metres. False when the dive has no gas row or a row cannot
// be read; the gases read before stay.
bool loadGasList(Database &db, const QString &diveId, bool feet, ViewerGases &gases);

// The stored unit word: field display of the first Display row; empty when there is none.
QString storedDisplayUnits(Database &db);

// Stores `word` ("Feet" or "metre") in the first Display row, adding the row when the table
// has none.
void storeDisplayUnits(Database &db, const QString &word);

} // namespace marlune
