// The chosen download's next row from the rows' marks, without a window.

#include "link/DownloadMarks.h"

#include <QTest>

using namespace marlune;

namespace {

// One character a row: '.' unmarked, 'o' marked in other cells only, 'x' marked from the first cell.
QList<RowMarks> marksOf(const QString &rows)
{
    QList<RowMarks> marks;
    for (const QChar c : rows)
        marks << RowMarks{c == u'x', c != u'.'};
    return marks;
}

} // namespace

class TestDownloadMarks : public QObject {
    Q_OBJECT
private slots:
    void nextRow_data();
    void nextRow();
};

void TestDownloadMarks::nextRow_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<bool>("more");
    QTest::addColumn<int>("index");   // -1: no row is asked for
    QTest::addColumn<int>("count");
    QTest::newRow("no rows") << QString() << false << -1 << 0;
    QTest::newRow("nothing marked") << QStringLiteral("....") << false << -1 << 0;
    QTest::newRow("first row") << QStringLiteral("x...") << true << 0 << 1;
    QTest::newRow("last row") << QStringLiteral("...x") << true << 3 << 1;
    QTest::newRow("the first of several") << QStringLiteral(".x.xx") << true << 1 << 3;
    QTest::newRow("a row marked before its first cell comes later") << QStringLiteral("o.x") << true << 2 << 1;
    // Marks left in other cells keep the download from ending, but ask for no row.
    QTest::newRow("marked in other cells only") << QStringLiteral(".o.o") << true << -1 << 0;
}

void TestDownloadMarks::nextRow()
{
    QFETCH(QString, rows);
    QFETCH(bool, more);
    QFETCH(int, index);
    QFETCH(int, count);
    const QList<RowMarks> marks = marksOf(rows);
    const NextMarkedRow next = nextMarkedRow(marks);
    QCOMPARE(next.more, more);
    QCOMPARE(next.index.value_or(-1), qsizetype(index));
    QCOMPARE(markedRowCount(marks), qsizetype(count));
}

QTEST_GUILESS_MAIN(TestDownloadMarks)
#include "tst_downloadmarks.moc"
