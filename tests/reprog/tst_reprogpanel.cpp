// The reprogramming window's instrument keys and command panel, on a recording window: the keys'
// writes and their effect on the receive box, a key that meets a closed port, the option fields,
// "Get Dive", "Store Dive Text", "Special", the bitmap list, "Convert Logo" and the busy state.

#include "platform/Controls.h"
#include "reprog/ReprogCommandPanel.h"
#include "support/Fixture.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace marlune;
using namespace marlune::test;

// Registering ImageBoxEffect lets QTest use it as a column type and QFETCH read it in
// optionFields.
Q_DECLARE_METATYPE(marlune::ImageBoxEffect)

namespace {

// The window around the panel: records the writes and the calls, holds the receive box.
struct RecordingWindow {
    // Each byte string the panel passed to the send function while the port was open, one entry
    // per call.
    QList<QByteArray> writes;
    // The receive box; the panel reads and sets it only through the host callbacks.
    QString box;
    // When false, the send function records nothing and returns false, as a closed port would.
    bool portOpen = true;
    int keysStarted = 0;
    int keysDone = 0;
    int diveRequests = 0;
    int sendCommands = 0;
    int sendFileTexts = 0;
    QList<ImageBoxEffect> imageBoxEffects;
    // The box as it stood at each accepted write, kept in step with writes.
    QStringList boxAtWrite;

    // Every Host callback and the send function capture `this`, so the window must outlive the
    // panel. Each test declares the window before the panel, so the panel is destroyed first.
    std::unique_ptr<ReprogCommandPanel> makePanel()
    {
        ReprogCommandPanel::Host host;
        host.receivedText = [this] { return box; };
        host.setReceivedText = [this](const QString &text) { box = text; };
        host.keyStarting = [this] { ++keysStarted; };
        host.keyDone = [this] { ++keysDone; };
        host.diveRequested = [this] { ++diveRequests; };
        host.optionImageBox = [this](ImageBoxEffect effect) { imageBoxEffects << effect; };
        host.sendCommand = [this] { ++sendCommands; };
        host.sendFileText = [this] { ++sendFileTexts; };
        auto send = [this](const QByteArray &bytes) {
            // A refused write leaves writes and boxAtWrite untouched; the panel only sees the
            // false return.
            if (!portOpen)
                return false;
            writes << bytes;
            boxAtWrite << box;
            return true;
        };
        return std::make_unique<ReprogCommandPanel>(send, host);
    }
};

// Whether a logo converter of ours is running with `folder` as its current folder.
bool converterRunningIn(const QString &folder)
{
    // The canonical path lets a relative or symlinked folder match the resolved cwd link found
    // under /proc. This check works only where /proc exists, as on Linux.
    const QString wanted = QFileInfo(folder).canonicalFilePath();
    // Entries that are no process have no exe link. symLinkTarget then gives an empty name, which
    // fails the check below.
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        const QString exe = QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/exe")).symLinkTarget();
        if (QFileInfo(exe).fileName() != QLatin1String("logoconv"))
            continue;
        // Only a converter working in this case's folder counts, so a converter running elsewhere
        // does not hold up the wait.
        if (QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/cwd")).symLinkTarget() == wanted)
            return true;
    }
    return false;
}

} // namespace

class TestReprogPanel : public QObject {
    Q_OBJECT
private slots:
    void keysWriteTheirBytes_data();
    void keysWriteTheirBytes();
    void closedPortEndsTheKeyQuietly();
    void startsWithQuit();
    void optionFields_data();
    void optionFields();
    void keptFieldsStayAsTyped();
    void sendButtonsReachTheWindow();
    void getDive();
    void storeDiveText();
    void storeDiveTextCancelled();
    void special_data();
    void special();
    void bitmapList();
    void busyPanelWritesNothing();
    void convertLogo_data();
    void convertLogo();
};

