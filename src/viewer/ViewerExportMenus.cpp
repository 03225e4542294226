// The viewer's commands of its exports, prints and hand-offs: the "&Dive" and "&View" menus, the
// hidden "&RnD" menu and the command frame of buttons and pictures, each wired to its reaction.

#include "viewer/ViewerWindow.h"
#include "platform/Guarded.h"

#include "common/AppState.h"
#include "platform/Controls.h"
#include "platform/Grid.h"
#include "viewer/Capture.h"
#include "viewer/ViewerExports.h"
#include "viewer/ViewerState.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>

namespace marlune {

namespace {

// The channels in the units the loading read them in, whatever the shared units word says now
// (another window may have changed it since).
ExportSource exportSource(const ViewerWindow &w)
{
    // channels is bound by reference to the shared viewer state. The dive ID and units are read at
    // each call, so an export triggered later sees the state as it is then.
    const ViewerState &v = viewerState();
    return ExportSource{v.channels, w.channelsFeet(), app().CurrentDiveID, v.ViewerUnits,
                        w.MSFlexGrid1};
}

// A small picture button: a rounded tile with a short word on it.
ClickLabel *picture(QWidget *parent, const char *name, const char *word, const QColor &tile,
                    const QString &tooltip)
{
    // The 38 by 26 tile starts at (1,1), leaving a pixel on each side so the 1.2-wide outline is
    // not clipped.
    QPixmap pm(40, 28);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(40, 40, 40), 1.2));
        p.setBrush(tile);
        p.drawRoundedRect(QRectF(1, 1, 38, 26), 4, 4);
        QFont f = p.font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(1, 1, 38, 26), Qt::AlignCenter, QString::fromLatin1(word));
    }
    // The label carries only the picture; the caller connects its clicked signal.
    auto *label = new ClickLabel(QString(), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setPixmap(pm);
    label->setToolTip(tooltip);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// Returns null when no descendant action has that name, and every caller checks for it.
QAction *action(const ViewerWindow &w, const char *name)
{
    return w.findChild<QAction *>(QString::fromLatin1(name));
}

} // namespace

