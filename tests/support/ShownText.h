#pragma once

#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QString>

namespace test {

// Whether a line edit draws its text from the first character: the left part of its picture is
// the same as that of a box of its kind, size, font and colours that holds only the text's first
// characters, which fit in it unscrolled. The part compared ends before the last of those
// characters, so a glyph that follows it in the real box does not reach it. Empty when the box
// draws its start, else what is wrong. The text must be wider than the box, or the check would
// show nothing.
inline QString drawnFromStart(QLineEdit *box)
{
    const QString text = box->text();
    const QFontMetrics fm = box->fontMetrics();
    const QString name = box->objectName();
    if (fm.horizontalAdvance(text) <= box->width())
        return QStringLiteral("%1: \"%2\" fits its box %3 wide; the check needs a wider text")
            .arg(name, text)
            .arg(box->width());
    // The longest start that fits with room for the frame and the margins.
    qsizetype n = text.size();
    while (n > 1 && fm.horizontalAdvance(text.left(n)) + 16 > box->width())
        --n;
    if (n < 3)
        return QStringLiteral("%1: a box %2 wide is too narrow to check").arg(name).arg(box->width());

    // Beside the box, hidden, so that it is drawn in the same window state.
    QLineEdit start(box->parentWidget());
    start.setFont(box->font());
    start.setFrame(box->hasFrame());
    start.setAlignment(box->alignment());
    start.setTextMargins(box->textMargins());
    start.setReadOnly(box->isReadOnly());
    start.setPalette(box->palette());
    start.resize(box->size());
    start.setText(text.left(n));
    const int width = fm.horizontalAdvance(text.left(n - 1));
    const QImage expected =
        start.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(0, 0, width, box->height());
    const QImage shown =
        box->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(0, 0, width, box->height());
    if (shown != expected)
        return QStringLiteral("%1 (%2 pixels wide) does not draw \"%3\" from its start \"%4\"")
            .arg(name)
            .arg(box->width())
            .arg(text, text.left(n - 1));
    return QString();
}

} // namespace test
