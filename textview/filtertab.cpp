// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "filtertab.h"

#include "filterlist.h"
#include "textview.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using barcontrols::number;

FilterTab::FilterTab(TextView *view, Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_kind(kind)
{
    m_list = new FilterList(view, &m_rows, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_count = new QLabel(this);
    m_count->setAccessibleName(tr("Filter status"));
    if (kind == Kind::Filter) {
        createControls();
    } else {
        m_rows.setMarks(&view->marks());
        auto *row = new QHBoxLayout;
        row->setContentsMargins(4, 2, 4, 2);
        row->addWidget(m_count);
        layout->addLayout(row);
    }
    layout->addWidget(m_list, 1);
    setFocusProxy(m_field ? static_cast<QWidget *>(m_field) : m_list);
    connect(&m_filter, &LineFilter::progressed, this, [this] { showRows(false); });
    showRows(false);
}

void FilterTab::createControls()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);
    m_field = new QLineEdit(this);
    m_field->setAccessibleName(tr("Filter pattern"));
    m_field->setPlaceholderText(tr("Show the lines that match"));
    m_field->setClearButtonEnabled(true);
    m_field->installEventFilter(this);
    m_options = barcontrols::createOptionButtons(this, false);
    m_not = new QToolButton(this);
    m_not->setText(tr("not"));
    m_not->setToolTip(tr("Show the lines that do not match"));
    m_not->setAccessibleName(tr("Lines that do not match"));
    m_not->setCheckable(true);
    m_not->setAutoRaise(true);
    m_not->setFocusPolicy(Qt::NoFocus);
    m_andMarks = new QCheckBox(tr("and marks"), this);
    m_andMarks->setToolTip(tr("Show the marked lines too"));
    m_andMarks->setFocusPolicy(Qt::NoFocus);
    m_count->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_field, 2);
    for (QWidget *w : std::initializer_list<QWidget *>{m_options.matchCase, m_options.wholeWords,
                                                       m_options.regularExpression, m_not, m_andMarks})
        row->addWidget(w);
    row->addWidget(m_count, 3);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);

    // To the lines found; a pattern refused keeps the keyboard to be mended.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        apply();
        if (m_applied)
            m_list->setFocus(Qt::OtherFocusReason);
    });
    // A changed option applies the pattern in the field at once.
    for (QToolButton *option : {m_options.matchCase, m_options.wholeWords, m_options.regularExpression, m_not}) {
        connect(option, &QToolButton::toggled, this, [this] {
            if (m_applied || !m_field->text().isEmpty())
                apply();
        });
    }
    connect(m_andMarks, &QCheckBox::toggled, this, [this](bool on) {
        m_rows.setMarks(on ? &m_view->marks() : nullptr);
        showRows(false);
    });
}

void FilterTab::apply()
{
    m_pattern = {m_field->text(), m_options.options(), m_not->isChecked()};
    m_finder.setPattern(m_pattern.text, m_pattern.options);
    m_applied = m_finder.isSearchable();
    markField();
    if (m_applied)
        m_filter.start(m_pattern, m_view->document());
    else
        m_filter.stop();
    m_rows.setFilter(m_applied ? &m_filter : nullptr);
    // Matches are marked on the rows; the rows of "not" hold none.
    m_list->setPatternFinder(m_applied && !m_pattern.invert ? &m_finder : nullptr);
    showRows(true);
    Q_EMIT applied();
}

void FilterTab::restart()
{
    if (m_applied)
        m_filter.start(m_pattern, m_view->document());
    showRows(true);
}

void FilterTab::followGrowth()
{
    if (m_applied)
        m_filter.extend(m_view->document());
}

void FilterTab::refresh()
{
    showRows(false);
}

// The rows as the filter and the marks have them now; a list started over
// selects the first row that comes.
void FilterTab::showRows(bool restartList)
{
    m_rows.update();
    if (restartList)
        m_list->restart();
    else
        m_list->updateRows();
    updateCount();
}

// An expression that does not compile marks the field and says why.
void FilterTab::markField()
{
    QPalette palette = m_field->parentWidget()->palette();
    if (!m_finder.errorString().isEmpty())
        palette.setColor(QPalette::Base, QColor(255, 214, 214));
    m_field->setPalette(palette);
}

// "1,204 lines", with "+" while the search goes on, and where it gave up.
QString FilterTab::countText() const
{
    if (m_kind == Kind::Marks) {
        const qsizetype marks = m_view->marks().size();
        return marks == 0   ? tr("No marked lines")
               : marks == 1 ? tr("1 marked line")
                            : tr("%1 marked lines").arg(number(marks));
    }
    if (!m_finder.errorString().isEmpty())
        return m_finder.errorString();
    if (!m_applied)
        return QString();
    if (m_filter.hasFailed())
        return m_filter.errorString();
    // Lines past a change on disk are not read: the count stops short.
    if (const QString refused = m_view->changeRefusal(); !refused.isEmpty())
        return refused;
    const qsizetype count = m_filter.count();
    const QString more = m_filter.isFinal() ? QString() : u"+"_qs;
    QString text = count == 0 && m_filter.isFinal() ? tr("No lines")
                   : count == 1 && more.isEmpty()   ? tr("1 line")
                                                    : tr("%1%2 lines").arg(number(count), more);
    if (m_filter.costlyLine() >= 0)
        text = tr("The pattern is too costly on line %1").arg(number(m_filter.costlyLine() + 1)) + u" \u00B7 "_qs
               + text;
    return text;
}

void FilterTab::updateCount()
{
    m_count->setText(countText());
}

// Window shortcuts typed in the field stay the window's, but for the keys
// that edit a text field (as in the find bar).
bool FilterTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field || event->type() != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    if (barcontrols::isWindowKey(static_cast<QKeyEvent *>(event))) {
        event->ignore();
        return true; // not the field's: the shortcut fires
    }
    return false;
}