void wireViewerExports(ViewerWindow &w)
{
    // Every item gets an object name so loadViewerExports can find it later with findChild.
    QMenu *mnudive = w.menuBar->addMenu(QStringLiteral("&Dive"));
    mnudive->setObjectName(QStringLiteral("mnudive"));
    const auto item = [&](QMenu *menu, const char *name, const QString &caption,
                          std::function<void()> reaction) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connectGuarded(a, &QAction::triggered, &w, [reaction] { reaction(); });
        return a;
    };
    // These three reactions are shared by menu items, buttons and pictures. exportSource runs at
    // click time, not at wiring time.
    const auto saveCsv = [&w] { ExportDiveRecordCsv(exportSource(w)); };
    const auto dan = [&w] { ExportDan(exportSource(w)); };
    const auto print = [&w] { cmdsavegraph_Click(&w, w.MSFlexGrid1); };
    // Offered by the loading.
    item(mnudive, "mnudivesavecsv", QStringLiteral("Save &Csv"), saveCsv)->setEnabled(false);
    item(mnudive, "mnudivedan", QStringLiteral("&DAN"), dan);
    item(mnudive, "mnudiveprint", QStringLiteral("&Print Screen"), print);
    item(mnudive, "mnuPrintspreadsheet", QStringLiteral("Print &Spreadsheet"),
         [&w] { mnuPrintspreadsheet_Click(w.MSFlexGrid1); });
    // "ScrSave": the viewer's picture in jpg, as its closing leaves it.
    item(mnudive, "mnuScrSave", QStringLiteral("ScrSave"), [] { captureAndUnload(0); });
    item(mnudive, "mnudiveinfo", QStringLiteral("&Dive Details"), [] { Command1_Click(); });
    item(mnudive, "mnudiveexit", QStringLiteral("&Exit"), [] { cmdclose_Click(); });

    QMenu *mnuView = w.menuBar->addMenu(QStringLiteral("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    // The menu's own action carries the name too, because loadViewerExports looks up "mnuView" as
    // a QAction to enable it; the QMenu with that name is not a QAction.
    mnuView->menuAction()->setObjectName(QStringLiteral("mnuView"));
    mnuView->menuAction()->setEnabled(false);   // offered by the loading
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
        // The three TPM boxes and Check[13] ("Pamb") are read from the window at each trigger.
        mnuRD_Click(mnuRD, {w.Check15[0], w.Check15[1], w.Check15[2]}, w.Check[13]);
    });

    auto *Frame1 = new QFrame(&w);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *row = new QHBoxLayout(Frame1);
    // The only margin is 2 pixels above, separating the frame from the menu bar.
    row->setContentsMargins(0, 2, 0, 0);
    const auto button = [&](const char *name, const QString &caption, std::function<void()> reaction,
                            const QString &tip = QString()) {
        auto *b = new QPushButton(caption, Frame1);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        connectGuarded(b, &QPushButton::clicked, &w, [reaction] { reaction(); });
        row->addWidget(b);
        return b;
    };
    button("cmdclose", QStringLiteral("Dive List"), [] { cmdclose_Click(); });
    button("Command1", QStringLiteral("INFO"), [] { Command1_Click(); });
    button("cmdgas", QStringLiteral("Gas"), [] { cmdgas_Click(); });
    // "Tissue" runs the same reaction as "Gas" and is hidden at once.
    button("Cmdtissue", QStringLiteral("Tissue"), [] { cmdgas_Click(); })->hide();
    button("cmdSave", QStringLiteral("Save Csv"), saveCsv);
    button("Command4", QStringLiteral("DAN"), dan, QStringLiteral("Converts data to DAN format"));
    button("cmdsavegraph", QStringLiteral("p"), print);

    // The pictures repeat the commands of the buttons and menu items.
    row->addSpacing(12);
    const auto pictureButton = [&](const char *name, const char *word, const QColor &tile,
                                   const char *tip, std::function<void()> reaction) {
        ClickLabel *p = picture(Frame1, name, word, tile, QString::fromLatin1(tip));
        connectGuarded(p, &ClickLabel::clicked, &w, [reaction] { reaction(); });
        row->addWidget(p);
        return p;
    };
    pictureButton("Picture4", "List", QColor(90, 90, 90), "Dive List", [] { cmdclose_Click(); });
    pictureButton("Picture5", "INFO", QColor(0, 90, 170), "Dive Details", [] { Command1_Click(); });
    // "Save as CSV" starts hidden; loadViewerExports shows it only when featureFlag is 1.
    pictureButton("Picture2", "CSV", QColor(0, 130, 60), "Save as CSV", saveCsv)->hide();
    pictureButton("Picture11", "DAN", QColor(170, 60, 0), "Converts data to DAN format", dan);
    pictureButton("Picture3", "Print", QColor(80, 60, 140), "Print Screen", print);
    row->addStretch();
    // The frame is put at the top only when the window's layout is a box layout; otherwise it
    // stays a child with no place in a layout.
    if (auto *outer = qobject_cast<QBoxLayout *>(w.layout()))
        outer->insertWidget(0, Frame1);
}

void loadViewerExports(ViewerWindow &w, int featureFlag)
{
    // Only the value 1 offers the CSV commands. Any other value leaves them as they already are,
    // which after wiring means hidden or unavailable.
    if (featureFlag == 1) {
        if (auto *p = w.findChild<ClickLabel *>(QStringLiteral("Picture2")))
            p->show();
        // The View menu is enabled through its menu action, which carries the name "mnuView".
        if (QAction *a = action(w, "mnuView"))
            a->setEnabled(true);
        if (QAction *a = action(w, "mnudivesavecsv"))
            a->setEnabled(true);
    }
    // setChecked does not emit triggered, so this unmarking does not call mnuSpread_Click, and the
    // grid's visibility is left alone.
    if (QAction *a = action(w, "mnuSpread"))
        a->setChecked(false);
    // The frame is shown on every loading, whatever the flag.
    if (auto *f = w.findChild<QFrame *>(QStringLiteral("Frame1")))
        f->show();
}

} // namespace marlune
