#include "platform/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

namespace marlune {

QString qtNameFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString label = parts.at(i).trimmed();
        QString patterns = parts.at(i + 1).trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A label that already shows its patterns ("Gas Files (*.mit)", or "*.mdb" alone) is
        // shown as it is; the dialog reads the patterns from its last parentheses.
        if (label == patterns || label.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')')))
            out << label;
        else
            out << QStringLiteral("%1 (%2)").arg(label, patterns);
    }
    if (out.isEmpty() && !filter.trimmed().isEmpty())
        out << filter.trimmed();
    return out.join(QStringLiteral(";;"));
}

QString filterSuffix(const QString &nameFilter)
{
    QString patterns = nameFilter.trimmed();
    if (patterns.endsWith(QLatin1Char(')'))) {
        const qsizetype open = patterns.lastIndexOf(QLatin1Char('('));
        if (open >= 0)
            patterns = patterns.mid(open + 1, patterns.size() - open - 2);
    }
    const QStringList list = patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (list.size() != 1 || !list.first().startsWith(QStringLiteral("*.")))
        return {};
    const QString suffix = list.first().mid(2);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    return plain.match(suffix).hasMatch() ? suffix : QString();
}

namespace {

// Qt's own file dialog on every desktop, so that the proposed name, the added extension and the
// question before replacing a file are the same wherever the program runs.
void prepareFileDialog(QFileDialog &dialog, const FileDialogRequest &request)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    const QString filters = qtNameFilter(request.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters.split(QStringLiteral(";;")));
    if (!request.initialFolder.isEmpty())
        dialog.setDirectory(request.initialFolder);
    // A name with a folder opens the dialog in that folder; a bare one in the initial folder.
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
}

QString chosenFile(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

} // namespace

MsgAnswer QtDialogs::messageBox(const MsgBoxRequest &request)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(request.title.isEmpty() ? QStringLiteral("Marlune") : request.title);
    QString text = request.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(text);
    switch (request.icon) {
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::None: break;
    }
    switch (request.buttons) {
    case MsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(request.defaultNo ? QMessageBox::No : QMessageBox::Yes);
        break;
    case MsgButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(request.defaultNo ? QMessageBox::Cancel : QMessageBox::Ok);
        break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(request.defaultNo ? QMessageBox::No : QMessageBox::Yes);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Ok: return MsgAnswer::Ok;
    default: return request.buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
    }
}

QString QtDialogs::openFile(const FileDialogRequest &request)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    prepareFileDialog(dialog, request);
    return chosenFile(dialog);
}

QString QtDialogs::saveFile(const FileDialogRequest &request)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    prepareFileDialog(dialog, request);
    // A name typed without an extension gets the one of the filter chosen, as desktop save
    // dialogs do; the dialog asks before replacing the file under that full name.
    dialog.setDefaultSuffix(filterSuffix(dialog.selectedNameFilter()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString &filter) { dialog.setDefaultSuffix(filterSuffix(filter)); });
    return chosenFile(dialog);
}

std::shared_ptr<QPrinter> QtDialogs::printerDialog()
{
    auto printer = std::make_shared<QPrinter>();
    QPrintDialog dialog(printer.get(), QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return printer;
}

} // namespace marlune
