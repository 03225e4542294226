// The console's file jobs: the body of an upload read from its file (the logo payload rule,
// the 20,000-byte limit and its remainder file), the logo bitmap converted by the converter
// beside the program and uploaded, and the received text stored as a dive text file.

#include "LinkFixture.h"

#include "LogoConv.h"
#include "common/AppState.h"
#include "link/ConsoleCommands.h"
#include "platform/Controls.h"
#include "platform/RawTextBox.h"
#include "platform/WindowRegistry.h"
#include "settings/SettingsWindow.h"
#include "support/ModalScript.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace marlune;
using marlune::sim::InstrumentSim;
using marlune::test::LinkCase;
using marlune::test::ModalScript;
using marlune::test::readFile;
using marlune::test::writeFile;

namespace {

// The escape byte that follows every uploaded body in the instrument's received stream, as the
// checks below expect.
const QByteArray kEsc(1, '\x1b');
// The exact wording of the question asked when an upload file holds more than the limit.
const QString kRemainderQuestion = QStringLiteral("Not all text sent. Do you want to save remaining text in new file?");

// `size` bytes of every value but the blank, so no pair of blanks and every byte kept as is.
QByteArray uploadBytes(int size)
{
    // i % 255 runs through 0 to 254, and 32 (a blank) is replaced by 255. So i = 32 and i = 287
    // both give 255, and the bytes never hold a blank. The payload rule can then never cut the
    // file, and the body is the file's first 20,000 bytes.
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i % 255 == 32 ? 255 : i % 255);
    return bytes;
}

// Loads the link window and finds and connects the instrument on `port`; qFatal ends the whole run
// if either step fails. The presence interval is then set to zero, the link settles, and the log
// is cleared, so later receivedBytes checks see only what the test itself sends.
LinkWindow &connected(LinkCase &c, int port)
{
    InstrumentSim &instrument = c.instrument(port);
    LinkWindow &w = c.load();
    if (!c.findInstrument(port) || !c.connect())
        qFatal("no instrument on port %d", port);
    instrument.setPresenceInterval(0);
    if (!c.settle())
        qFatal("the instrument on port %d did not settle", port);
    instrument.clearLog();
    return w;
}

} // namespace

class TestUploadFiles : public QObject {
    Q_OBJECT
private slots:
    void logoPayload_data();
    void logoPayload();
    void uploadLimit_data();
    void uploadLimit();
    void remainderIntoANewFile();
    void uploadDialogOffersAName_data();
    void uploadDialogOffersAName();
    void convertAndUpload();
    void logoSentByItsClicks();
    void bodySurvivesTheSettingsTick_data();
    void bodySurvivesTheSettingsTick();
    void conversionRefused_data();
    void conversionRefused();
    void logoConvertMenu();
    void storeDiveText_data();
    void storeDiveText();
};

// The body is the text after the last pair of blanks, with pairs taken left to right without
// overlap. In "head   00FF" the first two blanks make the pair and the third stays in the body;
// with four blanks both pairs are used up.
void TestUploadFiles::logoPayload_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("header, two blanks, payload") << QByteArray("MARLUNE LOGO\r\n  00FF") << QByteArray("00FF");
    QTest::newRow("no pair of blanks: the whole file") << QByteArray("a b\r\nc") << QByteArray("a b\r\nc");
    QTest::newRow("three blanks leave one") << QByteArray("head   00FF") << QByteArray(" 00FF");
    QTest::newRow("four blanks leave none") << QByteArray("head    00FF") << QByteArray("00FF");
    QTest::newRow("the last pair counts") << QByteArray("a  b  c") << QByteArray("c");
    QTest::newRow("ends in a pair: empty") << QByteArray("abc  ") << QByteArray();
}

// With the first command selected, ConfigureCommand opens the scripted file dialog on `path`,
// loads the body into the shared app().GasData, and records the path both in Text5 and in
// OptionFileName.
void TestUploadFiles::logoPayload()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, body);
    LinkCase c;
    LinkWindow &w = c.load();
    const QString path = c.folder().file(QStringLiteral("logoa.bmt"));
    QVERIFY(writeFile(path, file));
    c.folder().dialogs().expectFile(path);
    w.Option1[0]->setChecked(true);
    w.ConfigureCommand();
    QCOMPARE(app().GasData.toLatin1(), body);
    QCOMPARE(w.Text5->text(), path);
    QCOMPARE(w.OptionFileName, path);
    QCOMPARE(c.folder().dialogs().pending(), 0);
}

