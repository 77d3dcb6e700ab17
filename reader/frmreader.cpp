// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmreader.h"

#include "documentsigning.h"
#include "highlightconfig.h"
#include "programicon.h"
#include "readerstatusbar.h"
#include "screenfit.h"
#include "textview.h"
#include "textviewaccessible.h"
#include "textviewactions.h"
#include "twips.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Outer size at start-up: 8500 twips wide, 600 pixels high, frame included.
constexpr double startWidthTwips = 8500;
constexpr int startHeightPixels = 600;

// Start values of offset, xMargin and yMargin.
constexpr Twips textOffset{200};
constexpr Twips printMarginX{2835}; // 5 cm
constexpr Twips printMarginY{3402}; // 6 cm

// Where the separator lines run, in twips below the client area's top:
// Line2 just below Line1, whatever the toolbar's height.
constexpr float line1Top = 630;
constexpr float line2Below = 20;

} // namespace

frmReader::frmReader(const Configuration &configuration, DialogService &dialogs, PrinterObject &printer,
                     QWidget *parent)
    : QMainWindow(parent), CommonDialog1(dialogs, this), m_dialogs(dialogs), m_printer(printer),
      m_signing(std::make_unique<DocumentSigning>(configuration, dialogs))
{
    setWindowTitle(u"Quorvale"_s);
    setWindowIcon(programIcon());
    setAcceptDrops(true);
    createClientArea();
    createMenus();
    createToolBar();

    // Start-up, in this order.
    OpenInitDir = configuration.startFolder;
    SaveInitDir = configuration.startFolder;
    buf.clear();
    offset = textOffset;
    StatusBar1->setPanelText(ReaderStatusBar::SizePanel, u"0 Bytes"_s);
    StatusBar1->setPanelText(ReaderStatusBar::MessagePanel, u"Ready"_s);
    placeAtStart();
    xMargin = printMarginX;
    yMargin = printMarginY;
    keyString = configuration.key;
    codePage = configuration.codePage;
    adminMode = false;
    setAdminCommandsEnabled(false);
    passWord = configuration.passwordHash;

    Text1->setHighlightRules(highlightRulesFrom(configuration.highlights));
    Text1->setFocus();
}

frmReader::~frmReader() = default;

void frmReader::placeAtStart()
{
    // The outer size includes the frame, which is known only once the window
    // exists on the screen; showEvent places it again then, and so does the
    // first move or resize after a window manager has given it a frame of
    // another size. On a small screen (or at a large scale factor) the frame
    // keeps within the screen's available area, below or beside its panels.
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize wanted(twips::toPixelsX(startWidthTwips, this), startHeightPixels);
    const QScreen *shown = screen();
    const QRect outer = screenfit::startFrame(wanted, shown ? shown->availableGeometry() : QRect());
    move(outer.topLeft());
    resize(outer.size() - frame);
    m_placedFrame = frame;
}

void frmReader::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        placeAtStart();
    }
}

void frmReader::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    placeAgainForFrame();
}

void frmReader::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    placeAgainForFrame();
}

// Once only, in the normal state, and only where the new frame sticks out of
// the available area: a later change is the user's (a move, a maximise).
void frmReader::placeAgainForFrame()
{
    if (!m_placed || m_framePlaced || windowState() != Qt::WindowNoState
        || frameGeometry().size() - geometry().size() == m_placedFrame)
        return;
    m_framePlaced = true;
    const QScreen *shown = screen();
    if (shown && !shown->availableGeometry().contains(frameGeometry()))
        placeAtStart();
}

