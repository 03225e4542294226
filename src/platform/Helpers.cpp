/*
 * Converts texts to numbers and rounds numbers to whole values in the program's conventions. The
 * conventions are half-to-even rounding with 16- or 32-bit range checks that report overflow as an
 * empty optional, and decimal rounding done digit by digit. It also gives 1-based text slicing and
 * searching, and twip/pixel conversion. isNumeric gates cInt16 and cDbl before val parses, and
 * cLng and cInt share the rounding and range check.
 */
#include "platform/Helpers.h"

#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

namespace marlune {

double val(const QString &text)
{
    // Blanks, tabs and line feeds are skipped anywhere in the number, not only in front.
    QString s;
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            s += c;
    // Hexadecimal: "&H1F" gives 31. Parsing stops at the first character that is not a hex digit;
    // toInt returns 0 for such a character, so only a real '0' passes that test.
    if (s.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        quint64 v = 0;
        int i = 2;
        for (; i < s.size(); ++i) {
            const int d = QString(s.at(i)).toInt(nullptr, 16);
            if (!s.at(i).isLetterOrNumber() || (d == 0 && s.at(i) != QLatin1Char('0')))
                break;
            v = v * 16 + quint64(d);
            // The check runs after each digit, so nine significant hex digits throw even when more
            // characters follow.
            if (v > 0xFFFFFFFFu)
                throw std::overflow_error("Overflow");
        }
        return double(v);
    }
    int i = 0;
    QString num;
    if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+')))
        num += s.at(i++);
    bool point = false;
    bool digits = false;
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            num += c;
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            num += c;
            point = true;
        } else {
            break;
        }
    }
    // A sign or point without any digit, as in "-." or "abc", gives 0.
    if (!digits)
        return 0.0;
    if (i < s.size() && (s.at(i) == QLatin1Char('E') || s.at(i) == QLatin1Char('e')
                         || s.at(i) == QLatin1Char('D') || s.at(i) == QLatin1Char('d'))) {
        // D is read like E, and an exponent with no digits is dropped: "2D2" gives 200, "3e" gives
        // 3.
        QString exp = QStringLiteral("e");
        int j = i + 1;
        if (j < s.size() && (s.at(j) == QLatin1Char('-') || s.at(j) == QLatin1Char('+')))
            exp += s.at(j++);
        bool expDigits = false;
        for (; j < s.size() && s.at(j).isDigit(); ++j) {
            exp += s.at(j);
            expDigits = true;
        }
        if (expDigits)
            num += exp;
    }
    return num.toDouble();
}

bool isNumeric(const QString &text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    // Digits with an optional sign, decimal point and exponent; no "inf" or "nan".
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eEdD][+-]?\\d+)?$"));
    return number.match(s).hasMatch();
}

double roundHalfEven(double value, int decimals)
{
    // 2.5 becomes 2 and 3.5 becomes 4. With decimals 1, 0.25 scales to 2.5, rounds to 2, and gives
    // 0.2.
    const double scale = std::pow(10.0, decimals);
    // The default rounding mode rounds halves to even.
    return std::nearbyint(value * scale) / scale;
}

namespace {

std::optional<int> roundedWithin(double value, double low, double high)
{
    const double v = roundHalfEven(value);
    // Written so that a NaN fails too.
    if (!(v >= low && v <= high))
        return std::nullopt;
    return int(v);
}

} // namespace

std::optional<int> cLng(double value)
{
    return roundedWithin(value, -2147483648.0, 2147483647.0);
}

std::optional<int> cInt(double value)
{
    return roundedWithin(value, -32768.0, 32767.0);
}

std::optional<int> cInt16(const QString &text)
{
    if (!isNumeric(text))
        return std::nullopt;
    return cInt(val(text));
}

std::optional<double> cDbl(const QString &text)
{
    if (!isNumeric(text))
        return std::nullopt;
    const double v = val(text);
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

QString wholeNumberText(double whole)
{
    if (!std::isfinite(whole))
        return QString();
    // -0.0 compares equal to 0, so it is replaced by 0.0 and prints as "0".
    return QString::number(whole == 0 ? 0.0 : whole, 'f', 0);
}

std::optional<QString> roundedDecimalText(const QString &text)
{
    static const QRegularExpression decimal(
        QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?$"));
    const QRegularExpressionMatch m = decimal.match(text.trimmed());
    // Rejects a bare sign or a lone "." that has neither whole digits nor fraction.
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return std::nullopt;
    QString digits = m.captured(2);
    while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        digits.remove(0, 1);
    if (digits.isEmpty())
        digits = QStringLiteral("0");
    const QString fraction = m.captured(3);
    // Only the first fraction digit decides. " 0045.5" strips to "45" and carries to "46", "999.7"
    // carries to "1000", and "-.5" gives "-1".
    if (!fraction.isEmpty() && fraction.front() >= QLatin1Char('5')) {
        // Adds one to the digits, carrying from the right.
        int k = int(digits.size()) - 1;
        for (; k >= 0 && digits.at(k) == QLatin1Char('9'); --k)
            digits[k] = QLatin1Char('0');
        if (k < 0)
            digits.prepend(QLatin1Char('1'));
        else
            digits[k] = QChar(digits.at(k).unicode() + 1);
    }
    // A negative result that rounds to zero drops its sign: "-0.2" gives "0".
    if (m.captured(1) == QLatin1String("-") && digits != QLatin1String("0"))
        digits.prepend(QLatin1Char('-'));
    return digits;
}

bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString mid(const QString &text, int start, int length)
{
    if (start < 1)
        start = 1;
    if (start > text.size())
        return QString();
    // Counts from 1, so mid("abcdef", 3, 2) gives "cd". A start below 1 is treated as 1.
    return length < 0 ? text.mid(start - 1) : text.mid(start - 1, length);
}

int inStr(int start, const QString &text, const QString &what, Qt::CaseSensitivity cs)
{
    if (start < 1)
        start = 1;
    if (start > text.size())
        return 0;
    // An empty search text is found at the start position itself.
    if (what.isEmpty())
        return start;
    // Converts between 1-based and 0-based positions: inStr(2, "abcabc", "c") searches from index
    // 1, finds index 2, and returns 3.
    const int at = text.indexOf(what, start - 1, cs);
    return at < 0 ? 0 : at + 1;
}

QString left(const QString &text, int n)
{
    return text.left(qMax(0, n));
}

QString right(const QString &text, int n)
{
    return text.right(qMax(0, n));
}

int twipsToPixels(int twips)
{
    // Integer division truncates, so 29 twips give 1 pixel.
    return twips / 15;
}

int pixelsToTwips(int pixels)
{
    return pixels * 15;
}

} // namespace marlune