// The limit is 20,000 bytes, and a file of exactly 20,000 bytes already gets the question. A Yes
// then rewrites the chosen file with the empty rest, which is how the older remainder file ends up
// empty. For 25,000 bytes, the rest is bytes 20,000 to 24,999: 5,000 bytes.
void TestUploadFiles::uploadLimit_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("intoUploadFile");   // the remainder chosen is the upload file itself
    QTest::addColumn<QByteArray>("remainder");  // the remainder file afterwards; null: untouched

    // Below the limit there is neither a question nor a second file dialog.
    QTest::newRow("19,999 bytes: no question") << 19999 << false << false << false << QByteArray();
    QTest::newRow("20,000 bytes, Yes: an older remainder file emptied")
        << 20000 << true << true << false << QByteArray("");
    QTest::newRow("20,001 bytes, Yes: the last byte") << 20001 << true << true << false
                                                      << uploadBytes(20001).right(1);
    QTest::newRow("20,001 bytes, No: nothing written") << 20001 << true << false << false << QByteArray();
    QTest::newRow("25,000 bytes into the upload file itself: its rest kept")
        << 25000 << true << true << true << uploadBytes(25000).mid(20000);
}

void TestUploadFiles::uploadLimit()
{
    QFETCH(int, size);
    QFETCH(bool, asked);
    QFETCH(bool, yes);
    QFETCH(bool, intoUploadFile);
    QFETCH(QByteArray, remainder);
    LinkCase c;
    LinkWindow &w = c.load();
    const QByteArray bytes = uploadBytes(size);
    const QString path = c.folder().file(QStringLiteral("book.txt"));
    // When the remainder goes into the upload file itself, that file must end up holding only the
    // rest.
    const QString restPath = intoUploadFile ? path : c.folder().file(QStringLiteral("rest.txt"));
    QVERIFY(writeFile(path, bytes));
    // Old content in the remainder file tells a file left untouched (No, or under the limit) apart
    // from one rewritten.
    const QByteArray older = "an older remainder file";
    if (!intoUploadFile)
        QVERIFY(writeFile(restPath, older));

    c.folder().dialogs().expectFile(path);
    if (asked) {
        c.folder().dialogs().expectBox(kRemainderQuestion, yes ? MsgAnswer::Yes : MsgAnswer::No);
        if (yes)
            c.folder().dialogs().expectFile(restPath);
    }
    w.Option1[6]->setChecked(true);
    // ConfigureCommand opens the upload dialog and then, past the limit, asks the question and
    // opens a second dialog for the remainder.
    w.ConfigureCommand();
    QCOMPARE(c.folder().dialogs().pending(), 0);
    QVERIFY(c.folder().dialogs().unexpected.isEmpty());
    // Whatever the answer, the shared body holds at most the first 20,000 bytes of the file.
    QCOMPARE(app().GasData.toLatin1(), bytes.left(20000));
    if (asked)
        QCOMPARE(c.folder().dialogs().boxes.last().title, QStringLiteral("Save Text"));
    // A null remainder in the row means the file must still hold its older content.
    QCOMPARE(readFile(restPath), remainder.isNull() ? older : remainder);
}

