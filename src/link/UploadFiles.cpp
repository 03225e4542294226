// The console's file jobs besides the upload dialog: the logo bitmap converted by the logo
// converter, and the received text stored as a dive text file.

#include "link/LinkWindow.h"

#include "platform/Dialogs.h"
#include "platform/LogoConverter.h"
#include "platform/RawTextBox.h"
#include "store/DiveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace marlune {

namespace {

// A logo bitmap of 102 x 64 pixels at one bit a pixel: headers, palette and 64 rows of 16 bytes.
constexpr qint64 LogoBitmapBytes = 1086;
const QString kAllFiles = QStringLiteral("All Files (*.*)|*.*");

} // namespace

void LinkWindow::ConvertLogo()
{
    FileDialogRequest request;
    request.filter = QStringLiteral("Bitmap Files (*.bmp)|*.bmp|") + kAllFiles;
    request.initialFolder = m_uploadDialogFolder;
    const QString path = dialogs().openFile(request);
    if (path.isEmpty())
        return;
    const QFileInfo bitmap(path);
    // The same dialog offers the converted file next: it stays in the bitmap's folder, where
    // the converter writes.
    m_uploadDialogFolder = bitmap.absolutePath();
    if (bitmap.size() != LogoBitmapBytes) {
        msgBox(QStringLiteral("Wrong file size. Check bitmap type and size!"));
        return;
    }
    LastSent = QStringLiteral("logoconv ") + bitmap.fileName();
    // The converter is waited for (the window keeps running meanwhile), and only a file that
    // is there is announced and offered to the Logo Upload dialog.
    const LogoConversion result = runLogoConverter(path);
    // The conversion yields: the window may have been unloaded meanwhile.
    if (isUnloaded())
        return;
    if (!result.ok) {
        msgBox(QStringLiteral("The logo conversion failed: ") + result.reason);
        return;
    }
    ConvertedLogoName = QFileInfo(result.outputPath).fileName();
    msgBox(QStringLiteral("Created file: ") + ConvertedLogoName);
}

void LinkWindow::mnuLogoConv_Click()
{
    const QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    msgBox(QStringLiteral("Bitmap to convert must be the following specification:\r\n"
                          "102 pixels wide x 64 pixels high. Monochrome Bitmap.\r\n"
                          "The file must be in the same directory as the logoconv file - ")
           + folder + QStringLiteral("\r\nFile sharka.bmp supplied as example."));
    ConvertLogo();
}

void LinkWindow::Command3_Click()
{
    FileDialogRequest request;
    request.filter = QStringLiteral("Text Files (*.txt)|*.txt|") + kAllFiles;
    request.initialFolder = QStringLiteral("new");
    const QString path = dialogs().saveFile(request);
    if (path.isEmpty())
        return;
    // The layout of a downloaded dive file. A file that cannot be written leaves any older
    // file of that name as it was.
    try {
        writeFramedDiveFile(path, Text4->text().toLatin1());
    } catch (const std::runtime_error &) {
    }
}

} // namespace marlune
