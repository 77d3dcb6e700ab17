// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "infobar.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

// Shows notes as a stack of rows, one per topic, in a strip above a scroll area's viewport.
// Posting or clearing a note changes the list and then goes through relayout(), which announces a
// new height so that the viewport can make room, and puts the bar in place. An event filter on the
// viewport keeps the two together when it moves or is resized. Each row owns its labels and
// buttons, so deleting the row ends them all.
InfoBar::InfoBar(QAbstractScrollArea *area)
    : QWidget(area)
    , m_area(area)
    , m_viewport(area->viewport())
{
    setObjectName(QStringLiteral("infoBar"));
    setFocusPolicy(Qt::NoFocus);
    // The notes are the window's, not the document's: the interface font,
    // whatever font the text is shown in.
    setFont(QApplication::font());
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 1);
    rows->setSpacing(1);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Mid); // the hairlines between and below the rows
    hide();
    m_viewport->installEventFilter(this);
}

void InfoBar::post(const QString &topic, Level level, const QString &text, const QList<QAction *> &actions,
                   const QString &toolTip)
{
    qsizetype index = indexOf(topic);
    if (index < 0) {
        // Stored before its row is made, because makeRow() writes the widget pointers into the
        // note in the list. A topic posted again skips this and keeps its place in the stack.
        m_notes.append(Note{topic, level, QString(), nullptr, nullptr, nullptr});
        index = m_notes.size() - 1;
        layout()->addWidget(makeRow(m_notes[index]));
    }
    // Taken only after the append, which may move the notes in memory.
    Note &note = m_notes[index];
    note.level = level;
    note.label->setText(text);
    note.toolTip = toolTip.isEmpty() ? text : toolTip;
    // A tool tip that looks like markup would be shown as rich text: made
    // into rich text here, it shows exactly what it says.
    note.label->setToolTip(Qt::convertFromPlainText(note.toolTip, Qt::WhiteSpaceNormal));
    setButtons(note, actions);
    styleRow(note);
    relayout();
}

// Buttons are made anew at each post and copy the action's text, tool tip and enabled state as
// they are now; a later change of the action shows only after another post.
void InfoBar::setButtons(Note &note, const QList<QAction *> &actions)
{
    qDeleteAll(note.buttons);
    note.buttons.clear();
    for (QAction *action : actions) {
        auto *button = new QToolButton(note.row);
        button->setText(action->iconText()); // its text without the mnemonic's '&'
        button->setToolTip(action->toolTip());
        button->setEnabled(action->isEnabled());
        button->setFocusPolicy(Qt::TabFocus); // the keyboard reaches it; a click leaves the focus
        // Queued: the action may delete this button's row.
        connect(button, &QToolButton::clicked, action, &QAction::trigger, Qt::QueuedConnection);
        note.row->layout()->addWidget(button);
        note.buttons.append(button);
    }
}

// `index` counts the actions in the order last posted. The pointer holds only until the topic is
// posted again or cleared.
QToolButton *InfoBar::button(const QString &topic, qsizetype index) const
{
    const qsizetype at = indexOf(topic);
    if (at < 0 || index < 0 || index >= m_notes.at(at).buttons.size())
        return nullptr;
    return m_notes.at(at).buttons.at(index);
}

void InfoBar::clear(const QString &topic)
{
    const qsizetype index = indexOf(topic);
    if (index < 0)
        return;
    // Out of the list first, so that no note is left pointing at a deleted row.
    delete m_notes.takeAt(index).row;
    relayout();
}

void InfoBar::clearAll()
{
    for (const Note &note : std::as_const(m_notes))
        delete note.row;
    m_notes.clear();
    relayout();
}

QString InfoBar::text(const QString &topic) const
{
    const qsizetype index = indexOf(topic);
    return index < 0 ? QString() : m_notes.at(index).label->text();
}

InfoBar::Level InfoBar::level(const QString &topic) const
{
    const qsizetype index = indexOf(topic);
    return index < 0 ? Level::Information : m_notes.at(index).level;
}

// The plain text as posted, not the label's own tool tip, which is converted to rich text.
QString InfoBar::toolTip(const QString &topic) const
{
    const qsizetype index = indexOf(topic);
    return index < 0 ? QString() : m_notes.at(index).toolTip;
}

QStringList InfoBar::topics() const
{
    QStringList result;
    for (const Note &note : m_notes)
        result << note.topic;
    return result;
}

qsizetype InfoBar::indexOf(const QString &topic) const
{
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        if (m_notes.at(i).topic == topic)
            return i;
    }
    return -1;
}

QWidget *InfoBar::makeRow(Note &note)
{
    note.row = new QWidget(this);
    note.row->setObjectName(QStringLiteral("note_") + note.topic);
    note.row->setAutoFillBackground(true);
    note.row->setBackgroundRole(QPalette::ToolTipBase);
    note.row->setForegroundRole(QPalette::ToolTipText);
    auto *layout = new QHBoxLayout(note.row);
    const int margin = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this);
    layout->setContentsMargins(qMax(margin, 4), 2, qMax(margin, 4), 2);
    note.icon = new QLabel(note.row);
    note.label = new QLabel(note.row);
    note.label->setObjectName(QStringLiteral("text"));
    note.label->setForegroundRole(QPalette::ToolTipText);
    note.label->setTextFormat(Qt::PlainText);
    // Ignored, so that a long text cannot widen the bar; what is cut off can be read in the tool
    // tip, which defaults to the text.
    note.label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(note.icon);
    layout->addWidget(note.label, 1);
    // Shown now, as layouts leave out hidden widgets and relayout() is about to ask for the size.
    note.row->show();
    return note.row;
}

void InfoBar::styleRow(const Note &note)
{
    const int size = fontMetrics().height();
    const QStyle::StandardPixmap pixmap = note.level == Level::Warning ? QStyle::SP_MessageBoxWarning
                                                                       : QStyle::SP_MessageBoxInformation;
    note.icon->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(size, size));
    QFont font = note.label->font();
    // Set either way, so that a warning posted again as information loses its bold.
    font.setBold(note.level == Level::Warning);
    note.label->setFont(font);
}

void InfoBar::relayout()
{
    const int height = m_notes.isEmpty() ? 0 : sizeHint().height();
    if (height != m_height) {
        // Stored before the signal: moving the viewport brings eventFilter() to place() while the
        // signal is still being handled, and that needs the new height.
        m_height = height;
        Q_EMIT heightChanged(height); // the area moves its viewport down or up
    }
    place();
    setVisible(height > 0);
}

void InfoBar::place()
{
    // Bar and viewport are both children of the area, so their coordinates agree: a viewport top
    // of 24 and a height of 24 put the bar at 0.
    const QRect viewport = m_area->viewport()->geometry();
    setGeometry(viewport.left(), viewport.top() - m_height, viewport.width(), m_height);
}

bool InfoBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewport && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        place();
    return QWidget::eventFilter(watched, event);
}

void InfoBar::changeEvent(QEvent *event)
{
    // A new style or palette gives the icons and sizes anew.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        // Restyled before the layout is measured, since icon size and bold text both count in the
        // height.
        for (const Note &note : std::as_const(m_notes))
            styleRow(note);
        relayout();
    }
    QWidget::changeEvent(event);
}