// The rest of a long upload goes into a file of a new name: the real dialog takes a name that
// is not there yet and adds the filter's extension to it. The file dialog stays where the upload
// file was and offers its name.
void TestUploadFiles::remainderIntoANewFile()
{
    LinkCase c;
    LinkWindow &w = c.load();
    // 20,005 bytes, so the remainder is the last 5 bytes.
    const QByteArray bytes = uploadBytes(20005);
    QVERIFY(QDir(c.folder().path()).mkpath(QStringLiteral("books")));
    const QString path = c.folder().file(QStringLiteral("books/book.txt"));
    QVERIFY(writeFile(path, bytes));
    c.folder().dialogs().useRealFileDialogs();
    c.folder().dialogs().expectBox(kRemainderQuestion, MsgAnswer::Yes);
    QString offered;
    QString offeredIn;
    ModalScript script;
    // The first real dialog takes the upload path. The second records the name and folder it
    // offers, then accepts the bare name "rest", which lands as books/rest.txt.
    script.then([&](QWidget *dialog) { test::typeAndAccept(dialog, path); })
        .then([&](QWidget *dialog) {
            offered = test::fileNameEdit(dialog)->text();
            offeredIn = test::fileDialogFolder(dialog);
            test::typeAndAccept(dialog, QStringLiteral("rest"));
        });
    w.Option1[BookUpload]->setChecked(true);
    w.ConfigureCommand();
    QCOMPARE(script.pending(), 0);
    QCOMPARE(c.folder().dialogs().pending(), 0);
    QCOMPARE(offered, QStringLiteral("book.txt"));
    QCOMPARE(offeredIn, c.folder().file(QStringLiteral("books")));
    QCOMPARE(readFile(c.folder().file(QStringLiteral("books/rest.txt"))), bytes.mid(20000));
    // The upload file itself is left whole.
    QCOMPARE(readFile(path), bytes);
    QCOMPARE(app().GasData.toLatin1(), bytes.left(20000));
}

void TestUploadFiles::uploadDialogOffersAName_data()
{
    QTest::addColumn<int>("before");     // a command whose dialog was cancelled first; -1: none
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("offered");
    QTest::newRow("Setup: default.mit") << -1 << int(SetupUpload) << "default.mit";
    QTest::newRow("Logo Upload: the converted logo") << -1 << int(LogoUpload) << "logoa.bmt";
    // The Setup dialog, though cancelled first, leaves default.mit as the name the Dive Summary
    // dialog offers next.
    QTest::newRow("Dive Summary: the name last offered") << int(SetupUpload) << int(DiveSummary)
                                                         << "default.mit";
    QTest::newRow("Dive Summary at first: none") << -1 << int(DiveSummary) << "";
}

// "&Open file for upload" in the real dialog: its name box as it opens. Cancelled, it changes
// nothing.
void TestUploadFiles::uploadDialogOffersAName()
{
    QFETCH(int, before);
    QFETCH(int, command);
    QFETCH(QString, offered);
    LinkCase c;
    LinkWindow &w = c.load();
    // Gives the Logo Upload row a converted name to offer.
    w.ConvertedLogoName = QStringLiteral("logoa.bmt");
    c.folder().dialogs().useRealFileDialogs();
    QStringList names;
    ModalScript script;
    const auto readAndCancel = [&](QWidget *dialog) {
        names << test::fileNameEdit(dialog)->text();
        test::cancelDialog(dialog);
    };
    if (before >= 0) {
        script.then(readAndCancel);
        w.Option1[before]->setChecked(true);
        w.mnuOpen->trigger();
    }
    script.then(readAndCancel);
    w.Option1[command]->setChecked(true);
    // Taken after selecting the command and before opening the dialog, so the comparison shows the
    // cancelled dialog left the body as it was.
    const QString gasData = app().GasData;
    w.mnuOpen->trigger();
    QCOMPARE(script.pending(), 0);
    QVERIFY(!names.isEmpty());
    QCOMPARE(names.last(), offered);
    QCOMPARE(app().GasData, gasData);
    QVERIFY(w.OptionFileName.isEmpty());
}

