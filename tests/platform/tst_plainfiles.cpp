// Reading the files the program opens under fixed names (and the pictures it shows): only a
// regular file is read, never waiting on a FIFO nor reading a device without end; a link is
// followed only where the caller asks; a file longer than the limit is refused or cut.
#include "platform/Pictures.h"
#include "platform/PlainFiles.h"
#include "support/Fixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace marlune;

Q_DECLARE_METATYPE(marlune::SmallFileRead)

namespace {

const QByteArray kBytes = "0123456789";

// Puts under `path` what `what` names: "file" (kBytes), "fifo", "socket", "folder", "missing",
// "file link", "zero link", "fifo link", "dangling link".
bool place(const QString &path, const QString &what)
{
    const QByteArray name = QFile::encodeName(path);
    if (what == QLatin1String("file"))
        return test::writeFile(path, kBytes);
    if (what == QLatin1String("fifo"))
        return ::mkfifo(name.constData(), 0644) == 0;
    if (what == QLatin1String("socket")) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (fd < 0 || size_t(name.size()) >= sizeof address.sun_path)
            return false;
        std::copy(name.cbegin(), name.cend(), address.sun_path);
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        ::close(fd);
        return bound;
    }
    if (what == QLatin1String("folder"))
        return QDir().mkdir(path);
    if (what == QLatin1String("missing"))
        return true;
    if (what == QLatin1String("file link"))
        return place(path + QStringLiteral(".target"), QStringLiteral("file"))
               && QFile::link(path + QStringLiteral(".target"), path);
    if (what == QLatin1String("fifo link"))
        return place(path + QStringLiteral(".target"), QStringLiteral("fifo"))
               && QFile::link(path + QStringLiteral(".target"), path);
    if (what == QLatin1String("zero link"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    if (what == QLatin1String("dangling link"))
        return QFile::link(path + QStringLiteral(".nowhere"), path);
    return false;
}

QByteArray bmpBytes()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace

class TestPlainFiles : public QObject {
    Q_OBJECT
private slots:
    // What stands under the name, read with and without following a link.
    void readsOnlyARegularFile_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<SmallFileRead>("own");        // readSmallFile without following links
        QTest::addColumn<SmallFileRead>("followed");   // with throughLink
        using R = SmallFileRead;
        QTest::newRow("regular file") << "file" << R::Read << R::Read;
        QTest::newRow("missing") << "missing" << R::Missing << R::Missing;
        QTest::newRow("FIFO") << "fifo" << R::NotUsable << R::NotUsable;
        QTest::newRow("socket") << "socket" << R::NotUsable << R::NotUsable;
        QTest::newRow("folder") << "folder" << R::NotUsable << R::NotUsable;
        QTest::newRow("link to a regular file") << "file link" << R::NotUsable << R::Read;
        QTest::newRow("link to /dev/zero") << "zero link" << R::NotUsable << R::NotUsable;
        QTest::newRow("link to a FIFO") << "fifo link" << R::NotUsable << R::NotUsable;
        QTest::newRow("link to nothing") << "dangling link" << R::NotUsable << R::Missing;
    }
    void readsOnlyARegularFile()
    {
        QFETCH(QString, what);
        QFETCH(SmallFileRead, own);
        QFETCH(SmallFileRead, followed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("name"));
        QVERIFY(place(path, what));
        for (const bool throughLink : {false, true}) {
            const SmallFileRead wanted = throughLink ? followed : own;
            const QByteArray expected = wanted == SmallFileRead::Read ? kBytes : QByteArray();
            QByteArray bytes = "left over";
            QCOMPARE(readSmallFile(path, 100, &bytes, throughLink), wanted);
            QCOMPARE(bytes, expected);
            bytes = "left over";
            QCOMPARE(readFileStart(path, 100, &bytes, throughLink), wanted);
            QCOMPARE(bytes, expected);
        }
    }

    // A file longer than the limit: refused whole by readSmallFile, its start by readFileStart.
    void longerFileIsRefusedOrCut_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("fits");
        QTest::newRow("one byte short") << int(kBytes.size()) - 1 << false;
        QTest::newRow("exactly") << int(kBytes.size()) << true;
        QTest::newRow("room to spare") << int(kBytes.size()) + 1 << true;
    }
    void longerFileIsRefusedOrCut()
    {
        QFETCH(int, limit);
        QFETCH(bool, fits);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("name"));
        QVERIFY(place(path, QStringLiteral("file")));
        QByteArray bytes;
        QCOMPARE(readSmallFile(path, limit, &bytes), fits ? SmallFileRead::Read : SmallFileRead::NotUsable);
        QCOMPARE(bytes, fits ? kBytes : QByteArray());
        QCOMPARE(readFileStart(path, limit, &bytes), SmallFileRead::Read);
        QCOMPARE(bytes, kBytes.left(limit));
    }

    // A picture file: shown when it is one, through a link too; nothing, as for a missing file,
    // for anything else under the name.
    void pictureOnlyFromARegularFile_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("shown");
        QTest::newRow("picture") << "file" << true;
        QTest::newRow("link to a picture") << "file link" << true;
        QTest::newRow("FIFO") << "fifo" << false;
        QTest::newRow("link to /dev/zero") << "zero link" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("missing") << "missing" << false;
    }
    void pictureOnlyFromARegularFile()
    {
        QFETCH(QString, what);
        QFETCH(bool, shown);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("picture.bmp"));
        QVERIFY(place(path, what));
        // The regular file placed (or linked to) holds a picture.
        const QString file = what == QLatin1String("file link") ? path + QStringLiteral(".target") : path;
        if (what.startsWith(QLatin1String("file")))
            QVERIFY(test::writeFile(file, bmpBytes()));
        const QPixmap picture = pictureFile(path);
        QCOMPARE(!picture.isNull(), shown);
        if (shown)
            QCOMPARE(picture.size(), QSize(4, 3));
    }
};

QTEST_MAIN(TestPlainFiles)
#include "tst_plainfiles.moc"
