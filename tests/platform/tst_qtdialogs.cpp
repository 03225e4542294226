// The program's real dialog layer: Qt's own file dialogs, opened offscreen and answered through
// their fields and buttons as a user would (the name offered, the extension added to a bare
// name, the question before replacing a file) and the filters as they show.

#include "platform/QtDialogs.h"
#include "support/Fixture.h"
#include "support/ModalScript.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

using namespace marlune;
using marlune::test::ModalScript;

namespace {

// Returns the texts of the dialog's filter combo, found by its object name, in the order shown;
// with no such combo the list stays empty, so a filter comparison then fails rather than crashing.
QStringList comboItems(QWidget *fileDialog)
{
    QStringList items;
    if (auto *combo = fileDialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
    return items;
}

// Chooses the file dialog's next filter with the keyboard, as a user would.
void nextFilter(QWidget *fileDialog)
{
    auto *combo = fileDialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    QVERIFY(combo);
    combo->setFocus();
    // With the first filter current, Down makes the next one current before anything is typed; in
    // the only request that uses this, that is All Files.
    QTest::keyClick(combo, Qt::Key_Down);
}

} // namespace

class TestQtDialogs : public QObject {
    Q_OBJECT
private slots:
    void nameFilters_data();
    void nameFilters();
    void suffixOfAFilter_data();
    void suffixOfAFilter();
    void openOffersTheName_data();
    void openOffersTheName();
    void saveAddsTheFiltersExtension_data();
    void saveAddsTheFiltersExtension();
    void replaceQuestionNamesTheExtension();
};

void TestQtDialogs::nameFilters_data()
{
    QTest::addColumn<QString>("filter");     // as the windows give it
    QTest::addColumn<QString>("qtFilter");   // as the dialog shows it
    // A windows filter lists label and pattern pairs split by bars; each pair becomes one Qt
    // filter, and the pairs are joined with two semicolons.
    QTest::newRow("label naming its pattern") << "Gas Files (*.mit)|*.mit|All Files (*.*)|*.*"
                                              << "Gas Files (*.mit);;All Files (*.*)";
    QTest::newRow("label without its pattern") << "Text|*.txt|All|*.*" << "Text (*.txt);;All (*.*)";
    // The pattern is appended in parentheses whenever the label does not already name that same
    // pattern, even when the label names another one.
    QTest::newRow("label naming another pattern") << "Text Files (*.txt)|*.jpg"
                                                  << "Text Files (*.txt) (*.jpg)";
    // Blanks around the bar are dropped, and a label that is its own pattern is not repeated.
    QTest::newRow("pattern as label") << "*.mdb | *.mdb" << "*.mdb";
    QTest::newRow("two patterns") << "Pictures|*.jpg;*.bmp" << "Pictures (*.jpg *.bmp)";
    QTest::newRow("a bare pattern") << "*.sog" << "*.sog";
}

void TestQtDialogs::nameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QString, qtFilter);
    QCOMPARE(qtNameFilter(filter), qtFilter);
}

void TestQtDialogs::suffixOfAFilter_data()
{
    QTest::addColumn<QString>("nameFilter");
    QTest::addColumn<QString>("suffix");
    // A suffix comes out only when the filter has a single pattern of the form *.ext with no
    // wildcard in ext, with or without a label; any other filter gives an empty suffix.
    QTest::newRow("one pattern") << "Gas Files (*.mit)" << "mit";
    QTest::newRow("every file") << "All Files (*.*)" << "";
    QTest::newRow("two patterns") << "Pictures (*.jpg *.bmp)" << "";
    QTest::newRow("a bare pattern") << "*.mdb" << "mdb";
    QTest::newRow("a wildcard in the extension") << "Logs (*.lo?)" << "";
    QTest::newRow("no pattern") << "Anything" << "";
}

void TestQtDialogs::suffixOfAFilter()
{
    QFETCH(QString, nameFilter);
    QFETCH(QString, suffix);
    QCOMPARE(filterSuffix(nameFilter), suffix);
}

void TestQtDialogs::openOffersTheName_data()
{
    QTest::addColumn<QString>("folder");     // the request's initial folder, under the case's
    QTest::addColumn<QString>("fileName");   // the request's name; "@" stands for the case's folder
    QTest::addColumn<QString>("shown");      // the name box as the dialog opens
    QTest::addColumn<QString>("shownIn");    // the folder it opens in, under the case's
    // (a dialog without a folder opens where the last one was, as Qt's dialogs do)
    QTest::newRow("a bare name in the initial folder") << "sub" << "default.mit" << "default.mit" << "sub";
    // Without an initial folder the dialog opens in the folder of the full path given as the name,
    // and the name box shows only the file name.
    QTest::newRow("a name with its folder") << "" << "@/Reprog/bpcsp2shchk.sog" << "bpcsp2shchk.sog"
                                            << "Reprog";
    QTest::newRow("a name with its folder, in the initial one")
        << "Reprog" << "@/Reprog/bpcsp2shchk.sog" << "bpcsp2shchk.sog" << "Reprog";
    QTest::newRow("no name") << "sub" << "" << "" << "sub";
}

