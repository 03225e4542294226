#include "settings/SettingsWindow.h"

#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "platform/Dialogs.h"
#include "platform/RawTextBox.h"
#include "settings/SettingsRecordFile.h"

#include <QFile>
#include <stdexcept>
#include <QVBoxLayout>

namespace marlune {

SettingsWindow::SettingsWindow() : Form(QString::fromLatin1(FormName))
{
    setWindowTitle(QStringLiteral("Setup + Gas"));
    resize(480, 320);
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < 2; ++i) {
        Text8[i] = new RawTextBox(this);
        Text8[i]->setObjectName(QStringLiteral("Text8_%1").arg(i));
        layout->addWidget(Text8[i]);
        Text8[i]->hide();
    }
}

void SettingsWindow::formUnload()
{
    // The closing hands the record to the link window's data box, which loads that window.
    WindowRegistry::instance().form(QStringLiteral("PC_Link_1"));
}

void SettingsWindow::showSettingsRecord(const QString &record)
{
    Text8[1]->setText(record);
}

void SettingsWindow::readSettingsRecord()
{
    int source = 1;
    mnuopensource(source);
}

void SettingsWindow::mnuopensource(int &Source)
{
    AppState &s = app();
    QString path;
    if (Source == 1) {
        path = programPath(QStringLiteral("gdatalastrec.mit"));
    } else {
        FileDialogRequest request;
        request.filter = QStringLiteral("Text Files (*.mit)|*.mit|All Files (*.*)|*.*");
        path = dialogs().openFile(request);
        if (path.isEmpty())
            return;
    }
    try {
        if (Source == 1)
            saveLastRecordFile(path, Text8[1]->text());
        Text8[0]->setText(QString());
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(("cannot read " + path).toStdString());
        const RecordReadBack record = readRecordBack(file.readAll());
        file.close();
        if (record.badEnd)
            msgBox(QStringLiteral("Bad File. Choose new file!"));
        Text8[0]->setText(record.text);
        if (record.wrongLength())
            msgBox(QStringLiteral("Bad file. Choose new file."));
        s.GasData = Text8[0]->text();
    } catch (const std::exception &) {
        // What was applied before the failure stays.
        msgBox(Source == 1 ? QStringLiteral("Error in file gdatalastrec.mit")
                           : QStringLiteral("Error in file. .mit file to gdatalast.mit"));
    }
}

} // namespace marlune
