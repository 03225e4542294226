/*
 * Carries out the viewer's export, print and hand-off commands. Both exports ask for the file
 * first and stop on a cancel, make row 0 the grid's current row, build their bytes, and write them
 * through writeFileSafely, with any failure reported together with the "not saved" message. The
 * print commands take a printer from the dialog service and paint a grab of a widget onto one
 * page. The hand-offs ask WindowRegistry to unload or show forms by name.
 */
#include "viewer/ViewerExports.h"

#include "common/AppState.h"
#include "platform/Dialogs.h"
#include "platform/Grid.h"
#include "platform/Helpers.h"
#include "platform/WindowRegistry.h"
#include "store/SafeWrite.h"
#include "viewer/DanExport.h"
#include "viewer/RecordCsv.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QWidget>

namespace marlune {

namespace {

// The chosen file name, or nothing after "Data is not saved ..." on a cancel.
QString askFile(const char *filter)
{
    // The dialog gets only the filter; an empty path back is taken as a cancel.
    FileDialogRequest request;
    request.filter = QString::fromLatin1(filter);
    const QString path = dialogs().saveFile(request);
    if (path.isEmpty())
        msgBox(QString::fromLatin1(ExportMsgNotSaved));
    return path;
}

bool writeOrReport(const QString &path, const QByteArray &bytes)
{
    QString error;
    // On failure the writer's own error text comes first, then the "not saved" line, in one
    // message box.
    if (writeFileSafely(path, bytes, &error))
        return true;
    msgBox(error + QStringLiteral("\r\n") + QString::fromLatin1(ExportMsgNotSaved));
    return false;
}

// Paints `picture` at the top left of the printer's page, made smaller when the page is.
bool printPicture(QPrinter &printer, const QPixmap &picture)
{
    QPainter painter;
    // begin fails when the printer cannot be opened; nothing is painted and false goes back.
    if (!painter.begin(&printer))
        return false;
    const QRect page = painter.viewport();
    QSize size = picture.size();
    // Only a picture larger than the page in either direction is scaled, keeping its ratio:
    // 1600x900 on an 800x1000 page becomes 800x450. A smaller picture prints at its own size.
    if (size.width() > page.width() || size.height() > page.height())
        size = size.scaled(page.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(QPoint(0, 0), size), picture);
    // The result of end is returned, so a printer that fails while finishing still counts as a
    // failure.
    return painter.end();
}

} // namespace

bool recordCsvFeet(const QString &viewerUnits)
{
    // Only the two exact words count as a choice: "Feet" gives true and "metre" gives false.
    // Anything else, empty included, falls through to table Display.
    if (viewerUnits == QLatin1String("Feet") || viewerUnits == QLatin1String("metre"))
        return viewerUnits == QLatin1String("Feet");
    QString stored;
    // A failed read leaves stored empty, which means metres.
    skipOnError([&] { stored = displayTableUnits(app().db()); });
    return stored == QLatin1String("Feet");
}

void ExportDiveRecordCsv(const ExportSource &source)
{
    const QString path = askFile(RecordCsvFilter);
    if (path.isEmpty())
        return;
    // The row is set after the cancel check, so a cancelled export leaves the grid as it was.
    if (source.grid)
        source.grid->setRow(0);
    const bool feet = recordCsvFeet(source.viewerUnits);
    const QByteArray bytes = recordCsv(source.channels, source.channelsFeet, source.diveId, feet);
    if (writeOrReport(path, bytes))
        msgBox(QString::fromLatin1(RecordCsvSavedPrefix)
               + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

void ExportDan(const ExportSource &source, const std::function<QDateTime()> &now)
{
    const QString path = askFile(DanFilter);
    if (path.isEmpty())
        return;
    if (source.grid)
        source.grid->setRow(0);
    DanDive dive;
    QString readError;
    // An exception while reading the dive becomes the error of an empty DanFile, so it is reported
    // like a conversion error and no file is written.
    try {
        dive = danDiveFromLog(app().db(), source.diveId);
    } catch (const std::exception &e) {
        readError = QString::fromStdString(e.what());
    }
    const DanFile file = readError.isEmpty()
                             ? danDl7(dive, source.channels, source.channelsFeet, now())
                             : DanFile{QByteArray(), readError};
    if (!file.error.isEmpty()) {
        msgBox(file.error + QStringLiteral("\r\n") + QString::fromLatin1(ExportMsgNotSaved));
        return;
    }
    // Success shows no message; writeOrReport reports a failed write.
    writeOrReport(path, file.bytes);
}

void cmdsavegraph_Click(QWidget *window, QWidget *grid)
{
    // The grid is made visible before the cancel check, so it stays visible even when no printer
    // is chosen.
    const std::shared_ptr<QPrinter> printer = dialogs().printerDialog();
    if (grid)
        grid->setVisible(true);
    const auto fail = [&](const char *description) {
        window->repaint();
        if (grid)
            grid->setVisible(true);
        msgBox(QString::fromLatin1(description) + QString::fromLatin1(PrintMsgNotFound));
    };
    if (!printer) {
        fail(PrintMsgCancelled);
        return;
    }
    // The repaint before the grab makes the newly shown grid part of the picture.
    window->repaint();
    const bool printed = printPicture(*printer, window->grab());
    window->repaint();
    if (!printed)
        fail(PrintMsgFailed);
}

void mnuPrintspreadsheet_Click(QWidget *grid)
{
    const std::shared_ptr<QPrinter> printer = dialogs().printerDialog();
    // A cancel here ends silently, unlike the window print.
    if (!printer)
        return;
    if (!printPicture(*printer, grid->grab()))
        msgBox(QString::fromLatin1(PrintMsgFailed) + QString::fromLatin1(PrintMsgNotFound));
}

void mnuSpread_Click(const QAction *mnuSpread, QWidget *grid)
{
    grid->setVisible(mnuSpread->isChecked());
}

void mnuRD_Click(const QAction *mnuRD, const std::array<QWidget *, 3> &check15, QWidget *check13)
{
    // When marked, "TPM 0" and "Pamb" keep whatever visibility they had.
    if (mnuRD->isChecked()) {
        check15[1]->show();
        check15[2]->show();
    } else {
        for (QWidget *box : check15)
            box->hide();
        check13->hide();
    }
}

void cmdclose_Click()
{
    WindowRegistry &w = WindowRegistry::instance();
    // The viewer is unloaded before the dive list is shown.
    w.unload(QStringLiteral("rbinterface"));
    w.show(QStringLiteral("rbmain"));
}

void Command1_Click()
{
    WindowRegistry &w = WindowRegistry::instance();
    w.show(QStringLiteral("rbdetails"));
    // raise and activateWindow run only when the registry reports the form as loaded.
    if (Form *details = w.loadedForm(QStringLiteral("rbdetails"))) {
        details->raise();
        details->activateWindow();
    }
}

void cmdgas_Click()
{
    WindowRegistry::instance().unload(QStringLiteral("rbinterface"));
}

} // namespace marlune
