// The dive details window on a real dive log: loading, lookup lists, buddies, pictures, S\N,
// printing, and saving on every way out.
#include "DetailsFixture.h"

#include "divelog/DetailsText.h"
#include "divelog/DetailsWindow.h"
#include "platform/Controls.h"
#include "support/ModalScript.h"
#include "support/ShownText.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace marlune;
using namespace marlune::test;

namespace {

// The dive every test works on. openDetails makes it the current dive.
const QString kDive = QStringLiteral("D0000012");

// The combo box's item texts, in display order.
QStringList items(const QComboBox *combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// The list widget's entry texts, in display order.
QStringList entries(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// A small picture file of the given size in the program folder.
QString picture(const ProgramFolder &folder, const QString &name, QSize size)
{
    // QImage::save picks the file format from the name's extension. If the file cannot be written,
    // qFatal stops the run before a test can rely on it.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = folder.file(name);
    if (!image.save(path))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QSize pictureSize(const ClickLabel *area)
{
    return area->pixmap().size();
}

// CurrentDiveID must be set before form<DetailsWindow>() creates the window, because the window
// loads the current dive when it is made.
DetailsWindow &openDetails()
{
    app().CurrentDiveID = kDive;
    return form<DetailsWindow>();
}

} // namespace

class TestDetailsWindow : public QObject {
    Q_OBJECT
private slots:
    // The dive has almost every field set. The lookup tables are unsorted and hold a duplicate,
    // and the buddy rows are inserted as Zed, then Ann.
    void loadingFillsTheBoxes()
    {
        DiveLogFolder log;
        // A 60×40 file is listed under slot 1, while slot 0's line names a path with no file.
        const QString second = picture(log.folder, QStringLiteral("second.png"), {60, 40});
        addDive(kDive, {{"Version", "V3.02"},
                        {"Duration", "41:20"},
                        {"startdate", "Mar/15/2024 10:01:00"},
                        {"finisheddate", "Mar/15/2024 10:42:20"},
                        {"MaxDepth", "45.3"},
                        {"Interval", "2"},
                        {"Username", "AB12"},
                        {"otu", "17"},
                        {"datmos", "1013"},
                        {"Dusage", "120"},
                        {"Location", "DIVE0012.txt"},
                        {"department", "Navy"},
                        {"site", "Zeta Wall"},
                        {"weather", QVariant()},
                        {"Suit", "7mm"},
                        {"Divenote", QVariant()},
                        {"sitenote", "Sandy\r\nImageplz1 " + second
                                         + "\r\nImageplz0 /nowhere/gone.jpg\r\n"},
                        {"coments", "cold"}});
        addLookup(QStringLiteral("department"), {"Police", "army", "Navy"});
        addLookup(QStringLiteral("site"), {"Reef", "Arch", "Reef"});
        addLookup(QStringLiteral("buddy"), {"Cleo", "Ann"});
        // The buddy list is expected to show these rows in insertion order, unsorted, unlike the
        // buddy lookup box.
        for (const char *b : {"Zed", "Ann"})
            app().db().execute(QStringLiteral("INSERT INTO buddylist (diveid, buddylist) VALUES (?, ?)"),
                               {kDive, QString::fromLatin1(b)});
        // The units must be set before the window opens, so the depth is converted on loading:
        // 45.3 m becomes 148.62 ft.
        app().DisplayUnits = QStringLiteral("Feet");
        DetailsWindow &w = openDetails();

        QCOMPARE(w.windowTitle(), QStringLiteral("Dive and Log details"));
        QCOMPARE(w.txtdiveid->text(), kDive);
        QCOMPARE(w.txtversion->text(), QStringLiteral("V3.02"));
        QCOMPARE(w.txtduration->text(), QStringLiteral("41:20"));
        QCOMPARE(w.txtDivedate->text(), QStringLiteral("Mar/15/2024 10:01:00"));
        QCOMPARE(w.txttimeup->text(), QStringLiteral("Mar/15/2024 10:42:20"));
        QCOMPARE(w.txtmaxdepth->text(), QStringLiteral("148.62"));
        QCOMPARE(w.lblmaxdepth->text(), QStringLiteral("Feet"));
        QCOMPARE(w.txtinterval->text(), QStringLiteral("2"));
        QCOMPARE(w.Txtdiver->text(), QStringLiteral("AB12"));
        QCOMPARE(w.txtotu->text(), QStringLiteral("17"));
        QCOMPARE(w.txtatmos->text(), QStringLiteral("1013"));
        QCOMPARE(w.txtdusageh->text(), QStringLiteral("120"));
        QCOMPARE(w.txtlocation->text(), QStringLiteral("DIVE0012.txt"));
        QCOMPARE(w.txtsuit->text(), QStringLiteral("7mm"));
        QCOMPARE(w.txtcomments->text(), QStringLiteral("cold"));
        // An empty note gets the template.
        QCOMPARE(w.txtdivenote->text(), diveNoteTemplate());
        // The lists are sorted, duplicates kept; the boxes keep the dive's own values.
        QCOMPARE(items(w.Cbodepartment), (QStringList{"army", "Navy", "Police"}));
        QCOMPARE(w.Cbodepartment->currentText(), QStringLiteral("Navy"));
        QCOMPARE(items(w.Cbosite), (QStringList{"Arch", "Reef", "Reef"}));
        QCOMPARE(w.Cbosite->currentText(), QStringLiteral("Zeta Wall"));
        // The Null weather field leaves the box's text empty.
        QCOMPARE(w.cbowhether->currentText(), QString());
        QCOMPARE(items(w.cbobuddy), (QStringList{"Ann", "Cleo"}));
        // The buddy box starts empty and is not filled from the dive's buddy rows.
        QCOMPARE(w.cbobuddy->currentText(), QString());
        QCOMPARE(entries(w.List1), (QStringList{"Zed", "Ann"}));
        // Slot 1's picture is shown; slot 0's file is gone and leaves its area empty.
        QCOMPARE(pictureSize(w.Image1[1]), QSize(60, 40));
        // The missing file leaves slot 0's area without a pixmap. Slot 2 has no line at all.
        QVERIFY(w.Image1[0]->pixmap().isNull());
        QVERIFY(w.Image1[2]->pixmap().isNull());
        // No message box was raised, not even for the missing picture file.
        QVERIFY(log.dialogs().boxes.isEmpty());
    }

    // Same stored depth as above; in metres it is rounded to a whole number.
    void depthInMetres()
    {
        DiveLogFolder log;
        addDive(kDive, {{"MaxDepth", "45.3"}});
        app().DisplayUnits = QStringLiteral("metre");
        DetailsWindow &w = openDetails();
        QCOMPARE(w.txtmaxdepth->text(), QStringLiteral("45"));
        QCOMPARE(w.lblmaxdepth->text(), QStringLiteral("metres"));
    }

    // A damaged log's row with values far wider than their boxes: every box filled from the row
    // shows its value's start, as the dive list's grid does, not its end.
    void longStoredValuesShowTheirStart()
    {
        DiveLogFolder log;
        const QString figure = QStringLiteral("1234567890123456789012345678901234567890");
        addDive(kDive, {{"Version", figure},
                        {"Duration", figure},
                        {"startdate", "Mar/15/2024 10:01:00 " + figure},
                        {"finisheddate", "Mar/15/2024 10:42:20 " + figure},
                        {"MaxDepth", "12345678901278901234"},
                        {"Interval", figure},
                        {"Username", figure},
                        {"otu", figure},
                        {"datmos", figure},
                        {"Dusage", figure},
                        {"Location", "DIVE0012 " + figure + ".txt"},
                        {"Suit", figure}});
        app().DisplayUnits = QStringLiteral("metre");
        DetailsWindow &w = openDetails();
        // The drawn text is only checked on a shown, active window.
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.txtversion->text(), figure);
        // The S\N box takes the focus when the window shows; leaving it sets its text anew.
        QCOMPARE(QApplication::focusWidget(), w.Txtdiver);
        w.cmdadd->setFocus();
        QVERIFY(!w.Txtdiver->hasFocus());
        // The twelve boxes include Txtdiver. Its text was reset when it lost the focus, so it is
        // checked after that reset.
        for (QLineEdit *box : {w.txtversion, w.txtduration, w.txtDivedate, w.txttimeup,
                               w.txtmaxdepth, w.txtinterval, w.Txtdiver, w.txtotu, w.txtatmos,
                               w.txtdusageh, w.txtlocation, w.txtsuit})
            QCOMPARE(::test::drawnFromStart(box), QString());
        QVERIFY(log.dialogs().boxes.isEmpty());
    }

    // No main row exists for the current dive. The window still opens and shows the ID, the
    // template and the metres label.
    void missingDiveShowsTemplateAndReportsTheSave()
    {
        DiveLogFolder log;
        addLookup(QStringLiteral("site"), {"Reef"});
        DetailsWindow &w = openDetails();
        QCOMPARE(w.txtdiveid->text(), kDive);
        QCOMPARE(w.txtdivenote->text(), diveNoteTemplate());
        QCOMPARE(w.lblmaxdepth->text(), QStringLiteral("metres"));
        QCOMPARE(w.txtmaxdepth->text(), QString());
        QCOMPARE(items(w.Cbosite), QStringList{"Reef"});
        // The answer for the box must be queued before the unload, because saving on unload raises
        // this message.
        log.dialogs().expectBox(QStringLiteral("No current record."));
        unloadForm<DetailsWindow>();
        QCOMPARE(log.dialogs().boxes.last().text, QStringLiteral("No current record."));
        // The failed save adds no row to main.
        QCOMPARE(count(QStringLiteral("main")), 0);
    }

    void emptyLookupTableKeepsTheDivesValue_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("department") << "department";
        QTest::newRow("site") << "site";
        QTest::newRow("weather") << "weather";
    }
    // Each run leaves one lookup table empty and checks that the dive's own value still shows and
    // is saved back.
    void emptyLookupTableKeepsTheDivesValue()
    {
        QFETCH(QString, table);
        DiveLogFolder log;
        addDive(kDive, {{"department", "Navy"}, {"site", "Arch"}, {"weather", "Fog"}});
        DetailsWindow &w = openDetails();
        // Picks the combo box that belongs to this row's lookup table.
        QComboBox *combo = table == QLatin1String("department") ? w.Cbodepartment
                           : table == QLatin1String("site")     ? w.Cbosite
                                                                : w.cbowhether;
        QCOMPARE(combo->count(), 0);
        QVERIFY(!combo->currentText().isEmpty());
        const QString value = combo->currentText();
        unloadForm<DetailsWindow>();
        QCOMPARE(mainField(kDive, table).toString(), value);
        // On unload the value becomes the lookup table's only entry.
        QCOMPARE(storedLookup(table), QStringList{value});
    }

    // The texts include apostrophes so that the save has to keep them intact.
    void editsSurviveCloseAndReopen()
    {
        DiveLogFolder log;
        const QString photo = picture(log.folder, QStringLiteral("wreck.png"), {80, 50});
        addDive(kDive, {{"Location", "DIVE0012.txt"}, {"Divenote", "old note"}});
        addLookup(QStringLiteral("site"), {"Blue Hole"});
        DetailsWindow &w = openDetails();
        w.txtlocation->setText(QStringLiteral("Thistlegorm"));
        w.Cbodepartment->setEditText(QStringLiteral("Police"));
        // Differs only in case from the listed "Blue Hole", so no new lookup entry is expected.
        w.Cbosite->setEditText(QStringLiteral("BLUE HOLE"));
        w.cbowhether->setEditText(QStringLiteral("Can't see"));
        w.txtdivenote->setText(QStringLiteral("Deep\r\nwreck"));
        w.txtcomments->setText(QStringLiteral("O'Neil's torch"));
        w.cbobuddy->setEditText(QStringLiteral("Sean O'Neil"));
        w.cmdadd_Click();
        // Adding twice gives two identical entries; duplicates are kept.
        w.cmdadd_Click();
        // The file dialog's answer must be queued before the click that opens it.
        log.dialogs().expectFile(photo);
        w.Image1_Click(0);

        // "Returns to previous screen": saved, closed, the viewer shown (it finds no gases).
        log.dialogs().expectBox(QStringLiteral("Bad record. Use Delete to remove"));
        w.Picture4->click();
        QVERIFY(!isLoaded<DetailsWindow>());
        QVERIFY(WindowRegistry::instance().isLoaded(QStringLiteral("rbinterface")));
        QVERIFY(WindowRegistry::instance().loadedForm(QStringLiteral("rbinterface"))->isVisible());

        // CurrentDiveID still holds kDive, so the new window reloads the same dive.
        DetailsWindow &again = form<DetailsWindow>();
        QCOMPARE(again.txtlocation->text(), QStringLiteral("Thistlegorm"));
        QCOMPARE(again.Cbodepartment->currentText(), QStringLiteral("Police"));
        QCOMPARE(again.Cbosite->currentText(), QStringLiteral("BLUE HOLE"));
        QCOMPARE(again.cbowhether->currentText(), QStringLiteral("Can't see"));
        QCOMPARE(again.txtdivenote->text(), QStringLiteral("Deep\r\nwreck"));
        QCOMPARE(again.txtcomments->text(), QStringLiteral("O'Neil's torch"));
        QCOMPARE(entries(again.List1), (QStringList{"Sean O'Neil", "Sean O'Neil"}));
        QCOMPARE(pictureSize(again.Image1[0]), QSize(80, 50));
        // New names are listed now; the site that differed only in case added none.
        QCOMPARE(items(again.Cbodepartment), QStringList{"Police"});
        QCOMPARE(items(again.Cbosite), QStringList{"Blue Hole"});
        QCOMPARE(items(again.cbowhether), QStringList{"Can't see"});
        QCOMPARE(items(again.cbobuddy), QStringList{"Sean O'Neil"});
        // Both duplicate entries were stored as buddy rows.
        QCOMPARE(buddyRows(kDive), (QStringList{"Sean O'Neil", "Sean O'Neil"}));
    }

    // The dive has only the default fields. Its Null note gets the template, and unloading stores
    // that template.
    void closingWithoutChangesStoresTheTemplate()
    {
        DiveLogFolder log;
        addDive(kDive);
        openDetails();
        unloadForm<DetailsWindow>();
        QCOMPARE(mainField(kDive, QStringLiteral("Divenote")).toString(), diveNoteTemplate());
        // The Null fields come back as empty text, the note boxes' included.
        for (const char *name : {"Username", "department", "site", "Location", "weather", "Suit",
                                 "sitenote", "Coments"}) {
            const QVariant stored = mainField(kDive, QString::fromLatin1(name));
            QVERIFY2(!stored.isNull(), name);
            QCOMPARE(stored.toString(), QString());
        }
    }

    // The note starts at 249 characters. Only one more fits, so "x" is taken and "y" and "z" are
    // refused.
    void typingStopsAtTheNoteLimit()
    {
        DiveLogFolder log;
        addDive(kDive, {{"Divenote", QString(249, QLatin1Char('n'))}});
        DetailsWindow &w = openDetails();
        w.show();
        w.txtdivenote->setFocus();
        w.txtdivenote->moveCursor(QTextCursor::End);
        QTest::keyClicks(w.txtdivenote, QStringLiteral("xyz"));
        QCOMPARE(w.txtdivenote->text(), QString(249, QLatin1Char('n')) + QLatin1Char('x'));
        QTest::keyClick(w.txtdivenote, Qt::Key_Backspace);
        QCOMPARE(w.txtdivenote->text(), QString(249, QLatin1Char('n')));
        // A new line takes CR LF, two characters: no room for it.
        QTest::keyClick(w.txtdivenote, Qt::Key_Return);
        QCOMPARE(w.txtdivenote->text(), QString(249, QLatin1Char('n')));
        // toPlainText confirms that no line break was inserted either.
        QCOMPARE(w.txtdivenote->toPlainText(), QString(249, QLatin1Char('n')));
        // Deleting is always allowed, and typing lines ends them with CR LF.
        w.txtdivenote->setText(QStringLiteral("a"));
        w.txtdivenote->moveCursor(QTextCursor::End);
        QTest::keyClick(w.txtdivenote, Qt::Key_Return);
        QTest::keyClicks(w.txtdivenote, QStringLiteral("b"));
        // A typed Return is stored as CR LF between the lines.
        QCOMPARE(w.txtdivenote->text(), QStringLiteral("a\r\nb"));
    }

    // The three pictures have different widths, so each area's pixmap size shows which file it
    // holds.
    void pictureChoice()
    {
        DiveLogFolder log;
        const QString a = picture(log.folder, QStringLiteral("a.png"), {30, 20});
        const QString b = picture(log.folder, QStringLiteral("b.png"), {40, 20});
        const QString c = picture(log.folder, QStringLiteral("c.png"), {50, 20});
        // A file that exists but cannot be read as an image.
        writeFile(log.path(QStringLiteral("notes.txt")), "not a picture");
        addDive(kDive, {{"sitenote", "North wall\r\n"}});
        DetailsWindow &w = openDetails();
        log.dialogs().expectFile(a);
        w.Image1_Click(0);
        log.dialogs().expectFile(b);
        // Clicking Label5[1] chooses the picture for slot 1, as clicking Image1[1] does.
        w.Label5[1]->clicked();
        QCOMPARE(log.dialogs().fileDialogs.first().title, QStringLiteral("Open"));
        // The dialog is expected with this exact title and filter text.
        QCOMPARE(log.dialogs().fileDialogs.first().filter,
                 QStringLiteral("Text Files (*.jpg)|*.jpg|All Files (*.*)|*.*"));
        // A replaced picture's line moves to the end.
        log.dialogs().expectFile(c);
        w.Image1_Click(0);
        // Slot 0 was chosen again, so its line moved behind slot 1's line.
        const QString expected = "North wall\r\nImageplz1 " + b + "\r\nImageplz0 " + c + "\r\n";
        QCOMPARE(w.txtsitenote->text(), expected);
        QCOMPARE(pictureSize(w.Image1[0]), QSize(50, 20));
        QCOMPARE(pictureSize(w.Image1[1]), QSize(40, 20));
        // A cancelled dialog changes nothing; a file that is no picture is reported.
        log.dialogs().expectFile(QString());
        w.Image1_Click(1);
        log.dialogs().expectFile(log.path(QStringLiteral("notes.txt")));
        // The message box's answer is queued before the click that raises it.
        log.dialogs().expectBox(QStringLiteral("Invalid picture"));
        w.Image1[1]->clicked();
        QCOMPARE(log.dialogs().boxes.last().text, QStringLiteral("Invalid picture"));
        QCOMPARE(w.txtsitenote->text(), expected);
        QCOMPARE(pictureSize(w.Image1[1]), QSize(40, 20));
        // Saving writes the site note text to the database unchanged.
        w.cmdSave_Click();
        QCOMPARE(mainField(kDive, QStringLiteral("sitenote")).toString(), expected);
    }

    void serialNormalising()
    {
        DiveLogFolder log;
        addDive(kDive, {{"Username", "  ab12 "}});
        DetailsWindow &w = openDetails();
        QCOMPARE(w.Txtdiver->text(), QStringLiteral("  ab12 "));
        // The focus-out event is sent directly, so the window does not need to be shown.
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(w.Txtdiver, &out);
        QCOMPARE(w.Txtdiver->text(), QStringLiteral("AB12"));
        // Blanks only: losing the focus leaves them; Enter trims them away.
        w.Txtdiver->setText(QStringLiteral("   "));
        QCoreApplication::sendEvent(w.Txtdiver, &out);
        QCOMPARE(w.Txtdiver->text(), QStringLiteral("   "));
        QTest::keyClick(w.Txtdiver, Qt::Key_Return);
        QCOMPARE(w.Txtdiver->text(), QString());
        w.Txtdiver->setText(QStringLiteral(" cd34"));
        QTest::keyClick(w.Txtdiver, Qt::Key_Return);
        QCOMPARE(w.Txtdiver->text(), QStringLiteral("CD34"));
        // The saved value is the normalised text left in the box.
        w.cmdSave_Click();
        QCOMPARE(mainField(kDive, QStringLiteral("Username")).toString(), QStringLiteral("CD34"));
    }

    void buddyEditing()
    {
        DiveLogFolder log;
        addDive(kDive);
        DetailsWindow &w = openDetails();
        // The buddy box is empty here, so an empty entry is added.
        w.cmdadd_Click();                        // empty box: an empty entry
        // Typed into the buddy box as a user does: a click into it, the name, Enter; the keys
        // go wherever the focus is.
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::mouseClick(w.cbobuddy->lineEdit(), Qt::LeftButton);
        // The keys go to the widget that really holds the focus, whether that is the line edit or
        // the combo box.
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClicks(focused, QStringLiteral(" Ann "));
        QTest::keyClick(focused, Qt::Key_Return);
        // Enter in the buddy box adds the name as typed, with its blanks.
        QCOMPARE(entries(w.List1), (QStringList{"", " Ann "}));
        QCOMPARE(w.cbobuddy->currentText(), QStringLiteral(" Ann "));
        QCOMPARE(w.cbobuddy->count(), 0);        // the box's own list is not added to
        w.List1->clearSelection();
        w.cmdremove_Click();                     // nothing selected: nothing removed
        QCOMPARE(w.List1->count(), 2);
        w.List1->item(0)->setSelected(true);
        w.cmdremove_Click();
        QCOMPARE(entries(w.List1), QStringList{" Ann "});
        w.cbobuddy->setEditText(QStringLiteral("Bob"));
        w.cmdadd_Click();
        w.cmdSave_Click();
        // After the add and the save, row 1, the added "Bob" entry, is the current row.
        QCOMPARE(w.List1->currentRow(), 1);
        QCOMPARE(buddyRows(kDive), (QStringList{" Ann ", "Bob"}));
    }

    void menusAndButtonsReachTheirReactions()
    {
        DiveLogFolder log;
        addDive(kDive);
        DetailsWindow &w = openDetails();
        // Finds a menu item by its object name and stops the run if it is missing.
        auto action = [&w](const char *name) {
            QAction *a = w.findChild<QAction *>(QString::fromLatin1(name));
            if (!a)
                qFatal("no menu item %s", name);
            return a;
        };
        w.cbobuddy->setEditText(QStringLiteral("Ann"));
        action("mnubuddyadd")->trigger();
        w.cmdadd->click();
        QCOMPARE(entries(w.List1), (QStringList{"Ann", "Ann"}));
        w.List1->setCurrentRow(0);
        // Removes the current row, row 0.
        action("mnubuddyremove")->trigger();
        QCOMPARE(entries(w.List1), QStringList{"Ann"});
        w.txtlocation->setText(QStringLiteral("By menu"));
        action("mnuSave")->trigger();
        QCOMPARE(mainField(kDive, QStringLiteral("Location")).toString(), QStringLiteral("By menu"));
        w.txtlocation->setText(QStringLiteral("By button"));
        // Picture2 saves but leaves the window open.
        w.Picture2->click();
        QCOMPARE(mainField(kDive, QStringLiteral("Location")).toString(), QStringLiteral("By button"));
        QVERIFY(isLoaded<DetailsWindow>());
        w.txtlocation->setText(QStringLiteral("On exit"));
        // The Exit item saves, closes the window and opens the viewer, and the viewer raises this
        // box.
        log.dialogs().expectBox(QStringLiteral("Bad record. Use Delete to remove"));   // the viewer
        action("mnuExit")->trigger();
        QVERIFY(!isLoaded<DetailsWindow>());
        QCOMPARE(mainField(kDive, QStringLiteral("Location")).toString(), QStringLiteral("On exit"));
        QCOMPARE(buddyRows(kDive), QStringList{"Ann"});
        QVERIFY(WindowRegistry::instance().isLoaded(QStringLiteral("rbinterface")));
    }

    void closeBoxSavesToo()
    {
        DiveLogFolder log;
        addDive(kDive);
        DetailsWindow &w = openDetails();
        w.show();
        w.txtcomments->setText(QStringLiteral("closed by the box"));
        // Closing with the window's close box saves the edit before the window unloads.
        w.close();
        QVERIFY(!isLoaded<DetailsWindow>());
        QCOMPARE(mainField(kDive, QStringLiteral("coments")).toString(), QStringLiteral("closed by the box"));
    }

    // confirm says whether the printer dialog is accepted. reachable says whether the PDF's folder
    // exists.
    void printing_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("printed") << true << true;
        QTest::newRow("printer not found") << true << false;
        QTest::newRow("cancelled") << false << true;
    }
    void printing()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, reachable);
        DiveLogFolder log;
        addDive(kDive);
        DetailsWindow &w = openDetails();
        w.show();
        const QString pdf = reachable ? log.path(QStringLiteral("print.pdf"))
                                      : log.path(QStringLiteral("no-such-folder/print.pdf"));
        log.dialogs().expectPrinter(confirm, pdf);
        if (!reachable) {
            log.dialogs().expectBox(QStringLiteral("Printer error - Printer Not Found"));
            // Declares the expected Qt warning so that it does not fail the test.
            QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
        }
        w.Picture3->click();
        // Whatever happens in the dialog or the printer, the window stays loaded and shown.
        QVERIFY(isLoaded<DetailsWindow>());
        QVERIFY(w.isVisible());
        if (!reachable) {
            QCOMPARE(log.dialogs().boxes.size(), 1);
            QCOMPARE(log.dialogs().boxes.first().text, QStringLiteral("Printer error - Printer Not Found"));
            // The printer error box has only an Ok button and no title.
            QCOMPARE(log.dialogs().boxes.first().buttons, MsgButtons::Ok);
            QVERIFY(log.dialogs().boxes.first().title.isEmpty());
        } else {
            QVERIFY(log.dialogs().boxes.isEmpty());
            // A PDF file exists only when the dialog was confirmed.
            QCOMPARE(readFile(pdf).startsWith("%PDF"), confirm);
        }
    }

    // "Print the Dive" opens the real printer dialog; cancelled, it says nothing.
    void printerDialogCancelled()
    {
        DiveLogFolder log;
        addDive(kDive);
        DetailsWindow &w = openDetails();
        w.show();
        // The real printer dialog is used here instead of the scripted answer.
        log.dialogs().useRealPrinterDialog();
        bool printerDialog = false;
        ModalScript script;
        // The script handles the next modal widget: it records whether that widget is a
        // QPrintDialog, then cancels it.
        script.then([&](QWidget *dialog) {
            printerDialog = qobject_cast<QPrintDialog *>(dialog) != nullptr;
            cancelDialog(dialog);
        });
        w.Picture3->click();
        // Zero pending steps means the dialog really appeared and was handled.
        QCOMPARE(script.pending(), 0);
        QVERIFY(printerDialog);
        QVERIFY(log.dialogs().boxes.isEmpty());
        QVERIFY(w.isVisible());
    }
};

// The window tests need widgets, so QTEST_MAIN creates a full QApplication.
QTEST_MAIN(TestDetailsWindow)
#include "tst_detailswindow.moc"
