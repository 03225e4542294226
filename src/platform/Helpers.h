#pragma once
// Small helpers the program leans on everywhere, written once.

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace marlune {

// The leading number of a text: leading blanks, tabs and line feeds skipped, an optional sign,
// digits with at most one decimal point, an optional exponent; "&H" hexadecimal; 0 when there is
// no number. Blanks inside the digits are skipped too. A hexadecimal number beyond 32 bits
// (above &HFFFFFFFF) is an overflow: std::overflow_error, for the caller's error handling.
double val(const QString &text);

// Whether the text is a number, allowing white space (blank, tab, CR, LF) around it.
bool isNumeric(const QString &text);

// Rounds half to even (2.5 to 2, 3.5 to 4): every conversion of the program to a whole number
// rounds so.
double roundHalfEven(double value, int decimals = 0);
// A number rounded half to even to a whole number within 32 bits (cLng) or 16 bits (cInt);
// nothing when the rounded number lies outside them or is not finite: an overflow.
std::optional<int> cLng(double value);
std::optional<int> cInt(double value);
// A numeric text as a whole number, rounded half to even; nothing when the text is not a number
// or the result needs more than 16 bits.
std::optional<int> cInt16(const QString &text);
// A numeric text as a finite number; nothing when it is not a number.
std::optional<double> cDbl(const QString &text);
// The digits of a whole number held in a double, written without passing through a narrower
// integer type, so that a number beyond 64 bits shows as it is, never wrapped; zero is "0", never
// "-0". An infinity or NaN has no digits: an empty text.
QString wholeNumberText(double whole);
// A plain decimal text (an optional sign, digits, an optional point and fraction, blanks around
// it) rounded to whole units, halves away from zero, on its own digits, so that a figure of any
// length shows as written: " 0045.5" gives "46", "-0.2" gives "0". Nothing for any other text (an
// exponent, letters).
std::optional<QString> roundedDecimalText(const QString &text);
// Whether the text is one or more ASCII digits and nothing else.
bool allDigits(const QString &text);

// A piece of a text by 1-based position: mid(s, start) takes the rest; a start beyond the end
// gives "".
QString mid(const QString &text, int start, int length = -1);
// The 1-based position of `what` in `text` from `start`, 0 when absent.
int inStr(int start, const QString &text, const QString &what,
          Qt::CaseSensitivity cs = Qt::CaseSensitive);
inline int inStr(const QString &text, const QString &what) { return inStr(1, text, what); }
QString left(const QString &text, int n);
QString right(const QString &text, int n);

// A colour value &HBBGGRR from red, green and blue.
constexpr unsigned int bgrValue(int r, int g, int b)
{
    return unsigned(r) | (unsigned(g) << 8) | (unsigned(b) << 16);
}

// Twips to pixels and back: 15 twips a pixel.
int twipsToPixels(int twips);
int pixelsToTwips(int pixels);

// Runs one step of a handler that skips every failing step and goes on with the next.
template <class F> void skipOnError(F &&step)
{
    try {
        step();
    } catch (const std::exception &) {
    }
}

} // namespace marlune
