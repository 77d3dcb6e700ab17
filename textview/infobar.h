// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QAbstractScrollArea;
class QAction;
class QLabel;
class QToolButton;

// A thin bar of notes along the top edge of a scroll area's viewport, in the
// palette's tool-tip colours, one row a topic. Any part of the window posts a
// note under a topic of its own ("signature", "key", "encoding", ...): a
// second post under the same topic replaces the first, other topics' notes
// stay. A note may carry buttons, each for an action of the poster's. The bar
// takes no focus (its buttons take it by Tab only) and is hidden while it has
// no note.
//
// The bar sits in the strip the area leaves above its viewport; the area
// makes that strip as high as heightChanged() says (its viewport margins).
class InfoBar : public QWidget {
    Q_OBJECT

public:
    enum class Level { Information, Warning };

    // Placed above area's viewport; area owns the bar.
    explicit InfoBar(QAbstractScrollArea *area);

    // actions: a button for each right of the text, in this order; pressed,
    // it triggers its action once the press is over (so the action may clear
    // or replace the note). The actions stay the caller's; a note posted again
    // takes the buttons of its new actions. toolTip, plain text like text, is
    // what hovering the note shows; empty, the text itself.
    void post(const QString &topic, Level level, const QString &text, const QList<QAction *> &actions = {},
              const QString &toolTip = QString());
    void clear(const QString &topic);
    void clearAll();

    // The note under topic, empty when there is none; the topics in the order
    // they were first posted.
    QString text(const QString &topic) const;
    Level level(const QString &topic) const;
    QString toolTip(const QString &topic) const;
    // The note's button for its index-th action; nullptr without one.
    QToolButton *button(const QString &topic, qsizetype index = 0) const;
    QStringList topics() const;

Q_SIGNALS:
    // The height the bar needs above the viewport: 0 when it is empty.
    void heightChanged(int height);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Note {
        QString topic;
        Level level;
        QString toolTip;
        QWidget *row;
        QLabel *icon;
        QLabel *label;
        QList<QToolButton *> buttons = {};
    };

    qsizetype indexOf(const QString &topic) const;
    QWidget *makeRow(Note &note);
    void styleRow(const Note &note);
    void setButtons(Note &note, const QList<QAction *> &actions);
    void relayout();
    void place();

    QAbstractScrollArea *m_area;
    // Compared, never called: it still sends events while the area is destroyed.
    QWidget *m_viewport;
    QList<Note> m_notes;
    int m_height = 0;
};