// ConvertLogo hands the chosen bitmap to the converter, which writes sharka.bmt beside the bitmap
// in logos. LastSent records the converter's command line. The converted file is then loaded
// through the Label19 click and sent with Command2.
void TestUploadFiles::convertAndUpload()
{
    LinkCase c;
    LinkWindow &w = connected(c, 3);
    InstrumentSim &instrument = c.instrument(3);
    QDir(c.folder().path()).mkpath(QStringLiteral("logos"));
    const QString bitmap = c.folder().file(QStringLiteral("logos/shark1.bmp"));
    QVERIFY(writeFile(bitmap, test::logoBitmap()));

    c.folder().dialogs().expectFile(bitmap);
    c.folder().dialogs().expectBox(QStringLiteral("Created file: sharka.bmt"));
    w.ConvertLogo();
    QCOMPARE(c.folder().dialogs().pending(), 0);
    QCOMPARE(c.folder().dialogs().fileDialogs.last().filter,
             QStringLiteral("Bitmap Files (*.bmp)|*.bmp|All Files (*.*)|*.*"));
    QCOMPARE(w.ConvertedLogoName, QStringLiteral("sharka.bmt"));
    QCOMPARE(w.LastSent, QStringLiteral("logoconv shark1.bmp"));
    const QString logoFile = c.folder().file(QStringLiteral("logos/sharka.bmt"));
    QVERIFY(QFile::exists(logoFile));

    // "Screen Saver" offers the converted file and loads its payload.
    c.folder().dialogs().expectFile(logoFile);
    w.Label19_Click(0);
    QCOMPARE(c.folder().dialogs().fileDialogs.last().fileName, QStringLiteral("sharka.bmt"));
    QVERIFY(shown(w.Command2));
    const QByteArray written = readFile(logoFile);
    // The converter's file holds a single pair of blanks, so the text after the last pair is its
    // whole payload.
    const QByteArray payload = written.mid(written.lastIndexOf("  ") + 2);
    QCOMPARE(app().GasData.toLatin1(), payload);
    QVERIFY(logoconv::parseLogoPayload(payload).has_value());

    w.Command2_Click();
    // Waits up to 5 s for the simulated instrument to hold the payload as its logo. After
    // settling, the whole stream must be the letter L, the payload and the escape byte, with
    // nothing else.
    QVERIFY(QTest::qWaitFor([&] { return instrument.upload(InstrumentSim::Upload::Logo) == payload; }, 5000));
    QVERIFY(c.settle());
    QCOMPARE(instrument.receivedBytes(), "L" + payload + kEsc);
}

// The way the program's texts lead to a logo on the instrument, by clicks on the shown window:
// "Convert Logo" and the bitmap typed into the real open dialog; "Screen Saver", whose dialog
// offers the converted file in the bitmap's folder; then the button now captioned "Logo Send".
// The settings window stands open meanwhile, as after "Setup + Gas", and its tick puts its gas
// part into the shared body: the logo goes out all the same.
void TestUploadFiles::logoSentByItsClicks()
{
    LinkCase c;
    LinkWindow &w = connected(c, 3);
    InstrumentSim &instrument = c.instrument(3);
    app().ProductType = QStringLiteral("QK3");   // the settings window's type questions answered
    WindowRegistry::instance().show(QString::fromLatin1(SettingsWindow::FormName));
    // The settings window's tick is then run by hand, once, between loading the logo and pressing
    // Send.
    c.holdTimers();
    SettingsWindow &settings = form<SettingsWindow>();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(QDir(c.folder().path()).mkpath(QStringLiteral("logos")));
    const QString bitmap = c.folder().file(QStringLiteral("logos/shark1.bmp"));
    QVERIFY(writeFile(bitmap, test::logoBitmap()));

    c.folder().dialogs().useRealFileDialogs();
    c.folder().dialogs().expectBox(QStringLiteral("Created file: sharka.bmt"));
    QString offered;
    QString offeredIn;
    ModalScript script;
    script.then([&](QWidget *dialog) { test::typeAndAccept(dialog, bitmap); })
        .then([&](QWidget *dialog) {
            offered = test::fileNameEdit(dialog)->text();
            offeredIn = test::fileDialogFolder(dialog);
            test::acceptFileDialog(dialog);
        });
    // Command8 starts the conversion; the first scripted dialog gets the bitmap typed into it.
    QTest::mouseClick(w.Command8, Qt::LeftButton);
    QCOMPARE(w.ConvertedLogoName, QStringLiteral("sharka.bmt"));
    QTest::mouseClick(w.Label19[LogoUpload], Qt::LeftButton);
    QCOMPARE(script.pending(), 0);
    QCOMPARE(c.folder().dialogs().pending(), 0);
    QCOMPARE(offered, QStringLiteral("sharka.bmt"));
    QCOMPARE(offeredIn, c.folder().file(QStringLiteral("logos")));
    const QString logoFile = c.folder().file(QStringLiteral("logos/sharka.bmt"));
    QCOMPARE(w.Text5->text(), logoFile);
    QVERIFY(w.Command2->isVisible());
    QCOMPARE(w.Command2->text(), QStringLiteral("Logo Send"));

    const QByteArray written = readFile(logoFile);
    const QByteArray payload = written.mid(written.lastIndexOf("  ") + 2);
    QVERIFY(logoconv::parseLogoPayload(payload).has_value());
    // After this tick the shared body no longer equals the payload. The upload that follows still
    // carries the payload, so Send does not use the body as the tick left it.
    settings.Timer5_Timer();
    QVERIFY(app().GasData.toLatin1() != payload);
    // The button the user sees: laid out in the window once its events have run.
    QVERIFY(QTest::qWaitFor([&] { return !w.Command2->visibleRegion().isEmpty(); }, 5000));
    QTest::mouseClick(w.Command2, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return instrument.upload(InstrumentSim::Upload::Logo) == payload; }, 5000));
    QVERIFY(c.settle());
    QCOMPARE(instrument.receivedBytes(), "L" + payload + kEsc);
}

