// The program's side of the logo converter: started beside the test program (as beside the
// program) in the bitmap's folder, waited for with the event loop running, its result judged by
// its exit and the file it wrote, its reason passed on.

#include "LogoConv.h"
#include "platform/LogoConverter.h"
#include "support/Fixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace marlune;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestLogoConverter : public QObject {
    Q_OBJECT
private slots:
    void conversions_data();
    void conversions();
    void eventLoopRunsWhileWaiting();
    void sampleAmongTheDefaultsConverts();
    // Last: the request to quit stays with the test program.
    void waitsAfterTheProgramWasAskedToQuit();
};

void TestLogoConverter::conversions_data()
{
    QTest::addColumn<QString>("bitmapName");
    QTest::addColumn<QByteArray>("bitmap");
    QTest::addColumn<bool>("olderLogoFile");   // a logo file of the output's name is there before
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("outputName");
    QTest::addColumn<QString>("reason");

    const QByteArray good = test::logoBitmap();
    const QString wrongSize = QStringLiteral("logoconv: the file is 1085 bytes long, not 1086 (a 102 x 64 one-bit bitmap)");
    QTest::newRow("102 x 64 bitmap") << "logo1.bmp" << good << false << true << "logoa.bmt" << "";
    QTest::newRow("replaces an older logo file") << "logo1.bmp" << good << true << true << "logoa.bmt" << "";
    QTest::newRow("name with blanks stays one argument") << "my logo 7.bmp" << good << false << true
                                                         << "my logo a.bmt" << "";
    QTest::newRow("five-character name") << "x.bmp" << good << false << true << "a.bmt" << "";
    QTest::newRow("1085 bytes refused") << "logo1.bmp" << good.chopped(1) << false << false << "logoa.bmt"
                                        << wrongSize;
    // The older file is still there after the refusal: only the converter's exit tells.
    QTest::newRow("1085 bytes beside an older logo file") << "logo1.bmp" << good.chopped(1) << true << false
                                                          << "logoa.bmt" << wrongSize;
}

void TestLogoConverter::conversions()
{
    QFETCH(QString, bitmapName);
    QFETCH(QByteArray, bitmap);
    QFETCH(bool, olderLogoFile);
    QFETCH(bool, ok);
    QFETCH(QString, outputName);
    QFETCH(QString, reason);

    test::ProgramFolder folder;
    QTemporaryDir logos;   // not the current folder: the converter must run in the bitmap's folder
    QVERIFY(QDir::currentPath() != logos.path());
    const QString bitmapPath = logos.filePath(bitmapName);
    writeFile(bitmapPath, bitmap);
    const QByteArray older = "OLDER LOGO FILE";
    if (olderLogoFile)
        writeFile(logos.filePath(outputName), older);

    const LogoConversion result = runLogoConverter(bitmapPath);
    QCOMPARE(result.ok, ok);
    QCOMPARE(result.outputPath, logos.filePath(outputName));
    QCOMPARE(result.reason, reason);
    QVERIFY(!QFile::exists(QDir::current().filePath(outputName)));

    if (!ok) {
        QCOMPARE(QFile::exists(result.outputPath), olderLogoFile);
        if (olderLogoFile)
            QCOMPARE(test::readFile(result.outputPath), older);
        return;
    }
    // The file holds the bitmap's logo after its last pair of blanks.
    const QByteArray written = test::readFile(result.outputPath);
    const qsizetype blanks = written.lastIndexOf("  ");
    QVERIFY(blanks > 0);
    const std::optional<logoconv::LogoImage> logo = logoconv::parseLogoPayload(written.mid(blanks + 2));
    QVERIFY(logo.has_value());
    const std::optional<logoconv::LogoImage> drawn = logoconv::readLogoBitmap(bitmap, nullptr);
    QVERIFY(drawn.has_value());
    QVERIFY(*logo == *drawn);
    QVERIFY(logo->ink(5, 5) && logo->ink(101, 20) && !logo->ink(50, 20));
}

void TestLogoConverter::eventLoopRunsWhileWaiting()
{
    test::ProgramFolder folder;
    QTemporaryDir logos;
    writeFile(logos.filePath(QStringLiteral("logo1.bmp")), test::logoBitmap());
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    const LogoConversion result = runLogoConverter(logos.filePath(QStringLiteral("logo1.bmp")));
    QVERIFY(result.ok);
    QVERIFY(ticked);
}

// The sample bitmap that the "&LogoConvert" box names is laid out with the defaults and converts
// into the logo file the box announces.
void TestLogoConverter::sampleAmongTheDefaultsConverts()
{
    test::ProgramFolder folder;
    const QString sample = folder.file(QStringLiteral("sharka.bmp"));
    QVERIFY(QFile::exists(sample));
    const LogoConversion result = runLogoConverter(sample);
    QVERIFY2(result.ok, qPrintable(result.reason));
    QCOMPARE(result.outputPath, folder.file(QStringLiteral("sharka.bmt")));
    const QByteArray written = test::readFile(result.outputPath);
    const std::optional<logoconv::LogoImage> logo =
        logoconv::parseLogoPayload(written.mid(written.lastIndexOf("  ") + 2));
    QVERIFY(logo.has_value());
    // A drawing, not an empty or a full frame: ink in the shark's body, none in the corners.
    QVERIFY(logo->ink(44, 34));
    QVERIFY(!logo->ink(0, 0) && !logo->ink(101, 63));
}

// The main window's closing asks the program to quit; a conversion started after that (another
// window still closing) waits for its converter all the same.
void TestLogoConverter::waitsAfterTheProgramWasAskedToQuit()
{
    test::ProgramFolder folder;
    QTemporaryDir logos;
    writeFile(logos.filePath(QStringLiteral("logo1.bmp")), test::logoBitmap());
    QCoreApplication::exit(0);
    const LogoConversion result = runLogoConverter(logos.filePath(QStringLiteral("logo1.bmp")));
    QCOMPARE(result.reason, QString());
    QVERIFY(result.ok);
}

QTEST_MAIN(TestLogoConverter)
#include "tst_logoconverter.moc"
