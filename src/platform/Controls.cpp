/*
 * Small widget helpers: a label that emits click signals, an application-wide busy cursor tracked
 * by one flag, conversions between colours and packed blue-green-red integers, palette-based
 * colouring, and file-list filling. The busy flag makes a repeated call with the same state do
 * nothing, so this code never stacks a second override cursor.
 */
#include "platform/Controls.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>

namespace marlune {

ClickLabel::ClickLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A click counts only when the release lands inside the label, so dragging off it before
    // releasing cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
    QLabel::mouseDoubleClickEvent(event);
}

namespace {
bool g_busy = false;
}

void setBusyCursor(bool busy)
{
    if (busy == g_busy)
        return;
    g_busy = busy;
    // Turning busy off unwinds every override cursor on the stack, including any set elsewhere,
    // not only the one set here.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
}

bool busyCursorShown()
{
    return g_busy;
}

QColor colorFromBgr(unsigned int bgr)
{
    // Red sits in the low byte: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

unsigned int bgrFromColor(const QColor &color)
{
    return unsigned(color.red()) | (unsigned(color.green()) << 8) | (unsigned(color.blue()) << 16);
}

QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

void setBackColor(QWidget *widget, const QColor &color)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, color);
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::Button, color);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

void setForeColor(QWidget *widget, const QColor &color)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::ButtonText, color);
    widget->setPalette(p);
}

QColor backColor(const QWidget *widget)
{
    return widget->palette().color(QPalette::Window);
}

bool shown(const QWidget *control)
{
    const QWidget *parent = control->parentWidget();
    // Visibility is checked relative to the parent, so a control counts as shown even while its
    // window is hidden.
    return parent ? control->isVisibleTo(parent) : control->isVisible();
}

void setTextFromStart(QLineEdit *box, const QString &text)
{
    box->setText(text);
    box->setCursorPosition(0);
}

void pointFileList(QListWidget *list, const QString &folder, const QString &pattern)
{
    list->clear();
    list->addItems(QDir(folder).entryList({pattern}, QDir::Files, QDir::Name | QDir::IgnoreCase));
}

QStringList fileListNames(const QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

} // namespace marlune
