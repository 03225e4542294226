#include "app/ImportRun.h"

#include "app/ImportFrame.h"
#include "app/MainWindow.h"
#include "common/AppState.h"
#include "divelog/DiveListWindow.h"
#include "platform/Database.h"
#include "platform/Controls.h"
#include "platform/Helpers.h"
#include "platform/Guarded.h"
#include "platform/Yield.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace marlune {

namespace {

// The main window's side of a run. The window is held weakly: it may be unloaded while the
// importer yields (closed, or the reprogramming window took over), and then its controls are
// simply no longer updated and the run ends after the file in hand, as after its stop button.
class MainWindowImportHost : public ImportHost {
public:
    void setWindow(MainWindow *w) { m_w = w; }

    void beginCall() override
    {
        if (!m_w)
            return;
        m_w->Picture9->hide();
        m_w->Command4->hide();
        m_w->Frame2->show();
    }

    QStringList listDiveFiles(const QString &folder) override
    {
        if (!m_w)
            return {};
        m_w->pointFileList(folder, QStringLiteral("*.txt"));
        return m_w->fileListNames();
    }

    void noFiles() override
    {
        if (!m_w)
            return;
        setBackColor(m_w->Command4, colorFromBgr(0x0000FF));
        m_w->Command4->hide();
        m_w->Frame2->hide();
    }

    void addToList(const QString &name) override
    {
        if (m_w)
            m_w->List1->addItem(name);
    }

    void showTotals(int files, qint64 totalSize) override
    {
        if (!m_w)
            return;
        m_w->Frame2->lbltotalfiles->setText(QString::number(files));
        m_w->Frame2->lbltotalsizes->setText(QString::number(totalSize));
    }

    void importStarting() override
    {
        m_mainRowsBefore = mainRowCount();
        m_listReloaded = false;
        if (!m_w)
            return;
        showForm<MainWindow>();
        m_w->repaint();
        m_w->Timer4->stop();
        setBusyCursor(true);
        m_w->LastNewFileCount = 999;
        m_stop = connectGuarded(m_w->Frame2, &ImportFrame::stopRequested, m_w->Frame2,
                                [] { mainImporter().requestStop(); });
    }

    void fileStarting(int k, const QString &name) override
    {
        if (!m_w)
            return;
        m_w->File1->setCurrentRow(k - 1);
        m_w->Frame2->lblcurrentfile->setText(QString::number(k));
        m_w->Frame2->lblprogress->setText(QStringLiteral("System processing : ") + name);
        // Painted at the run's next yield, which comes by time: a repaint here for every file
        // would cost more than the file's import and show nothing sooner.
        m_w->update();
    }

    void showStopButton(bool shown) override
    {
        if (m_w)
            m_w->Frame2->stopimport->setVisible(shown);
    }

    void yieldEvents() override
    {
        marlune::yieldEvents();
        if (!m_w)
            mainImporter().requestStop();
    }

    void setAccumulator(const QByteArray &text) override
    {
        if (m_w)
            m_w->Text1->setText(QString::fromLatin1(text));
    }

    void clearProgress() override
    {
        if (m_w)
            m_w->Frame2->lblprogress->clear();
    }

    void showResults() override
    {
        if (!m_w)
            return;
        m_w->lbltotaldive->show();
        m_w->mnucurrentmain_Click();
        m_listReloaded = true;
    }

    void leaveImport() override
    {
        setBusyCursor(false);
        QObject::disconnect(m_stop);
        reloadDiveList();
        if (!m_w)
            return;
        m_w->Frame2->hide();
        m_w->Frame2->stopimport->hide();
    }

private:
    // The number of main rows; -1 when the log cannot be read.
    static qint64 mainRowCount()
    {
        try {
            Recordset count;
            count.open(app().db(), QStringLiteral("SELECT COUNT(*) FROM main"));
            return count.value(0).toLongLong();
        } catch (const DbError &) {
            return -1;
        }
    }

    // A run that stored dives and did not reload the dive list itself (it ended early) lists
    // them in a loaded dive list, which stays as visible or hidden as it was. The importer
    // only adds main rows, so a larger count means dives were stored.
    void reloadDiveList()
    {
        if (m_listReloaded || m_mainRowsBefore < 0)
            return;
        auto *list = static_cast<DiveListWindow *>(
            WindowRegistry::instance().loadedForm(QString::fromLatin1(DiveListWindow::FormName)));
        if (list && mainRowCount() > m_mainRowsBefore)
            list->ReloadDiveList();
    }

    LoadedPointer<MainWindow> m_w;
    qint64 m_mainRowsBefore = -1;
    bool m_listReloaded = false;
    QMetaObject::Connection m_stop;
};

MainWindowImportHost &host()
{
    static MainWindowImportHost h;
    return h;
}

} // namespace

Importer &mainImporter()
{
    static Importer importer(host());
    return importer;
}

void runImport(MainWindow &w)
{
    // A call while a run is going on does nothing, and must not touch the running host.
    if (!app().ImportRunning)
        host().setWindow(&w);
    mainImporter().run();
}

} // namespace marlune
