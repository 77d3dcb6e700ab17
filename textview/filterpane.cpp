// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "filterpane.h"

#include "filterlist.h"
#include "filtertab.h"
#include "panehandle.h"
#include "textview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds a tabbed pane on a text view, with the filter tabs first and the marks tab last, and
// keeps the tabs in step with the view. Signals of the view fan out to the tabs: new text restarts
// them, marks and file changes refresh them, a caret move selects the nearest row. The other way,
// an activated row moves the view's caret through goToLine(). Filter indexes run from 0 to
// filterCount() - 1 only because the marks tab stays last, and inserting, closing and looking up
// tabs rest on that.
constexpr qsizetype ShownInTitle = 20; // units of a pattern a tab's title shows

} // namespace

FilterPane::FilterPane(TextView *view)
    : QWidget(view)
    , m_view(view)
    , m_viewport(view->viewport())
    , m_handle(new PaneHandle(this))
    , m_tabs(new QTabWidget(this))
    , m_add(new QToolButton(this))
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_handle);
    layout->addWidget(m_tabs, 1);
    m_tabs->setDocumentMode(true);
    m_tabs->setTabsClosable(true);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
    m_add->setText(u"+"_qs);
    m_add->setToolTip(tr("Add a filter"));
    m_add->setAccessibleName(tr("Add a filter"));
    m_add->setAutoRaise(true);
    m_add->setFocusPolicy(Qt::NoFocus);
    m_tabs->setCornerWidget(m_add, Qt::TopRightCorner);
    m_marks = new FilterTab(view, FilterTab::Kind::Marks, m_tabs);
    m_tabs->addTab(m_marks, tr("Marks"));
    // The marks tab is still at index 0 here. Its close button is cleared on both sides because
    // the style decides which side holds it.
    m_tabs->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    m_tabs->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);
    connectTab(m_marks);
    // The marks tab must be in before this: filterCount() takes one off for it, so it gives 0 here
    // and the filter goes in at index 0.
    addFilter();
    // Without an explicit hide the pane, as a child, would be shown along with the view.
    hide();

    connect(m_add, &QToolButton::clicked, this, [this] {
        if (FilterTab *tab = addFilter())
            tab->setFocus();
    });
    connect(m_tabs, &QTabWidget::tabCloseRequested, this, &FilterPane::closeFilter);
    // Going to the marks tab leaves m_lastFilter as it was, so open() returns to the filter used
    // before.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        if (currentTab() && currentTab()->kind() == FilterTab::Kind::Filter)
            m_lastFilter = currentTab();
    });
    // A positive dy takes height away: at 200 pixels, a dy of 30 asks for 170.
    connect(m_handle, &PaneHandle::dragged, this, [this](int dy) { setPreferredHeight(height() - dy); });
    followView();
}

// A new document starts the filters over; marks, a change on disk and the
// caret come to every tab.
void FilterPane::followView()
{
    connect(m_view, &TextView::textChanged, this, [this] {
        for (int i = 0; i < m_tabs->count(); ++i)
            static_cast<FilterTab *>(m_tabs->widget(i))->restart();
    });
    // Rebuilds rows and counts without searching again, unlike restart() above.
    const auto refreshTabs = [this] {
        for (int i = 0; i < m_tabs->count(); ++i)
            static_cast<FilterTab *>(m_tabs->widget(i))->refresh();
    };
    connect(m_view, &TextView::marksChanged, this, refreshTabs);
    connect(m_view, &TextView::fileChangeFound, this, refreshTabs);
    connect(m_view, &TextView::selectionChanged, this, &FilterPane::followCaret);
    connect(m_view, &TextView::documentGrew, this, &FilterPane::followDocumentGrowth);
    // Whatever repaints the view's lines (highlights, rules, a zoom) repaints the rows.
    m_viewport->installEventFilter(this);
}

bool FilterPane::eventFilter(QObject *watched, QEvent *event)
{
    // Only the list on show needs repainting. update() queues the paint, so nothing is drawn
    // inside the viewport's own paint event, which then goes on as usual.
    if (watched == m_viewport && event->type() == QEvent::Paint && isVisible() && currentTab())
        currentTab()->list()->viewport()->update();
    return QWidget::eventFilter(watched, event);
}

void FilterPane::connectTab(FilterTab *tab)
{
    connect(tab->list(), &FilterList::lineActivated, this, &FilterPane::goToLine);
    // The tab is the sender, so the connection ends with it and the captured pointer is not used
    // after that.
    connect(tab, &FilterTab::applied, this, [this, tab] { updateTitle(tab); });
}

FilterTab *FilterPane::addFilter()
{
    if (filterCount() >= MaxFilters)
        return nullptr;
    auto *tab = new FilterTab(m_view, FilterTab::Kind::Filter, m_tabs);
    // filterCount() is also the marks tab's index, so inserting there pushes that tab right: with
    // two filters the new one takes index 2 and the marks move to 3.
    const int index = m_tabs->insertTab(filterCount(), tab, QString());
    updateTitle(tab);
    connectTab(tab);
    m_tabs->setCurrentIndex(index);
    // Set here too because the constructor's call comes before the currentChanged handler is
    // connected.
    m_lastFilter = tab;
    updateAddButton();
    return tab;
}

