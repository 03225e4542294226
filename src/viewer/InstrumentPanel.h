#pragma once
// The viewer's instrument panel as a widget group: the readouts of the current point, the alarm
// and mark boxes, the seven bar columns, the covers over missing channels and the two tissue
// figures. Controls carry their names as object names (`Lbldepth`, `Frame4_1`, `Shape12`).
// It shows what `panelValues` works out; it decides nothing itself.

#include "viewer/PanelValues.h"

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QFrame;
class QPlainTextEdit;

namespace marlune {

class PanelBarView;

class InstrumentPanel : public QWidget {
    Q_OBJECT
public:
    explicit InstrumentPanel(QWidget *parent = nullptr);

    // Shows a row's values; readouts the row leaves alone keep their text.
    void apply(const PanelValues &values);
    // The covers Frame4(0..5): shown at design, taken away by the reader and the panel.
    void setCoverHidden(int index, bool hidden);
    bool coverHidden(int index) const;

    PanelBarView *barView(PanelBar bar) const { return m_bars[int(bar)]; }
    QLabel *label(const char *name) const;
    QPlainTextEdit *alarmBox() const { return m_alarm; }
    QLineEdit *markBox() const { return m_mark; }
    QLineEdit *ceilingPercentBox() const { return m_text7; }
    QLineEdit *tissueBox(int index) const { return m_text9[index]; }

private:
    QLabel *addLabel(const char *name, const QString &text, int left, int top, int width);

    std::array<PanelBarView *, PanelBarCount> m_bars{};
    std::array<QFrame *, 6> m_covers{};
    QPlainTextEdit *m_alarm = nullptr;
    QLineEdit *m_mark = nullptr;
    QLineEdit *m_text7 = nullptr;
    std::array<QLineEdit *, 2> m_text9{};
};

} // namespace marlune
