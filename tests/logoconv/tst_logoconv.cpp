// The logo converter: real 102 x 64 one-bit bitmaps converted and read back, the rules of the
// upload file, and the refusal of anything else without writing a file.

#include "LogoConv.h"
#include "support/Fixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace marlune::logoconv;

namespace {

enum class Pattern { Blank, Full, Checker, BorderAndDiagonal, Random };

// A 102 x 64 one-bit picture; `darkIsOne` puts black at palette index 1 (else at index 0).
QImage makeLogo(Pattern pattern, bool darkIsOne = true)
{
    // Format_Mono holds one bit per pixel. The colour table decides whether index 0 or index 1 is
    // black.
    QImage image(LogoWidth, LogoHeight, QImage::Format_Mono);
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    image.setColorTable(darkIsOne ? QList<QRgb>{white, black} : QList<QRgb>{black, white});
    const uint dark = darkIsOne ? 1 : 0;
    // A fixed seed gives the Random pattern the same pixels on every run.
    QRandomGenerator random(102064);
    for (int y = 0; y < LogoHeight; ++y) {
        for (int x = 0; x < LogoWidth; ++x) {
            bool ink = false;
            switch (pattern) {
            case Pattern::Blank: break;
            case Pattern::Full: ink = true; break;
            case Pattern::Checker: ink = (x + y) % 2 == 0; break;
            case Pattern::BorderAndDiagonal:
                // Left, top and right edges, a diagonal from (4,4) to (63,63), and a short line at
                // x = 100 for y < 10. There is no bottom edge, so (100,0) is inked and (100,63)
                // blank, which tells top from bottom.
                ink = x == 0 || y == 0 || x == LogoWidth - 1 || (y == x && y > 3) || (x == 100 && y < 10);
                break;
            case Pattern::Random: ink = random.bounded(2) == 1; break;
            }
            // setPixel takes the palette index here, so ink gets the dark index whichever way
            // round the table is.
            image.setPixel(x, y, ink ? dark : 1 - dark);
        }
    }
    return image;
}

QByteArray bmpBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The parameter is a copy, so the caller's bytes stay as they were. A 32-bit little-endian field
// at offset `at` is overwritten in the copy.
QByteArray withU32(QByteArray bytes, int at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
    return bytes;
}

QByteArray withU16(QByteArray bytes, int at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
    return bytes;
}

// The same bitmap stored top-down: rows reversed and a negative height.
QByteArray topDown(const QByteArray &bottomUp)
{
    // The header is kept, rows are appended from the last stored row to the first, and the height
    // field at offset 22 becomes -64. A negative height marks a top-down bitmap.
    QByteArray bytes = bottomUp.left(PixelDataOffset);
    for (int row = LogoHeight - 1; row >= 0; --row)
        bytes += bottomUp.mid(PixelDataOffset + row * BitmapRowBytes, BitmapRowBytes);
    return withU32(bytes, 22, quint32(-LogoHeight));
}

bool darkPixel(const QImage &image, int x, int y)
{
    // Ink is judged by grey level, not palette index, so both colour-table orders compare alike.
    return qGray(image.pixel(x, y)) < 128;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed check here returns from this helper only; the caller's test goes on running but is
    // marked failed.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Every file of a folder and its bytes.
QMap<QString, QByteArray> folderContents(const QString &path)
{
    QMap<QString, QByteArray> contents;
    // Hidden and system files are listed too, so nothing the converter might leave in the folder
    // goes unseen.
    const QStringList names = QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        contents.insert(name, marlune::test::readFile(QDir(path).filePath(name)));
    return contents;
}

// exitCode stays -1 when the converter times out or does not exit normally.
struct Run {
    int exitCode = -1;
    QByteArray standardError;
};

// Runs the converter in `folder` with `arguments`.
Run runConverter(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(LOGOCONV_PROGRAM), arguments);
    Run run;
    // The converter gets 10 s to finish; after a timeout the default Run is returned.
    if (!process.waitForFinished(10000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.standardError = process.readAllStandardError();
    return run;
}

} // namespace

// Lets Pattern be a QTest data column.
Q_DECLARE_METATYPE(Pattern)

class TestLogoConv : public QObject {
    Q_OBJECT
private slots:
    void qtWritesTheLogoBitmap();
    void roundTrip_data();
    void roundTrip();
    void payloadRules_data();
    void payloadRules();
    void payloadRefusesOtherText_data();
    void payloadRefusesOtherText();
    void topDownBitmapGivesTheSameLogo();
    void logoFileNames_data();
    void logoFileNames();
    void refusals_data();
    void refusals();
    void linkUnderTheLogoNameIsReplaced_data();
    void linkUnderTheLogoNameIsReplaced();
};

void TestLogoConv::qtWritesTheLogoBitmap()
{
    // The round trip uses Qt's own BMP writer: it must give the bitmap the rules ask for.
    const QByteArray bytes = bmpBytes(makeLogo(Pattern::Checker));
    QCOMPARE(bytes.size(), LogoBitmapSize);
    QVERIFY(bytes.startsWith("BM"));
    // BMP header fields: file size at offset 2, pixel offset at 10, width at 18, height at 22,
    // bits per pixel at 28.
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 2), quint32(LogoBitmapSize));
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 10), quint32(PixelDataOffset));
    QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 18), LogoWidth);
    QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 22), LogoHeight);
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 28), quint16(1));
}

