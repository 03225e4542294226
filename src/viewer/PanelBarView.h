#pragma once
// One bar column of the instrument panel: a dark background and 14 coloured segments stacked
// from the bottom, each lit or dark. Drawn from the panel's data; it keeps no rules of its own.

#include "viewer/PanelValues.h"

#include <QWidget>

namespace marlune {

class PanelBarView : public QWidget {
    Q_OBJECT
public:
    // Design size of a column: the background's 1695 twips high; segment k stands
    // 1560 - 120 k twips below its top, 135 twips high.
    static constexpr int DesignHeightTwips = 1695;

    explicit PanelBarView(PanelBar bar, QWidget *parent = nullptr);

    PanelBar bar() const { return m_bar; }
    const BarSegments &segments() const { return m_segments; }
    void setSegments(const BarSegments &segments);
    // The background shape behind the column (Shape8).
    bool backgroundShown() const { return m_backgroundShown; }
    void setBackgroundShown(bool shown);
    // Applies a bar update of the panel: the segments, and the background when it shows it.
    void apply(const BarUpdate &update);

    // The colour a segment shows, or an invalid colour when it is dark.
    QColor segmentColour(int k) const;
    // A segment's rectangle in the widget.
    QRect segmentRect(int k) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PanelBar m_bar;
    BarSegments m_segments;
    bool m_backgroundShown = true;
};

} // namespace marlune
