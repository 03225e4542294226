// The small helpers every window leans on.
#include "platform/Helpers.h"

#include <QTest>
#include <QVariant>

#include <limits>
#include <stdexcept>

using namespace marlune;

// Each private slot is one test; a slot ending in _data fills the table of named rows, and the
// slot of the same name without it runs once per row, reading the columns with QFETCH.
class TestHelpers : public QObject {
    Q_OBJECT
private slots:
    void valReadsLeadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        // val reads the number at the start of the text and ignores what follows; text with no
        // number at its start gives 0.
        QTest::newRow("plain") << "123" << 123.0;
        QTest::newRow("leading blanks") << "   42abc" << 42.0;
        QTest::newRow("decimal") << "45.1m" << 45.1;
        // The second point ends the number, so "1.2.3" reads as 1.2.
        QTest::newRow("second point stops") << "1.2.3" << 1.2;
        QTest::newRow("sign") << "-7 deg" << -7.0;
        // Blanks between digits are skipped rather than ending the number, so the digits join into
        // 123, unlike isNumeric below, which refuses an inner blank.
        QTest::newRow("blanks inside") << "1 2 3" << 123.0;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("exponent") << "1e3x" << 1000.0;
        // "&H" starts a hexadecimal number: 1F is 16 + 15 = 31.
        QTest::newRow("hex") << "&H1F" << 31.0;
        QTest::newRow("cr ends") << "12\r" << 12.0;
    }
    void valReadsLeadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        // QCOMPARE on doubles compares fuzzily, so 45.1 matches despite binary rounding.
        QCOMPARE(val(text), expected);
    }

    // Hexadecimal beyond 32 bits overflows rather than wrapping; the fuzzer's "&H" and 17
    // digits among them.
    void valHexadecimalWithin32Bits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("overflow");
        QTest::addColumn<double>("expected");
        // Eight F digits give 2^32 - 1 = 4294967295, the largest value accepted.
        QTest::newRow("8 digits, the largest") << "&HFFFFFFFF" << false << 4294967295.0;
        QTest::newRow("lower case") << "&hffffffffx" << false << 4294967295.0;
        // Leading zeros do not count toward the eight-digit limit, so 22 digits still give 31.
        QTest::newRow("leading zeros count nothing") << "&H0000000000000000001F" << false << 31.0;
        // Nine digits reach 2^32, one past the largest, and must throw rather than wrap to 0.
        QTest::newRow("9 digits, one more") << "&H100000000" << true << 0.0;
        QTest::newRow("16 digits") << "&HFFFFFFFFFFFFFFFF" << true << 0.0;
        QTest::newRow("fuzzer: 17 digits") << "&H11111111111111111" << true << 0.0;
        QTest::newRow("40 digits") << "&H" + QString(40, QLatin1Char('F')) << true << 0.0;
    }
    void valHexadecimalWithin32Bits()
    {
        QFETCH(QString, text);
        QFETCH(bool, overflow);
        QFETCH(double, expected);
        // On overflow rows the expected column is unused; the test passes only if
        // std::overflow_error is thrown.
        if (overflow)
            QVERIFY_THROWS_EXCEPTION(std::overflow_error, val(text));
        else
            QCOMPARE(val(text), expected);
    }

    // CLng and CInt: rounded half to even first, then the 32- or 16-bit range; both sides of
    // each bound.
    void wholeNumbersWithinTheirRanges_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("bits");
        // An invalid QVariant marks a row where the conversion must give an empty optional.
        QTest::addColumn<QVariant>("expected");   // invalid: an overflow
        const QVariant overflow;
        // numeric_limits gives the int minimum directly; the literal -2147483648 is the negation
        // of a value too large for int, not an int.
        const QVariant lowest(std::numeric_limits<int>::min());
        QTest::newRow("long: largest") << 2147483647.0 << 32 << QVariant(2147483647);
        QTest::newRow("long: half below the largest, to even")
            << 2147483646.5 << 32 << QVariant(2147483646);
        // 2147483647.5 rounds to the even 2147483648, one past the 32-bit range, so it overflows
        // even though the input is under the bound plus one.
        QTest::newRow("long: half above the largest, to even") << 2147483647.5 << 32 << overflow;
        QTest::newRow("long: one above") << 2147483648.0 << 32 << overflow;
        QTest::newRow("long: lowest") << -2147483648.0 << 32 << lowest;
        // -2147483648.5 rounds to the even -2147483648, which is still in range.
        QTest::newRow("long: half below the lowest, to even") << -2147483648.5 << 32 << lowest;
        // Above a half the value rounds away to -2147483649, below the range.
        QTest::newRow("long: rounds below the lowest") << -2147483648.6 << 32 << overflow;
        QTest::newRow("long: one below") << -2147483649.0 << 32 << overflow;
        QTest::newRow("long: 1e30") << 1e30 << 32 << overflow;
        QTest::newRow("long: infinite") << qInf() << 32 << overflow;
        QTest::newRow("long: not a number") << qQNaN() << 32 << overflow;
        QTest::newRow("int: largest") << 32767.0 << 16 << QVariant(32767);
        // 32767.5 rounds to the even 32768, past the 16-bit largest.
        QTest::newRow("int: half above the largest") << 32767.5 << 16 << overflow;
        QTest::newRow("int: half below the largest") << 32766.5 << 16 << QVariant(32766);
        QTest::newRow("int: lowest") << -32768.0 << 16 << QVariant(-32768);
        QTest::newRow("int: half below the lowest") << -32768.5 << 16 << QVariant(-32768);
        QTest::newRow("int: one below") << -32769.0 << 16 << overflow;
        QTest::newRow("int: 1e12") << 1e12 << 16 << overflow;
    }
    void wholeNumbersWithinTheirRanges()
    {
        QFETCH(double, value);
        QFETCH(int, bits);
        QFETCH(QVariant, expected);
        const std::optional<int> got = bits == 32 ? cLng(value) : cInt(value);
        // Presence is compared first, so an empty result is never dereferenced below.
        QCOMPARE(got.has_value(), expected.isValid());
        if (got)
            QCOMPARE(*got, expected.toInt());
    }

    // Whole numbers written from a double and decimal texts rounded on their digits: every digit
    // shows, never a value wrapped through a 64-bit integer.
    void wholeDigits_data()
    {
        QTest::addColumn<QString>("text");       // for roundedDecimalText
        QTest::addColumn<QVariant>("rounded");   // invalid: not a plain decimal
        // Leading blanks and zeros drop out and the fraction .1 rounds down, giving "45".
        QTest::newRow("padded depth") << " 0045.1" << QVariant("45");
        // roundedDecimalText rounds ties away from zero, unlike roundHalfEven, which would give 12
        // here.
        QTest::newRow("half away from zero") << "12.5" << QVariant("13");
        QTest::newRow("negative half away") << "-2.5" << QVariant("-3");
        QTest::newRow("negative below a half is 0") << "-0.4" << QVariant("0");
        // The carry runs through every 9 and adds a new leading digit.
        QTest::newRow("carry through nines") << "999.5" << QVariant("1000");
        QTest::newRow("point only fraction") << ".7" << QVariant("1");
        QTest::newRow("20 digits") << "12345678901278901234" << QVariant("12345678901278901234");
        QTest::newRow("int64 max") << "9223372036854775807" << QVariant("9223372036854775807");
        QTest::newRow("int64 min") << "-9223372036854775808" << QVariant("-9223372036854775808");
        // Rounding is done on the digits, so one past int64 max is written out instead of wrapping
        // to the negative minimum.
        QTest::newRow("above int64 max") << "9223372036854775807.5" << QVariant("9223372036854775808");
        // Exponent forms and words are not plain decimals and give an empty optional.
        QTest::newRow("exponent") << "1e38" << QVariant();
        QTest::newRow("letters") << "inf" << QVariant();
        QTest::newRow("sign only") << "-" << QVariant();
        QTest::newRow("point only") << "." << QVariant();
    }
    void wholeDigits()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, rounded);
        const std::optional<QString> got = roundedDecimalText(text);
        QCOMPARE(got.has_value(), rounded.isValid());
        if (got)
            QCOMPARE(*got, rounded.toString());
    }
    void wholeNumberTextOfADouble()
    {
        // Negative zero is written without a sign.
        QCOMPARE(wholeNumberText(-0.0), QStringLiteral("0"));
        QCOMPARE(wholeNumberText(-42.0), QStringLiteral("-42"));
        QCOMPARE(wholeNumberText(9223372036854775808.0), QStringLiteral("9223372036854775808"));
        // -2^63 times 4 is -2^65, exact in a double, written with all 20 digits.
        QCOMPARE(wholeNumberText(-9223372036854775808.0 * 4), QStringLiteral("-36893488147419103232"));
        QCOMPARE(wholeNumberText(1e20), QStringLiteral("100000000000000000000"));
        // Infinity and NaN have no whole-number text and give an empty string.
        QCOMPARE(wholeNumberText(qInf()), QString());
        QCOMPARE(wholeNumberText(qQNaN()), QString());
    }

    void numberTestAllowsWhiteSpace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("plain") << "12" << true;
        // Whitespace around the number, including CR, tab and LF, is allowed; blanks only, or an
        // inner blank, are not.
        QTest::newRow("trailing CR") << "12\r" << true;
        QTest::newRow("blank tab LF") << " \t3.5\n" << true;
        QTest::newRow("decimal only") << ".5" << true;
        QTest::newRow("signed") << "-4" << true;
        QTest::newRow("letters") << "12a" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "  " << false;
        QTest::newRow("inf") << "inf" << false;
        QTest::newRow("inner blank") << "1 2" << false;
    }
    void numberTestAllowsWhiteSpace()
    {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QCOMPARE(isNumeric(text), numeric);
    }

    void roundingIsHalfToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("expected");
        QTest::newRow("0.5") << 0.5 << 0 << 0.0;
        // Ties go to the even neighbour: 1.5 gives 2, 2.5 gives 2 and -2.5 gives -2.
        QTest::newRow("1.5") << 1.5 << 0 << 2.0;
        QTest::newRow("2.5") << 2.5 << 0 << 2.0;
        QTest::newRow("-2.5") << -2.5 << 0 << -2.0;
        QTest::newRow("2.6") << 2.6 << 0 << 3.0;
        // 1.25 is exact in binary, so this is a true tie at one decimal and goes to the even 1.2.
        QTest::newRow("1.25 to 1") << 1.25 << 1 << 1.2;
    }
    void roundingIsHalfToEven()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, expected);
        QCOMPARE(roundHalfEven(value, decimals), expected);
    }

    void midAndInStrAreOneBased()
    {
        // Positions count from 1: start 2, length 3 of "abcdef" is "bcd".
        QCOMPARE(mid(QStringLiteral("abcdef"), 2, 3), QStringLiteral("bcd"));
        QCOMPARE(mid(QStringLiteral("abcdef"), 5), QStringLiteral("ef"));
        // A start past the end gives an empty string; a length past the end is cut to what
        // remains.
        QCOMPARE(mid(QStringLiteral("abc"), 4, 2), QString());
        QCOMPARE(mid(QStringLiteral("abc"), 2, 10), QStringLiteral("bc"));
        QCOMPARE(inStr(QStringLiteral("abcabc"), QStringLiteral("c")), 3);
        // The search starts at position 4, so it finds the second "c", at 6.
        QCOMPARE(inStr(4, QStringLiteral("abcabc"), QStringLiteral("c")), 6);
        QCOMPARE(inStr(QStringLiteral("abc"), QStringLiteral("x")), 0);
        // Matching is case-sensitive unless Qt::CaseInsensitive is passed.
        QCOMPARE(inStr(QStringLiteral("abc"), QStringLiteral("C")), 0);
        QCOMPARE(inStr(1, QStringLiteral("abc"), QStringLiteral("C"), Qt::CaseInsensitive), 3);
        QCOMPARE(inStr(9, QStringLiteral("abc"), QStringLiteral("a")), 0);
    }

    void twipsAndColours()
    {
        // Both pairs match 15 twips per pixel: 14505 / 15 = 967 and 20 * 15 = 300.
        QCOMPARE(twipsToPixels(14505), 967);
        QCOMPARE(pixelsToTwips(20), 300);
        // The first argument fills the lowest byte and the third the highest, so (255, 255, 0) is
        // 0xFF + 0xFF00 = 0xFFFF.
        QCOMPARE(bgrValue(0, 255, 0), 0xFF00u);
        QCOMPARE(bgrValue(255, 255, 0), 0xFFFFu);
        QCOMPARE(bgrValue(0, 0, 255), 0xFF0000u);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
