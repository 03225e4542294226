// The main window: dashboard, item rules, menus, watcher, status mirror, tips, about box and the
// reprogramming hand-over.
#include "app/AboutWindow.h"
#include "app/GettingStarted.h"
#include "app/ImportFrame.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "app/TipsWindow.h"
#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "link/LinkWindow.h"
#include "platform/CommPort.h"
#include "platform/Controls.h"
#include "platform/Database.h"
#include "platform/Desktop.h"
#include "platform/Outside.h"
#include "platform/RawTextBox.h"
#include "reprog/ReprogWindow.h"
#include "support/EngineRows.h"
#include "support/Fixture.h"

#include "InstrumentSim.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace marlune;

namespace {

WindowRegistry &windows()
{
    return WindowRegistry::instance();
}

// A started program folder whose wizard is done: the main window loads directly.
MainWindow &startMain()
{
    {
        Database db(programPath(QStringLiteral("rb.mdb")));
        db.execute(QStringLiteral("UPDATE SERIALNO SET getstarted = 'Close'"));
    }
    windows().show(QStringLiteral("frmGetS"));
    MainWindow &main = form<MainWindow>();
    // Timers are driven by hand in these tests.
    for (QTimer *t : {main.Timer1, main.Timer2, main.Timer3, main.Timer4})
        t->stop();
    return main;
}

void addDive(const QString &id, const QString &startdate)
{
    Database db(programPath(QStringLiteral("rb.mdb")));
    db.execute(QStringLiteral("INSERT INTO main (DiveID, startdate) VALUES (?, ?)"), {id, startdate});
}

bool highlighted(const QLabel *l)
{
    return l->font().bold() && l->font().underline();
}

int storedDives()
{
    Database db(programPath(QStringLiteral("rb.mdb")));
    Recordset r;
    r.open(db, QStringLiteral("SELECT COUNT(*) FROM main "));
    return r.value(0).toInt();
}

void copyDive(const QString &name, const QString &as)
{
    QVERIFY(QFile::copy(test::testData(QStringLiteral("dives/") + name), programPath(QStringLiteral("new/")) + as));
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void startStateOfDashboard()
    {
        test::ProgramFolder folder;
        MainWindow &main = startMain();
        QCOMPARE(main.windowTitle(), QStringLiteral("Marlune System"));
        QCOMPARE(main.DashboardItem, int(MainWindow::MyDives));
        QVERIFY(highlighted(main.lblodl[0]));
        QVERIFY(!highlighted(main.lbllo[0]));
        QCOMPARE(main.Label7->text(), QStringLiteral("My Dives"));
        QVERIFY(main.Label9->text().startsWith(QStringLiteral("Contains list of all dives")));
        QVERIFY(!main.Picture12->pixmap().isNull());
        QCOMPARE(main.lbltotaldive->text(),
                 QStringLiteral("System has a total of : \r\n0 dives\r\nYour last dive was on : \r\n"));
        QVERIFY(!main.lbltotaldive->isHidden());
        QVERIFY(main.Frame2->isHidden());
        QVERIFY(main.Command4->isHidden());
        QCOMPARE(main.lblstatus->text(), QStringLiteral("Searching"));
    }

    void countAndLatestDive()
    {
        test::ProgramFolder folder;
        // Month names would sort April first; the latest by time is the January 2009 dive.
        addDive(QStringLiteral("D0000001"), QStringLiteral("Apr/02/2008 09:00:00"));
        addDive(QStringLiteral("D0000002"), QStringLiteral("Jan/10/2009 14:05:09"));
        addDive(QStringLiteral("D0000003"), QStringLiteral("Dec/24/2008 23:59:59"));
        MainWindow &main = startMain();
        const QStringList lines = main.lbltotaldive->text().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[1], QStringLiteral("3 dives"));
        QCOMPARE(lines[2], QStringLiteral("Your last dive was on : "));
        // Day, month, year and the time, with the system's separators.
        static const QRegularExpression date(QStringLiteral("^10(\\D)01\\g1(2009) 14(\\D)05\\g3(09)$"));
        QVERIFY2(date.match(lines[3]).hasMatch(), qPrintable(lines[3]));
    }