void TestReprogPanel::keysWriteTheirBytes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<int>("writeCount");
    QTest::addColumn<QString>("finalBox");
    const QString old = QStringLiteral("MEMORY A Programmed");
    // Keys are addressed by their raw index 0 to 8. wire joins all writes, and writeCount tells
    // one write of "R1" apart from two writes.
    QTest::newRow("Yes") << 0 << QByteArray("Y") << 1 << old;
    QTest::newRow("No") << 1 << QByteArray("N") << 1 << old;
    QTest::newRow("Continue") << 2 << QByteArray("&") << 1 << old;
    QTest::newRow("Refresh") << 3 << QByteArray("1") << 1 << QString();
    QTest::newRow("Erase") << 4 << QByteArray("2") << 1 << old;
    QTest::newRow("Quit") << 5 << QByteArray("Q") << 1 << old;
    QTest::newRow("Enter Reprog Mode") << 6 << QByteArray("R1") << 2 << QString();
    // The 21 nines and the "&" make 22 writes.
    QTest::newRow("Retry") << 7 << QByteArray(21, '9') + "&" << 22 << QString();
    QTest::newRow("Restart QK") << 8 << QByteArray(202, 'Q') << 202 << QString();
}

void TestReprogPanel::keysWriteTheirBytes()
{
    QFETCH(int, index);
    QFETCH(QByteArray, wire);
    QFETCH(int, writeCount);
    QFETCH(QString, finalBox);
    ProgramFolder folder;
    RecordingWindow window;
    window.box = QStringLiteral("MEMORY A Programmed");
    auto panel = window.makePanel();
    // A disabled button ignores click(), and Restart QK starts disabled (see startsWithQuit).
    panel->SendCh[std::size_t(index)]->setEnabled(true);   // "Restart QK" as the watch enables it
    panel->SendCh[std::size_t(index)]->click();
    QCOMPARE(window.writes.join(), wire);
    QCOMPARE(window.writes.size(), writeCount);
    QCOMPARE(window.box, finalBox);
    // A key that runs to its end calls keyStarting and keyDone once each.
    QCOMPARE(window.keysStarted, 1);
    QCOMPARE(window.keysDone, 1);
    QCOMPARE(folder.dialogs().boxes.size(), 0);
    // at(200) is the 201st write, after 200 progress texts were appended to the starting text.
    // at(201) is the last "Q", after the box was emptied.
    if (index == KeyRestart) {
        // The progress text grows before every repeat and is gone before the last "Q".
        QCOMPARE(window.boxAtWrite.at(200),
                 QStringLiteral("MEMORY A Programmed") + QStringLiteral("restarting...  ").repeated(200));
        QCOMPARE(window.boxAtWrite.at(201), QString());
    }
}

void TestReprogPanel::closedPortEndsTheKeyQuietly()
{
    ProgramFolder folder;
    RecordingWindow window;
    window.portOpen = false;
    window.box = QStringLiteral("kept");
    auto panel = window.makePanel();
    // Retry's first write is refused. The key stops there, so keyDone is never called and no step
    // after that write runs.
    panel->SendCh[KeyRetry]->click();
    QVERIFY(window.writes.isEmpty());
    QCOMPARE(window.box, QStringLiteral("kept"));   // it ended before emptying the box
    QCOMPARE(window.keysStarted, 1);
    QCOMPARE(window.keysDone, 0);
    QCOMPARE(folder.dialogs().boxes.size(), 0);
}

void TestReprogPanel::startsWithQuit()
{
    ProgramFolder folder;
    RecordingWindow window;
    auto panel = window.makePanel();
    // The panel opens on Quit, with "Q" as the letter and "0" as the dive number. Text12, Command3
    // and Restart QK are disabled, while Retry is enabled.
    QCOMPARE(panel->chosenOption(), int(OptionQuit));
    QVERIFY(panel->Option1[OptionQuit]->isChecked());
    QCOMPARE(panel->Text3->text(), QStringLiteral("Q"));
    QCOMPARE(panel->Text1->text(), QStringLiteral("0"));
    QVERIFY(!panel->Text12->isEnabled());
    QVERIFY(!panel->Command3->isEnabled());
    QVERIFY(!panel->SendCh[KeyRestart]->isEnabled());
    QVERIFY(panel->SendCh[KeyRetry]->isEnabled());
    // Index 7 has no radio button, so that slot holds a null pointer.
    QVERIFY(!panel->Option1[7]);
}

