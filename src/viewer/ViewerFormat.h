#pragma once
// How the viewer writes its numbers.

#include <QString>

namespace marlune {

// A single-precision value as its shortest decimal text: at most seven significant digits, no
// leading blank, zero as "0" (never "-0"): 12.19, 0, 4.5.
QString singleText(double value);

// A number with a fixed count of decimals and at least one integer digit ("#0", "#0.0",
// "#0.00"); halves go to the even neighbour.
QString fixedText(double value, int decimals);

// A whole number without leading zeros, where 0 gives an empty text ("#").
QString wholeOrEmptyText(double value);

// The nearest whole number (halves to even), when it is a finite number in the range of `int`.
bool nearestWhole(double value, int &whole);

} // namespace marlune
