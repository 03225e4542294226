#pragma once
// The DAN DL7 file (".zxu") of a dive: file and dive-computer headers, the dive header, one
// profile line per shown sample from the first real sample (position 4) to the last shown one,
// and the dive trailer. Depths in metres of sea water (MSWG), temperatures in whole degrees
// Celsius, lines ended by CR LF. Unknown values are written as the explicit null `""`; so is a
// temperature beyond the 32-bit whole numbers, which the lowest temperature leaves out.

#include "viewer/ProfileChannels.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace marlune {

class Database;

inline constexpr char DanFilter[] = "Text Files (*.zxu)|*.zxu|All Files (*.*)|*.*";
inline constexpr int DanGasRows = 10;   // gas numbers 0 to 9 name the dive's first ten GAS rows

// One GAS row of the dive: N2 and He percent; nothing when the row's values are not numbers.
struct DanGas {
    std::optional<int> n2;
    std::optional<int> he;
};

// What the file takes from the dive's main row and GAS rows.
struct DanDive {
    QString diveId;                       // "D0000012"
    QString interval;                     // record interval in seconds, as stored
    QDateTime start;                      // invalid: the export fails
    QDateTime exit;                       // invalid: written as ""
    QVariant maxDepth;                    // stored metres; Null or no number: ""
    std::optional<double> airTemperature; // degrees Celsius; the dive log holds none
    std::vector<DanGas> gases;            // the dive's GAS rows in table order (first ten used)
};

// The dive number of an identifier: the letters before the digits and leading zeros dropped
// ("D0000012" gives "12", "D0000000" gives "0"); empty when the identifier carries no number.
QString danDiveNumber(const QString &diveId);

// The gas code of a mix: air (He 0, O2 21) "1"; nitrox "2." and O2 as two digits; trimix "6.",
// O2 as two digits, "0", N2 as two digits, "0". Empty for a mix that is no gas (a negative
// share) and for pure oxygen, which two digits cannot hold.
QString danGasCode(int n2, int he);

// Elapsed minutes with a decimal point and a leading digit, cut after the fourth decimal:
// 0.0, 0.1666, 0.5, 1.0, 1.1666.
QString danElapsedText(double minutes);

// A depth with at most two decimals: 12.19, 3, 0.5.
QString danDepthText(double metres);

// The GAS rows of dive `diveId`, in table order (at most ten).
std::vector<DanGas> readDanGases(Database &db, const QString &diveId);

inline constexpr char DanMsgBadStart[] = "The dive's start is not a date";
inline constexpr char DanMsgBadInterval[] = "The dive's record interval is not a number";

// The file, or the reason it cannot be formed (`error`, one of the texts above).
struct DanFile {
    QByteArray bytes;
    QString error;
};

// The dive's main row and GAS rows read from the dive log: start, finish, interval, maximum
// depth. A dive without a main row gives an empty start (the export then fails).
DanDive danDiveFromLog(Database &db, const QString &diveId);

// The file's lines. `exportTime` goes into the file header; `channelsFeet` tells the units the
// channels were read in.
DanFile danDl7(const DanDive &dive, const ProfileChannels &channels, bool channelsFeet,
               const QDateTime &exportTime);

} // namespace marlune