void TestLogoConv::roundTrip_data()
{
    QTest::addColumn<Pattern>("pattern");
    QTest::addColumn<bool>("darkIsOne");
    QTest::addColumn<bool>("olderLogoFile");
    QTest::newRow("blank") << Pattern::Blank << true << false;
    QTest::newRow("full") << Pattern::Full << true << false;
    QTest::newRow("checker") << Pattern::Checker << true << false;
    QTest::newRow("border and diagonal") << Pattern::BorderAndDiagonal << true << false;
    QTest::newRow("border and diagonal, black at index 0") << Pattern::BorderAndDiagonal << false << false;
    QTest::newRow("random") << Pattern::Random << true << false;
    // Also checks black at index 0, on top of the older logo file being replaced.
    QTest::newRow("replaces an older logo file") << Pattern::Random << false << true;
}

void TestLogoConv::roundTrip()
{
    QFETCH(Pattern, pattern);
    QFETCH(bool, darkIsOne);
    QFETCH(bool, olderLogoFile);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QImage logo = makeLogo(pattern, darkIsOne);
    writeFile(folder.filePath(QStringLiteral("logo1.bmp")), bmpBytes(logo));
    if (olderLogoFile)
        writeFile(folder.filePath(QStringLiteral("logoa.bmt")), "older logo");

    const Run run = runConverter(folder.path(), {QStringLiteral("logo1.bmp")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.standardError, QByteArray());
    // Exactly the bitmap and its logo file remain, with logo1.bmp giving logoa.bmt.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
             QStringList({QStringLiteral("logo1.bmp"), QStringLiteral("logoa.bmt")}));

    const QByteArray written = marlune::test::readFile(folder.filePath(QStringLiteral("logoa.bmt")));
    // A logo file is the header line, CRLF and two blanks, then the payload.
    const QByteArray prefix = QByteArray(HeaderLine) + "\r\n  ";
    QVERIFY(written.startsWith(prefix));
    const std::optional<LogoImage> back = parseLogoPayload(written.mid(prefix.size()));
    QVERIFY(back.has_value());
    for (int y = 0; y < LogoHeight; ++y) {
        for (int x = 0; x < LogoWidth; ++x) {
            if (back->ink(x, y) != darkPixel(logo, x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2 differs").arg(x).arg(y)));
        }
    }
}

void TestLogoConv::payloadRules_data()
{
    QTest::addColumn<Pattern>("pattern");
    QTest::newRow("blank") << Pattern::Blank;
    QTest::newRow("full") << Pattern::Full;
    QTest::newRow("checker") << Pattern::Checker;
    QTest::newRow("random") << Pattern::Random;
}

void TestLogoConv::payloadRules()
{
    // The link takes the text after the file's last pair of blanks as the logo, reads at most
    // 20,000 bytes of the file, and the logo goes to the instrument as it stands.
    QFETCH(Pattern, pattern);
    QString reason;
    const std::optional<LogoImage> image = readLogoBitmap(bmpBytes(makeLogo(pattern)), &reason);
    QVERIFY2(image.has_value(), qPrintable(reason));
    const QByteArray file = logoUploadFile(*image);
    const QByteArray payload = logoPayload(*image);

    QVERIFY(file.size() < UploadSizeLimit);
    QCOMPARE(file.mid(file.lastIndexOf("  ") + 2), payload);
    // A single pair of blanks, so the link's rule finds exactly the payload.
    QCOMPARE(file.indexOf("  "), file.lastIndexOf("  "));
    QVERIFY(!payload.isEmpty());
    QVERIFY(!payload.contains("  "));
    // The payload may not hold the escape byte, which follows the body on the wire.
    QVERIFY(!payload.contains('\x1B'));
    QVERIFY(!payload.startsWith(' '));
    for (const char c : payload)
        QVERIFY2(c > ' ' && c < 0x7F, "payload holds only printable characters");
    QCOMPARE(parseLogoPayload(payload), image);
}

void TestLogoConv::payloadRefusesOtherText_data()
{
    QTest::addColumn<QByteArray>("payload");
    const QByteArray good = logoPayload(LogoImage());
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one digit short") << good.chopped(1);
    QTest::newRow("one digit more") << good + "0";
    QTest::newRow("not hexadecimal") << QByteArray(good).replace(5, 1, "G");
    // A 1 in the first row's last digit sets a padding bit, and the parser refuses it.
    QTest::newRow("padding bit set") << QByteArray(good).replace(PayloadRowDigits - 1, 1, "1");
}

void TestLogoConv::payloadRefusesOtherText()
{
    QFETCH(QByteArray, payload);
    QVERIFY(!parseLogoPayload(payload).has_value());
}

void TestLogoConv::topDownBitmapGivesTheSameLogo()
{
    const QByteArray bottomUp = bmpBytes(makeLogo(Pattern::BorderAndDiagonal));
    QString reason;
    const std::optional<LogoImage> a = readLogoBitmap(bottomUp, &reason);
    const std::optional<LogoImage> b = readLogoBitmap(topDown(bottomUp), &reason);
    QVERIFY2(a.has_value() && b.has_value(), qPrintable(reason));
    QCOMPARE(*a, *b);
    // Inked (0,0) and (100,0) and blank (100,63) prove that row 0 is the top row for both storage
    // orders.
    QVERIFY(a->ink(0, 0));
    QVERIFY(a->ink(100, 0));
    QVERIFY(!a->ink(100, 63));
}

void TestLogoConv::logoFileNames_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("logoFile");
    // The last five characters are dropped and "a.bmt" is appended: sharka.bmp gives shark plus
    // a.bmt. Below five characters the result is empty.
    QTest::newRow("logo1.bmp") << "logo1.bmp" << "logoa.bmt";
    QTest::newRow("sharka.bmp") << "sharka.bmp" << "sharka.bmt";
    QTest::newRow("five characters") << "x.bmp" << "a.bmt";
    QTest::newRow("four characters") << ".bmp" << "";
}

void TestLogoConv::logoFileNames()
{
    QFETCH(QString, argument);
    QFETCH(QString, logoFile);
    QCOMPARE(logoFileName(argument), logoFile);
}

void TestLogoConv::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("bitmapName");    // "" : no file is put in the folder
    QTest::addColumn<QByteArray>("bitmap");
    QTest::addColumn<QString>("olderLogoFile"); // "" : none
    QTest::addColumn<QString>("message");       // the whole of stderr

    const QByteArray good = bmpBytes(makeLogo(Pattern::Checker));
    const QStringList logo1 = {QStringLiteral("logo1.bmp")};
    const QString logoa = QStringLiteral("logoa.bmt");
    // The converter prefixes each refusal with its name and ends it with a newline.
    const auto says = [](const char *reason) {
        return QStringLiteral("logoconv: ") + QString::fromUtf8(reason) + QLatin1Char('\n');
    };
    const QString usage = QStringLiteral("usage: logoconv BITMAP.bmp\n"
                                         "Converts a 102 x 64 one-bit bitmap in the current folder into its logo file.\n");
    const QString wrongSize = QStringLiteral("logoconv: the file is %1 bytes long, not 1086 (a 102 x 64 one-bit bitmap)\n");

    // Length is checked first, so the 8-bit and the 64 x 64 bitmaps are refused by size alone.
    // Later rows change one header field each: planes at offset 26, compression at 30, palette
    // colours at 46.
    QTest::newRow("1085 bytes") << logo1 << "logo1.bmp" << good.chopped(1) << logoa << wrongSize.arg(1085);
    QTest::newRow("1087 bytes") << logo1 << "logo1.bmp" << good + '\0' << logoa << wrongSize.arg(1087);
    QTest::newRow("1086 bytes, no bitmap") << logo1 << "logo1.bmp" << QByteArray(LogoBitmapSize, 'x') << ""
                                           << says("the file is not a Windows bitmap");
    QTest::newRow("header's size field") << logo1 << "logo1.bmp" << withU32(good, 2, 1000) << ""
                                         << says("the bitmap's header gives its size as 1000 bytes, not 1086");
    QTest::newRow("pixel offset") << logo1 << "logo1.bmp" << withU32(good, 10, 54) << ""
                                  << says("the bitmap's pixels start at byte 54, not 62");
    QTest::newRow("width 101") << logo1 << "logo1.bmp" << withU32(good, 18, 101) << logoa
                               << says("the bitmap is 101 x 64 pixels, not 102 x 64");
    QTest::newRow("height 63") << logo1 << "logo1.bmp" << withU32(good, 22, 63) << ""
                               << says("the bitmap is 102 x 63 pixels, not 102 x 64");
    QTest::newRow("two planes") << logo1 << "logo1.bmp" << withU16(good, 26, 2) << ""
                                << says("the bitmap has 2 planes, not 1");
    QTest::newRow("4 bits per pixel") << logo1 << "logo1.bmp" << withU16(good, 28, 4) << logoa
                                      << says("the bitmap has 4 bits per pixel, not 1 (monochrome)");
    QTest::newRow("compressed") << logo1 << "logo1.bmp" << withU32(good, 30, 1) << ""
                                << says("the bitmap is compressed");
    QTest::newRow("16 palette colours") << logo1 << "logo1.bmp" << withU32(good, 46, 16) << ""
                                        << says("the bitmap has 16 palette colours, not 2");
    const QByteArray eightBits = bmpBytes(makeLogo(Pattern::Checker).convertToFormat(QImage::Format_Indexed8));
    QTest::newRow("102 x 64 in 8 bits") << logo1 << "logo1.bmp" << eightBits << logoa
                                        << wrongSize.arg(eightBits.size());
    const QByteArray small = bmpBytes(makeLogo(Pattern::Checker).copy(0, 0, 64, 64));
    QTest::newRow("64 x 64 in one bit") << logo1 << "logo1.bmp" << small << "" << wrongSize.arg(small.size());
    QTest::newRow("missing file") << logo1 << "" << QByteArray() << ""
                                  << says("cannot read logo1.bmp: No such file or directory");
    QTest::newRow("name shorter than five characters") << QStringList{QStringLiteral("l.bm")} << "l.bm" << good
                                                       << "" << says("the bitmap's name \"l.bm\" is shorter than 5 characters");
    // logoa.bmt loses a.bmt and gains it back, so its logo file would have the bitmap's own name.
    QTest::newRow("logo file would replace the bitmap") << QStringList{QStringLiteral("logoa.bmt")} << "logoa.bmt"
                                                        << good << ""
                                                        << says("the logo file logoa.bmt would replace the bitmap itself");
    QTest::newRow("no argument") << QStringList() << "logo1.bmp" << good << "" << usage;
    QTest::newRow("two arguments") << QStringList{QStringLiteral("logo1.bmp"), QStringLiteral("logo2.bmp")}
                                   << "logo1.bmp" << good << "" << usage;
}

