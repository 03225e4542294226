#pragma once
// The viewer's data grid as texts: 44 columns, a header row and one row per sample position,
// each cell's text computed from the channels when it is shown. Also the time formatter and the
// CO2 value as the graph plots it.

#include "viewer/ProfileChannels.h"
#include "viewer/ViewerGases.h"

#include <QString>

namespace marlune {

inline constexpr int GridColumnCount = 44;

// The header text of a column; empty where the header cell is never written.
QString gridHeaderText(int col);

// Column 0 is 720 twips wide, every other column 680.
int gridColumnWidthTwips(int col);

// What the grid shows of a dive: its channels, its gas names and its record interval (the text
// of the interval box).
struct GridSource {
    const ProfileChannels &channels;
    const ViewerGases &gases;
    QString intervalText;
};

// The text of cell (row, col): row 0 the header, row r the sample at position r. A cell whose
// value cannot be formed (a gas number outside the gas table, an interval that is no number)
// is empty.
QString cellText(const GridSource &source, int row, int col);

// Seconds (as text) as "HH:MM:SS"; hours are not limited to two digits (100:00:00). Empty when
// the text holds no number.
QString formatseconds(const QString &secondsText);

// The CO2 value plotted and shown for the point: with "Pamb" ticked, co2 times the ambient
// pressure (depth in metres x 0.1 + 1.01); otherwise co2 as read.
double co2Shown(const ProfileChannels &channels, int position, bool pamb);

} // namespace marlune
