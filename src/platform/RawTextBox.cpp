#include "platform/RawTextBox.h"
#include "platform/Guarded.h"

namespace marlune {

RawTextBox::RawTextBox(QWidget *parent) : QPlainTextEdit(parent)
{
    connectGuarded(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_setting)
            m_text = toPlainText();
    });
}

void RawTextBox::setText(const QString &text)
{
    if (text == m_text && !m_viewStale)
        return;
    m_text = text;
    m_viewStale = true;
    // A hidden box is redrawn when it is shown: the receive view changes twice a second.
    if (isVisible())
        refreshView();
}

void RawTextBox::showEvent(QShowEvent *event)
{
    QPlainTextEdit::showEvent(event);
    if (m_viewStale)
        refreshView();
}

void RawTextBox::refreshView()
{
    m_setting = true;
    setPlainText(m_text);
    m_setting = false;
    m_viewStale = false;
}

} // namespace marlune
