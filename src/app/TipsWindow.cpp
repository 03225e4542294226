/*
 * Shows the tips of TIPOFDAY.TXT in the program folder one at a time, in its own label and
 * mirrored in the main window's Label6. The tip list and the number of the tip shown live in the
 * shared AppState, so they outlive the window. formLoad clears the list and calls LoadTips, which
 * splits the file into tips and steps to the next one. The next and previous steps wrap the number
 * around the list before DisplayCurrentTip draws it. Each toggle of the check box writes the
 * start-up choice to the user settings at once.
 */
#include "app/TipsWindow.h"

#include "app/MainWindow.h"
#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "platform/Controls.h"
#include "platform/Helpers.h"
#include "platform/Guarded.h"
#include "platform/Pictures.h"
#include "platform/PlainFiles.h"
#include "platform/UserSettings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace marlune {

namespace {

const QString kTipsFile = QStringLiteral("TIPOFDAY.TXT");
// A longer tips file is taken for a missing one.
constexpr qint64 TipsFileMaxBytes = 16 * 1024 * 1024;

} // namespace

TipsWindow::TipsWindow() : Form(QString::fromLatin1(FormName))
{
    setWindowTitle(QStringLiteral("Tip of the Day"));
    auto *layout = new QVBoxLayout(this);
    auto *panel = new QHBoxLayout;
    Shape1 = new QLabel(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Image1 = new ClickLabel(QString(), this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The picture starts as grey placeholder text; formLoad replaces it only when FeatureFlag is 1
    // and the bitmap loads.
    Image1->setFixedSize(96, 96);
    Image1->setText(QStringLiteral("QK"));
    Image1->setAlignment(Qt::AlignCenter);
    setBackColor(Image1, colorFromBgr(0xC0C0C0));
    lblTipText = new ClickLabel(QString(), this);
    lblTipText->setObjectName(QStringLiteral("lblTipText"));
    lblTipText->setWordWrap(true);
    lblTipText->setMinimumSize(360, 120);
    lblTipText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    panel->addWidget(Image1, 0, Qt::AlignTop);
    panel->addWidget(lblTipText, 1);
    chkLoadTipsAtStartup = new QCheckBox(QStringLiteral("&Show Tips at Startup"), this);
    chkLoadTipsAtStartup->setObjectName(QStringLiteral("chkLoadTipsAtStartup"));
    chkLoadTipsAtStartup->setChecked(true);
    cmdNextTip = new QPushButton(QStringLiteral("&Next Tip"), this);
    cmdNextTip->setObjectName(QStringLiteral("cmdNextTip"));
    Command1 = new QPushButton(QStringLiteral("&Previous Tip"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkLoadTipsAtStartup);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(cmdNextTip);
    buttons->addWidget(cmdOK);
    layout->addLayout(panel);
    layout->addLayout(buttons);
    Shape1->hide();

    // The tip text and the picture act as further Next buttons.
    connectGuarded(lblTipText, &ClickLabel::clicked, this, &TipsWindow::DoNextTip);
    connectGuarded(Image1, &ClickLabel::clicked, this, &TipsWindow::DoNextTip);
    connectGuarded(cmdNextTip, &QPushButton::clicked, this, &TipsWindow::DoNextTip);
    connectGuarded(Command1, &QPushButton::clicked, this, &TipsWindow::DoPreviousTip);
    connectGuarded(cmdOK, &QPushButton::clicked, this, [this] { unloadMe(); });
    connectGuarded(chkLoadTipsAtStartup, &QCheckBox::toggled, this, &TipsWindow::chkLoadTipsAtStartup_Click);
}

void TipsWindow::formLoad()
{
    AppState &s = app();
    s.Tips.clear();
    // FeatureFlag 1 gives the connection-tips variant: its own title, and corvaqk2.bmp scaled into
    // the 96x96 box on white when that picture loads.
    if (s.FeatureFlag == 1) {
        setWindowTitle(QStringLiteral("Connection Tips"));
        const QPixmap picture = pictureFile(programPath(QStringLiteral("corvaqk2.bmp")));
        if (!picture.isNull()) {
            Image1->setPixmap(picture.scaled(Image1->size(), Qt::KeepAspectRatio));
        }
        setBackColor(Image1, colorFromBgr(0xFFFFFF));
    }
    // The stored choice is read before the box is checked: checking it may emit toggled, whose
    // handler stores the box's state.
    const int show = showTipsAtStartup();
    chkLoadTipsAtStartup->setChecked(true);
    // Without a readable tips file the label tells how to make one; the list stays empty, so Next
    // and Previous then draw nothing.
    if (!LoadTips(programPath(kTipsFile))) {
        lblTipText->setText(QStringLiteral("That the ") + kTipsFile + QStringLiteral(" file was not found? ")
                            + QStringLiteral("\r\n\r\nCreate a text file named ") + kTipsFile
                            + QStringLiteral(" using NotePad with 1 tip per line. ")
                            + QStringLiteral("Then place it in the same directory as the application. "));
    }
    // A stored 0 hides the window right after loading.
    if (show == 0)
        hide();
}

bool TipsWindow::LoadTips(const QString &path)
{
    // Only a regular file (a link to one counts), never waiting on what else stands there.
    QByteArray all;
    if (path.isEmpty() || readSmallFile(path, TipsFileMaxBytes, &all, true) != SmallFileRead::Read)
        return false;
    // Every line ended by CR LF or by CR is one tip; a last line without line end counts too.
    QStringList &tips = app().Tips;
    QByteArray line;
    // A lone LF also ends a tip, and empty lines stay as empty tips, each read as Latin-1:
    // "a\r\nb\n\nc" gives "a", "b", "" and "c".
    for (int i = 0; i < all.size(); ++i) {
        const char c = all.at(i);
        if (c == '\r' || c == '\n') {
            tips << QString::fromLatin1(line);
            line.clear();
            // CR followed by LF is one line end, so the LF is skipped instead of making an empty
            // tip.
            if (c == '\r' && i + 1 < all.size() && all.at(i + 1) == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.isEmpty())
        tips << QString::fromLatin1(line);
    // CurrentTip is not reset, so a reload shows the tip after the one shown last; on the first
    // load 0 becomes 1.
    DoNextTip();
    return true;
}

void TipsWindow::DoNextTip()
{
    AppState &s = app();
    s.CurrentTip += 1;
    // Past the last tip wraps to the first: with 3 tips, 3 becomes 4 and then 1. With no tips the
    // number settles at 1.
    if (s.CurrentTip > s.Tips.size())
        s.CurrentTip = 1;
    DisplayCurrentTip();
}

void TipsWindow::DoPreviousTip()
{
    AppState &s = app();
    s.CurrentTip -= 1;
    // Before the first wraps to the last: 1 becomes 0 and then the list size, 3 for 3 tips; with
    // no tips it stays 0.
    if (s.CurrentTip < 1)
        s.CurrentTip = int(s.Tips.size());
    DisplayCurrentTip();
}

void TipsWindow::DisplayCurrentTip()
{
    const AppState &s = app();
    if (s.Tips.isEmpty())
        return;
    // A number outside the list shows the nearest tip.
    const int n = qBound(1, s.CurrentTip, int(s.Tips.size()));
    const QString tip = s.Tips.at(n - 1);
    // The main window's label gets the same tip across separate lines, followed by a ">>>Next"
    // prompt.
    form<MainWindow>().Label6->setText(QStringLiteral("Tip %1:   \r\n").arg(n) + tip
                                       + QStringLiteral("\r\n\r\n>>>Next"));
    lblTipText->setText(QStringLiteral("Tip %1:   ").arg(n) + tip);
}

void TipsWindow::chkLoadTipsAtStartup_Click()
{
    // Kept as the text "1" or "0" for the next start.
    storeShowTipsAtStartup(chkLoadTipsAtStartup->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace marlune