void frmReader::createClientArea()
{
    // Everything below the menu bar is one client area laid out in twips:
    // the toolbar on top, the two lines, the text area and the status bar.
    m_client = new QWidget(this);
    m_client->setObjectName(u"client"_s);
    setCentralWidget(m_client);
    m_client->installEventFilter(this);

    Toolbar1 = new QToolBar(m_client);
    Toolbar1->setObjectName(u"Toolbar1"_s);

    Line1 = new QFrame(m_client);
    Line1->setObjectName(u"Line1"_s);
    Line1->setAutoFillBackground(true);
    Line1->setBackgroundRole(QPalette::WindowText); // the default line colour
    Line2 = new QFrame(m_client);
    Line2->setObjectName(u"Line2"_s);
    Line2->setAutoFillBackground(true);
    Line2->setBackgroundRole(QPalette::Base); // the system colour for window backgrounds

    // Before the view exists: a screen reader already listening asks for the
    // view's interface as it is built (its name is set then), and Qt keeps
    // the first interface made for a widget.
    TextViewAccessible::installFactory();
    Text1 = new TextView(m_client);
    Text1->setObjectName(u"Text1"_s);
    Text1->setFont(QApplication::font());
    new TextViewActions(Text1); // its context menu, find, zoom and line numbers, a child of Text1
    m_reopenUtf8 = new QAction(tr("Reopen as UTF-8"), this);
    m_reopenUtf8->setObjectName(u"reopenUtf8"_s);
    m_reopenUtf8->setToolTip(tr("Read this file again as UTF-8; other files still open in the configured code page"));
    connect(m_reopenUtf8, &QAction::triggered, this, &frmReader::reopenAsUtf8);
    connect(Text1->reloadAction(), &QAction::triggered, this, &frmReader::ReloadFile);
    connect(Text1, &TextView::fileChangeFound, this, &frmReader::withdrawSignatureNote);
    connect(Text1, &TextView::documentGrew, this, &frmReader::takeGrowth);
    m_signatureRecheck = new QTimer(this);
    m_signatureRecheck->setSingleShot(true);
    connect(m_signatureRecheck, &QTimer::timeout, this, [this] {
        if (buf.isInFile())
            startSignatureCheck(buf.document().file()->path());
    });

    StatusBar1 = new ReaderStatusBar(m_client);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    StatusBar1->setSizeGripEnabled(false);
}

void frmReader::createMenus()
{
    auto item = [this](QMenu *menu, QAction *&action, const char *name, const QString &caption,
                       const QKeySequence &shortcut, auto slot) {
        action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, slot);
    };
    auto separator = [](QMenu *menu, QAction *&action, const char *name) {
        action = menu->addSeparator();
        action->setObjectName(QString::fromLatin1(name));
    };

    m_file = menuBar()->addMenu(u"&File"_s);
    m_file->setObjectName(u"m_file"_s);
    item(m_file, m_open_a, "m_open_a", u"Open &ASCII"_s, QKeySequence(Qt::CTRL | Qt::Key_N),
         [this] { OpenFile(OpenFlag::Ascii); });
    item(m_file, m_open_e, "m_open_e", u"Open &UNICODE"_s, QKeySequence(Qt::CTRL | Qt::Key_U),
         [this] { OpenFile(OpenFlag::Unicode); });
    item(m_file, m_save, "m_save", u"&Save"_s, QKeySequence(Qt::CTRL | Qt::Key_S), &frmReader::SaveRule);
    item(m_file, m_saveas, "m_saveas", u"Sa&ve As"_s, QKeySequence(Qt::CTRL | Qt::Key_A),
         &frmReader::ShowDialogThenSaveFile);
    item(m_file, m_close, "m_close", u"C&lose"_s, QKeySequence(Qt::CTRL | Qt::Key_Q), &frmReader::CloseFile);
    separator(m_file, m_none, "m_none");
    item(m_file, m_print, "m_print", u"&Print"_s, QKeySequence(Qt::CTRL | Qt::Key_P), &frmReader::PrintFile);
    separator(m_file, m_none2, "m_none2");
    item(m_file, m_exit, "m_exit", u"E&xit"_s, QKeySequence(Qt::CTRL | Qt::Key_X), &frmReader::Exit);

    m_options = menuBar()->addMenu(u"&Options"_s);
    m_options->setObjectName(u"m_options"_s);
    item(m_options, m_encrypt, "m_encrypt", u"&Encrypt"_s, QKeySequence(Qt::CTRL | Qt::Key_E),
         &frmReader::EncryptFile);
    item(m_options, m_decrypt, "m_decrypt", u"&Decrypt"_s, QKeySequence(Qt::CTRL | Qt::Key_D),
         &frmReader::DecryptFile);
    separator(m_options, m_none4, "m_none4");
    item(m_options, m_login, "m_login", u"&Log In As Admin"_s, QKeySequence(Qt::CTRL | Qt::Key_L),
         &frmReader::showLogin);

    m_about = menuBar()->addMenu(u"&About"_s);
    m_about->setObjectName(u"m_about"_s);
    item(m_about, m_help, "m_help", u"&Help"_s, QKeySequence(), &frmReader::showHelp);
    // F1 opens Help as well, beside the menu item, which keeps no key of its own.
    auto *helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    helpKey->setObjectName(u"helpKey"_s);
    connect(helpKey, &QShortcut::activated, this, &frmReader::showHelp);
    separator(m_about, m_none3, "m_none3");
    item(m_about, m_about_e, "m_about_e", u"&About Quorvale"_s, QKeySequence(), &frmReader::showAbout);
}