void TestUploadFiles::bodySurvivesTheSettingsTick_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("file");
    // For the book body, the semicolon goes out as a colon, followed by the escape byte and " * *
    // ". The logo body goes out unchanged, followed only by the escape byte.
    QTest::addColumn<QByteArray>("sent");   // the body as it goes out after the echo
    QTest::newRow("Logo Upload") << int(LogoUpload) << QByteArray("MARLUNE LOGO\r\n  00FF") << QByteArray("00FF" + kEsc);
    QTest::newRow("Book Upload") << int(BookUpload) << QByteArray("a;b") << QByteArray("a:b" + kEsc + " * * ");
}

// A body loaded from a file is what the Send button sends while its command is selected, also
// when the settings window's tick has put its gas part into the shared body in between.
void TestUploadFiles::bodySurvivesTheSettingsTick()
{
    QFETCH(int, command);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, sent);
    LinkCase c;
    LinkWindow &w = connected(c, 4);
    InstrumentSim &instrument = c.instrument(4);
    app().ProductType = QStringLiteral("QK3");
    WindowRegistry::instance().show(QString::fromLatin1(SettingsWindow::FormName));
    c.holdTimers();
    const QString path = c.folder().file(QStringLiteral("body.bmt"));
    QVERIFY(writeFile(path, file));
    c.folder().dialogs().expectFile(path);
    w.Label19_Click(command);
    // The settings tick falls between loading the body and pressing Send, which is the order under
    // test.
    form<SettingsWindow>().Timer5_Timer();
    w.Command2_Click();
    QVERIFY(c.settle());
    // The command letter, L for the logo and B for the book, comes before the body.
    QCOMPARE(instrument.receivedBytes(), (command == LogoUpload ? "L" : "B") + sent);
}

void TestUploadFiles::conversionRefused_data()
{
    QTest::addColumn<QByteArray>("bitmap");   // null: the dialog is cancelled
    QTest::addColumn<QString>("message");     // empty: none
    QTest::addColumn<bool>("converterRan");   // whether the file was handed to the converter
    const QByteArray good = test::logoBitmap();
    // A good bitmap is 1086 bytes. A length off by one is refused by the link window before the
    // converter runs, so LastSent keeps its old value.
    QTest::newRow("1085 bytes") << good.chopped(1) << "Wrong file size. Check bitmap type and size!" << false;
    QTest::newRow("1087 bytes") << good + '\0' << "Wrong file size. Check bitmap type and size!" << false;
    // At the right length the file goes to the converter, and its refusal text is shown after "The
    // logo conversion failed: ".
    QTest::newRow("1086 bytes, no bitmap: the converter's reason") << QByteArray(1086, 'x')
        << "The logo conversion failed: logoconv: the file is not a Windows bitmap" << true;
    QTest::newRow("cancelled") << QByteArray() << "" << false;
}

