/*
 * Test support: ScriptedDialogs answers the program's dialog calls from queues the test fills and
 * records every request; ProgramFolder gives each case a fresh temporary program folder with its
 * settings, state and windows reset, and installs the scripted dialogs; PlantedLink plants a
 * symbolic link and checks that a write went to a plain file, not through it; and small helpers
 * read, write and snapshot files. ProgramFolder passes ownership of the dialogs to installDialogs
 * but keeps a raw pointer, which its destructor reads before uninstalling them.
 */
#include "support/Fixture.h"

#include "app/Forms.h"
#include "app/Startup.h"
#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "platform/Controls.h"
#include "platform/Desktop.h"
#include "platform/QtDialogs.h"
#include "platform/WindowRegistry.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPrinter>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace marlune::test {

void ScriptedDialogs::expectBox(const QString &text, MsgAnswer answer)
{
    m_boxes.append({text, answer});
}

void ScriptedDialogs::expectFile(const QString &path)
{
    m_files.append(path);
}

void ScriptedDialogs::expectPrinter(bool accept, const QString &pdfPath)
{
    m_printers.append({accept, pdfPath});
}

void ScriptedDialogs::useRealFileDialogs()
{
    takePendingQuit();
    m_realFiles = true;
}

void ScriptedDialogs::useRealPrinterDialog()
{
    takePendingQuit();
    m_realPrinter = true;
}

MsgAnswer ScriptedDialogs::messageBox(const MsgBoxRequest &request)
{
    // Recorded before anything else, so real boxes and unexpected ones are listed too.
    boxes.append(request);
    if (m_realBoxes)
        return QtDialogs().messageBox(request);
    // Matches on the whole text in any order and consumes the expectation; two expectations with
    // the same text are used in the order they were added.
    for (int i = 0; i < m_boxes.size(); ++i) {
        if (request.text == m_boxes.at(i).first) {
            const MsgAnswer answer = m_boxes.at(i).second;
            m_boxes.removeAt(i);
            return answer;
        }
    }
    unexpected << request.text;
    QTest::qFail(qPrintable(QStringLiteral("unexpected message box: ") + request.text), __FILE__,
                 __LINE__);
    // After the failure an answer still returns so the program goes on: Ok for an Ok-only box,
    // Cancel for any other.
    return request.buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
}

QString ScriptedDialogs::openFile(const FileDialogRequest &request)
{
    fileDialogs.append(request);
    if (m_realFiles)
        return QtDialogs().openFile(request);
    // An empty queue fails the test; the empty path returned reads as a cancelled dialog.
    if (m_files.isEmpty()) {
        unexpected << QStringLiteral("file dialog");
        QTest::qFail("unexpected file dialog", __FILE__, __LINE__);
        return {};
    }
    return m_files.takeFirst();
}

QString ScriptedDialogs::saveFile(const FileDialogRequest &request)
{
    // In real mode the request is recorded here, since openFile would show the real open dialog;
    // scripted save dialogs share openFile's queue and record.
    if (m_realFiles) {
        fileDialogs.append(request);
        return QtDialogs().saveFile(request);
    }
    return openFile(request);
}

std::shared_ptr<QPrinter> ScriptedDialogs::printerDialog()
{
    if (m_realPrinter)
        return QtDialogs().printerDialog();
    if (m_printers.isEmpty()) {
        unexpected << QStringLiteral("printer dialog");
        QTest::qFail("unexpected printer dialog", __FILE__, __LINE__);
        return nullptr;
    }
    const auto [accept, pdfPath] = m_printers.takeFirst();
    // A cancelled printer dialog is a null printer.
    if (!accept)
        return nullptr;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    // Without a path the PDF goes to the current folder, which the constructor sets to the case's
    // temporary folder.
    printer->setOutputFileName(pdfPath.isEmpty() ? QDir::current().filePath(QStringLiteral("printout.pdf"))
                                                 : pdfPath);
    return printer;
}

