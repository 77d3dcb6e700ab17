// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "findbar.h"

#include "background.h"
#include "barcontrols.h"
#include "documenttext.h"
#include "linerule.h"
#include "textview.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <algorithm>

using barcontrols::isWindowKey;
using barcontrols::number;

FindBar::FindBar(TextView *view)
    : QWidget(view)
    , m_view(view)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    createWidgets();
    hide();

    m_pool.setMaxThreadCount(1); // a search given up ends before the next begins
    connect(&m_counter, &MatchCounter::progressed, this, &FindBar::showStatus);
    // The count reads the document itself, not the index: a zoom, which
    // indexes again, leaves it going. Line numbers are known now.
    connect(m_view, &TextView::indexComplete, this, [this] {
        m_lineCount->setText(tr("of %1").arg(number(countedLines())));
        showStatus();
    });
    // The new lines of a file grown in place are counted too, from the line
    // the old end was on.
    connect(m_view, &TextView::documentGrew, this, [this](qint64 oldSize) {
        if (m_finder.pattern().isEmpty())
            return;
        const qsizetype from = oldSize > 0 ? m_view->lineStart(m_view->lineAt(qsizetype(oldSize) - 1)) : 0;
        m_counter.extend(m_finder, std::make_shared<DocumentText>(m_view->document()), from);
        showStatus();
    });
    connect(m_view, &TextView::textChanged, this, [this] {
        // Counts and matches belong to the old document.
        cancelSearch();
        m_counter.stop();
        m_current = {};
        m_costlyAt = -1;
        m_note.clear();
        m_finder.setPattern(QString(), {});
        m_lineCount->setText(tr("of %1").arg(number(countedLines())));
        showStatus();
    });
}

FindBar::~FindBar()
{
    m_cancel.cancel();
    m_pool.waitForDone();
}

