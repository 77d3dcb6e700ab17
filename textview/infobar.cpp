// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "infobar.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

InfoBar::InfoBar(QAbstractScrollArea *area)
    : QWidget(area), m_area(area), m_viewport(area->viewport())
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

void InfoBar::post(const QString &topic, Level level, const QString &text, QAction *action)
{
    qsizetype index = indexOf(topic);
    if (index < 0) {
        m_notes.append(Note{topic, level, nullptr, nullptr, nullptr, nullptr});
        index = m_notes.size() - 1;
        layout()->addWidget(makeRow(m_notes[index]));
    }
    Note &note = m_notes[index];
    note.level = level;
    note.label->setText(text);
    note.label->setToolTip(text);
    setAction(note, action);
    styleRow(note);
    relayout();
}

void InfoBar::setAction(Note &note, QAction *action)
{
    if (!action) {
        delete std::exchange(note.button, nullptr);
        return;
    }
    if (!note.button) {
        note.button = new QToolButton(note.row);
        note.button->setObjectName(QStringLiteral("button"));
        note.button->setFocusPolicy(Qt::NoFocus);
        note.button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        note.row->layout()->addWidget(note.button);
    }
    note.button->setDefaultAction(action);
}

QToolButton *InfoBar::button(const QString &topic) const
{
    const qsizetype index = indexOf(topic);
    return index < 0 ? nullptr : m_notes.at(index).button;
}

void InfoBar::clear(const QString &topic)
{
    const qsizetype index = indexOf(topic);
    if (index < 0)
        return;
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
    note.label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(note.icon);
    layout->addWidget(note.label, 1);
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
    font.setBold(note.level == Level::Warning);
    note.label->setFont(font);
}

void InfoBar::relayout()
{
    const int height = m_notes.isEmpty() ? 0 : sizeHint().height();
    if (height != m_height) {
        m_height = height;
        Q_EMIT heightChanged(height); // the area moves its viewport down or up
    }
    place();
    setVisible(height > 0);
}

void InfoBar::place()
{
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
        for (const Note &note : std::as_const(m_notes))
            styleRow(note);
        relayout();
    }
    QWidget::changeEvent(event);
}