// The last filter closed leaves a fresh one in its place.
void FilterPane::closeFilter(int index)
{
    auto *tab = static_cast<FilterTab *>(m_tabs->widget(index));
    if (tab == m_marks)
        return;
    // The fresh filter comes in before the old one goes, so filterCount() does not drop to 0 and
    // open() has a tab to show.
    if (filterCount() == 1)
        addFilter();
    m_tabs->removeTab(m_tabs->indexOf(tab));
    // removeTab() takes the page out without deleting it. Deletion waits for the event loop, as
    // this runs inside a signal of the tab widget.
    tab->deleteLater();
    // Still the closed tab if the marks tab is current, as currentChanged then leaves m_lastFilter
    // alone. The filter now at that index takes over, or else the last: closing index 2 of three
    // gives qMin(2, 1) = 1.
    if (m_lastFilter == tab)
        m_lastFilter = filterTab(qMin(index, filterCount() - 1));
    updateAddButton();
}

int FilterPane::filterCount() const
{
    return m_tabs->count() - 1; // all but the marks tab, the last
}

FilterTab *FilterPane::filterTab(int index) const
{
    return index >= 0 && index < filterCount() ? static_cast<FilterTab *>(m_tabs->widget(index)) : nullptr;
}

FilterTab *FilterPane::currentTab() const
{
    return static_cast<FilterTab *>(m_tabs->currentWidget());
}

void FilterPane::updateAddButton()
{
    m_add->setEnabled(filterCount() < MaxFilters);
}

void FilterPane::updateTitle(FilterTab *tab)
{
    QString title = tab->appliedPattern();
    if (title.size() > ShownInTitle) {
        // Cuts at 19 units when the 20th is the first half of a surrogate pair, which would be
        // left without its other half.
        title.truncate(title[ShownInTitle - 1].isHighSurrogate() ? ShownInTitle - 1 : ShownInTitle);
        title += QChar(0x2026);
    }
    // A lone & in tab text marks a shortcut key; doubled, it shows as itself. Doubling after the
    // cut keeps it from using up the 20 units or being split.
    title.replace(QLatin1Char('&'), u"&&"_qs);
    if (tab->isInverted())
        title = tr("not %1").arg(title);
    m_tabs->setTabText(m_tabs->indexOf(tab), title.isEmpty() ? tr("Filter") : title);
    m_tabs->setTabToolTip(m_tabs->indexOf(tab), tab->appliedPattern());
}

void FilterPane::toggle()
{
    if (isVisible() && isAncestorOf(QApplication::focusWidget()))
        closePane();
    else
        open();
}

void FilterPane::open()
{
    if (!m_lastFilter)
        m_lastFilter = filterTab(0);
    m_tabs->setCurrentWidget(m_lastFilter);
    if (!isVisible()) {
        show();
        Q_EMIT placementChanged();
    }
    m_lastFilter->field()->setFocus(Qt::ShortcutFocusReason);
    m_lastFilter->field()->selectAll();
}

void FilterPane::closePane()
{
    if (!isVisible())
        return;
    // Asked before hide(), which takes the focus off the pane's widgets.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    hide();
    if (hadFocus)
        m_view->setFocus();
    Q_EMIT placementChanged();
}

void FilterPane::setPreferredHeight(int height)
{
    // A drag past the bottom ends at 0: height 50 with a dy of 80 would give -30. The pane is not
    // resized here, the signal only announces the wish.
    m_height = qMax(0, height);
    Q_EMIT placementChanged();
}

void FilterPane::followDocumentGrowth()
{
    // The marks tab is left out, since its rows come from the marks and not from a search.
    for (int i = 0; i < filterCount(); ++i)
        filterTab(i)->followGrowth();
}

void FilterPane::followCaret()
{
    const qsizetype line = m_view->lineAt(m_view->caretPosition());
    // Lists on hidden tabs move too, so a tab switched to is already near the caret.
    for (int i = 0; i < m_tabs->count(); ++i)
        static_cast<FilterTab *>(m_tabs->widget(i))->list()->selectNearest(line);
}

// The view's caret to the start of line, the line in view, the keyboard there;
// a line the view's index has not reached yet once it has.
void FilterPane::goToLine(qsizetype line)
{
    if (line >= m_view->lineCount()) {
        // The connection is single-shot, or each later completion would move the caret again. A
        // line still past the end of a complete index is dropped.
        if (!m_view->isIndexComplete())
            connect(
                m_view, &TextView::indexComplete, this, [this, line] { goToLine(line); }, Qt::SingleShotConnection);
        return;
    }
    const qsizetype start = m_view->lineStart(line);
    m_view->setSelection(start, start);
    m_view->centreOn(start);
    m_view->setFocus(Qt::OtherFocusReason);
}

// Esc gives the keyboard back to the view; other keys the pane's widgets
// leave go no further, so they never move the view's caret.
void FilterPane::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        m_view->setFocus(Qt::OtherFocusReason);
    event->accept();
}

// The view's menu is about the view's text: not offered over the pane.
void FilterPane::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
}