ProgramFolder::ProgramFolder(bool layOut)
{
    QStandardPaths::setTestModeEnabled(true);
    // Per-user settings live in this case's own folder, so no case sees what another stored.
    const QString userSettings = m_dir.filePath(QStringLiteral("user-settings"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userSettings);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userSettings);
    // The program finds its folder through this variable, here the case's temporary folder.
    qputenv("MARLUNE_HOME", m_dir.path().toLocal8Bit());
    WindowRegistry::instance().unloadAll();
    WindowRegistry::instance().journal().clear();
    resetAppState();
    resetProgramEnd();
    if (layOut)
        layOutProgramFolder();
    // An empty ports folder: port numbers reach only the links a test makes, never the
    // machine's own serial ports.
    QDir(m_dir.path()).mkpath(QStringLiteral("ports"));
    QDir::setCurrent(m_dir.path());
    // As in the program, closing the last window ends nothing; and a case before that ended the
    // program leaves no quit behind (a quitting application's loops return at once: a real dialog
    // shown after it would close before anyone saw it).
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Cleared before any dialog can be shown, since a quit still pending would close a real dialog
    // at once.
    takePendingQuit();
    auto scripted = std::make_unique<ScriptedDialogs>();
    // The raw pointer is taken before ownership moves into installDialogs.
    m_dialogs = scripted.get();
    installDialogs(std::move(scripted));
    // Opening a document starts nothing and always reports success.
    setDocumentOpener([](const QString &) { return true; });
    registerForms();
}

ProgramFolder::~ProgramFolder()
{
    // Every box a test expected must have come.
    if (m_dialogs->pending() > 0)
        QTest::qFail("an expected dialog was not shown", __FILE__, __LINE__);
    WindowRegistry::instance().unloadAll();
    // Flushes deferred deletes so the unloaded windows are really destroyed before the shared
    // state is reset.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    releaseInstanceLock();
    resetAppState();
    setBusyCursor(false);
    installDialogs(nullptr);
    // Leaves the temporary folder before QTemporaryDir, destroyed after this body, removes it.
    QDir::setCurrent(QDir::tempPath());
}

PlantedLink::PlantedLink(const QString &path, bool targetExists)
    : m_path(path), m_target(m_outside.filePath(QStringLiteral("outside.txt"))),
      m_targetExists(targetExists)
{
    // Anything at the name is removed first, as QFile::link does not replace an existing entry.
    QFile::remove(path);
    // Planted only when the temporary folder exists, the target was written when one is wanted,
    // and the link was made.
    m_planted = m_outside.isValid() && (!targetExists || writeFile(m_target, OutsideBytes))
                && QFile::link(m_target, path);
}

// `why` must not be null; the checks run in order and the first that fails sets the reason.
bool PlantedLink::replaced(QString *why) const
{
    const QFileInfo at(m_path);
    if (!m_planted)
        *why = QStringLiteral("no link could be planted under ") + m_path;
    else if (QFileInfo::exists(m_target) != m_targetExists)
        *why = QStringLiteral("a file was made outside through the link");
    else if (m_targetExists && readFile(m_target) != QByteArray(OutsideBytes))
        *why = QStringLiteral("the file outside was written through the link");
    else if (at.isSymLink())
        *why = m_path + QStringLiteral(" is still a link");
    else if (!at.isFile())
        *why = m_path + QStringLiteral(" holds no file");
    else
        return true;
    return false;
}

QString testData(const QString &name)
{
    return QStringLiteral(MARLUNE_TEST_DATA) + QLatin1Char('/') + name;
}

QByteArray logoBitmap()
{
    // Colour index 1 is black: the frame on the outer pixels and the diagonal x == y, from (0,0)
    // to (63,63) since the image is 64 high.
    QImage image(102, 64, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x == 0 || y == 0 || x == 101 || y == 63 || x == y) ? 1 : 0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QByteArray entry = info.isDir() ? QByteArray("<folder>") : readFile(path);
        // The change time in milliseconds is added, so a file rewritten with the same bytes still
        // differs if its time changed; folders carry "<folder>" in place of bytes.
        entry += "|" + QByteArray::number(info.lastModified().toMSecsSinceEpoch());
        files.insert(QDir(folder).relativeFilePath(path), entry);
    }
    return files;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only when the file opened, was truncated and every byte was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace marlune::test
