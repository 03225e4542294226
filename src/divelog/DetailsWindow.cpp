/*
 * Builds and runs the dive details window: a left panel of the dive's stored values with editable
 * location, lookup and buddy boxes, and a right panel of note boxes and picture slots. formLoad
 * places the window and calls loadDive, which fills the boxes from the dive's main row and then
 * adds the lookup lists and buddies. Saving gathers every box through boxValues into
 * saveDiveDetails. Picture paths live as lines in the hidden site note box, so choosing a picture
 * changes that text, which is written only on save. Unloading captures the window, then saves.
 */
#include "divelog/DetailsWindow.h"
#include "platform/Guarded.h"

#include "common/AppState.h"
#include "divelog/DetailsStore.h"
#include "divelog/DetailsText.h"
#include "store/RecordWriters.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Helpers.h"
#include "platform/Pictures.h"
#include "viewer/Capture.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace marlune {

namespace {

QLineEdit *readOnlyBox(const QString &name, QWidget *parent)
{
    auto *box = named(new QLineEdit(parent), name);
    box->setReadOnly(true);
    // The stored values look set apart from the boxes the diver fills in.
    QPalette p = box->palette();
    p.setColor(QPalette::Base, colorFromBgr(0xF0F0F0));
    box->setPalette(p);
    return box;
}

// NoInsert keeps Enter from adding typed text to the list; index -1 and an empty edit text make
// the box start blank.
QComboBox *lookupCombo(const QString &name, const QString &tip, QWidget *parent)
{
    auto *combo = named(new QComboBox(parent), name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setToolTip(tip);
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
    return combo;
}

// Adds an item to a sorted list (letter case aside), after any equal ones; the text the box
// shows stays as it was.
void addSorted(QComboBox *combo, const QString &item)
{
    const QString shown = combo->currentText();
    int at = 0;
    // The insertion point passes every item that compares equal or lower: with items "apple" and
    // "Bravo", a new "banana" goes to index 1.
    while (at < combo->count() && combo->itemText(at).compare(item, Qt::CaseInsensitive) <= 0)
        ++at;
    combo->insertItem(at, item);
    // Inserting can change the current item, so the index is cleared and the saved text put back,
    // keeping the dive's own value shown.
    combo->setCurrentIndex(-1);
    combo->setEditText(shown);
}

QString displayText(const QString &text)
{
    QString shown = text;
    // CR LF is replaced before a lone CR; the other order would turn each CR LF into two line
    // breaks. "a\r\nb\rc" becomes "a\nb\nc".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

} // namespace

// ----- NoteBox -----

NoteBox::NoteBox(int maxTyped, QWidget *parent) : QPlainTextEdit(parent), m_maxTyped(maxTyped)
{
    // Records where the document last changed, so typed can put the cursor back there when it
    // undoes a key.
    connectGuarded(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int) { m_changeAt = position; });
    connectGuarded(this, &QPlainTextEdit::textChanged, this, &NoteBox::typed);
}

void NoteBox::setText(const QString &text)
{
    // m_text holds the stored form with CR LF while the box shows displayText of it; m_setting
    // stops typed from treating this load as typing.
    m_text = text;
    m_setting = true;
    setPlainText(displayText(text));
    m_setting = false;
}

void NoteBox::typed()
{
    if (m_setting)
        return;
    QString now = toPlainText();
    // The length is counted in stored form, where each line break is two characters.
    now.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // Only growth past the limit is undone: with a limit of 250 and 250 characters, a key making
    // 251 is reverted, yet deleting from a longer loaded text passes because it does not grow. A
    // limit of 0 means no limit.
    if (m_maxTyped > 0 && now.size() > m_maxTyped && now.size() > m_text.size()) {
        // Typing stops at the limit: the text goes back to what it was before the key.
        const int at = m_changeAt;
        setText(m_text);
        QTextCursor cursor = textCursor();
        // characterCount includes the closing paragraph separator, so the last valid cursor
        // position is one less.
        cursor.setPosition(qMin(at, document()->characterCount() - 1));
        setTextCursor(cursor);
        return;
    }
    m_text = now;
}

// ----- DetailsWindow -----

DetailsWindow::DetailsWindow() : Form(QString::fromLatin1(FormName))
{
    buildUi();
}

QString DetailsWindow::printFailureText()
{
    return QStringLiteral("Printer error");
}

void DetailsWindow::buildUi()
{
    setWindowTitle(QStringLiteral("Dive and Log details"));
    QPalette back = palette();
    back.setColor(QPalette::Window, colorFromBgr(0xE0E0E0));
    setPalette(back);
    setAutoFillBackground(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 4, 8, 8);

    // Menus.
    menuBar = named(new QMenuBar(this), QStringLiteral("menuBar"));
    QAction *mnuprint = menuBar->addAction(QStringLiteral("&Print"));
    mnuprint->setObjectName(QStringLiteral("mnuprint"));
    QAction *mnuSave = menuBar->addAction(QStringLiteral("&Save"));
    mnuSave->setObjectName(QStringLiteral("mnuSave"));
    QMenu *mnubuddy = menuBar->addMenu(QStringLiteral("&Buddy"));
    mnubuddy->setObjectName(QStringLiteral("mnubuddy"));
    QAction *mnubuddyadd = mnubuddy->addAction(QStringLiteral("Add"));
    mnubuddyadd->setObjectName(QStringLiteral("mnubuddyadd"));
    QAction *mnubuddyremove = mnubuddy->addAction(QStringLiteral("Remove"));
    mnubuddyremove->setObjectName(QStringLiteral("mnubuddyremove"));
    QAction *mnuExit = menuBar->addAction(QStringLiteral("&Exit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    outer->setMenuBar(menuBar);

    // The picture buttons: save, print, back to the viewer.
    auto pictureButton = [this](const QString &name, const QString &caption, const QIcon &icon,
                                const QString &tip) {
        auto *b = named(new QToolButton(this), name);
        b->setText(caption);
        b->setIcon(icon);
        b->setIconSize(QSize(28, 28));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setToolTip(tip);
        b->setMinimumWidth(64);
        return b;
    };
    QStyle *st = style();
    Picture2 = pictureButton(QStringLiteral("Picture2"), QStringLiteral("Save"),
                             st->standardIcon(QStyle::SP_DialogSaveButton),
                             QStringLiteral("Save changes"));
    Picture3 = pictureButton(QStringLiteral("Picture3"), QStringLiteral("Print"),
                             QIcon::fromTheme(QStringLiteral("document-print"),
                                              st->standardIcon(QStyle::SP_FileDialogContentsView)),
                             QStringLiteral("Print the Dive"));
    Picture4 = pictureButton(QStringLiteral("Picture4"), QStringLiteral("Back"),
                             st->standardIcon(QStyle::SP_ArrowBack),
                             QStringLiteral("Returns to previous screen"));
    auto *pictures = new QHBoxLayout;
    pictures->addWidget(Picture2);
    pictures->addWidget(Picture3);
    pictures->addWidget(Picture4);
    pictures->addStretch();
    outer->addLayout(pictures);

    auto *panels = new QHBoxLayout;
    outer->addLayout(panels, 1);

    // ---- Left panel: the dive's values and the lookup boxes --------------------------------
    auto *left = named(new QGroupBox(QStringLiteral("Dive"), this), QStringLiteral("Frame1"));
    auto *grid = new QGridLayout(left);
    grid->setVerticalSpacing(4);
    int row = 0;
    // A box without a unit spans columns 1 and 2; with a unit, the unit label takes column 2.
    auto addRow = [&](const QString &caption, QWidget *box, const QString &unit = QString()) {
        auto *label = new QLabel(caption, left);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
        if (unit.isEmpty()) {
            grid->addWidget(box, row, 1, 1, 2);
        } else {
            grid->addWidget(box, row, 1);
            grid->addWidget(new QLabel(unit, left), row, 2);
        }
        ++row;
    };
    txtdiveid = readOnlyBox(QStringLiteral("txtdiveid"), left);
    addRow(QStringLiteral("Dive ID :"), txtdiveid);
    txtversion = readOnlyBox(QStringLiteral("txtversion"), left);
    addRow(QStringLiteral("Version :"), txtversion);
    txtduration = readOnlyBox(QStringLiteral("txtduration"), left);
    addRow(QStringLiteral("Duration :"), txtduration, QStringLiteral("minutes"));
    txtDivedate = readOnlyBox(QStringLiteral("txtDivedate"), left);
    addRow(QStringLiteral("Time Start :"), txtDivedate);
    txttimeup = readOnlyBox(QStringLiteral("txttimeup"), left);
    addRow(QStringLiteral("Time Finish :"), txttimeup);
    txtmaxdepth = readOnlyBox(QStringLiteral("txtmaxdepth"), left);
    {
        auto *label = new QLabel(QStringLiteral("Max Depth :"), left);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
        grid->addWidget(txtmaxdepth, row, 1);
        // Kept as a member because loadDive sets its text from DisplayUnits.
        lblmaxdepth = named(new QLabel(left), QStringLiteral("lblmaxdepth"));
        grid->addWidget(lblmaxdepth, row, 2);
        ++row;
    }
    txtinterval = readOnlyBox(QStringLiteral("txtinterval"), left);
    addRow(QStringLiteral("Rec Interval :"), txtinterval, QStringLiteral("seconds"));
    Txtdiver = readOnlyBox(QStringLiteral("Txtdiver"), left);
    addRow(QStringLiteral("S\\N :"), Txtdiver);
    txtotu = readOnlyBox(QStringLiteral("txtotu"), left);
    addRow(QStringLiteral("otu :"), txtotu);
    txtatmos = readOnlyBox(QStringLiteral("txtatmos"), left);
    addRow(QStringLiteral("Atmospheric :"), txtatmos);
    txtdusageh = readOnlyBox(QStringLiteral("txtdusageh"), left);
    addRow(QStringLiteral("Usage :"), txtdusageh, QStringLiteral("hours"));
    txtlocation = named(new QLineEdit(left), QStringLiteral("txtlocation"));
    txtlocation->setToolTip(QStringLiteral("Location of Dive"));
    addRow(QStringLiteral("Dive Name :"), txtlocation);
    Cbodepartment = lookupCombo(QStringLiteral("Cbodepartment"),
                                QStringLiteral("Click to choose existing department. Else type in new name"),
                                left);
    addRow(QStringLiteral("Department :"), Cbodepartment);
    Cbosite = lookupCombo(QStringLiteral("Cbosite"),
                          QStringLiteral("Click to choose existing Site. Else, type in new site name"),
                          left);
    addRow(QStringLiteral("Site :"), Cbosite);
    cbowhether = lookupCombo(QStringLiteral("cbowhether"),
                             QStringLiteral("Click to choose existing weather type. Else, enter new weather type"),
                             left);
    addRow(QStringLiteral("Weather :"), cbowhether);
    cbobuddy = lookupCombo(QStringLiteral("cbobuddy"),
                           QStringLiteral("Click to choose existing buddy. Else, type in name of new buddy."),
                           left);
    cmdadd = named(new QPushButton(QStringLiteral("Add"), left), QStringLiteral("cmdadd"));
    cmdadd->setToolTip(QStringLiteral("Add buddy to list"));
    cmdremove = named(new QPushButton(QStringLiteral("Remove"), left), QStringLiteral("cmdremove"));
    cmdremove->setToolTip(QStringLiteral("Remove buddy from list"));
    {
        auto *label = new QLabel(QStringLiteral("Buddy :"), left);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
        grid->addWidget(cbobuddy, row, 1);
        grid->addWidget(cmdadd, row, 2);
        ++row;
        List1 = named(new QListWidget(left), QStringLiteral("List1"));
        List1->setMinimumHeight(70);
        // List1 spans two rows of column 1, with Remove at the top of column 2 beside it; row
        // advances by two to match.
        grid->addWidget(List1, row, 1, 2, 1);
        grid->addWidget(cmdremove, row, 2, Qt::AlignTop);
        row += 2;
    }
    // Created hidden, yet loadDive fills it and saving writes it to the Suit field.
    txtsuit = readOnlyBox(QStringLiteral("txtsuit"), left);
    txtsuit->hide();
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    panels->addWidget(left, 4);

    // ---- Right panel "Note": the dive note, the pictures and the comments --------------------
    auto *right = named(new QGroupBox(QStringLiteral("Note"), this), QStringLiteral("Frame2"));
    auto *notes = new QGridLayout(right);
    notes->addWidget(new QLabel(QStringLiteral("Dive Note :"), right), 0, 0);
    // The dive note and the comments are limited to 250 stored characters; the site note box
    // (limit 0) is hidden and holds the picture lines.
    txtdivenote = named(new NoteBox(250, right), QStringLiteral("txtdivenote"));
    notes->addWidget(txtdivenote, 1, 0, 3, 1);
    notes->addWidget(new QLabel(QStringLiteral("Comments :"), right), 4, 0);
    txtcomments = named(new NoteBox(250, right), QStringLiteral("txtcomments"));
    txtcomments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    notes->addWidget(txtcomments, 5, 0, 2, 1);
    txtsitenote = named(new NoteBox(0, right), QStringLiteral("txtsitenote"));
    txtsitenote->hide();
    for (int i = 0; i < 3; ++i) {
        Label5[i] = named(new ClickLabel(QStringLiteral("Click to load picture"), right),
                          QStringLiteral("Label5_%1").arg(i));
        Label5[i]->setAlignment(Qt::AlignCenter);
        Label5[i]->setCursor(Qt::PointingHandCursor);
        Image1[i] = named(new ClickLabel(QString(), right), QStringLiteral("Image1_%1").arg(i));
        Image1[i]->setScaledContents(true);
        Image1[i]->setFixedSize(200, 150);
        Image1[i]->setFrameShape(QFrame::StyledPanel);
        Image1[i]->setFrameShadow(QFrame::Sunken);
        Image1[i]->setCursor(Qt::PointingHandCursor);
        Image1[i]->setToolTip(QStringLiteral("Click to load picture"));
        QPalette p = Image1[i]->palette();
        p.setColor(QPalette::Window, Qt::white);
        Image1[i]->setPalette(p);
        Image1[i]->setAutoFillBackground(true);
        // The frame and its caption both load a picture into slot i; i is captured by value so
        // each pair keeps its own slot.
        connectGuarded(Image1[i], &ClickLabel::clicked, this, [this, i] { guard([this, i] { Image1_Click(i); }); });
        connectGuarded(Label5[i], &ClickLabel::clicked, this, [this, i] { guard([this, i] { Image1_Click(i); }); });
    }
    notes->addWidget(Label5[0], 0, 1);
    notes->addWidget(Image1[0], 1, 1, 2, 1);
    notes->addWidget(Label5[1], 3, 1);
    notes->addWidget(Image1[1], 4, 1, 2, 1);
    // Slot 2 is loaded but has no place of its own in this layout.
    Image1[2]->hide();
    Label5[2]->hide();
    notes->setColumnStretch(0, 1);
    notes->setRowStretch(1, 1);
    notes->setRowStretch(5, 1);
    panels->addWidget(right, 5);

    // The command buttons the picture buttons and menus stand for; hidden.
    cmdSave = named(new QPushButton(QStringLiteral("Save"), this), QStringLiteral("cmdSave"));
    FormPrint = named(new QPushButton(QStringLiteral("Print"), this), QStringLiteral("FormPrint"));
    Cmdcancel = named(new QPushButton(QStringLiteral("Cancel"), this), QStringLiteral("Cmdcancel"));
    cmdclose = named(new QPushButton(QStringLiteral("Dive Profile"), this), QStringLiteral("cmdclose"));
    // Hidden, yet still connected below, so clicking them in code runs the same handlers as the
    // menus and picture buttons.
    for (QPushButton *b : {cmdSave, FormPrint, Cmdcancel, cmdclose})
        b->hide();

    resize(twipsToPixels(11565), twipsToPixels(8880));

    // The picture button, the menu item and the hidden buttons for each command all run the same
    // lambda.
    auto save = [this] { guard([this] { cmdSave_Click(); }); };
    auto print = [this] { guard([this] { FormPrint_Click(); }); };
    auto close = [this] { guard([this] { Cmdcancel_Click(); }); };
    connectGuarded(Picture2, &QToolButton::clicked, this, save);
    connectGuarded(mnuSave, &QAction::triggered, this, save);
    connectGuarded(cmdSave, &QPushButton::clicked, this, save);
    connectGuarded(Picture3, &QToolButton::clicked, this, print);
    connectGuarded(mnuprint, &QAction::triggered, this, print);
    connectGuarded(FormPrint, &QPushButton::clicked, this, print);
    connectGuarded(Picture4, &QToolButton::clicked, this, close);
    connectGuarded(mnuExit, &QAction::triggered, this, close);
    connectGuarded(Cmdcancel, &QPushButton::clicked, this, close);
    connectGuarded(cmdclose, &QPushButton::clicked, this, close);
    connectGuarded(cmdadd, &QPushButton::clicked, this, &DetailsWindow::cmdadd_Click);
    connectGuarded(mnubuddyadd, &QAction::triggered, this, &DetailsWindow::cmdadd_Click);
    // An editable combo box keeps the keyboard focus itself (its line edit hands it on), so
    // Enter is caught on the box.
    cbobuddy->installEventFilter(this);
    connectGuarded(cmdremove, &QPushButton::clicked, this, &DetailsWindow::cmdremove_Click);
    connectGuarded(mnubuddyremove, &QAction::triggered, this, &DetailsWindow::cmdremove_Click);
    connectGuarded(Txtdiver, &QLineEdit::returnPressed, this, &DetailsWindow::Txtdiver_KeyPress);
    // Enter in txtsuit upper-cases and then trims its text, the same normalising Txtdiver_KeyPress
    // applies to Txtdiver.
    connectGuarded(txtsuit, &QLineEdit::returnPressed, this, [this] {
        txtsuit->setText(txtsuit->text().toUpper());
        txtsuit->setText(trimBlanks(txtsuit->text()));
    });
    // Filtered for FocusOut, which eventFilter turns into Txtdiver_LostFocus.
    Txtdiver->installEventFilter(this);
}

bool DetailsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Txtdiver && event->type() == QEvent::FocusOut)
        Txtdiver_LostFocus();
    // Enter in the buddy box adds its text to the list.
    if (watched == cbobuddy && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdadd_Click();
            // Returning true consumes the key, so the combo box does not also handle Enter.
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

void DetailsWindow::formLoad()
{
    move(twipsToPixels(2955), twipsToPixels(760));
    loadDive();
}

void DetailsWindow::formActivate()
{
    Txtdiver->setFocus();
}

void DetailsWindow::loadDive()
{
    AppState &s = app();
    // Each step stands alone: one that fails leaves its boxes as they are.
    Recordset dive;
    bool found = false;
    skipOnError([&] {
        dive.open(s.db(), QStringLiteral("SELECT * FROM main WHERE DiveID = ?"), {s.CurrentDiveID});
        // found stays false when the query fails or the dive has no row; fill then leaves every
        // box except txtdiveid untouched.
        found = !dive.eof();
    });
    auto field = [&](const char *name) { return dive.value(QString::fromLatin1(name)); };
    auto fill = [&](QLineEdit *box, const char *name) {
        if (found)
            skipOnError([&] { setTextFromStart(box, field(name).toString()); });
    };

    // The identifier is shown even when no row was found.
    setTextFromStart(txtdiveid, s.CurrentDiveID);
    fill(txtDivedate, "startdate");
    fill(txttimeup, "finisheddate");
    fill(txtduration, "duration");
    {
        QVariant stored;
        if (found)
            skipOnError([&] { stored = field("maxdepth"); });
        // With no row, stored stays Null, so the depth box is empty while the unit label is still
        // set from DisplayUnits.
        const DepthShown depth = maxDepthShown(stored, s.DisplayUnits);
        setTextFromStart(txtmaxdepth, depth.text);
        lblmaxdepth->setText(depth.unit);
    }
    fill(txtinterval, "interval");
    fill(txtversion, "version");
    fill(txtotu, "otu");
    fill(txtatmos, "datmos");
    fill(txtdusageh, "dusage");
    fill(txtlocation, "Location");
    fill(Txtdiver, "UserName");
    if (found) {
        skipOnError([&] { Cbodepartment->setEditText(field("department").toString()); });
        skipOnError([&] { Cbosite->setEditText(field("site").toString()); });
        skipOnError([&] { cbowhether->setEditText(field("weather").toString()); });
    }
    fill(txtsuit, "Suit");
    {
        QVariant note;
        if (found)
            skipOnError([&] { note = field("divenote"); });
        txtdivenote->setText(diveNoteShown(note));
    }
    if (found) {
        skipOnError([&] {
            const QVariant sitenote = field("sitenote");
            // A Null site note leaves the hidden box empty and loads no pictures.
            if (sitenote.isNull())
                return;
            txtsitenote->setText(sitenote.toString());
            for (int slot = 0; slot < 3; ++slot)
                if (const auto path = picturePath(txtsitenote->text(), slot))
                    showPicture(slot, *path);
        });
        skipOnError([&] { txtcomments->setText(field("Coments").toString()); });
    }

    // Lookup lists are filled after the dive's values, and addSorted keeps each box's shown text,
    // so the dive's own value stays in the box.
    fillLookup(Cbodepartment, QStringLiteral("SELECT * FROM DEPARTMENT "), QStringLiteral("DEPARTMENT"));
    fillLookup(Cbosite, QStringLiteral("SELECT * FROM site "), QStringLiteral("Site"));
    fillLookup(cbowhether, QStringLiteral("SELECT * FROM weather "), QStringLiteral("weather"));
    FillBuddies();
}

void DetailsWindow::showPicture(int slot, const QString &path)
{
    // A file that gives a null pixmap is passed over and leaves the slot blank, whereas
    // Image1_Click throws for one.
    const QPixmap picture = pictureFile(path);
    if (!picture.isNull())
        Image1[slot]->setPixmap(picture);
}

void DetailsWindow::fillLookup(QComboBox *combo, const QString &statement, const QString &field)
{
    // An empty table leaves the box showing the dive's own value.
    skipOnError([&] {
        for (const QString &value : lookupValues(app().db(), statement, field))
            addSorted(combo, value);
    });
}

void DetailsWindow::FillBuddies()
{
    fillLookup(cbobuddy, QStringLiteral("SELECT * FROM buddy "), QStringLiteral("buddy"));
    // Buddies are appended to List1, which starts empty; loadDive calls this once per load.
    skipOnError([&] { List1->addItems(diveBuddies(app().db(), app().CurrentDiveID)); });
}

DiveDetails DetailsWindow::boxValues() const
{
    DiveDetails d;
    d.UserName = Txtdiver->text();
    // Lookup boxes give their current text, typed or chosen, so a new department typed here
    // becomes a lookup row when saved.
    d.department = Cbodepartment->currentText();
    d.site = Cbosite->currentText();
    d.Location = txtlocation->text();
    d.weather = cbowhether->currentText();
    d.Suit = txtsuit->text();
    d.divenote = txtdivenote->text();
    d.sitenote = txtsitenote->text();
    d.Coments = txtcomments->text();
    for (int i = 0; i < List1->count(); ++i)
        d.buddies << List1->item(i)->text();
    return d;
}

void DetailsWindow::cmdSave_Click()
{
    saveDiveDetails(app().db(), app().CurrentDiveID, boxValues());
    // After saving, the last buddy is selected, so Remove acts on it without a click.
    if (List1->count() > 0)
        List1->setCurrentRow(List1->count() - 1);
}

void DetailsWindow::FormPrint_Click()
{
    const std::shared_ptr<QPrinter> printer = dialogs().printerDialog();
    if (!printer)
        return;
    // Grabbed before the painter starts, so the page shows the window as it stood.
    const QPixmap picture = grab();
    QPainter painter;
    if (!painter.begin(printer.get())) {
        // The window is repainted before the failure message appears.
        update();
        msgBox(printFailureText() + QStringLiteral(" - Printer Not Found"));
        return;
    }
    // The window as it stands on the screen, as large as the page allows.
    const QRect page = painter.viewport();
    // Fitted with the aspect ratio kept: an 800 by 600 window on a 4800 by 6000 page becomes 4800
    // by 3600, drawn from the page's top-left.
    const QSize size = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(page.topLeft(), size), picture);
    painter.end();
    update();
}

void DetailsWindow::Cmdcancel_Click()
{
    // The window is unloaded before rbinterface is shown.
    unloadMe();
    WindowRegistry::instance().show(QStringLiteral("rbinterface"));
}

void DetailsWindow::cmdadd_Click()
{
    // Adds whatever the buddy box shows, blank text and duplicates included.
    List1->addItem(cbobuddy->currentText());
}

void DetailsWindow::cmdremove_Click()
{
    const QList<QListWidgetItem *> selected = List1->selectedItems();
    if (selected.isEmpty())
        return;
    // Only the first selected item is removed; takeItem detaches it from the list and delete frees
    // it.
    delete List1->takeItem(List1->row(selected.first()));
}

void DetailsWindow::Image1_Click(int index)
{
    FileDialogRequest request;
    request.title = QStringLiteral("Open");
    request.filter = QStringLiteral("Text Files (*.jpg)|*.jpg|All Files (*.*)|*.*");
    const QString path = dialogs().openFile(request);
    // A path shorter than three characters, the empty one included, is ignored.
    if (path.size() < 3)
        return;
    const QPixmap picture = pictureFile(path);
    // Thrown before the slot or the site note changes, so both keep their old picture.
    if (picture.isNull())
        throw std::runtime_error("Invalid picture");
    Image1[index]->setPixmap(picture);
    // The new line replaces the slot's old one in the hidden site note; it reaches the dive log
    // only when the window saves.
    txtsitenote->setText(withPictureLine(txtsitenote->text(), index, path));
}

void DetailsWindow::Txtdiver_KeyPress()
{
    // Upper case first, then trimmed and shown from its start: " ab1 " becomes "AB1".
    Txtdiver->setText(Txtdiver->text().toUpper());
    setTextFromStart(Txtdiver, trimBlanks(Txtdiver->text()));
}

void DetailsWindow::Txtdiver_LostFocus()
{
    // Only text with something besides blanks is normalised on leaving the box, so a blank box
    // keeps its blanks.
    if (!trimBlanks(Txtdiver->text()).isEmpty())
        Txtdiver_KeyPress();
}

void DetailsWindow::formUnload()
{
    // The picture is taken while the window still shows what it held; then the boxes are saved.
    captureAndUnload(1);
    guard([this] { cmdSave_Click(); });
}

} // namespace marlune