void TestReprogPanel::optionFields_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<ImageBoxEffect>("effect");
    using E = ImageBoxEffect;
    // Before each click the prefix box holds "typed" and the value limit is 50, so a kept
    // field shows as "typed" and 50.
    QTest::newRow("Logo") << 0 << "L" << "l" << "" << 1 << "" << "" << E::KeepBoxShowChosen;
    QTest::newRow("Interval Get") << 1 << "R" << "" << "" << 1 << "" << "" << E::EmptyBoth;
    // Interval Send offers "005" with a limit of 3, the form that optionCommandText pads to.
    QTest::newRow("Interval Send") << 2 << "S" << "s" << "" << 3 << "005" << "F\r\n" << E::EmptyBoth;
    QTest::newRow("Dive Summary") << 3 << "M" << "" << "" << 1 << "" << "" << E::EmptyBoth;
    QTest::newRow("Summary Last") << 4 << "C" << "" << "" << 1 << "" << "" << E::EmptyBoth;
    QTest::newRow("Gas Upload") << 5 << "G" << "g" << "" << 1 << "" << "" << E::EmptyBoxShowChosen;
    // Book Upload is the only row that expects the prefix box to keep "typed" and Text12 to be
    // enabled.
    QTest::newRow("Book Upload keeps the prefix")
        << 6 << "B" << "b" << "typed" << 1 << "" << "" << E::EmptyBoxShowChosen;
    QTest::newRow("Send Personal Data")
        << 8 << "A" << "a" << "^" << 32 << "Insert your namehere. Max 32char"
        << QString("B*@ " + QString(30, QLatin1Char('C')) + "\r\n") << E::EmptyBoth;
    QTest::newRow("Other") << 9 << "" << "" << "" << 100 << "" << "" << E::EmptyBoth;
    // Quit leaves Text9's limit at the 50 set before the choice, and its row expects an empty
    // value.
    QTest::newRow("Quit keeps the limit") << 10 << "Q" << "" << "" << 50 << "" << "" << E::EmptyBoth;
}

void TestReprogPanel::optionFields()
{
    QFETCH(int, index);
    QFETCH(QString, letter);
    QFETCH(QString, trigger);
    QFETCH(QString, prefix);
    QFETCH(int, limit);
    QFETCH(QString, value);
    QFETCH(QString, suffix);
    QFETCH(ImageBoxEffect, effect);
    ProgramFolder folder;
    RecordingWindow window;
    auto panel = window.makePanel();
    // Start from another option so that choosing `index` changes the selection.
    panel->Option1[index == OptionOther ? OptionLogo : OptionOther]->setChecked(true);
    window.imageBoxEffects.clear();
    panel->Text11->setText(QStringLiteral("typed"));
    panel->Text9->setMaxLength(50);
    panel->Text9->setText(QStringLiteral("typed value"));
    panel->Text10->setText(QStringLiteral("typed suffix"));

    panel->Option1[std::size_t(index)]->setChecked(true);
    QCOMPARE(panel->chosenOption(), index);
    QCOMPARE(panel->Text3->text(), letter);
    QCOMPARE(panel->Text6->text(), trigger);
    QCOMPARE(panel->Text11->text(), prefix);
    QCOMPARE(panel->Text9->maxLength(), limit);
    QCOMPARE(panel->Text9->text(), value);
    QCOMPARE(panel->Text10->text(), suffix);
    QCOMPARE(panel->Text12->isEnabled(), index == OptionBookUpload);
    // Each change of option reports exactly one image-box effect.
    QCOMPARE(window.imageBoxEffects, QList<ImageBoxEffect>{effect});
    // Choosing an option never writes to the line.
    QVERIFY(window.writes.isEmpty());
}

void TestReprogPanel::keptFieldsStayAsTyped()
{
    // Choosing an option in code runs its reaction as a click does; "Book Upload" after
    // "Send Personal Data" keeps its "^" prefix, "Quit" after it keeps the limit of 32.
    ProgramFolder folder;
    RecordingWindow window;
    auto panel = window.makePanel();
    // Option1_Click checks the button as well as running the reaction, as the next line confirms.
    panel->Option1_Click(OptionPersonalData);
    QVERIFY(panel->Option1[OptionPersonalData]->isChecked());
    panel->Option1_Click(OptionBookUpload);
    QCOMPARE(panel->Text11->text(), QStringLiteral("^"));
    QVERIFY(panel->Text12->isEnabled());
    panel->Option1_Click(OptionPersonalData);
    panel->Option1_Click(OptionQuit);
    QCOMPARE(panel->Text9->maxLength(), 32);
    QVERIFY(!panel->Text12->isEnabled());
    // Four Option1_Click calls give four effects, one per call.
    QCOMPARE(window.imageBoxEffects.size(), 4);
}

