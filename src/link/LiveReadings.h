#pragma once
// The instrument's live readings without any window: which received text holds a reading, and
// how a reading line fills the readings panel `Label16(0..30)` of the settings window.

#include <QString>
#include <array>

namespace marlune {

inline constexpr int ReadingsLabelCount = 31;
// A reading line is split into at most this many fields (0 to 25); the walk stops at the 25th
// comma, so field 25 is always empty.
inline constexpr int ReadingsFieldCount = 26;

// A requested reading (the reply to "J"): "R0000" and "J" anywhere, case-sensitive.
bool isRequestedReading(const QString &received);
// A reading the instrument sends unasked: "R-001" and "J" anywhere, case-sensitive.
bool isPushedReading(const QString &received);

// The readings panel: each label's caption and whether it shows.
struct ReadingsPanel {
    std::array<QString, ReadingsLabelCount> text;
    std::array<bool, ReadingsLabelCount> visible{};
    bool operator==(const ReadingsPanel &) const = default;
};

// The panel as the settings window lays it out: labels 0 to 20 "0.00" (of each metric and
// imperial pair the one of the units shown), labels 21 to 30 empty, label 30 hidden.
ReadingsPanel designReadingsPanel(bool metric);

// The labels of reading field `field` (1 to 25), the metric one first; -1 where there is none.
std::array<int, 2> readingsLabelsOfField(int field);

// Fills `panel` from the received text `received`. A field present shows its labels (of a
// metric and imperial pair only the one `metric` selects); a field missing from a short reading
// hides its labels. A field that does not have its form leaves its caption as it was (fields
// 1 and 3 without their four characters too); field 4 without its form gives "0". Fields 16 to
// 25 show their text as received and only when it is longer than two characters.
void parseReadings(const QString &received, bool metric, ReadingsPanel &panel);

// A number in the fixed format "0", "0.0" or "0.00": rounded half away from zero at `decimals`.
QString readingNumber(double value, int decimals);

} // namespace marlune