void TestQtDialogs::openOffersTheName()
{
    QFETCH(QString, folder);
    QFETCH(QString, fileName);
    QFETCH(QString, shown);
    QFETCH(QString, shownIn);
    // Each row builds its own folder with both subfolders, so rows do not see each other's files.
    test::ProgramFolder home(false);
    home.dialogs().useRealFileDialogs();
    for (const QString &sub : {QStringLiteral("sub"), QStringLiteral("Reprog")})
        QVERIFY(QDir(home.path()).mkpath(sub));
    // The file the dialog should offer; it is written only when a name is expected, so that
    // accepting returns a file that exists.
    const QString offered = home.file(shownIn + QLatin1Char('/') + shown);
    if (!shown.isEmpty())
        QVERIFY(test::writeFile(offered, "x"));

    FileDialogRequest request;
    request.filter = QStringLiteral("Gas Files (*.mit)|*.mit|All Files (*.*)|*.*");
    request.initialFolder = folder.isEmpty() ? QString() : home.file(folder);
    request.fileName = QString(fileName).replace(QLatin1Char('@'), home.path());
    QString nameBox;
    QString openedIn;
    QStringList filters;
    ModalScript script;
    // Runs on the modal dialog once it shows: it records what the dialog offers, then cancels when
    // no name is expected and accepts otherwise.
    script.then([&](QWidget *dialog) {
        nameBox = test::fileNameEdit(dialog)->text();
        openedIn = test::fileDialogFolder(dialog);
        filters = comboItems(dialog);
        if (shown.isEmpty())
            test::cancelDialog(dialog);
        else
            test::acceptFileDialog(dialog);
    });
    // Blocks in the dialog's loop until the script's step closes it.
    const QString chosen = dialogs().openFile(request);
    // Zero pending steps proves the dialog opened and the step ran, so the recorded values are
    // real.
    QCOMPARE(script.pending(), 0);
    QCOMPARE(nameBox, shown);
    // Compared as QFileInfo so that two spellings of the same folder count as equal.
    QCOMPARE(QFileInfo(openedIn), QFileInfo(home.file(shownIn)));
    QCOMPARE(filters, (QStringList{QStringLiteral("Gas Files (*.mit)"), QStringLiteral("All Files (*.*)")}));
    // A cancelled dialog yields a null string; an accepted one yields the full path of the offered
    // file.
    QCOMPARE(chosen, shown.isEmpty() ? QString() : offered);
}

void TestQtDialogs::saveAddsTheFiltersExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("allFiles");   // "All Files (*.*)" chosen before accepting
    QTest::addColumn<QString>("saved");
    // With the first filter current the suffix is mit, and it is appended only when the typed name
    // has no extension of its own.
    QTest::newRow("a bare name gets the filter's extension") << "profile" << false << "profile.mit";
    QTest::newRow("a name with an extension keeps it") << "profile.txt" << false << "profile.txt";
    // my.profile already has the suffix profile, so nothing is appended.
    QTest::newRow("a dot counts as an extension") << "my.profile" << false << "my.profile";
    // All Files has no single suffix, so the typed name is kept as it is.
    QTest::newRow("all files: the name as typed") << "profile" << true << "profile";
    // A relative name resolves against the initial folder, and the extension goes onto its last
    // part.
    QTest::newRow("a bare name in a folder") << "sub/profile" << false << "sub/profile.mit";
}

void TestQtDialogs::saveAddsTheFiltersExtension()
{
    QFETCH(QString, typed);
    QFETCH(bool, allFiles);
    QFETCH(QString, saved);
    test::ProgramFolder home(false);
    home.dialogs().useRealFileDialogs();
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("sub")));
    FileDialogRequest request;
    request.filter = QStringLiteral("Text Files (*.mit)|*.mit|All Files (*.*)|*.*");
    request.initialFolder = home.path();
    ModalScript script;
    script.then([&](QWidget *dialog) {
        if (allFiles)
            nextFilter(dialog);
        test::typeAndAccept(dialog, typed);
    });
    const QString chosen = dialogs().saveFile(request);
    QCOMPARE(script.pending(), 0);
    QCOMPARE(chosen, home.file(saved));
}

// A bare name whose file with the extension exists: the dialog asks about that file, and only a
// Yes returns it.
void TestQtDialogs::replaceQuestionNamesTheExtension()
{
    test::ProgramFolder home(false);
    home.dialogs().useRealFileDialogs();
    QVERIFY(test::writeFile(home.file(QStringLiteral("dives.csv")), "older"));
    FileDialogRequest request;
    request.filter = QStringLiteral("Excel Files (*.csv)|*.csv|All Files (*.*)|*.*");
    request.initialFolder = home.path();
    // Runs the same answer twice: No first, which leaves the file dialog open, then Yes.
    for (const bool replace : {false, true}) {
        QString question;
        bool askedInFileDialog = false;
        ModalScript script;
        // Step one types the bare name and accepts; step two answers the question box that follows
        // it.
        script.then([](QWidget *dialog) { test::typeAndAccept(dialog, QStringLiteral("dives")); })
            .then([&](QWidget *box) {
                // Set only when the second modal is a QMessageBox, the replace question and not
                // another file dialog.
                askedInFileDialog = qobject_cast<QMessageBox *>(box) != nullptr;
                // qt_msgbox_label is the object name of the QMessageBox's text label.
                question = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))->text();
                test::clickBoxButton(box, replace ? QStringLiteral("Yes") : QStringLiteral("No"));
            });
        // After No the file dialog is still showing, so a third step cancels it and saveFile
        // returns nothing.
        if (!replace)
            script.then([](QWidget *dialog) { test::cancelDialog(dialog); });
        const QString chosen = dialogs().saveFile(request);
        QCOMPARE(script.pending(), 0);
        QVERIFY(askedInFileDialog);
        // The question names dives.csv, the name with the filter's extension added, not the typed
        // dives.
        QVERIFY2(question.startsWith(QStringLiteral("dives.csv already exists.")), qPrintable(question));
        QCOMPARE(chosen, replace ? home.file(QStringLiteral("dives.csv")) : QString());
    }
}

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
