#pragma once
// Small controls the windows lean on: labels and pictures that take clicks and double clicks,
// and the busy mouse pointer.

#include "platform/Dialogs.h"

#include <QLabel>

class QLineEdit;
class QListWidget;

namespace marlune {

// A label (or picture, with a pixmap) with click and double-click reactions.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(const QString &text = QString(), QWidget *parent = nullptr);
signals:
    void clicked();
    void doubleClicked();
protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

// The hourglass pointer: set and reset, not a stack, as the windows use it.
void setBusyCursor(bool busy);
bool busyCursorShown();

// Colours as &HBBGGRR values.
QColor colorFromBgr(unsigned int bgr);
unsigned int bgrFromColor(const QColor &color);
QColor rgb(int r, int g, int b);

// Sets a widget's background (and optionally text) colour.
void setBackColor(QWidget *widget, const QColor &color);
void setForeColor(QWidget *widget, const QColor &color);
QColor backColor(const QWidget *widget);

// Whether a control is set visible: true even while its window is hidden, where isVisible()
// would say false.
bool shown(const QWidget *control);

// Sets the text of a box that shows a value the code sets, shown from its first character as a
// grid cell shows its value. QLineEdit::setText leaves the cursor after the last character, which
// scrolls a text wider than the box to its end: a long figure showed only its last digits.
void setTextFromStart(QLineEdit *box, const QString &text);

// The file list control: lists the files of `folder` matching `pattern` into `list`, sorted by
// name without regard to case; and the names it holds.
void pointFileList(QListWidget *list, const QString &folder, const QString &pattern);
QStringList fileListNames(const QListWidget *list);

// A control given its object name, which the tests and the window's code find it by.
template <class T> T *named(T *control, const QString &name)
{
    control->setObjectName(name);
    return control;
}

// The object name of element `index` of a control array: "Text16_2".
inline QString indexed(const char *name, int index)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index);
}

} // namespace marlune
