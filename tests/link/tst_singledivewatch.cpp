// The monitor's single-dive watch, tick by tick, without a window.

#include "link/SingleDiveWatch.h"

#include <QTest>

using namespace marlune;

class TestSingleDiveWatch : public QObject {
    Q_OBJECT
private slots:
    void tick_data();
    void tick();
};

void TestSingleDiveWatch::tick_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<bool>("fileWritten");
    QTest::addColumn<bool>("profileShown");
    QTest::addColumn<bool>("diveComplete");
    // Only the request is shown and nothing has been received, so both flags stay false.
    QTest::newRow("just asked") << QStringLiteral("D2") << QByteArray() << false << false << false;
    // Received bytes already hold the profile marker, but the shown text does not, so profileShown
    // stays false until the view itself shows it.
    QTest::newRow("part of the reply") << QStringLiteral("ver= V3.1") << QByteArray("ver= V3.1\r\nProfile\r\n") << false << false << false;
    // The store button follows what the view showed before this tick.
    QTest::newRow("profile shown") << QStringLiteral("ver= V3.1\r\nProfile") << QByteArray("ver= V3.1\r\nProfile\r\n12") << false << true << false;
    // diveComplete needs the end marker in the received bytes while fileWritten is false. With
    // fileWritten set, as in the next row, the same kind of reply no longer counts as complete.
    QTest::newRow("whole") << QStringLiteral("Profile") << QByteArray("Profile\r\n12\r\nEnd\r\n") << false << true << true;
    QTest::newRow("whole, already written") << QStringLiteral("Profile") << QByteArray("Profile\r\nEnd\r\n") << true << true << false;
    // Lower-case markers match neither flag, so both words are compared case-sensitively.
    QTest::newRow("profile is case-sensitive") << QStringLiteral("profile") << QByteArray("end") << false << false << false;
}

void TestSingleDiveWatch::tick()
{
    QFETCH(QString, shown);
    QFETCH(QByteArray, received);
    QFETCH(bool, fileWritten);
    QFETCH(bool, profileShown);
    QFETCH(bool, diveComplete);
    // singleDiveTick depends only on these three inputs, so each row checks one tick with no
    // window or timer.
    const SingleDiveTick step = singleDiveTick(shown, received, fileWritten);
    QCOMPARE(step.profileShown, profileShown);
    QCOMPARE(step.diveComplete, diveComplete);
}

QTEST_GUILESS_MAIN(TestSingleDiveWatch)
#include "tst_singledivewatch.moc"