void frmReader::createToolBar()
{
    struct Button {
        QString caption;
        QString tooltip;
        QString imageKey;
    };
    const Button buttons[] = {
        {u"Open File"_s, u"Open a simple text file"_s, u"open"_s},
        {u"Save"_s, u"Save file"_s, u"save"_s},
        {u"Save As"_s, u"Save file as"_s, u"saveas"_s},
        {u"Print"_s, u"Print current file"_s, u"print"_s},
        {u"Close"_s, u"Close current file"_s, u"close"_s},
        {u"Encrypt"_s, u"Ecrypt current file"_s, u"encrypt"_s},
        {u"Decrypt"_s, u"Decrypt current file"_s, u"decrypt"_s},
    };

    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setIconSize(QSize(16, 16));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const Button &descriptor : buttons) {
        auto *button = new QToolButton(Toolbar1);
        button->setObjectName(u"button%1"_s.arg(m_buttons.size() + 1));
        button->setText(descriptor.caption);
        button->setToolTip(descriptor.tooltip);
        button->setIcon(QIcon(":/icons/"_L1 + descriptor.imageKey + ".png"_L1));
        button->setProperty("imageKey", descriptor.imageKey);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFocusPolicy(Qt::NoFocus);
        Toolbar1->addWidget(button);
        m_buttons.append(button);
        connect(button, &QToolButton::clicked, this,
                [this, button] { Toolbar1_ButtonClick(button->text()); });
    }

    // Button 1 works only through its drop-down list; its face does nothing.
    auto *dropDown = new QMenu(m_buttons.first());
    const QString items[] = {u"Open &ASCII"_s, u"Open &UNICODE"_s};
    for (int index = 1; index <= 2; ++index) {
        QAction *action = dropDown->addAction(items[index - 1]);
        action->setObjectName(u"buttonMenu%1"_s.arg(index));
        m_buttonMenuItems.append(action);
        connect(action, &QAction::triggered, this, [this, index] { Toolbar1_ButtonMenuClick(index); });
    }
    m_buttons.first()->setMenu(dropDown);
    m_buttons.first()->setPopupMode(QToolButton::MenuButtonPopup);
}

QToolButton *frmReader::toolbarButton(int number) const
{
    return number >= 1 && number <= m_buttons.size() ? m_buttons.at(number - 1) : nullptr;
}

QAction *frmReader::toolbarMenuItem(int index) const
{
    return index >= 1 && index <= m_buttonMenuItems.size() ? m_buttonMenuItems.at(index - 1) : nullptr;
}

void frmReader::setAdminCommandsEnabled(bool enabled)
{
    for (QAction *action : {m_encrypt, m_decrypt, m_open_a, m_save, m_saveas})
        action->setEnabled(enabled);
    toolbarMenuItem(1)->setEnabled(enabled);
    for (int number : {2, 3, 6, 7})
        toolbarButton(number)->setEnabled(enabled);
}

void frmReader::switchToAdminMode()
{
    adminMode = true;
    setAdminCommandsEnabled(true);
}

void frmReader::Toolbar1_ButtonClick(const QString &caption)
{
    if (caption == "Save"_L1)
        SaveRule();
    else if (caption == "Save As"_L1)
        ShowDialogThenSaveFile();
    else if (caption == "Print"_L1)
        PrintFile();
    else if (caption == "Close"_L1)
        CloseFile();
    else if (caption == "Encrypt"_L1)
        EncryptFile();
    else if (caption == "Decrypt"_L1)
        DecryptFile();
}

