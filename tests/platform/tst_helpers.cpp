// The small helpers every window leans on.
#include "platform/Helpers.h"

#include <QTest>

using namespace marlune;

class TestHelpers : public QObject {
    Q_OBJECT
private slots:
    void valReadsLeadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("plain") << "123" << 123.0;
        QTest::newRow("leading blanks") << "   42abc" << 42.0;
        QTest::newRow("decimal") << "45.1m" << 45.1;
        QTest::newRow("second point stops") << "1.2.3" << 1.2;
        QTest::newRow("sign") << "-7 deg" << -7.0;
        QTest::newRow("blanks inside") << "1 2 3" << 123.0;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("exponent") << "1e3x" << 1000.0;
        QTest::newRow("hex") << "&H1F" << 31.0;
        QTest::newRow("cr ends") << "12\r" << 12.0;
    }
    void valReadsLeadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(val(text), expected);
    }

    void numberTestAllowsWhiteSpace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("plain") << "12" << true;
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
        QTest::newRow("1.5") << 1.5 << 0 << 2.0;
        QTest::newRow("2.5") << 2.5 << 0 << 2.0;
        QTest::newRow("-2.5") << -2.5 << 0 << -2.0;
        QTest::newRow("2.6") << 2.6 << 0 << 3.0;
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
        QCOMPARE(mid(QStringLiteral("abcdef"), 2, 3), QStringLiteral("bcd"));
        QCOMPARE(mid(QStringLiteral("abcdef"), 5), QStringLiteral("ef"));
        QCOMPARE(mid(QStringLiteral("abc"), 4, 2), QString());
        QCOMPARE(mid(QStringLiteral("abc"), 2, 10), QStringLiteral("bc"));
        QCOMPARE(inStr(QStringLiteral("abcabc"), QStringLiteral("c")), 3);
        QCOMPARE(inStr(4, QStringLiteral("abcabc"), QStringLiteral("c")), 6);
        QCOMPARE(inStr(QStringLiteral("abc"), QStringLiteral("x")), 0);
        QCOMPARE(inStr(QStringLiteral("abc"), QStringLiteral("C")), 0);
        QCOMPARE(inStr(1, QStringLiteral("abc"), QStringLiteral("C"), Qt::CaseInsensitive), 3);
        QCOMPARE(inStr(9, QStringLiteral("abc"), QStringLiteral("a")), 0);
    }

    void twipsAndColours()
    {
        QCOMPARE(twipsToPixels(14505), 967);
        QCOMPARE(pixelsToTwips(20), 300);
        QCOMPARE(bgrValue(0, 255, 0), 0xFF00u);
        QCOMPARE(bgrValue(255, 255, 0), 0xFFFFu);
        QCOMPARE(bgrValue(0, 0, 255), 0xFF0000u);
    }
};

QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