void TestUploadFiles::conversionRefused()
{
    QFETCH(QByteArray, bitmap);
    QFETCH(QString, message);
    QFETCH(bool, converterRan);
    LinkCase c;
    LinkWindow &w = c.load();
    const QString path = c.folder().file(QStringLiteral("shark1.bmp"));
    // An older logo file of the expected name is no proof of a conversion.
    const QString older = c.folder().file(QStringLiteral("sharka.bmt"));
    QVERIFY(writeFile(older, "older"));
    if (!bitmap.isNull())
        QVERIFY(writeFile(path, bitmap));
    c.folder().dialogs().expectFile(bitmap.isNull() ? QString() : path);
    if (!message.isEmpty())
        c.folder().dialogs().expectBox(message);
    // Starting values that a refused or cancelled conversion must leave as they are.
    w.ConvertedLogoName = QStringLiteral("before.bmt");
    w.LastSent = QStringLiteral("before");
    w.ConvertLogo();
    QCOMPARE(c.folder().dialogs().pending(), 0);
    QCOMPARE(c.folder().dialogs().boxes.size(), message.isEmpty() ? 0 : 1);
    QCOMPARE(w.ConvertedLogoName, QStringLiteral("before.bmt"));
    QCOMPARE(w.LastSent, converterRan ? QStringLiteral("logoconv shark1.bmp") : QStringLiteral("before"));
    // The older logo file keeps its bytes, so no refusal writes over it.
    QCOMPARE(readFile(older), QByteArray("older"));
}

void TestUploadFiles::logoConvertMenu()
{
    LinkCase c;
    LinkWindow &w = c.load();
    // The message names the program's folder with native separators and a trailing separator.
    const QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    c.folder().dialogs().expectBox(
        QStringLiteral("Bitmap to convert must be the following specification:\r\n"
                       "102 pixels wide x 64 pixels high. Monochrome Bitmap.\r\n"
                       "The file must be in the same directory as the logoconv file - ")
        + folder + QStringLiteral("\r\nFile sharka.bmp supplied as example."));
    // A null expected file cancels the dialog that follows the message.
    c.folder().dialogs().expectFile(QString());
    w.mnuLogoConv->trigger();
    QCOMPARE(c.folder().dialogs().pending(), 0);
    QVERIFY(c.folder().dialogs().unexpected.isEmpty());
    // The specification message is shown with an empty title.
    QCOMPARE(c.folder().dialogs().boxes.first().title, QString());
}

void TestUploadFiles::storeDiveText_data()
{
    QTest::addColumn<QString>("received");
    QTest::addColumn<QByteArray>("older");   // a file of the chosen name before; null: none
    QTest::addColumn<bool>("chosen");
    // The last character is outside ASCII but inside Latin-1, so the stored file is compared with
    // toLatin1.
    const QString dive = QStringLiteral("ver=3\r\nProfile\r\n0128,1,130,M0,T25\xb0\r\nEnd");
    QTest::newRow("new file") << dive << QByteArray() << true;
    // A longer older file must end up exactly the new length, so the file is truncated, not
    // overwritten in place.
    QTest::newRow("replaces a longer file") << dive << QByteArray(500, 'z') << true;
    QTest::newRow("cancelled") << dive << QByteArray("kept") << false;
}

void TestUploadFiles::storeDiveText()
{
    QFETCH(QString, received);
    QFETCH(QByteArray, older);
    QFETCH(bool, chosen);
    LinkCase c;
    LinkWindow &w = c.load();
    const QString path = c.folder().file(QStringLiteral("new/stored.txt"));
    if (!older.isNull())
        QVERIFY(writeFile(path, older));
    w.Text4->setText(received);
    c.folder().dialogs().expectFile(chosen ? path : QString());
    w.Command3->click();
    QCOMPARE(c.folder().dialogs().pending(), 0);
    const FileDialogRequest &request = c.folder().dialogs().fileDialogs.last();
    QCOMPARE(request.filter, QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"));
    // The dialog opens in the "new" folder, where the stored path also lies.
    QCOMPARE(request.initialFolder, QStringLiteral("new"));
    if (!chosen) {
        QCOMPARE(readFile(path), older);
        return;
    }
    // The stored file is 14 blanks, the received text and a closing CRLF.
    QCOMPARE(readFile(path), QByteArray(14, ' ') + received.toLatin1() + "\r\n");
}

QTEST_MAIN(TestUploadFiles)
#include "tst_uploadfiles.moc"
