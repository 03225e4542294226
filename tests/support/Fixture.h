#pragma once
// Test support: a fresh program folder for every case and the scripted dialog layer.

#include "platform/Dialogs.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace marlune::test {

// Dialogs with prepared answers. Every box shown is recorded; a box that no expectation matches
// fails the running test.
class ScriptedDialogs : public Dialogs {
public:
    // The next box whose whole text is `text` gets `answer`.
    void expectBox(const QString &text, MsgAnswer answer = MsgAnswer::Ok);
    // The next file dialog (open or save) returns `path` (empty: cancelled).
    void expectFile(const QString &path);
    // The next printer dialog is confirmed (a printer writing a PDF to `pdfPath`, by default
    // "printout.pdf" in the current folder) or cancelled.
    void expectPrinter(bool accept, const QString &pdfPath = QString());
    // From now on file dialogs are Qt's real ones (the program's own layer, QtDialogs), to be
    // answered through a ModalScript; boxes stay scripted. The requests are still recorded.
    void useRealFileDialogs();
    // The same for the printer dialog.
    void useRealPrinterDialog();

    MsgAnswer messageBox(const MsgBoxRequest &request) override;
    QString openFile(const FileDialogRequest &request) override;
    QString saveFile(const FileDialogRequest &request) override;
    std::shared_ptr<QPrinter> printerDialog() override;
    // From now on message boxes are Qt's own, each running its loop as in the program; they are
    // recorded in `boxes` and matched against no expectation: the test presses their buttons.
    void showRealBoxes() { m_realBoxes = true; }

    QList<MsgBoxRequest> boxes;            // every box shown, in order
    QList<FileDialogRequest> fileDialogs;  // every file dialog shown
    QStringList unexpected;                // what came without an expectation
    // Expectations not used yet.
    int pending() const { return m_boxes.size() + m_files.size() + m_printers.size(); }

private:
    QList<QPair<QString, MsgAnswer>> m_boxes;
    QStringList m_files;
    QList<QPair<bool, QString>> m_printers;
    bool m_realBoxes = false;
    bool m_realFiles = false;
    bool m_realPrinter = false;
};

// A fresh program folder (MARLUNE_HOME) laid out as on first start, a reset shared state, no
// windows, per-user settings in a file of this folder (QStandardPaths in test mode) and the
// scripted dialogs installed.
class ProgramFolder {
public:
    explicit ProgramFolder(bool layOut = true);
    ~ProgramFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    ScriptedDialogs &dialogs() { return *m_dialogs; }
    // Where this case's per-user settings are kept.
    QString userSettingsPath() const { return file(QStringLiteral("user-settings")); }

private:
    QTemporaryDir m_dir;
    ScriptedDialogs *m_dialogs = nullptr;
};

// A link planted under a name the program writes, pointing at a file outside the program
// folder: one holding OutsideBytes when `targetExists`, otherwise a name that does not exist yet.
class PlantedLink {
public:
    static constexpr char OutsideBytes[] = "not the program's";
    PlantedLink(const QString &path, bool targetExists);
    // After the program wrote under the name: the file outside is as it was (or still missing)
    // and the name holds a plain file. False, with the reason in `why`, otherwise.
    bool replaced(QString *why) const;

private:
    QTemporaryDir m_outside;
    QString m_path;
    QString m_target;
    bool m_targetExists;
    bool m_planted = false;
};

// Files of tests/data.
QString testData(const QString &name);

// Reads a whole file (empty when missing).
QByteArray readFile(const QString &path);
// Every file and folder under `folder` (by path relative to it) with its bytes and time of
// change: two equal snapshots mean nothing was written, made or removed.
QMap<QString, QByteArray> snapshot(const QString &folder);
bool writeFile(const QString &path, const QByteArray &bytes);

// A real 102 x 64 one-bit bitmap (1086 bytes), the logo converter's input: a frame and a diagonal.
QByteArray logoBitmap();

} // namespace marlune::test
