#pragma once
// The main window's import progress frame `Frame2` and its stop button.

#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;

namespace marlune {

class ImportFrame : public QFrame {
    Q_OBJECT
public:
    explicit ImportFrame(QWidget *parent = nullptr);

    QLabel *lblcurrentfile = nullptr;
    QLabel *lbltotalfiles = nullptr;
    QLabel *lblcurrentsizes = nullptr;
    QLabel *lbltotalsizes = nullptr;
    QLabel *lblreminutes = nullptr;
    QLabel *lblprogress = nullptr;
    QLabel *lblpercentage = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *stopimport = nullptr;

    // The stop button's click: asks the running import to stop after the file it is scanning.
    void stopimport_Click() { emit stopRequested(); }

signals:
    void stopRequested();
};

} // namespace marlune
