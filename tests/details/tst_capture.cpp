// Screen capture to JPEG: the FreeImage step, the names of both windows' pictures, the folder
// jpg, and no picture from an older screen.bmp.
#include "DetailsFixture.h"

#include "common/ProgramFolder.h"
#include "divelog/DetailsWindow.h"
#include "platform/Controls.h"
#include "viewer/Capture.h"
#include "viewer/ViewerWindow.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <FreeImage.h>

using namespace marlune;
using namespace marlune::test;

namespace {

// Records whether a file's content is a JPEG and, when FreeImage could load it, its pixel size.
struct JpegInfo {
    bool jpeg = false;
    QSize size;
};

// The type is found from the file's content, not its extension. When loading fails, the size stays
// an invalid QSize, so a check against 800x600 fails.
JpegInfo jpegInfo(const QString &path)
{
    JpegInfo info;
    const QByteArray name = QFile::encodeName(path);
    info.jpeg = FreeImage_GetFileType(name.constData(), 0) == FIF_JPEG;
    if (FIBITMAP *dib = FreeImage_Load(FIF_JPEG, name.constData(), 0)) {
        info.size = QSize(int(FreeImage_GetWidth(dib)), int(FreeImage_GetHeight(dib)));
        // The caller owns the bitmap FreeImage_Load returns, so it is freed here once its size is
        // read.
        FreeImage_Unload(dib);
    }
    return info;
}

QStringList jpgFiles()
{
    // Lists only files, sorted by name, so comparisons with expected lists do not depend on
    // directory order.
    return QDir(programPath(QStringLiteral("jpg"))).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestCapture : public QObject {
    Q_OBJECT
private slots:
    void rescalesToJpeg800x600_data()
    {
        QTest::addColumn<QSize>("captured");
        // Tall, wide and one-pixel captures all come out as exactly 800x600, whatever their shape.
        QTest::newRow("tall") << QSize(300, 500);
        QTest::newRow("wide") << QSize(1200, 300);
        QTest::newRow("tiny") << QSize(1, 1);
    }
    void rescalesToJpeg800x600()
    {
        QFETCH(QSize, captured);
        ProgramFolder folder;
        QImage image(captured, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(folder.file(QStringLiteral("screen.bmp")), "BMP"));
        QVERIFY(bmpToJpeg800x600(folder.file(QStringLiteral("screen.bmp")), folder.file(QStringLiteral("out.jpg"))));
        const JpegInfo info = jpegInfo(folder.file(QStringLiteral("out.jpg")));
        QVERIFY(info.jpeg);
        QCOMPARE(info.size, QSize(800, 600));
        // Highest quality: a plain red picture stays red.
        const QImage back(folder.file(QStringLiteral("out.jpg")));
        // The centre pixel must stay within 2 of pure red, which allows only slight JPEG rounding.
        QVERIFY(qAbs(back.pixelColor(400, 300).red() - 255) <= 2);
        QVERIFY(back.pixelColor(400, 300).green() <= 2);
    }

    void notABitmapWritesNoJpeg()
    {
        ProgramFolder folder;
        QVERIFY(writeFile(folder.file(QStringLiteral("screen.bmp")), "no bitmap here"));
        // Content that is not a bitmap makes the conversion return false and leaves no output
        // file. A missing input also returns false.
        QVERIFY(!bmpToJpeg800x600(folder.file(QStringLiteral("screen.bmp")), folder.file(QStringLiteral("out.jpg"))));
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("out.jpg"))));
        QVERIFY(!bmpToJpeg800x600(folder.file(QStringLiteral("missing.bmp")), folder.file(QStringLiteral("out.jpg"))));
    }

    void closingNamesThePictures_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("details");
        QTest::addColumn<QStringList>("pictures");
        // Here the viewer's picture is the location name with its last three characters replaced
        // by jpg, and the details window puts "d" before the extension. "DIVE0001.txt" gives
        // DIVE0001.jpg or DIVE0001d.jpg, and "abc" gives jpg.
        QTest::newRow("viewer") << "DIVE0001.txt" << false << QStringList{"DIVE0001.jpg"};
        QTest::newRow("details") << "DIVE0001.txt" << true << QStringList{"DIVE0001d.jpg"};
        QTest::newRow("viewer, three characters") << "abc" << false << QStringList{"jpg"};
        // A name too short for the window, an empty name and a name holding a path produce no
        // picture.
        QTest::newRow("viewer, too short") << "ab" << false << QStringList{};
        QTest::newRow("details, too short") << "abc" << true << QStringList{};
        QTest::newRow("no dive loaded yet") << "" << true << QStringList{};
        QTest::newRow("a path, not a name") << "../DIVE0001.txt" << true << QStringList{};
    }
    void closingNamesThePictures()
    {
        QFETCH(QString, location);
        QFETCH(bool, details);
        QFETCH(QStringList, pictures);
        DiveLogFolder log;
        // The viewer's loading takes the dive's location as its location name.
        addDive(QStringLiteral("D0000001"), {{"Location", details ? QStringLiteral("DIVE0001.txt") : location}});
        app().CurrentDiveID = QStringLiteral("D0000001");
        app().locationname = location;
        QSize shown;
        if (details) {
            DetailsWindow &w = form<DetailsWindow>();
            w.show();
            shown = w.grab().size();
            // An edited location does not rename the picture.
            w.txtlocation->setText(QStringLiteral("Renamed.txt"));
            // Unloading the window captures it: screen.bmp is written at the window's grabbed size
            // and then converted into the jpg folder.
            unloadForm<DetailsWindow>();
        } else {
            log.dialogs().expectBox(QStringLiteral("Bad record. Use Delete to remove"));   // no gases
            ViewerWindow &v = form<ViewerWindow>();
            v.show();
            shown = v.grab().size();
            unloadForm<ViewerWindow>();
        }
        QCOMPARE(jpgFiles(), pictures);
        for (const QString &p : pictures) {
            const JpegInfo info = jpegInfo(programPath(QStringLiteral("jpg/") + p));
            QVERIFY(info.jpeg);
            QCOMPARE(info.size, QSize(800, 600));
        }
        // screen.bmp keeps the captured size, whatever the name.
        QCOMPARE(QImage(programPath(QStringLiteral("screen.bmp"))).size(), shown);
        // After capture no CaptureWindow is left loaded and the busy cursor is gone.
        QVERIFY(!isLoaded<CaptureWindow>());
        QVERIFY(!busyCursorShown());
    }

    void jpgFolderMadeWhenMissing()
    {
        DiveLogFolder log;
        // Capture recreates the jpg folder after it has been deleted.
        QVERIFY(QDir(log.path(QStringLiteral("jpg"))).removeRecursively());
        app().locationname = QStringLiteral("DIVE0002.txt");
        log.dialogs().expectBox(QStringLiteral("Bad record. Use Delete to remove"));   // no gases
        form<ViewerWindow>().show();
        captureAndUnload(0);
        QCOMPARE(jpgFiles(), QStringList{"DIVE0002.jpg"});
        // A second capture overwrites the picture of that name.
        QVERIFY(writeFile(programPath(QStringLiteral("jpg/DIVE0002.jpg")), "stale"));
        captureAndUnload(0);
        // The stale text file has been replaced by a real 800x600 JPEG.
        QCOMPARE(jpegInfo(programPath(QStringLiteral("jpg/DIVE0002.jpg"))).size, QSize(800, 600));
    }

    void noCaptureNoPictureFromAnOldBitmap()
    {
        DiveLogFolder log;
        QImage old(640, 480, QImage::Format_RGB32);
        old.fill(Qt::blue);
        // An old 640x480 screen.bmp is present. With no window to capture, it must not become a
        // picture.
        QVERIFY(old.save(log.path(QStringLiteral("screen.bmp")), "BMP"));
        app().locationname = QStringLiteral("DIVE0003.txt");
        // Neither window is loaded: there is nothing to capture.
        captureAndUnload(0);
        captureAndUnload(1);
        QCOMPARE(jpgFiles(), QStringList{});
        QVERIFY(!busyCursorShown());
    }

    void unwritableBitmapWritesNoJpeg()
    {
        DiveLogFolder log;
        // screen.bmp cannot be written (a folder stands there): no picture of this capture exists.
        QVERIFY(QDir(log.path(QString())).mkpath(QStringLiteral("screen.bmp/old")));
        app().locationname = QStringLiteral("DIVE0005.txt");
        log.dialogs().expectBox(QStringLiteral("Bad record. Use Delete to remove"));   // no gases
        form<ViewerWindow>().show();
        captureAndUnload(0);
        // Because the bitmap could not be written, no JPEG is made.
        QCOMPARE(jpgFiles(), QStringList{});
        QVERIFY(!busyCursorShown());
    }

    void captureWindowShowsThePicture()
    {
        DiveLogFolder log;
        app().locationname = QStringLiteral("DIVE0004.txt");
        log.dialogs().expectBox(QStringLiteral("Bad record. Use Delete to remove"));   // no gases
        ViewerWindow &v = form<ViewerWindow>();
        v.show();
        CaptureWindow &c = form<CaptureWindow>();
        // The capture button grabs the viewer and shows the picture in the capture window at the
        // viewer's own size.
        c.cmdCapture_Click(0);
        QCOMPARE(c.windowTitle(), QStringLiteral("Screen Shot Capture"));
        QVERIFY(c.isVisible());
        QCOMPARE(c.ScreenCapture->pixmap().size(), v.grab().size());
        unloadForm<CaptureWindow>();
    }
};

QTEST_MAIN(TestCapture)
#include "tst_capture.moc"
