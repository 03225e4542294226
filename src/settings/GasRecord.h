#pragma once
// The settings record without any window: the 226-character text that carries the ten gases
// and the system settings, its field table, the gas part built from the gas table and the
// refresh that writes every setting into the record in place.
//
// Layout (positions from 1): 1-160 ten gas entries of 16 characters; 161-224 the fields K to Y,
// each its letter, its value and a blank; 225 "Z"; 226 ESC.

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

namespace marlune {

inline constexpr int GasCount = 10;
inline constexpr int GasEntryLength = 16;
inline constexpr int GasPartLength = GasCount * GasEntryLength;   // 160
inline constexpr int GasRecordLength = 226;
inline constexpr char RecordEsc = 27;

inline constexpr double MetresPerBar = 10.0;
inline constexpr double FeetPerBar = 32.098;

// One settings field: its letter, the 1-based position of the letter in the record and the
// width of its value.
struct SettingsField {
    char letter;
    int position;
    int width;
};
inline constexpr int SettingsFieldCount = 15;
inline constexpr std::array<SettingsField, SettingsFieldCount> SettingsFields{{
    {'K', 161, 10}, {'L', 173, 1}, {'M', 176, 1}, {'N', 179, 1}, {'O', 182, 1},
    {'P', 185, 3},  {'Q', 190, 1}, {'R', 193, 1}, {'S', 196, 1}, {'T', 199, 3},
    {'U', 204, 3},  {'V', 209, 3}, {'W', 214, 3}, {'X', 219, 1}, {'Y', 222, 1},
}};
// The index (0 for K to 14 for Y) of a field letter, or -1.
int settingsFieldIndex(QChar letter);

// A number in a field's "0", "000" or "0000000000" pattern: at least `digits` digits, a minus
// sign in front of a negative number (so -16 in "000" is "-016", four characters).
QString zeroPadded(long long value, int digits);

// ---- Typed record ----------------------------------------------------------------------------

// One gas as the record carries it. The O2 is not carried: it is 100 - N2 - He.
struct GasEntry {
    int n2 = 79;
    int he = 0;
    int modCentibar = 400;     // MOD in hundredths of a bar, 0 to 9999
    bool active = false;
    int o2() const { return 100 - n2 - he; }
    bool operator==(const GasEntry &) const = default;
};

// The whole record as values. The fields hold what the record holds (set point in hundredths,
// CNS and safety as their record numbers, units 1 metric or 3 imperial).
struct GasRecord {
    std::array<GasEntry, GasCount> gases{};
    long long clock = 0;       // K: seconds since 12/31/1991 00:00:01
    int startGas = 0;          // L
    int backlight = 0;         // M
    int lastStop = 0;          // N
    int hudHi = 0;             // O
    int setPoint = 140;        // P
    int silent = 0;            // Q
    int bigGraphics = 0;       // R
    int units = 1;             // S
    int cns = 80;              // T
    int safety = 4;            // U
    int screenSaver = 120;     // V
    int homeTimeout = 30;      // W
    int closedCircuit = 0;     // X, repeated in Y
    bool operator==(const GasRecord &) const = default;
};

// The 16 characters of gas `index` ("B079 000 0400 1 ").
QString gasEntryText(int index, const GasEntry &gas);
// The 226 characters of a record, ending "Z" and ESC; Y repeats X. Values that do not fit
// their fields are clamped into them.
QString encodeGasRecord(const GasRecord &record);
// Reads a well-formed record: 225 or 226 characters (a 226th must be ESC), the gas letters,
// digits and blanks of every entry, each field's letter, digits and blank, and "Z". Anything
// else gives nothing.
std::optional<GasRecord> decodeGasRecord(const QString &text);

// ---- Building the gas part from the gas table ---------------------------------------------

// One row of the gas table as its boxes hold it.
struct GasRow {
    QString o2;
    QString he;
    QString mod;               // metres or feet, as the table shows it
    bool active = false;
};
using GasTable = std::array<GasRow, GasCount>;

// The MOD field of a MOD in the table's unit: MOD / depth per bar * 100, rounded half to even,
// held within 0..9999 so that it always takes its four digits.
int modFieldValue(double mod, double depthPerBar);
// An O2 above 100 counts as 100.
int heldO2(int o2);

// The entry of one row: letter, N2 (from the whole numbers of the O2 and He boxes), the He
// box's text, the MOD field and the active flag, each padded to three digits where it is
// shorter. Nothing when a box does not hold a number.
std::optional<QString> gasEntryText(int index, const GasRow &row, double depthPerBar);

struct GasPartBuild {
    enum class Outcome {
        Built,          // gasPart is the new gas part
        NoActiveGas,    // message to show; the old gas part stays
        Kept,           // an entry could not be formed as 16 characters; the old gas part stays
    };
    Outcome outcome = Outcome::Kept;
    QString gasPart;           // Built: the new gas part (160 characters)
    QString message;           // NoActiveGas: "Please check at least one gas to be active"
    int badGas = -1;           // Kept: the gas whose entry failed
};
GasPartBuild buildGasPart(const GasTable &table, double depthPerBar);

// The gas part followed by "K" and ESC, as the debug box and the closing hand it over.
QString gasPartHandOver(const QString &gasPart);

// ---- Refreshing the record from the settings controls --------------------------------------

// What the settings controls hold. A list without a selection has index -1; check boxes hold
// 0, 1 or 2; the three boxes hold text.
struct SettingsControls {
    int backlightIndex = -1;          // List1(0)
    int startGasIndex = -1;           // List1(1)
    int lastStopMetricIndex = -1;     // List1(2)
    int lastStopImperialIndex = -1;   // List1(3)
    int cnsIndex = -1;                // List1(4)
    int safetyIndex = -1;             // List1(5)
    int bigGraphics = 0;              // Check2(0)
    int hudHi = 0;                    // Check2(1)
    int silent = 0;                   // Check2(2)
    int closedCircuit = 0;            // Check2(3)
    QString setPoint = QStringLiteral("1.40");     // sptext
    QString screenSaver = QStringLiteral("120");   // ScreenSaveText
    QString homeTimeout = QStringLiteral("30");    // HomeText
};

// Seconds from 12/31/1991 00:00:01 to `now`, both read as wall-clock local time.
long long recordClockSeconds(const QDateTime &now);

// The value text of every field K to Y. A value that cannot be formed (a box that holds no
// number) is nothing; a value may be longer than its field, which the refresh then skips.
std::array<std::optional<QString>, SettingsFieldCount>
settingsFieldValues(const SettingsControls &controls, bool metric, const QDateTime &now);

struct RecordRefresh {
    QString record;
    // The letter and value written for each field, nothing for a field left unchanged.
    std::array<std::optional<QString>, SettingsFieldCount> written;
};
// Writes each value after the first occurrence of its letter (any case) and then the gas part
// over the record's start. The record keeps its length: a value longer than its field, a
// field whose letter is absent and a value that cannot be formed leave their field unchanged.
RecordRefresh refreshRecord(const QString &record,
                            const std::array<std::optional<QString>, SettingsFieldCount> &values,
                            const QString &gasPart);

} // namespace marlune
