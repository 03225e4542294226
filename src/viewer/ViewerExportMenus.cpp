// The viewer's commands of its exports, prints and hand-offs: the "&Dive" and "&View" menus, the
// hidden "&RnD" menu and the row of buttons, each wired to its reaction.

#include "viewer/ViewerWindow.h"
#include "platform/Guarded.h"

#include "common/AppState.h"
#include "platform/Grid.h"
#include "viewer/ViewerExports.h"
#include "viewer/ViewerState.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace marlune {

namespace {

ExportSource exportSource()
{
    const ViewerState &v = viewerState();
    return ExportSource{v.channels, app().DisplayUnits == QLatin1String("Feet"),
                        app().CurrentDiveID, v.ViewerUnits};
}

} // namespace

void wireViewerExports(ViewerWindow &w)
{
    QMenu *mnudive = w.menuBar->addMenu(QStringLiteral("&Dive"));
    mnudive->setObjectName(QStringLiteral("mnudive"));
    const auto item = [&](QMenu *menu, const char *name, const QString &caption,
                          std::function<void()> reaction) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connectGuarded(a, &QAction::triggered, &w, [reaction] { reaction(); });
        return a;
    };
    item(mnudive, "mnudivesavecsv", QStringLiteral("Save &Csv"), [] { ExportDiveRecordCsv(exportSource()); });
    item(mnudive, "mnudivedan", QStringLiteral("&DAN"), [] { ExportDan(exportSource()); });
    item(mnudive, "mnudiveprint", QStringLiteral("&Print Screen"),
         [&w] { cmdsavegraph_Click(&w, w.MSFlexGrid1); });
    item(mnudive, "mnuPrintspreadsheet", QStringLiteral("Print &Spreadsheet"),
         [&w] { mnuPrintspreadsheet_Click(w.MSFlexGrid1); });
    item(mnudive, "mnudiveinfo", QStringLiteral("&Dive Details"), [] { Command1_Click(); });
    item(mnudive, "mnudiveexit", QStringLiteral("&Exit"), [] { cmdclose_Click(); });

    QMenu *mnuView = w.menuBar->addMenu(QStringLiteral("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    QAction *mnuSpread = mnuView->addAction(QStringLiteral("&Spreadsheet"));
    mnuSpread->setObjectName(QStringLiteral("mnuSpread"));
    mnuSpread->setCheckable(true);
    connectGuarded(mnuSpread, &QAction::triggered, &w,
                     [&w, mnuSpread] { mnuSpread_Click(mnuSpread, w.MSFlexGrid1); });

    // The test menu: hidden, never shown.
    QMenu *mnuRDList = w.menuBar->addMenu(QStringLiteral("&RnD"));
    mnuRDList->setObjectName(QStringLiteral("mnuRDList"));
    mnuRDList->menuAction()->setVisible(false);
    QAction *mnuRD = mnuRDList->addAction(QStringLiteral("RnD"));
    mnuRD->setObjectName(QStringLiteral("mnuRD"));
    mnuRD->setCheckable(true);
    connectGuarded(mnuRD, &QAction::triggered, &w, [&w, mnuRD] {
        mnuRD_Click(mnuRD, {w.Check15[0], w.Check15[1], w.Check15[2]}, w.Check[13]);
    });

    auto *row = new QHBoxLayout;
    const auto button = [&](const char *name, const QString &caption, std::function<void()> reaction,
                            const QString &tip = QString()) {
        auto *b = new QPushButton(caption, &w);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        connectGuarded(b, &QPushButton::clicked, &w, [reaction] { reaction(); });
        row->addWidget(b);
        return b;
    };
    button("cmdclose", QStringLiteral("Dive List"), [] { cmdclose_Click(); });
    button("Command1", QStringLiteral("INFO"), [] { Command1_Click(); });
    button("cmdgas", QStringLiteral("Gas"), [] { cmdgas_Click(); });
    button("Cmdtissue", QStringLiteral("Tissue"), [] { cmdgas_Click(); })->hide();
    button("cmdSave", QStringLiteral("Save Csv"), [] { ExportDiveRecordCsv(exportSource()); });
    button("Command4", QStringLiteral("DAN"), [] { ExportDan(exportSource()); },
           QStringLiteral("Converts data to DAN format"));
    button("cmdsavegraph", QStringLiteral("p"), [&w] { cmdsavegraph_Click(&w, w.MSFlexGrid1); });
    row->addStretch();
    if (auto *outer = qobject_cast<QBoxLayout *>(w.layout()))
        outer->insertLayout(0, row);
}

} // namespace marlune
