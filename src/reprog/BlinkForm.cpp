/*
 * Builds the transfer warning: a 64×64 standard warning icon beside a bold label four points
 * larger than its default font, in a window that stays above other windows.
 */
#include "reprog/BlinkForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

namespace marlune {

BlinkForm::BlinkForm() : Form(QString::fromLatin1(FormName))
{
    setWindowTitle(QStringLiteral("!! DO NOT TURN OFF !!"));
    auto *layout = new QHBoxLayout(this);
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(64, 64));
    auto *label = new QLabel(QStringLiteral("DO NOT LET PC TURN OFF  WHILE REPGRAMMING"), this);
    label->setObjectName(QStringLiteral("Label1"));
    QFont font = label->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 4);
    label->setFont(font);
    layout->addWidget(picture);
    // Stretch 1 gives the label all the width the icon leaves.
    layout->addWidget(label, 1);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(520, 120);
}

} // namespace marlune