void FindBar::createWidgets()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    m_title = new QLabel(this);
    m_field = new QLineEdit(this);
    m_field->setAccessibleName(tr("Find text"));
    m_field->setClearButtonEnabled(true);
    m_lineField = new QLineEdit(this);
    m_lineField->setAccessibleName(tr("Line number"));
    m_lineField->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,18}"_qs), m_lineField));
    m_lineCount = new QLabel(tr("of %1").arg(number(1)), this);
    m_previous = new QToolButton(this);
    m_previous->setText(u"\u2191"_qs);
    m_previous->setToolTip(tr("Find the previous match (Shift+F3)"));
    m_previous->setAccessibleName(tr("Find previous"));
    m_next = new QToolButton(this);
    m_next->setText(u"\u2193"_qs);
    m_next->setToolTip(tr("Find the next match (F3)"));
    m_next->setAccessibleName(tr("Find next"));
    const barcontrols::OptionButtons options = barcontrols::createOptionButtons(this, true);
    m_case = options.matchCase;
    m_words = options.wholeWords;
    m_regex = options.regularExpression;
    m_status = new QLabel(this);
    m_status->setAccessibleName(tr("Find status"));
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_field->setMinimumWidth(m_field->fontMetrics().horizontalAdvance(u'x') * 16);
    m_close = new QToolButton(this);
    m_close->setText(u"\u00D7"_qs);
    m_close->setToolTip(tr("Close (Esc)"));
    m_close->setAccessibleName(tr("Close the find bar"));
    m_close->setAutoRaise(true);
    for (QWidget *w : std::initializer_list<QWidget *>{m_title, m_field, m_lineField, m_lineCount, m_previous, m_next,
                                                       m_case, m_words, m_regex, m_status})
        layout->addWidget(w, w == m_field ? 2 : w == m_status ? 3 : 0);
    layout->addWidget(m_close);
    for (QToolButton *button : {m_previous, m_next, m_close})
        button->setFocusPolicy(Qt::NoFocus);
    m_field->installEventFilter(this);
    m_lineField->installEventFilter(this);

    connect(m_previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(m_next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(m_close, &QToolButton::clicked, this, &FindBar::closeBar);
    // Finds as the pattern is typed or an option changes, from where the
    // last match began.
    const auto findAgain = [this] {
        if (updatePattern() && m_finder.isSearchable()) {
            m_view->setSelection(m_view->selectionStart(), m_view->selectionStart());
            find(false);
        }
        showStatus();
    };
    for (QToolButton *option : {m_case, m_words, m_regex})
        connect(option, &QToolButton::toggled, this, findAgain);
    connect(m_field, &QLineEdit::textEdited, this, findAgain);
}

void FindBar::openFind()
{
    const QString selected = m_view->hasSelection() && m_view->selectionEnd() - m_view->selectionStart() < 1000
        ? m_view->selectedText()
        : QString();
    const bool oneLine
        = std::none_of(selected.cbegin(), selected.cend(), [](QChar c) { return linerule::isLineEnd(c.unicode()); });
    if (!selected.isEmpty() && oneLine)
        m_field->setText(selected);
    show(false);
    m_field->setFocus();
    m_field->selectAll();
}

void FindBar::openGoToLine()
{
    m_lineCount->setText(tr("of %1").arg(number(countedLines())));
    m_lineField->setText(QString::number(qMin(m_view->lineAt(m_view->caretPosition()) + 1, countedLines())));
    show(true);
    m_lineField->setFocus();
    m_lineField->selectAll();
}

void FindBar::show(bool goToLine)
{
    m_goToLine = goToLine;
    m_note.clear();
    m_title->setText(goToLine ? tr("Go to line") : tr("Find"));
    m_field->setVisible(!goToLine);
    for (QWidget *w : std::initializer_list<QWidget *>{m_previous, m_next, m_case, m_words, m_regex})
        w->setVisible(!goToLine);
    m_lineField->setVisible(goToLine);
    m_lineCount->setVisible(goToLine);
    showStatus();
    setVisible(true);
    Q_EMIT heightChanged(sizeHint().height());
}

void FindBar::closeBar()
{
    if (!isVisible())
        return;
    hide();
    m_view->setFocus();
    Q_EMIT heightChanged(0);
}

// Takes the field and the options; false if they did not change.
bool FindBar::updatePattern()
{
    const Finder::Options options = barcontrols::OptionButtons{m_case, m_words, m_regex}.options();
    if (m_field->text() == m_finder.pattern() && options == m_finder.options())
        return false;
    cancelSearch();
    m_finder.setPattern(m_field->text(), options);
    m_current = {};
    m_note.clear();
    m_costlyAt = -1;
    m_counter.start(m_finder, std::make_shared<DocumentText>(m_view->document()));
    m_view->setMatchHighlight(&m_counter);
    // An invalid expression marks the field.
    QPalette palette = m_field->parentWidget()->palette();
    if (!m_finder.errorString().isEmpty())
        palette.setColor(QPalette::Base, QColor(255, 214, 214));
    m_field->setPalette(palette);
    return true;
}

// The search running and the finds waiting for it are of no use any more.
void FindBar::cancelSearch()
{
    m_cancel.cancel();
    m_cancel = CancelToken();
    ++m_search;
    m_searching = false;
    m_waiting.clear();
}

// Searches on the pool's thread from the caret (or the selection's edge); the
// match comes back to showFound(). A find asked for meanwhile waits for it.
void FindBar::find(bool backwards)
{
    updatePattern();
    // No search of a document whose file no longer reads as it was opened.
    if (!m_finder.isSearchable() || !m_view->changeRefusal().isEmpty()) {
        m_current = {};
        showStatus();
        return;
    }
    if (m_searching) {
        m_waiting.append(backwards);
        return;
    }
    m_searching = true;
    m_searchFrom = backwards ? m_view->selectionStart() : m_view->selectionEnd();
    (void)quorvale::runInBackground(m_pool, [this, search = m_search, finder = m_finder, from = m_searchFrom,
                                             text = DocumentText(m_view->document()), backwards,
                                             cancel = m_cancel]() mutable {
        finder.setPattern(finder.pattern(), finder.options()); // compiled anew: no PCRE2 state shared
        Finder::Outcome outcome;
        const Finder::Match match = backwards ? finder.findPrevious(text, from, cancel, &outcome)
                                              : finder.findNext(text, from, cancel, &outcome);
        if (!cancel.isCancelled()) {
            QMetaObject::invokeMethod(
                this, [this, search, match, outcome] { showFound(search, match, outcome); }, Qt::QueuedConnection);
        }
    });
}

void FindBar::showFound(quint64 search, const Finder::Match &match, const Finder::Outcome &outcome)
{
    if (search != m_search)
        return; // a search made stale since
    m_searching = false;
    m_current = match;
    m_costlyAt = outcome.end == Finder::End::TooCostly ? outcome.at : -1;
    m_note = match.wrapped ? tr("Wrapped") : QString();
    if (match.isValid()) {
        m_view->setSelection(match.position, match.end());
        revealMatch();
        // A match past the lines indexed so far (the search reads the
        // document itself) is scrolled to once they are.
        if (match.end() > m_view->indexedUnits() && !m_view->isIndexComplete()) {
            connect(
                m_view, &TextView::indexComplete, this,
                [this, match] {
                    if (m_current == match)
                        revealMatch();
                },
                Qt::SingleShotConnection);
        }
        m_field->deselect(); // so Ctrl+C copies the match
    } else {
        m_view->setSelection(m_searchFrom, m_searchFrom);
    }
    showStatus();
    if (!m_waiting.isEmpty())
        find(m_waiting.takeFirst());
}

void FindBar::revealMatch()
{
    m_view->centreOn(m_current.end());
    m_view->centreOn(m_current.position);
}

// The lines as wc -l counts them where the text ends with a line end: the
// empty line after it is no line of its own.
qsizetype FindBar::countedLines() const
{
    const qsizetype lines = m_view->lineCount();
    return lines > 1 && m_view->lineStart(lines - 1) == m_view->size() ? lines - 1 : lines;
}

QString FindBar::statusText() const
{
    return m_status->text();
}

void FindBar::setNote(const QString &text)
{
    m_note = text;
    showStatus();
}

// "match 3 of 1,204", with "+" while the count is not every match.
QString FindBar::countText() const
{
    const qsizetype count = m_counter.count();
    const qsizetype index = m_current.isValid() ? m_counter.indexOf(m_current.position) : -1;
    if (m_counter.isFinal() && count == 0)
        return tr("No matches");
    if (!m_counter.isFinal())
        return index >= 0 ? tr("%1 of %2+").arg(number(index + 1), number(count))
                          : tr("%1+ matches").arg(number(count));
    return index >= 0 ? tr("match %1 of %2").arg(number(index + 1), number(count))
                      : tr("%1 matches").arg(number(count));
}

// Where the search or the count gave up: a catastrophic expression, or a
// match that might go on further than the finder reaches.
QString FindBar::costlyNote() const
{
    qsizetype at = m_costlyAt;
    if (at < 0 && m_counter.outcome().end == Finder::End::TooCostly)
        at = m_counter.outcome().at;
    if (at < 0)
        return QString();
    if (at >= m_view->indexedUnits() && !m_view->isIndexComplete())
        return tr("The pattern is too costly");
    return tr("The pattern is too costly on line %1").arg(number(m_view->lineAt(at) + 1));
}

void FindBar::showStatus()
{
    QString text;
    const QString refused = m_view->changeRefusal();
    if (m_goToLine) {
        text = m_note;
    } else if (!refused.isEmpty()) {
        text = refused;
    } else if (!m_finder.errorString().isEmpty()) {
        text = m_finder.errorString();
    } else if (m_finder.isSearchable()) {
        QStringList parts = {costlyNote(), m_note, countText()};
        parts.removeAll(QString());
        text = parts.join(u" \u00B7 "_qs);
    }
    if (text == m_status->text())
        return;
    m_status->setText(text);
    if (QAccessible::isActive()) {
        QAccessibleEvent event(m_status, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void FindBar::goToLine()
{
    bool ok = false;
    const qint64 line = m_lineField->text().toLongLong(&ok);
    if (!ok || line < 1 || line > countedLines()) {
        setNote(tr("There is no line %1: the lines are 1 to %2")
                    .arg(m_lineField->text().isEmpty() ? u"?"_qs : m_lineField->text(), number(countedLines())));
        return;
    }
    // Closed first: the rows the bar gave back count for the middle.
    closeBar();
    const qsizetype position = m_view->lineStart(line - 1);
    m_view->setSelection(position, position);
    m_view->centreOn(position);
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field && watched != m_lineField)
        return QWidget::eventFilter(watched, event);
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event); // only now is it one
    if (event->type() == QEvent::ShortcutOverride && isWindowKey(key)) {
        event->ignore();
        return true; // not the field's: the shortcut fires
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    // Ctrl+C with nothing selected in the field copies the current match.
    if (key->matches(QKeySequence::Copy) && !static_cast<QLineEdit *>(watched)->hasSelectedText()) {
        m_view->copy();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        closeBar();
        return true;
    }
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if (watched == m_lineField)
        goToLine();
    else
        find(key->modifiers() & Qt::ShiftModifier);
    return true;
}