void TestReprogPanel::sendButtonsReachTheWindow()
{
    ProgramFolder folder;
    RecordingWindow window;
    auto panel = window.makePanel();
    // Command4 and Command5 only tell the window; the panel writes nothing itself.
    panel->Command4->click();
    QCOMPARE(window.sendCommands, 1);
    QCOMPARE(window.sendFileTexts, 0);
    panel->Command5->click();
    QCOMPARE(window.sendFileTexts, 1);
    QVERIFY(window.writes.isEmpty());
}

void TestReprogPanel::getDive()
{
    ProgramFolder folder;
    RecordingWindow window;
    window.box = QStringLiteral("earlier text");
    auto panel = window.makePanel();
    panel->Text1->setText(QStringLiteral("012"));
    // Get Dive writes "D" followed by Text1 as typed. The box already shows the request when the
    // write goes out, and the window hears of the dive request once.
    panel->Command1->click();
    QCOMPARE(window.writes, QList<QByteArray>{"D012"});
    QCOMPARE(window.box, QStringLiteral("D012"));
    QCOMPARE(window.boxAtWrite, QStringList{QStringLiteral("D012")});
    QCOMPARE(window.diveRequests, 1);
}

void TestReprogPanel::storeDiveText()
{
    ProgramFolder folder;
    RecordingWindow window;
    window.box = QStringLiteral("D3 ver=1\r\nProfile\r\n1,2,3 \u00b0");
    auto panel = window.makePanel();
    const QString path = folder.file(QStringLiteral("dive3.txt"));
    // The 500-byte file is longer than the new text, so any leftover tail would show in the
    // comparison below.
    QVERIFY(writeFile(path, QByteArray(500, 'x')));   // an older, longer file is replaced
    folder.dialogs().expectFile(path);
    panel->Command3_Click();
    // The saved file holds 14 blanks, then the box text in Latin-1 ("°" becomes byte 0xB0), then
    // CRLF, and it replaces the old content entirely.
    QCOMPARE(readFile(path), QByteArray(14, ' ') + "D3 ver=1\r\nProfile\r\n1,2,3 \xb0" + "\r\n");
    QCOMPARE(folder.dialogs().fileDialogs.size(), 1);
    const FileDialogRequest request = folder.dialogs().fileDialogs.first();
    // The filter uses pairs of a description and a pattern, separated by "|".
    QCOMPARE(request.filter, QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"));
    // The dialog opens in the folder "new" inside the program folder.
    QCOMPARE(QDir::cleanPath(request.initialFolder), QDir::cleanPath(folder.file(QStringLiteral("new"))));
    QVERIFY(window.writes.isEmpty());
}

void TestReprogPanel::storeDiveTextCancelled()
{
    ProgramFolder folder;
    RecordingWindow window;
    window.box = QStringLiteral("Profile");
    auto panel = window.makePanel();
    const QStringList before = QDir(folder.path()).entryList(QDir::Files);
    // An empty path stands for a cancelled dialog; the folder must be left as it was.
    folder.dialogs().expectFile(QString());
    panel->Command3_Click();
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), before);
}

void TestReprogPanel::special_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<QByteArray>>("writes");
    // Special sends Text3 as a single write, trailing blank included. An empty Text3 sends
    // nothing.
    QTest::newRow("letters unchanged") << "J " << QList<QByteArray>{"J "};
    QTest::newRow("empty: nothing") << "" << QList<QByteArray>{};
}

void TestReprogPanel::special()
{
    QFETCH(QString, command);
    QFETCH(QList<QByteArray>, writes);
    ProgramFolder folder;
    RecordingWindow window;
    auto panel = window.makePanel();
    panel->Text3->setText(command);
    panel->Command9->click();
    QCOMPARE(window.writes, writes);
}

