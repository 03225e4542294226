// The simulated instrument's own dives, end to end: listed by the link window, downloaded
// through it, imported by the main window, passed by the dive list's record checks and opened
// in the viewer with their samples, gases, alarms and marks, without a message on the way.

#include "LinkFixture.h"

#include "common/AppState.h"
#include "divelog/DiveListWindow.h"
#include "platform/Grid.h"
#include "platform/WindowRegistry.h"
#include "store/Maintenance.h"
#include "store/RecordChecks.h"
#include "viewer/ProfileReader.h"
#include "viewer/ViewerState.h"
#include "viewer/ViewerWindow.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

using namespace marlune;
using marlune::test::LinkCase;

namespace {

const QString kShippedDives = QString::fromUtf8(MARLUNE_SIM_DIVES_DIR);

// Whole minutes and seconds as the dive list and the dive log write a duration (45:5).
QString durationText(qint64 seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60);
}

qint64 durationSeconds(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    return parts.size() == 2 ? parts[0].toLongLong() * 60 + parts[1].toLongLong() : -1;
}

ViewerWindow *viewer()
{
    return static_cast<ViewerWindow *>(
        WindowRegistry::instance().loadedForm(QStringLiteral("rbinterface")));
}

// A real click on list row `r` (grid row r + 1) of the dive list.
void clickListRow(DiveListWindow &list, int r)
{
    Grid *grid = list.MSFlexGrid1;
    grid->scrollTo(grid->cells().index(r + 1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->cellCentre(r + 1, 1));
}

} // namespace

class TestSimDives : public QObject {
    Q_OBJECT
private slots:
    void shippedDivesDownloadImportAndOpen();
};

void TestSimDives::shippedDivesDownloadImportAndOpen()
{
    LinkCase c;
    LinkWindow &w = c.refreshed(1, {kShippedDives});
    const QList<sim::SimDive> dives = c.instrument(1).dives();
    QVERIFY(dives.size() >= 3);

    // The dive list ("M") shows each dive's header values.
    QCOMPARE(w.Mgrid->rows(), int(dives.size()) + 1);
    for (int n = 1; n <= dives.size(); ++n) {
        const sim::SimDive &d = dives.at(n - 1);
        QCOMPARE(w.Mgrid->textMatrix(n, 1), QString::fromLatin1(d.start));
        QCOMPARE(w.Mgrid->textMatrix(n, 4), durationText(d.finish.toLongLong() - d.start.toLongLong()));
        QCOMPARE(w.Mgrid->textMatrix(n, 5), QString::fromLatin1(d.recint));
        QCOMPARE(w.Mgrid->textMatrix(n, 6), QString::fromLatin1(d.maxd));
    }

    // Every dive downloaded and, on Yes to the offer, imported by the main window.
    QVERIFY(widenTables());
    test::ScriptedDialogs &script = c.folder().dialogs();
    script.expectBox(QString::number(dives.size()) + QStringLiteral("  Dives Downloaded."));
    script.expectBox(QStringLiteral("It is advised to import downloaded dives into database now. Proceed?"),
                      MsgAnswer::Yes);
    script.expectBox(QStringLiteral("Dive(s) put into database."));
    w.cmddownloadall_Click();
    for (const sim::SimDive &d : dives) {
        QVERIFY(c.waitForReceivedSize(d.reply.size()));
        c.window().Timer3_Timer();
    }
    QCOMPARE(script.pending(), 0);
    QVERIFY(QDir(c.folder().file(QStringLiteral("new"))).entryList({"*.txt"}, QDir::Files).isEmpty());

    // The import reloaded the dive list: every dive passes its record checks.
    QVERIFY(isLoaded<DiveListWindow>());
    DiveListWindow *list = &form<DiveListWindow>();
    QCOMPARE(list->ListRowCount, int(dives.size()));
    for (int r = 0; r < list->ListRowCount; ++r) {
        QCOMPARE(CheckDive(list->table().diveId(r)), QString());
        QVERIFY(list->paints().at(r) != RowPaint::Fault);
    }
    QVERIFY(list->Frame2->isHidden());

    // Each opens in the viewer, read to its end, with no message.
    qint64 longest = 0;
    bool deco = false;
    bool rebreather = false;
    for (int r = 0; r < int(dives.size()); ++r) {
        if (!isLoaded<DiveListWindow>())
            showForm<DiveListWindow>();
        list = &form<DiveListWindow>();
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        const QString id = list->table().diveId(r);
        clickListRow(*list, r);
        const qsizetype boxes = script.boxes.size();
        list->cmdgo->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(viewer(), qPrintable(id));
        QVERIFY(QTest::qWaitFor([] { return !viewer()->loading(); }, 20000));
        ViewerWindow &v = *viewer();
        QCOMPARE(script.boxes.size(), boxes);
        QCOMPARE(app().CurrentDiveID, id);
        QCOMPARE(v.txtdiveid->text(), id);

        const ViewerState &state = viewerState();
        const ProfileChannels &ch = state.channels;
        QCOMPARE(state.badfile, 0);
        QVERIFY2(ch.samplecount > 100, qPrintable(id));
        QCOMPARE(v.gridRows(), ch.samplecount + 1);
        // Samples from the start to the finish, one every interval: the first fills position 4
        // and the loading leaves the last one unshown.
        const qint64 duration = durationSeconds(v.txtduration->text());
        QCOMPARE((ch.samplecount - 3) * v.txtinterval->text().toLongLong(), duration);
        longest = qMax(longest, duration);

        // Several gases, switched during the dive; alarms and marks the searches find.
        QSet<int> gasesUsed;
        for (int p = ProfileFirstPosition; p <= ch.samplecount; ++p)
            gasesUsed << int(ch.at(GasNumber, p));
        QVERIFY2(gasesUsed.size() >= 2, qPrintable(id));
        const QStringList gasLines = v.gasList->toPlainText().split(QLatin1Char('\n'));
        for (int g : gasesUsed)
            QVERIFY2(gasLines.value(g).trimmed().endsWith(QLatin1String("On")), qPrintable(gasLines.value(g)));
        v.Label13_Click();   // "Next Alarm"
        const int alarm = state.CurrentPoint;
        QVERIFY2(alarm > 1 && ch.at(AlarmCount, alarm) > 0, qPrintable(id));
        v.Label4_Click();    // "Next Mark"
        QVERIFY2(ch.at(MarkFlag, state.CurrentPoint) > 0, qPrintable(id));
        for (int p = ProfileFirstPosition; p <= ch.samplecount; ++p)
            deco = deco || ch.at(CeilingPlot, p) < 0;
        if (!v.Check[9]->isHidden() && !v.Check[10]->isHidden()) {
            // A closed-circuit dive: the cells, set point, scrubber and CO2 channels.
            QVERIFY(!v.Check[6]->isHidden());
            QVERIFY(!v.Check[12]->isHidden());
            QVERIFY(!v.Check[14]->isHidden());
            rebreather = true;
        }
        QCOMPARE(script.boxes.size(), boxes);
        WindowRegistry::instance().unload(QStringLiteral("rbinterface"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QVERIFY(longest >= 45 * 60);
    QVERIFY(deco);
    QVERIFY(rebreather);
}

QTEST_MAIN(TestSimDives)
#include "tst_simdives.moc"
