#pragma once
// The reprogramming window's instrument keys and its command panel `Frame1` ("Command"): the
// option buttons that fill the command fields "Send to QK" and "Send File/Text" read, "Get Dive",
// "Store Dive Text", "Convert Logo" with its bitmap list, and "Special". The panel owns no port:
// it writes through the window's writer and reaches the window's receive box, image box and
// phase through the small callbacks of `Host`.

#include "reprog/ReprogKeys.h"

#include <QByteArray>
#include <QWidget>
#include <array>
#include <functional>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

namespace marlune {

class ReprogCommandPanel : public QWidget {
    Q_OBJECT
public:
    // What the panel needs of the window. A callback left empty does nothing (reads give "").
    struct Host {
        std::function<QString()> receivedText;               // the receive box `Text4`
        std::function<void(const QString &)> setReceivedText;
        std::function<void()> keyStarting;     // a key begins: the progress bar back to 0
        std::function<void()> keyDone;         // a key ended: the reprogramming phase back to 0
        std::function<void()> diveRequested;   // "Get Dive": dive capture on, normal reading off
        std::function<void(ImageBoxEffect)> optionImageBox;  // an option's effect on `Text5`
        std::function<void()> sendCommand;     // "Send Command" (the window's send)
        std::function<void()> sendFileText;    // "Send File/Text" (the window's send)
    };

    ReprogCommandPanel(std::function<bool(const QByteArray &)> send, Host host,
                       QWidget *parent = nullptr);

    // Disables the whole panel and the keys while the window transfers an image, so that no
    // key or command writes into the image stream.
    void setBusy(bool busy);
    bool busy() const { return m_busy; }

    // The chosen option's index.
    int chosenOption() const { return m_option; }

    void Option1_Click(int index);
    void SendCh_Click(int index);
    void Command1_Click();   // "Get Dive"
    void Command3_Click();   // "Store Dive Text"
    void Command8_Click();   // "Convert Logo"
    void Command9_Click();   // "Special"
    void File1_Click(QListWidgetItem *item);
    // Lists the bitmaps of the current folder in `File1` again.
    void refreshBitmapList();

    // The keys `SendCh`(0…8); the window's status watch enables and colours them.
    std::array<QPushButton *, ReprogKeyCount> SendCh{};
    QGroupBox *Frame1 = nullptr;               // the command panel proper
    std::array<QRadioButton *, 11> Option1{};  // index 7 has no option
    QLineEdit *Text3 = nullptr;    // command letter(s)
    QLineEdit *Text6 = nullptr;    // trigger awaited after the letter
    QLineEdit *Text11 = nullptr;   // prefix
    QLineEdit *Text9 = nullptr;    // value
    QLineEdit *Text10 = nullptr;   // suffix
    QLineEdit *Text12 = nullptr;   // book index
    QLineEdit *Text1 = nullptr;    // dive number for "Get Dive"
    QLineEdit *Text2 = nullptr;    // bitmap to convert
    QListWidget *File1 = nullptr;  // the bitmaps of the current folder
    QPushButton *Command1 = nullptr;   // "Get Dive"
    QPushButton *Command3 = nullptr;   // "Store Dive Text"; the status watch enables it
    QPushButton *Command4 = nullptr;   // "Send Command"
    QPushButton *Command5 = nullptr;   // "Send File/Text"
    QPushButton *Command8 = nullptr;   // "Convert Logo"
    QPushButton *Command9 = nullptr;   // "Special"

private:
    bool write(const QByteArray &bytes);
    QString received() const;
    void setReceived(const QString &text);

    std::function<bool(const QByteArray &)> m_send;
    Host m_host;
    int m_option = -1;
    bool m_busy = false;
};

} // namespace marlune
