/*
 * Writes the viewer's numbers as text. Every rounding goes through roundHalfEven, so halves go to
 * the even neighbour before any text is made.
 */
#include "viewer/ViewerFormat.h"

#include "platform/Helpers.h"

#include <cmath>
#include <limits>

namespace marlune {

QString singleText(double value)
{
    // Narrowing to float first prints the float's digits: 12.19 becomes the nearest float, which
    // seven significant digits show as "12.19".
    const float v = float(value);
    if (v == 0.0f)
        return QStringLiteral("0");
    // toUpper turns an exponent's "e" into "E".
    return QString::number(double(v), 'g', 7).toUpper();
}

QString fixedText(double value, int decimals)
{
    const double r = roundHalfEven(value, decimals);
    // The comparison turns a rounded negative zero into 0, so fixedText(-0.001, 2) gives "0.00",
    // not "-0.00".
    return QString::number(r == 0 ? 0.0 : r, 'f', decimals);
}

QString wholeOrEmptyText(double value)
{
    const double r = roundHalfEven(value);
    return r == 0 ? QString() : QString::number(r, 'f', 0);
}

bool nearestWhole(double value, int &whole)
{
    const double r = roundHalfEven(value);
    // Infinity, NaN or a value outside int's range gives false and leaves whole untouched.
    if (!std::isfinite(r) || r < std::numeric_limits<int>::min()
        || r > std::numeric_limits<int>::max())
        return false;
    whole = int(r);
    return true;
}

} // namespace marlune
