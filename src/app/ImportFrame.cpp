/*
 * Builds the import progress frame and its stop button. It holds labels for the file count, sizes,
 * minutes remaining, progress text and percentage, plus a progress bar. The frame starts hidden,
 * and so does the stop button; a click on that button emits stopRequested.
 */
#include "app/ImportFrame.h"
#include "platform/Guarded.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace marlune {

ImportFrame::ImportFrame(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Frame2"));
    setFrameShape(QFrame::Box);

    // Creates the label, stores it in the given member and gives it an object name, then returns
    // it so it can go straight into a layout.
    auto named = [this](QLabel *&label, const char *name, const QString &text = QString()) {
        label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    // Fixed captions, kept in no member.
    auto plain = [this](const QString &text) { return new QLabel(text, this); };

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(plain(QStringLiteral("Database being updated. Please wait.....")));

    auto *rows = new QGridLayout;
    rows->addWidget(named(lblcurrentfile, "lblcurrentfile"), 0, 0);
    rows->addWidget(plain(QStringLiteral("of")), 0, 1);
    rows->addWidget(named(lbltotalfiles, "lbltotalfiles"), 0, 2);
    rows->addWidget(plain(QStringLiteral("file(s)")), 0, 3);
    // Starts at "1"; the other value labels start empty.
    rows->addWidget(named(lblcurrentsizes, "lblcurrentsizes", QStringLiteral("1")), 1, 0);
    rows->addWidget(plain(QStringLiteral("of")), 1, 1);
    rows->addWidget(named(lbltotalsizes, "lbltotalsizes"), 1, 2);
    rows->addWidget(named(lblreminutes, "lblreminutes"), 2, 0);
    // The caption spans columns 1 to 3, beside the minutes value.
    rows->addWidget(plain(QStringLiteral("minutes remaining")), 2, 1, 1, 3);
    layout->addLayout(rows);

    auto *progress = new QHBoxLayout;
    progress->addWidget(named(lblprogress, "lblprogress"), 1);
    progress->addWidget(named(lblpercentage, "lblpercentage"));
    layout->addLayout(progress);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The bar starts at 0.
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);

    layout->addWidget(plain(QStringLiteral("DO NOT HIT OTHER KEYS OR TERMINATE PROGRAM")));

    stopimport = new QPushButton(QStringLiteral("stop import"), this);
    stopimport->setObjectName(QStringLiteral("stopimport"));
    stopimport->setToolTip(QStringLiteral("Click to abort importing dives after current one finishes"));
    // Hidden from the start, like the frame itself.
    stopimport->hide();
    layout->addWidget(stopimport);
    // The click goes through connectGuarded to stopimport_Click, which only emits stopRequested.
    connectGuarded(stopimport, &QPushButton::clicked, this, [this] { stopimport_Click(); });

    hide();
}

} // namespace marlune