void TestLogoConv::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, bitmapName);
    QFETCH(QByteArray, bitmap);
    QFETCH(QString, olderLogoFile);
    QFETCH(QString, message);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (!bitmapName.isEmpty())
        writeFile(folder.filePath(bitmapName), bitmap);
    if (!olderLogoFile.isEmpty())
        writeFile(folder.filePath(olderLogoFile), "older logo");
    const QMap<QString, QByteArray> before = folderContents(folder.path());

    const Run run = runConverter(folder.path(), arguments);
    // A refusal exits with a positive code and leaves every file, an older logo file included,
    // byte for byte as before.
    QVERIFY(run.exitCode > 0);
    QCOMPARE(QString::fromUtf8(run.standardError), message);
    QCOMPARE(folderContents(folder.path()), before);
}

void TestLogoConv::linkUnderTheLogoNameIsReplaced_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("link to a file") << true;
    QTest::newRow("link to no file yet") << false;
}

void TestLogoConv::linkUnderTheLogoNameIsReplaced()
{
    QFETCH(bool, targetExists);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QImage logo = makeLogo(Pattern::BorderAndDiagonal);
    writeFile(folder.filePath(QStringLiteral("logo1.bmp")), bmpBytes(logo));
    // The logo file's name is taken by a link, either to an existing file or to no file yet.
    const marlune::test::PlantedLink link(folder.filePath(QStringLiteral("logoa.bmt")), targetExists);

    const Run run = runConverter(folder.path(), {QStringLiteral("logo1.bmp")});
    QCOMPARE(run.exitCode, 0);
    QString why;
    // The link must have been replaced, and the name then holds a logo file of the same picture.
    QVERIFY2(link.replaced(&why), qPrintable(why));
    const QByteArray written = marlune::test::readFile(folder.filePath(QStringLiteral("logoa.bmt")));
    const QByteArray prefix = QByteArray(HeaderLine) + "\r\n  ";
    QVERIFY(written.startsWith(prefix));
    const std::optional<LogoImage> expected = readLogoBitmap(bmpBytes(logo), nullptr);
    QVERIFY(expected.has_value());
    QVERIFY(parseLogoPayload(written.mid(prefix.size())) == expected);
}

QTEST_MAIN(TestLogoConv)
#include "tst_logoconv.moc"