void frmReader::Toolbar1_ButtonMenuClick(int index)
{
    if (index == 1)
        OpenFile(OpenFlag::Ascii);
    else if (index == 2)
        OpenFile(OpenFlag::Unicode);
}

// Layout rule. Positions are kept in twips (single precision, as the rule
// computes them) and converted to pixels only to place the widgets.
void frmReader::layoutClientArea(float scaleWidth, float scaleHeight)
{
    constexpr float scaleLeft = 0;
    constexpr float scaleTop = 0;
    const float toolbarHeight = float(twips::fromPixelsY(Toolbar1->height(), this));
    const float statusHeight = float(twips::fromPixelsY(StatusBar1->height(), this));
    const qint16 twoOffset = qint16(2 * offset.count);

    // A negative width or height is refused: the text area keeps its previous one.
    m_text1.moveLeft(scaleLeft + float(offset.count));
    m_text1.moveTop(toolbarHeight + scaleTop + float(offset.count));
    if (const float width = scaleWidth - float(twoOffset); width >= 0)
        m_text1.setWidth(width);
    if (m_text1.width() <= 0)
        m_text1.setWidth(1);
    if (const float height = scaleHeight - toolbarHeight - float(twoOffset) - statusHeight; height >= 0)
        m_text1.setHeight(height);
    if (m_text1.height() <= 0)
        m_text1.setHeight(1);
    m_line1 = QLineF(scaleLeft, line1Top, scaleWidth, line1Top);
    m_line2 = QLineF(m_line1.x1(), m_line1.y1() + line2Below, m_line1.x2(), m_line1.y2() + line2Below);

    placeText1();
    placeLine(Line1, m_line1);
    placeLine(Line2, m_line2);
}

void frmReader::placeText1()
{
    const int left = twips::toPixelsX(m_text1.left(), this);
    const int top = twips::toPixelsY(m_text1.top(), this);
    const int right = twips::toPixelsX(m_text1.left() + m_text1.width(), this);
    const int bottom = twips::toPixelsY(m_text1.top() + m_text1.height(), this);
    Text1->setGeometry(left, top, std::max(1, right - left), std::max(1, bottom - top));
}

void frmReader::placeLine(QFrame *line, const QLineF &twipsLine)
{
    const int left = twips::toPixelsX(twipsLine.x1(), this);
    const int right = twips::toPixelsX(twipsLine.x2(), this);
    const int y = twips::toPixelsY(twipsLine.y1(), this);
    line->setGeometry(left, y, std::max(0, right - left), 1);
    line->setVisible(right > left);
}

void frmReader::layoutFromClientSize()
{
    // The toolbar and status bar are docked along the top and bottom edges.
    const QSize client = m_client->size();
    Toolbar1->setGeometry(0, 0, client.width(), Toolbar1->sizeHint().height());
    const int statusHeight = StatusBar1->sizeHint().height();
    StatusBar1->setGeometry(0, client.height() - statusHeight, client.width(), statusHeight);
    Toolbar1->raise();
    layoutClientArea(float(twips::fromPixelsX(client.width(), this)),
                     float(twips::fromPixelsY(client.height(), this)));
}

void frmReader::applyLayoutRule()
{
    // Minimising leaves the widgets their size; the client area is then
    // empty, as far as the layout rule is concerned. Restoring lays out again.
    if (isMinimized())
        layoutClientArea(0, 0);
    else
        layoutFromClientSize();
}

namespace {

// The one local file, not a folder, that mime holds; empty otherwise.
QString droppedFile(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1 || !mime->urls().constFirst().isLocalFile())
        return QString();
    const QString path = mime->urls().constFirst().toLocalFile();
    return QFileInfo(path).isDir() ? QString() : path;
}

} // namespace

void frmReader::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void frmReader::dropEvent(QDropEvent *event)
{
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The drag source waits for the drop to end: open once it has.
    QMetaObject::invokeMethod(this, [this, path] { openUnicodeFile(path); }, Qt::QueuedConnection);
}

bool frmReader::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_client && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        applyLayoutRule();
    return QMainWindow::eventFilter(watched, event);
}

void frmReader::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange)
        applyLayoutRule();
    QMainWindow::changeEvent(event);
}
