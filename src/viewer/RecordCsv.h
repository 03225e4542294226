#pragma once
// The dive record CSV file: a header of 35 names and one line per shown sample, from the first
// real sample (position 4) to the last shown one (`samplecount`). Each sample is a record of 41
// fields; a line leaves out field 6 and, by units, the imperial or the metric member of the
// pairs 2/3 (depth), 7/8 (temperature), 9/10 (stack time), 13/14 (diluent cylinder) and 15/16
// (oxygen cylinder). Every field is followed by a comma; lines end with CR LF.

#include "viewer/ProfileChannels.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace marlune {

class Database;

inline constexpr int RecordFieldCount = 41;
inline constexpr char RecordCsvFilter[] = "Text Files (*.csv)|*.csv|All Files (*.*)|*.*";
inline constexpr char RecordCsvSavedPrefix[] = "Dive Record save as file ";

// The header line without its line end; the same in both unit systems.
QString recordCsvHeader();

// The 41 fields of the sample at `position`: 0 dive identifier, 1 record number (the sample's
// grid row), 2/3 depth in metres/feet, 4 gas number, 5 PPO2, 6 not exported, 7/8 temperature in
// C/F, 9/10 stack time (the samples carry none: empty), 11 battery 2, 12 battery 1, 13/14 and
// 15/16 diluent and oxygen cylinders in bar/psi, 17 to 19 cells a to c, 20 set point, 21 ceiling
// in the line's units, 22 to 32 alarm texts 1 to 11, 33 to 40 thermistors 1 to 8. An empty text
// is a value the dive does not have. `channelsFeet`: the units the channels were read in;
// `feet`: the line's units.
QStringList recordFields(const ProfileChannels &channels, bool channelsFeet,
                         const QString &diveId, int position, bool feet);

// A data line (without its line end) from a record's fields.
QString recordCsvLine(const QStringList &fields, bool feet);

// The whole file: header and one line per shown sample, each ended by CR LF, in Latin-1.
QByteArray recordCsv(const ProfileChannels &channels, bool channelsFeet, const QString &diveId,
                     bool feet);

// The unit word stored in table Display (field display of its first row); empty without a row.
QString displayTableUnits(Database &db);

} // namespace marlune
