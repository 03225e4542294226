// The stored date texts, device time and durations, against values worked out by hand and by
// an independent calendar.
#include "common/StoredDate.h"

#include <QTest>

#include <stdexcept>

using namespace marlune;

class TestStoredDate : public QObject {
    Q_OBJECT
private slots:
    // Each row name is also the expected abbreviation, so month m maps to names[m - 1]; for
    // example, 2 maps to "Feb".
    void months_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("abbreviation");
        const char *names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        for (int m = 1; m <= 12; ++m)
            QTest::newRow(names[m - 1]) << m << QString::fromLatin1(names[m - 1]);
    }
    void months()
    {
        QFETCH(int, month);
        QFETCH(QString, abbreviation);
        QCOMPARE(QString(monthAbbreviation(month)), abbreviation);
        // monthNumber ignores case, so "FEB", "feb" and "Feb" all give 2. monthAbbreviation always
        // returns the capitalised form.
        QCOMPARE(monthNumber(abbreviation), month);
        QCOMPARE(monthNumber(abbreviation.toUpper()), month);
        QCOMPARE(monthNumber(abbreviation.toLower()), month);
    }

    void monthOutsideTheTable()
    {
        // Out-of-range numbers give an empty abbreviation and unknown texts give 0, so 0 is the
        // "no month" answer. A prefix such as "Ja", a longer "Janu" and "Mai" are all refused, so
        // only a whole three-letter name matches.
        QVERIFY(monthAbbreviation(0).isEmpty());
        QVERIFY(monthAbbreviation(13).isEmpty());
        QCOMPARE(monthNumber(u"Janu"), 0);
        QCOMPARE(monthNumber(u"Ja"), 0);
        QCOMPARE(monthNumber(u""), 0);
        QCOMPARE(monthNumber(u"Mai"), 0);
    }

    void deviceTime_data()
    {
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QString>("text");
        // Counting starts at Dec/31/1991 00:00:00. Worked example: 5184000 seconds is 60 days of
        // 86400. Day 31 is Jan/31 and day 60 is Feb/29, which exists because 1992 is a leap year.
        QTest::newRow("zero") << "0" << "Dec/31/1991 00:00:00";
        QTest::newRow("a minute less a second") << "59" << "Dec/31/1991 00:00:59";
        QTest::newRow("an hour less a second") << "3599" << "Dec/31/1991 00:59:59";
        QTest::newRow("a day less a second") << "86399" << "Dec/31/1991 23:59:59";
        QTest::newRow("one day") << "86400" << "Jan/01/1992 00:00:00";
        QTest::newRow("leap day") << "5184000" << "Feb/29/1992 00:00:00";
        QTest::newRow("2021") << "946684800" << "Dec/30/2021 00:00:00";
        QTest::newRow("2023") << "995278354" << "Jul/15/2023 10:12:34";
        QTest::newRow("2024") << "1016359200" << "Mar/15/2024 10:00:00";
        // Counts past the 32-bit range are still read, as the twelve-digit row shows.
        QTest::newRow("largest 32-bit") << "2147483647" << "Jan/18/2060 03:14:07";
        QTest::newRow("twelve digits") << "123456789012" << "Mar/10/5904 00:30:12";
        // Whole seconds are kept and the fraction is dropped: 1234.9 becomes 1234, which is 20
        // minutes and 34 seconds.
        QTest::newRow("fraction cut off") << "1234.9" << "Dec/31/1991 00:20:34";
        QTest::newRow("blanks around") << " 140000000 " << "Jun/07/1996 08:53:20";
        // Negative counts step back before the starting point. -1 gives the last second of the day
        // before, and -86401 goes back a whole day plus one second. The time of day always stays
        // within 00:00:00 to 23:59:59.
        QTest::newRow("a second before") << "-1" << "Dec/30/1991 23:59:59";
        QTest::newRow("a day before") << "-86400" << "Dec/30/1991 00:00:00";
        QTest::newRow("a day and a second before") << "-86401" << "Dec/29/1991 23:59:59";
    }
    void deviceTime()
    {
        QFETCH(QString, seconds);
        QFETCH(QString, text);
        QCOMPARE(deviceTimeText(seconds), text);
    }

    void deviceTimeRefuses_data()
    {
        QTest::addColumn<QString>("seconds");
        // Letters, an empty text and an overlong run of digits all throw std::invalid_argument
        // instead of returning a text.
        QTest::newRow("letters") << "12ab";
        QTest::newRow("empty") << "";
        QTest::newRow("two numbers run together") << "150000000150000000";
    }
    void deviceTimeRefuses()
    {
        QFETCH(QString, seconds);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, deviceTimeText(seconds));
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("stored") << "Jun/07/1996 08:53:20"
                                << QDateTime(QDate(1996, 6, 7), QTime(8, 53, 20));
        QTest::newRow("lower-case month") << "jun/07/1996 08:53:20"
                                          << QDateTime(QDate(1996, 6, 7), QTime(8, 53, 20));
        QTest::newRow("blanks around") << "  Dec/31/1991 23:59:59 "
                                       << QDateTime(QDate(1991, 12, 31), QTime(23, 59, 59));
        // Reading accepts a one-digit day and hour, although formatting writes two digits.
        QTest::newRow("one-digit day and hour") << "Mar/5/2024 7:00:01"
                                                << QDateTime(QDate(2024, 3, 5), QTime(7, 0, 1));
        // A missing or unreadable time falls back to midnight. A bad month, a month given as a
        // number, a day the calendar lacks, or too few parts each give an invalid QDateTime.
        QTest::newRow("no time") << "Feb/29/1992" << QDateTime(QDate(1992, 2, 29), QTime(0, 0));
        QTest::newRow("unreadable time") << "Feb/29/1992 xx"
                                         << QDateTime(QDate(1992, 2, 29), QTime(0, 0));
        QTest::newRow("unknown month") << "Xyz/01/2000 00:00:00" << QDateTime();
        QTest::newRow("month number") << "06/07/1996 08:53:20" << QDateTime();
        QTest::newRow("no leap day") << "Feb/29/1993 00:00:00" << QDateTime();
        QTest::newRow("two parts") << "Jun/1996 08:53:20" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const QDateTime read = parseStoredDate(text);
        // Validity is compared first, so a text that is wrongly accepted or wrongly refused fails
        // here. Values are compared only for rows that should parse.
        QCOMPARE(read.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(read, expected);
    }

    void format_data()
    {
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<QString>("text");
        QTest::newRow("padded") << QDateTime(QDate(2024, 3, 5), QTime(7, 0, 1)) << "Mar/05/2024 07:00:01";
        QTest::newRow("last second of a year") << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))
                                               << "Dec/31/1999 23:59:59";
        // Years below 1000 are padded to four digits, so 812 becomes 0812.
        QTest::newRow("year below 1000") << QDateTime(QDate(812, 9, 1), QTime(12, 0)) << "Sep/01/0812 12:00:00";
    }
    void format()
    {
        QFETCH(QDateTime, dateTime);
        QFETCH(QString, text);
        QCOMPARE(storedDateText(dateTime), text);
        // Reading the formatted text back must give the same QDateTime, which keeps formatting and
        // parsing inverse.
        QCOMPARE(parseStoredDate(text), dateTime);
    }

    // The key the date orders sort by: what counts as a date and which parts are read.
    void sortKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        // A readable text becomes year-month-day hour:minute:second with two-digit fields, and
        // such keys order correctly as plain text.
        QTest::newRow("stored") << "Jun/07/1996 08:53:20" << "1996-06-07 08:53:20";
        QTest::newRow("month in any case, blanks around") << " \tjAN/10/2009 14:05:09 " << "2009-01-10 14:05:09";
        QTest::newRow("one-digit day, hour, tab before it") << "Mar/5/2024\t7:00:01" << "2024-03-05 07:00:01";
        QTest::newRow("no time") << "Dec/31/1991" << "1991-12-31 00:00:00";
        // The time is read only when it follows a space or tab as three groups of two digits. Any
        // other shape, including a no-break space before it, leaves the time at 00:00:00 while the
        // date is still read.
        QTest::newRow("hours and minutes only") << "Dec/31/1991 23:59" << "1991-12-31 00:00:00";
        QTest::newRow("one-digit minutes") << "Dec/31/1991 23:5:09" << "1991-12-31 00:00:00";
        QTest::newRow("three-digit hour") << "Dec/31/1991 123:05:09" << "1991-12-31 00:00:00";
        QTest::newRow("time without a blank before it") << "Dec/31/199123:59:59" << "1991-12-31 00:00:00";
        QTest::newRow("anything after the date") << "Dec/31/19912 x" << "1991-12-31 00:00:00";
        // Anything after the two seconds digits is ignored: "599 x" yields 59 seconds.
        QTest::newRow("anything after the seconds") << "Dec/31/1991 23:59:599 x" << "1991-12-31 23:59:59";
        // The key copies the digits without checking them against the calendar, so day 99 and hour
        // 99 pass through.
        QTest::newRow("values beyond the calendar") << "Feb/99/2009 99:99:99" << "2009-02-99 99:99:99";
        // A text that is not a date is keyed as "~" followed by the trimmed text. In code-point
        // order "~" sorts after any digit, so these keys come after every dated key.
        QTest::newRow("unknown month") << "Xyz/01/2000 00:00:00" << "~Xyz/01/2000 00:00:00";
        QTest::newRow("three-digit day") << "Jan/123/2009" << "~Jan/123/2009";
        QTest::newRow("three-digit year") << " Jan/01/209 " << "~Jan/01/209";
        QTest::newRow("month number") << "06/07/1996 08:53:20" << "~06/07/1996 08:53:20";
        // Only ASCII digits count, so a fullwidth digit makes the text a non-date.
        QTest::newRow("digits of another script") << QStringLiteral("Jan/\uff11/2009")
                                                  << QStringLiteral("~Jan/\uff11/2009");
        QTest::newRow("no-break space before the time")
            << QStringLiteral("Jan/01/2009\u00a014:05:09") << "2009-01-01 00:00:00";
        // Empty and blank-only texts both give "~" alone.
        QTest::newRow("empty") << "" << "~";
        QTest::newRow("blanks only") << "   " << "~";
    }
    void sortKey()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(storedDateSortKey(text), key);
    }

    void duration_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("finish");
        QTest::addColumn<QString>("text");
        // Minutes and seconds are not padded. 995281061 - 995278354 = 2707 seconds, which is 45
        // minutes and 7 seconds.
        QTest::newRow("seconds not padded") << 995278354.0 << 995281061.0 << "45:7";
        QTest::newRow("whole hour") << 0.0 << 3600.0 << "60:0";
        QTest::newRow("none") << 100.0 << 100.0 << "0:0";
        // Minutes round down: -30 seconds becomes -1 minute plus 30 seconds, which keeps the
        // seconds part between 0 and 59.
        QTest::newRow("finish before start") << 30.0 << 0.0 << "-1:30";
        // A fraction of a second is dropped, so 59.5 seconds reads as 0:59.
        QTest::newRow("fraction of a second") << 0.0 << 59.5 << "0:59";
        // The minutes are a 32-bit whole number: both sides of each bound.
        QTest::newRow("most minutes") << 0.0 << 2147483647.0 * 60 + 59 << "2147483647:59";
        QTest::newRow("one minute more") << 0.0 << 2147483648.0 * 60 << "overflow";
        QTest::newRow("fewest minutes") << 2147483648.0 * 60 << 0.0 << "-2147483648:0";
        // Going one second past the lowest bound rounds down to -2147483649 minutes, which is
        // below the 32-bit minimum and throws.
        QTest::newRow("one second less") << 2147483648.0 * 60 + 1 << 0.0 << "overflow";
        // A finish this large is refused with overflow_error as well.
        QTest::newRow("finish digits past 19 digits") << 140000000.0 << 1.23456789012e22 << "overflow";
    }
    void duration()
    {
        QFETCH(double, start);
        QFETCH(double, finish);
        QFETCH(QString, text);
        // Rows whose text is "overflow" are expected to throw std::overflow_error instead of
        // giving a text.
        if (text == QLatin1String("overflow"))
            QVERIFY_THROWS_EXCEPTION(std::overflow_error, durationText(start, finish));
        else
            QCOMPARE(durationText(start, finish), text);
    }
};

QTEST_GUILESS_MAIN(TestStoredDate)
#include "tst_storeddate.moc"