    // With many dives stored, the start and a click on the dashboard take the counter and the
    // latest dive from one row of the log each, and still show what the last row of each order
    // holds: the one stored last among equal identifiers, and the latest dive by time.
    void startAndDashboardReadOneRowOfTheLog()
    {
        test::ProgramFolder folder;
        {
            Database db(programPath(QStringLiteral("rb.mdb")));
            Transaction transaction(db);
            const auto add = [&db](const QString &id, const QString &startdate) {
                db.execute(QStringLiteral("INSERT INTO main (DiveID, startdate) VALUES (?, ?)"),
                           {id, startdate});
            };
            for (int i = 1; i <= 2000; ++i) {
                add(QStringLiteral("D%1").arg(i, 7, 10, QLatin1Char('0')),
                    QStringLiteral("Jun/%1/1996 08:53:20").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
                if (i == 1000)
                    add(QStringLiteral("D0000999"), QStringLiteral("Jan/02/2010 10:00:00"));
            }
            add(QStringLiteral("d0002000"), QStringLiteral("Feb/03/2001 11:00:00"));
            transaction.commit();
        }
        const auto readOneRowEach = [](const test::EngineRows &engine) {
            const test::EngineRows::Run most = engine.largest(QStringLiteral("FROM main"));
            if (most.rows > 1)
                qWarning("%d rows from: %s", most.rows, qPrintable(most.sql));
            return most.rows <= 1;
        };
        const auto dashboardShows = [](MainWindow &main) {
            const QStringList lines = main.lbltotaldive->text().split(QStringLiteral("\r\n"));
            static const QRegularExpression latest(
                QStringLiteral("^02(\\D)01\\g1(2010) 10(\\D)00\\g3(00)$"));
            return lines.size() == 4 && lines[1] == QLatin1String("2002 dives")
                   && latest.match(lines[3]).hasMatch();
        };

        test::EngineRows engine;
        MainWindow &main = startMain();
        QVERIFY2(dashboardShows(main), qPrintable(main.lbltotaldive->text()));
        {
            Recordset counter;
            counter.open(app().db(), QStringLiteral("SELECT * FROM SERIALNO"));
            QCOMPARE(counter.text(QStringLiteral("serial_no")), QStringLiteral("d0002000"));
        }
        QVERIFY(readOneRowEach(engine));

        // A click on another item refreshes the dashboard.
        engine.clear();
        QTest::mouseClick(main.lbllo[0], Qt::LeftButton);
        QCOMPARE(main.DashboardItem, int(MainWindow::Download));
        QVERIFY2(dashboardShows(main), qPrintable(main.lbltotaldive->text()));
        QVERIFY(engine.largest(QStringLiteral("marlune_datekey")).rows == 1);
        QVERIFY(readOneRowEach(engine));
        QVERIFY(folder.dialogs().unexpected.isEmpty());
    }

    void itemClickRules()
    {
        test::ProgramFolder folder;
        MainWindow &main = startMain();
        // First click on the main-panel item only selects it.
        main.lbllo_Click(0);
        QCOMPARE(main.DashboardItem, int(MainWindow::Download));
        QVERIFY(highlighted(main.lbllo[0]) && !highlighted(main.lblodl[0]));
        QCOMPARE(main.Label7->text(), QStringLiteral("Download Dives to PC"));
        QVERIFY(!windows().isLoaded(QStringLiteral("PC_Link_1")) || form<LinkWindow>().isHidden());
        // The second click runs it.
        main.lbllo_Click(0);
        QCOMPARE(app().LinkMode, QStringLiteral("Dive"));
        QVERIFY(form<LinkWindow>().isVisible());
        windows().unload(QStringLiteral("PC_Link_1"));

        // The side-panel copy runs at once.
        main.lblodl_Click(0);
        app().LinkMode.clear();
        main.lbllo_Click(1);
        QCOMPARE(app().LinkMode, QStringLiteral("Dive"));
        QVERIFY(form<LinkWindow>().isVisible());
        windows().unload(QStringLiteral("PC_Link_1"));

        // Setup + Gas: the picture of the side panel passes index 2 and only selects.
        main.lblodl_Click(0);
        main.Label4_Click(2);
        QCOMPARE(main.DashboardItem, int(MainWindow::SetupGas));
        QVERIFY(!windows().isLoaded(QStringLiteral("GasBlend")));
        QCOMPARE(main.Label9->text(),
                 QStringLiteral("You can set up gasses and download them to you QK/Corvanthe from here"));
        main.Label4_Click(0);
        QVERIFY(windows().form(QStringLiteral("GasBlend"))->isVisible());

        // Dive File Find keeps the help area as it was.
        main.lblmdff_Click(0);
        QCOMPARE(main.DashboardItem, int(MainWindow::DiveFileFind));
        QCOMPARE(main.Label7->text(), QStringLiteral("Setup + Gas"));
        QVERIFY(folder.dialogs().unexpected.isEmpty());
    }

    // After the import that the link window hands over ("Proceed?" answered Yes, the link
    // window unloaded, the watcher loading it again unseen), mouse clicks on the dashboard's
    // labels: the side panel's "Download to PC" shows "PC Link" at the first click; the main
    // panel's item, no longer selected once the import selected its own item, shows it at the
    // second.
    void downloadClickedAfterTheLinkWindowsImport_data()
    {
        QTest::addColumn<bool>("sidePanel");
        QTest::addColumn<int>("clicksToShow");
        QTest::newRow("side panel") << true << 1;
        QTest::newRow("main panel") << false << 2;
    }
    void downloadClickedAfterTheLinkWindowsImport()
    {
        QFETCH(bool, sidePanel);
        QFETCH(int, clicksToShow);
        test::ProgramFolder folder;
        MainWindow &main = startMain();
        main.show();
        main.lbllo_Click(1);
        QVERIFY(form<LinkWindow>().isVisible());
        copyDive(QStringLiteral("sound-dive.txt"), QStringLiteral("MyLatestDives1.txt"));
        folder.dialogs().expectBox(QStringLiteral("Dive(s) put into database."));
        form<LinkWindow>().unloadMe();
        main.importDownloadedDives();
        QCOMPARE(storedDives(), 1);
        QCOMPARE(main.DashboardItem, int(MainWindow::DatabaseUpdate));
        // The watcher's next pass refers to the link window, which loads it hidden.
        main.Timer1_Timer();
        QVERIFY(windows().isLoaded(QStringLiteral("PC_Link_1")));
        QVERIFY(form<LinkWindow>().isHidden());
        QVERIFY(main.Frame2->isHidden());

        ClickLabel *label = sidePanel ? main.lbllo[1] : main.lbllo[0];
        QVERIFY(label->isVisible());
        for (int click = 1; click <= clicksToShow; ++click) {
            QVERIFY2(form<LinkWindow>().isHidden(), qPrintable(QStringLiteral("shown before click %1").arg(click)));
            QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
            QCOMPARE(main.DashboardItem, int(MainWindow::Download));
        }
        QVERIFY(form<LinkWindow>().isVisible());
        QCOMPARE(app().LinkMode, QStringLiteral("Dive"));
        QVERIFY(folder.dialogs().unexpected.isEmpty());
    }

    void doubleClickRunsAtOnce()
    {
        test::ProgramFolder folder;
        MainWindow &main = startMain();
        main.lbllo_DblClick(0);
        QCOMPARE(main.DashboardItem, int(MainWindow::Download));
        QVERIFY(form<LinkWindow>().isVisible());
    }

    void downloadWhileImportFrameShows()
    {
        test::ProgramFolder folder;
        MainWindow &main = startMain();
        main.Frame2->show();
        main.Command2_Click();
        QCOMPARE(app().LinkMode, QStringLiteral("Dive"));
        QVERIFY(windows().isLoaded(QStringLiteral("PC_Link_1")));
        QVERIFY(!form<LinkWindow>().isVisible());
    }

    void myDivesBringsBackTheViewer()
    {
        test::ProgramFolder folder;
        MainWindow &main = startMain();
        // The viewer opened on an empty dive log finds no gases for its dive.
        folder.dialogs().expectBox(QStringLiteral("Bad record. Use Delete to remove"));
        windows().show(QStringLiteral("rbinterface"));
        QVERIFY(app().ViewerOpen);
        main.Command1_Click();
        QVERIFY(windows().form(QStringLiteral("rbinterface"))->isVisible());
        QVERIFY(!windows().isLoaded(QStringLiteral("rbmain")));
        windows().unload(QStringLiteral("rbinterface"));
        QVERIFY(!app().ViewerOpen);
        main.Command1_Click();
        QVERIFY(windows().form(QStringLiteral("rbmain"))->isVisible());
        QCOMPARE(app().CurrentSystemID, QStringLiteral("Vezezuded"));
    }

    void watcherImportsOnlyWhenLinkIdle()
    {
        test::ProgramFolder folder;
        MainWindow &main = startMain();
        LinkWindow &link = form<LinkWindow>();
        for (QTimer *t : {link.Timer1, link.Timer2, link.Timer3, link.Timer4, link.Timer5,
                          link.Timer6, link.Timer7, link.Timer8})
            t->stop();
        link.show();
        link.setStatus(QStringLiteral("Connected"));
        copyDive(QStringLiteral("sound-dive.txt"), QStringLiteral("MyLatestDives1.txt"));
        copyDive(QStringLiteral("sound-dive-2.txt"), QStringLiteral("MyLatestDives2.txt"));

        // Shown and connected: nothing is imported.
        main.Timer1_Timer();
        QCOMPARE(storedDives(), 0);
        QCOMPARE(app().LinkConnected, 1);

        // Searching: the files are imported, item 2 selected, the dive list comes up.
        link.setStatus(QStringLiteral("Searching.."));
        folder.dialogs().expectBox(QStringLiteral("Dive(s) put into database."));
        main.Timer1_Timer();
        QCOMPARE(storedDives(), 2);
        QCOMPARE(main.DashboardItem, int(MainWindow::DatabaseUpdate));
        QVERIFY(QDir(programPath(QStringLiteral("new"))).entryList(QDir::Files).isEmpty());
        QVERIFY(main.Frame2->isHidden());
        QVERIFY(windows().form(QStringLiteral("rbmain"))->isVisible());
        QCOMPARE(app().LinkConnected, 0);
        // The count of this pass is the importer's list; the next pass finds new empty.
        QCOMPARE(main.LastNewFileCount, 2);
        main.Timer1_Timer();
        QVERIFY(main.Command4->isHidden());
        QCOMPARE(backColor(main.Command4), QColor(255, 0, 0));
        QVERIFY(main.Picture9->isHidden());
        QCOMPARE(main.LastNewFileCount, 0);

        // A file left in new is not imported again until more arrive than the last pass saw.
        link.hide();
        main.LastNewFileCount = 1;
        copyDive(QStringLiteral("sound-dive-3.txt"), QStringLiteral("MyLatestDives3.txt"));
        main.Timer1_Timer();
        QCOMPARE(storedDives(), 2);
        QVERIFY(!main.Command4->isHidden());
        QCOMPARE(backColor(main.Command4), QColor(0, 255, 0));
        QCOMPARE(main.LastNewFileCount, 1);
        QVERIFY(folder.dialogs().unexpected.isEmpty());

        // While an import runs the watcher does nothing.
        app().ImportRunning = true;
        main.LastNewFileCount = 0;
        main.Timer1_Timer();
        QCOMPARE(main.LastNewFileCount, 0);
        app().ImportRunning = false;
    }

    void statusMirror()
    {
        test::ProgramFolder folder;
        MainWindow &main = startMain();
        LinkWindow &link = form<LinkWindow>();
        for (QTimer *t : {link.Timer1, link.Timer8})
            t->stop();
        link.setStatus(QStringLiteral("Searching.."), rgb(255, 255, 128));
        main.Timer2_Timer();
        QCOMPARE(main.lblstatus->text(), QStringLiteral("Searching.."));
        QCOMPARE(backColor(main.lblstatus), QColor(255, 255, 128));
        QVERIFY(!main.Text14->isHidden());

        link.setStatus(QStringLiteral("Connected"), rgb(0, 255, 0));
        main.Timer2_Timer();
        QCOMPARE(main.lblstatus->text(), QStringLiteral("Connected"));
        QVERIFY(main.Text14->isHidden());

        link.TXTWait[1]->setVisible(true);
        main.Timer2_Timer();
        QCOMPARE(main.lblstatus->text(), QStringLiteral("Downloading"));
        QCOMPARE(backColor(main.lblstatus), QColor(0, 255, 0));
        QVERIFY(!main.Text14->isHidden());
    }

    void tipsStepAndWrap()
    {
        test::ProgramFolder folder;
        test::writeFile(programPath(QStringLiteral("TIPOFDAY.TXT")), "first\r\n\r\nthird");
        MainWindow &main = startMain();
        TipsWindow &tips = form<TipsWindow>();
        QCOMPARE(app().Tips.size(), 3);
        QCOMPARE(app().CurrentTip, 1);
        QCOMPARE(main.Label6->text(), QStringLiteral("Tip 1:   \r\nfirst\r\n\r\n>>>Next"));
        QCOMPARE(tips.lblTipText->text(), QStringLiteral("Tip 1:   first"));
        main.cmdNextTip_Click();
        QCOMPARE(tips.lblTipText->text(), QStringLiteral("Tip 2:   "));
        main.Label10_Click(0);
        main.Label10_Click(0);
        QCOMPARE(app().CurrentTip, 1);
        main.Label10_Click(1);
        QCOMPARE(app().CurrentTip, 3);
        QCOMPARE(main.Label6->text(), QStringLiteral("Tip 3:   \r\nthird\r\n\r\n>>>Next"));

        // Closing the window moves the panel on by one at the next refresh.
        tips.unloadMe();
        main.Timer1_Timer();
        QCOMPARE(app().CurrentTip, 1);

        // Unticking stores "0"; the menu stores "1" again and shows the window ticked.
        form<TipsWindow>().chkLoadTipsAtStartup->setChecked(false);
        QCOMPARE(showTipsAtStartup(), 0);
        windows().unload(QStringLiteral("frmTip"));
        main.mnuTips_Click();
        QCOMPARE(showTipsAtStartup(), 1);
        QVERIFY(form<TipsWindow>().isVisible());
        QVERIFY(form<TipsWindow>().chkLoadTipsAtStartup->isChecked());
    }

    // Each case keeps its per-user settings in its own folder: what one case stores, the next
    // does not see.
    void userSettingsPerCase()
    {
        {
            test::ProgramFolder folder;
            QCOMPARE(showTipsAtStartup(), 1);
            storeShowTipsAtStartup(QStringLiteral("0"));
            QCOMPARE(showTipsAtStartup(), 0);
            const QString stored = QSettings(QSettings::UserScope, QStringLiteral("marlune"),
                                             QStringLiteral("marlune")).fileName();
            QVERIFY2(stored.startsWith(folder.userSettingsPath() + QLatin1Char('/')), qPrintable(stored));
            QVERIFY(QFile::exists(stored));
            // A stored figure beyond an int reads as a large number that shows the tips.
            for (const char *big : {"4294967296", "1e20", "-1e20"}) {
                storeShowTipsAtStartup(QString::fromLatin1(big));
                QCOMPARE(showTipsAtStartup() != 0, true);
            }
            storeShowTipsAtStartup(QStringLiteral("0.5"));
            QCOMPARE(showTipsAtStartup(), 0);
        }
        test::ProgramFolder next;
        QCOMPARE(showTipsAtStartup(), 1);
    }

    void tipsWithoutFile()
    {
        test::ProgramFolder folder;
        QFile::remove(programPath(QStringLiteral("TIPOFDAY.TXT")));
        app().FeatureFlag = 1;
        TipsWindow &tips = form<TipsWindow>();
        QVERIFY(tips.lblTipText->text().startsWith(QStringLiteral("That the TIPOFDAY.TXT file was not found? ")));
        QCOMPARE(tips.windowTitle(), QStringLiteral("Connection Tips"));
        tips.DoNextTip();
        QCOMPARE(app().CurrentTip, 1);
        tips.DoPreviousTip();
        QCOMPARE(app().CurrentTip, 0);
    }

    void manualDiveFileFind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("imported");
        QTest::newRow("lower-case extension") << "dive.txt" << true;
        QTest::newRow("upper-case extension") << "DIVE.TXT" << false;
    }
    void manualDiveFileFind()
    {
        QFETCH(QString, name);
        QFETCH(bool, imported);
        test::ProgramFolder folder;
        MainWindow &main = startMain();
        const QString source = folder.file(QStringLiteral("elsewhere/") + name);
        QDir(folder.path()).mkpath(QStringLiteral("elsewhere"));
        QVERIFY(QFile::copy(test::testData(QStringLiteral("dives/sound-dive.txt")), source));
        folder.dialogs().expectFile(source);
        folder.dialogs().expectBox(imported ? QStringLiteral("Dive(s) put into database.")
                                            : QStringLiteral("File Extention is wrong !"));
        main.Command3_Click();
        QVERIFY(folder.dialogs().unexpected.isEmpty());
        QCOMPARE(folder.dialogs().fileDialogs[0].initialFolder, programPath(QStringLiteral("old/")));
        QCOMPARE(storedDives(), imported ? 1 : 0);
        QVERIFY(main.Frame2->isHidden());
        QVERIFY(!busyCursorShown());
    }

