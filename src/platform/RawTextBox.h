#pragma once
// A multi-line text box that keeps its text exactly as it was set: received serial text holds
// CR, LF and other control characters, which an editor's own document would rewrite. The box
// shows the text while it is visible; what the user types replaces it.

#include <QPlainTextEdit>

namespace marlune {

class RawTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit RawTextBox(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshView();

    QString m_text;
    bool m_viewStale = false;
    bool m_setting = false;
};

} // namespace marlune
