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
// stay. A note may carry a button for an action (Reload), at its right end.
// The bar takes no focus and is hidden while it has no note.
//
// The bar sits in the strip the area leaves above its viewport; the area
// makes that strip as high as heightChanged() says (its viewport margins).
class InfoBar : public QWidget {
    Q_OBJECT

public:
    enum class Level { Information, Warning };

    // Placed above area's viewport; area owns the bar.
    explicit InfoBar(QAbstractScrollArea *area);

    // action, when given, must outlive the note.
    void post(const QString &topic, Level level, const QString &text, QAction *action = nullptr);
    void clear(const QString &topic);
    void clearAll();

    // The note under topic, empty when there is none; the topics in the order
    // they were first posted.
    QString text(const QString &topic) const;
    Level level(const QString &topic) const;
    QToolButton *button(const QString &topic) const; // nullptr without an action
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
        QWidget *row;
        QLabel *icon;
        QLabel *label;
        QToolButton *button;
    };

    qsizetype indexOf(const QString &topic) const;
    QWidget *makeRow(Note &note);
    void styleRow(const Note &note);
    void setAction(Note &note, QAction *action);
    void relayout();
    void place();

    QAbstractScrollArea *m_area;
    // Compared, never called: it still sends events while the area is destroyed.
    QWidget *m_viewport;
    QList<Note> m_notes;
    int m_height = 0;
};