    void aboutBox()
    {
        test::ProgramFolder folder;
        windows().show(QStringLiteral("frmAbout"));
        AboutWindow &about = form<AboutWindow>();
        QCOMPARE(about.windowTitle(), QStringLiteral("About Marlune"));
        QCOMPARE(about.lblDescription->text(),
                 QStringLiteral("This product provides interface applications for use with the "
                                "Corvanthe and QK product ranges"));

        // No system-information program on the PATH: the message.
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir bin;
        qputenv("PATH", bin.path().toLocal8Bit());
        QStringList started;
        setProgramStarter([&](const QString &p, const QStringList &) { started << p; return true; });
        folder.dialogs().expectBox(QStringLiteral("System Information Is Unavailable At This Time"));
        about.StartSysInfo();
        QVERIFY(started.isEmpty());

        // One installed: it is started.
        const QString fake = bin.filePath(QStringLiteral("gnome-system-monitor"));
        test::writeFile(fake, "#!/bin/sh\n");
        QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        about.StartSysInfo();
        QCOMPARE(started, QStringList{fake});
        qputenv("PATH", path);
        setProgramStarter({});
        QVERIFY(folder.dialogs().unexpected.isEmpty());
        about.cmdOK->click();
        QVERIFY(!windows().isLoaded(QStringLiteral("frmAbout")));
    }