void TestReprogPanel::bitmapList()
{
    ProgramFolder folder(false);   // an empty current folder, without the installed pictures
    for (const char *name : {"shark.bmp", "Alpha.BMP", "notes.txt", "logo1.bmp"})
        QVERIFY(writeFile(folder.file(QString::fromLatin1(name)), "x"));
    RecordingWindow window;
    auto panel = window.makePanel();
    // Bitmaps in any case of their extension, as the file list finds them, sorted by name.
    QCOMPARE(fileListNames(panel->File1), (QStringList{"Alpha.BMP", "logo1.bmp", "shark.bmp"}));
    // The item is selected by hand because emitting itemClicked does not select it. Text2 then
    // takes the clicked name.
    panel->File1->item(2)->setSelected(true);
    emit panel->File1->itemClicked(panel->File1->item(2));
    QCOMPARE(panel->Text2->text(), QStringLiteral("shark.bmp"));
}

void TestReprogPanel::busyPanelWritesNothing()
{
    ProgramFolder folder;
    RecordingWindow window;
    auto panel = window.makePanel();
    // The direct _Click calls below bypass the disabled widgets, so only the panel's own busy
    // check can keep them from writing or starting a key.
    panel->setBusy(true);
    QVERIFY(!panel->isEnabled());
    for (int i = 0; i < ReprogKeyCount; ++i)
        panel->SendCh_Click(i);   // as the status watch would call them
    panel->Command1_Click();
    panel->Text3->setText(QStringLiteral("X"));
    panel->Command9_Click();
    QVERIFY(window.writes.isEmpty());
    QCOMPARE(window.keysStarted, 0);
    panel->setBusy(false);
    QVERIFY(panel->isEnabled());
    // Once busy is cleared, a key writes again.
    panel->SendCh_Click(KeyYes);
    QCOMPARE(window.writes, QList<QByteArray>{"Y"});
}

void TestReprogPanel::convertLogo_data()
{
    QTest::addColumn<QString>("chosen");      // the bitmap box's text
    QTest::addColumn<QStringList>("written"); // the logo files in the folder afterwards
    // A valid bitmap yields exactly one .bmt file in the folder, named logoa.bmt.
    QTest::newRow("a bitmap of the list") << "logo1.bmp" << QStringList{"logoa.bmt"};
    QTest::newRow("a bitmap not in the folder: nothing, no message")
        << "gone1.bmp" << QStringList{};
    QTest::newRow("a file that is not a logo bitmap: nothing, no message")
        << "short.bmp" << QStringList{};
}

void TestReprogPanel::convertLogo()
{
    QFETCH(QString, chosen);
    QFETCH(QStringList, written);
    ProgramFolder folder(false);
    const QByteArray bitmap = test::logoBitmap();
    // A logo bitmap here is 1086 bytes; short.bmp is one byte shorter and counts as no logo
    // bitmap.
    QCOMPARE(bitmap.size(), 1086);
    QVERIFY(writeFile(folder.file(QStringLiteral("logo1.bmp")), bitmap));
    QVERIFY(writeFile(folder.file(QStringLiteral("short.bmp")), bitmap.left(1085)));
    RecordingWindow window;
    auto panel = window.makePanel();
    panel->Text2->setText(chosen);
    // The click starts the converter and returns: no event is handled until it has returned.
    // The timer goes with this case: unhandled at its end, it never runs on a later one.
    bool handledDuringClick = false;
    QObject thisCase;
    QTimer::singleShot(0, &thisCase, [&] { handledDuringClick = true; });
    panel->Command8->click();
    // The zero-delay timer did not fire, so the click did not run the event loop while the
    // converter started.
    QVERIFY(!handledDuringClick);
    // The Convert Logo button stays enabled after the click.
    QVERIFY(panel->Command8->isEnabled());
    // This waits up to 10 seconds for every converter in this folder to end, so the .bmt check
    // sees their finished output.
    QVERIFY(QTest::qWaitFor([&] { return !converterRunningIn(folder.path()); }, 10000));
    QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.bmt")}, QDir::Files), written);
    // Neither a missing file nor a wrong bitmap brings up a message box.
    QCOMPARE(folder.dialogs().boxes.size(), 0);
    QVERIFY(window.writes.isEmpty());
}

// A full application is created because the panel uses widgets.
QTEST_MAIN(TestReprogPanel)
#include "tst_reprogpanel.moc"