    void gettingStartedFromMenu()
    {
        test::ProgramFolder folder;
        MainWindow &main = startMain();
        // The viewer opened on an empty dive log finds no gases for its dive.
        folder.dialogs().expectBox(QStringLiteral("Bad record. Use Delete to remove"));
        windows().show(QStringLiteral("rbinterface"));
        QStringList opened;
        setDocumentOpener([&](const QString &p) { opened << p; return true; });
        main.mnuGets_Click();
        // The pages show again; the maintenance ran without rotation and cleared ViewerOpen.
        auto &wizard = form<GettingStartedWindow>();
        QVERIFY(wizard.isVisible());
        QVERIFY(!app().ViewerOpen);
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("backup2.mdb"))));
        for (int i = 0; i < 3; ++i)
            wizard.Command1_Click(1);
        wizard.Command2->click();
        QCOMPARE(opened, QStringList{programPath(QStringLiteral("manualmarlune.mht"))});
        QVERIFY(!windows().isLoaded(QStringLiteral("frmGetS")));
        QVERIFY(form<MainWindow>().isVisible());

        // The close box shows the main window without the manual.
        main.mnuGets_Click();
        form<GettingStartedWindow>().close();
        QCOMPARE(opened.size(), 1);
        QVERIFY(!windows().isLoaded(QStringLiteral("frmGetS")));
        setDocumentOpener([](const QString &) { return true; });
    }

    // When no program can show the manual, the user is told so with its path; Finish still
    // closes the wizard and the main window shows.
    void manualWithoutViewer_data()
    {
        QTest::addColumn<bool>("fromWizard");
        QTest::newRow("wizard Finish") << true;
        QTest::newRow("Help Manual File") << false;
    }

    void manualWithoutViewer()
    {
        QFETCH(bool, fromWizard);
        test::ProgramFolder folder;
        MainWindow &main = startMain();
        QStringList tried;
        setDocumentOpener([&](const QString &p) { tried << p; return false; });
        const QString manual = programPath(QStringLiteral("manualmarlune.mht"));
        folder.dialogs().expectBox(QStringLiteral("No program could open the manual:\r\n") + manual);
        if (fromWizard) {
            main.mnuGets_Click();
            auto &wizard = form<GettingStartedWindow>();
            for (int i = 0; i < 3; ++i)
                wizard.Command1_Click(1);
            wizard.Command2->click();
            QVERIFY(!windows().isLoaded(QStringLiteral("frmGetS")));
        } else {
            main.mnuHTMLhelp->trigger();
        }
        setDocumentOpener([](const QString &) { return true; });
        QCOMPARE(tried, QStringList{manual});
        QVERIFY(folder.dialogs().unexpected.isEmpty());
        QCOMPARE(folder.dialogs().boxes.size(), 1);
        QCOMPARE(folder.dialogs().boxes[0].icon, MsgIcon::Exclamation);
        QVERIFY(form<MainWindow>().isVisible());
    }

    // The desktop reports whether the document opened, from xdg-open's exit code, and keeps what
    // xdg-open prints off the terminal.
    void desktopReportsWhetherItOpened_data()
    {
        QTest::addColumn<QByteArray>("launcher");   // xdg-open's script; empty: none installed
        QTest::addColumn<bool>("opened");
        QTest::newRow("viewer found")
            << QByteArray("#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/args\"\necho opening\nexit 0\n") << true;
        QTest::newRow("no program for the file")
            << QByteArray("#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/args\"\n"
                          "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n")
            << false;
        QTest::newRow("file missing")
            << QByteArray("#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/args\"\n"
                          "echo \"xdg-open: file '$1' does not exist\" >&2\nexit 2\n")
            << false;
        QTest::newRow("no xdg-open") << QByteArray() << false;
    }

    void desktopReportsWhetherItOpened()
    {
        QFETCH(QByteArray, launcher);
        QFETCH(bool, opened);
        test::ProgramFolder folder;
        QTemporaryDir bin;
        if (!launcher.isEmpty()) {
            const QString fake = bin.filePath(QStringLiteral("xdg-open"));
            QVERIFY(test::writeFile(fake, launcher));
            QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QString manual = programPath(QStringLiteral("manualmarlune.mht"));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit() + ":/usr/bin:/bin");
        if (launcher.isEmpty())
            qputenv("PATH", bin.path().toLocal8Bit());
        setDocumentOpener({});
        // Our own output and error streams go to a file while the desktop works.
        QTemporaryFile terminal;
        QVERIFY(terminal.open());
        fflush(stdout);
        fflush(stderr);
        const int savedOut = dup(1);
        const int savedErr = dup(2);
        dup2(terminal.handle(), 1);
        dup2(terminal.handle(), 2);
        int answers = 0;
        bool result = !opened;
        openDocument(manual, [&](bool ok) { ++answers; result = ok; });
        // xdg-open is an outside program: its end comes through the event loop.
        const bool answered = QTest::qWaitFor([&] { return answers > 0; }, 10000);
        fflush(stdout);
        fflush(stderr);
        dup2(savedOut, 1);
        dup2(savedErr, 2);
        close(savedOut);
        close(savedErr);
        qputenv("PATH", path);
        setDocumentOpener([](const QString &) { return true; });
        QVERIFY(answered);
        QCOMPARE(answers, 1);
        QCOMPARE(result, opened);
        QCOMPARE(test::readFile(terminal.fileName()), QByteArray());
        if (!launcher.isEmpty())
            QCOMPARE(test::readFile(bin.filePath(QStringLiteral("args"))), manual.toLocal8Bit() + '\n');
    }

    // Next and Finish share one place; on the last page Finish covers the disabled Next.
    void wizardNextSitsWhereFinishIs()
    {
        test::ProgramFolder folder;
        windows().show(QStringLiteral("frmGetS"));
        auto &wizard = form<GettingStartedWindow>();
        QVERIFY(wizard.isVisible());
        QPushButton *next = wizard.Command1[1];
        QPushButton *finish = wizard.Command2;
        const QPoint centre = next->geometry().center();
        QCOMPARE(wizard.childAt(centre), next);
        QVERIFY(wizard.Command1[0]->geometry().right() < next->geometry().left());
        for (int i = 0; i < 3; ++i)
            wizard.Command1_Click(1);
        // Finish, shown now, takes its place at the layout's next pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(finish->geometry(), next->geometry());
        QCOMPARE(wizard.childAt(centre), finish);
        QVERIFY(!next->isEnabled());
        wizard.Command1_Click(0);
        QVERIFY(finish->isHidden());
        QCOMPARE(wizard.childAt(centre), next);
    }

    void reprogramHandOver()
    {
        test::ProgramFolder folder;
        sim::InstrumentSim instrument;
        QVERIFY(instrument.start(folder.path(), 3));
        MainWindow &main = startMain();
        LinkWindow &link = form<LinkWindow>();
        link.Timer8->stop();
        // The port search finds the instrument and opens the link's port on it.
        QVERIFY(QTest::qWaitFor([&] { return link.ScanBuffer[3].contains("PPP"); }, 5000));
        link.Timer8_Timer();
        QVERIFY(link.MSComm1->isOpen());

        folder.dialogs().expectBox(QStringLiteral("CLOSE ALL OTHER PROGRAMS FOR MOST RELIABLE LINK. DO NOT USE MOUSE OR KEYBOARD WHEN UNIT IS PROGRAMMING."));
        main.mnuReprogIR_Click();
        QVERIFY(!windows().isLoaded(QStringLiteral("main")));
        QVERIFY(windows().form(QStringLiteral("ReProg_Link"))->isVisible());
        // The reprogramming window starts on the port the search found.
        auto &reprog = form<ReprogWindow>();
        QCOMPARE(reprog.Text7->text(), QStringLiteral("3"));
        QVERIFY(reprog.MSComm1->isOpen());
        QVERIFY(!programEndRequested());
        // The link window went with the main window.
        QVERIFY(!windows().isLoaded(QStringLiteral("PC_Link_1")));

        // Closing the reprogramming window frees its port and brings the main window back.
        windows().unload(QStringLiteral("ReProg_Link"));
        CommPort probe(programPath(QStringLiteral("ports")));
        probe.setPortNumber(3);
        QVERIFY(probe.open());
        probe.close();
        QVERIFY(windows().isLoaded(QStringLiteral("main")));
        QVERIFY(form<MainWindow>().isVisible());
        instrument.stop();
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
