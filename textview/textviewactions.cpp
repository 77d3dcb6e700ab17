// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "textviewactions.h"

#include "filterpane.h"
#include "findbar.h"
#include "linenumbergutter.h"
#include "overviewstrip.h"
#include "textview.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QScrollBar>

namespace {

constexpr qreal ZoomStep = 1.1;
constexpr qreal SmallestPoints = 6;
constexpr qreal LargestPoints = 96;
// Units of the longest selection Ctrl+H marks, and shown in its menu item.
constexpr qsizetype LongestHighlight = 1000;
constexpr qsizetype ShownInMenu = 24;
constexpr int MinTextLines = 3; // lines of text the filter pane leaves
constexpr int TextTopMargin = 2; // pixels the view keeps above its first line

// text cut to `units` units, never inside a surrogate pair, with an ellipsis
// when cut, and its ampersands doubled for a menu item.
QString menuQuote(const QString &text, qsizetype units)
{
    QString shown = text;
    if (shown.size() > units) {
        shown.truncate(shown[units - 1].isHighSurrogate() ? units - 1 : units);
        shown += QChar(0x2026);
    }
    return shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

TextViewActions::TextViewActions(TextView *view)
    : QObject(view)
    , m_view(view)
    , m_viewport(view->viewport())
    , m_bar(new FindBar(view))
    , m_gutter(new LineNumberGutter(view))
    , m_strip(new OverviewStrip(view))
    , m_pane(new FilterPane(view))
{
    m_copy = add(tr("&Copy"), {QKeySequence::Copy}, [this] { m_view->copy(); });
    // Ctrl+A is the window's.
    m_selectAll = add(tr("Select &All"), {}, [this] { m_view->selectAll(); });
    add(tr("&Find\u2026"), {QKeySequence(Qt::CTRL | Qt::Key_F)}, [this] { m_bar->openFind(); });
    add(tr("Find &Next"), {QKeySequence(Qt::Key_F3)}, [this] { m_bar->findNext(); });
    add(tr("Find &Previous"), {QKeySequence(Qt::SHIFT | Qt::Key_F3)}, [this] { m_bar->findPrevious(); });
    add(tr("&Go to Line\u2026"), {QKeySequence(Qt::CTRL | Qt::Key_G)}, [this] { m_bar->openGoToLine(); });
    add(tr("Show matching lines"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)}, [this] { m_pane->toggle(); });
    add(tr("Zoom &In"), {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        [this] { zoom(1); });
    add(tr("Zoom &Out"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [this] { zoom(-1); });
    add(tr("&Reset Zoom"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { resetZoom(); });
    m_lineNumbers = add(tr("Show &Line Numbers"), {}, [this] { setLineNumbersShown(m_lineNumbers->isChecked()); });
    m_lineNumbers->setCheckable(true);
    m_highlight = add(tr("&Highlight"), {QKeySequence(Qt::CTRL | Qt::Key_H)}, [this] { highlightSelection(); });
    add(tr("Clear Hi&ghlights"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H)},
        [this] { m_view->clearWordHighlights(); });
    add(tr("Toggle &Mark"), {QKeySequence(Qt::CTRL | Qt::Key_M)},
        [this] { m_view->toggleMark(m_view->lineAt(m_view->caretPosition())); });
    add(tr("Next Mar&k"), {QKeySequence(Qt::Key_F2)}, [this] { m_view->goToMark(true); });
    add(tr("Pre&vious Mark"), {QKeySequence(Qt::SHIFT | Qt::Key_F2)}, [this] { m_view->goToMark(false); });
    m_actions.append(m_view->reloadAction()); // the view's own: its file's notes offer it too
    m_follow = add(tr("Follow the &end"), {}, [this] { m_view->setFollowingEnd(m_follow->isChecked()); });
    m_follow->setCheckable(true);
    // The view claims Ctrl+C for itself; here the key is only shown.
    m_copy->setShortcutContext(Qt::WidgetShortcut);

    connect(m_view, &TextView::zoomRequested, this, &TextViewActions::zoom);
    connect(m_view, &TextView::contextMenuRequested, this, [this](const QPoint &at) {
        QMenu *menu = createMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    });
    connect(m_bar, &FindBar::heightChanged, this, [this](int height) {
        m_barHeight = height;
        placeEdges();
    });
    connect(m_pane, &FilterPane::placementChanged, this, &TextViewActions::placeEdges);
    connect(m_view, &TextView::textChanged, this, &TextViewActions::placeEdges);
    connect(m_view, &TextView::marksChanged, m_gutter, qOverload<>(&QWidget::update));
    connect(m_view, &TextView::indexComplete, this, &TextViewActions::placeEdges); // the largest number known
    m_view->installEventFilter(this);
    m_viewport->installEventFilter(this);
}

QAction *TextViewActions::add(const QString &text, const QList<QKeySequence> &keys, const std::function<void()> &run)
{
    auto *action = new QAction(text, m_view);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action, &QAction::triggered, this, run);
    m_view->addAction(action);
    m_actions.append(action);
    return action;
}

QMenu *TextViewActions::createMenu() const
{
    m_copy->setEnabled(m_view->hasSelection());
    m_selectAll->setEnabled(m_view->size() > 0);
    const bool canHighlight = m_view->hasSelection()
        && m_view->selectionEnd() - m_view->selectionStart() <= LongestHighlight;
    m_highlight->setEnabled(canHighlight);
    m_follow->setChecked(m_view->isFollowingEnd());
    m_highlight->setText(canHighlight ? tr("&Highlight '%1'").arg(menuQuote(m_view->selectedText(), ShownInMenu))
                                      : tr("&Highlight"));
    auto *menu = new QMenu(m_view);
    for (qsizetype i = 0; i < m_actions.size(); ++i) {
        // Groups: the selection, find and filter, zoom, line numbers,
        // highlights, marks, reload and following the end.
        if (i == 2 || i == 7 || i == 10 || i == 11 || i == 13 || i == 16)
            menu->addSeparator();
        menu->addAction(m_actions[i]);
    }
    return menu;
}

void TextViewActions::highlightSelection()
{
    if (m_view->hasSelection() && m_view->selectionEnd() - m_view->selectionStart() <= LongestHighlight)
        m_view->addWordHighlight(m_view->selectedText());
}

void TextViewActions::zoom(int steps)
{
    if (!m_zoomed) {
        m_defaultFont = m_view->font();
        m_zoomed = true;
    }
    QFont font = m_view->font();
    if (font.pointSizeF() > 0) {
        const qreal size = font.pointSizeF() * std::pow(ZoomStep, steps);
        font.setPointSizeF(qBound(SmallestPoints, std::round(size * 2) / 2, LargestPoints));
    } else {
        const qreal size = font.pixelSize() * std::pow(ZoomStep, steps);
        font.setPixelSize(int(qBound(8.0, std::round(size), 128.0)));
    }
    setViewFont(font);
}

void TextViewActions::resetZoom()
{
    if (m_zoomed)
        setViewFont(m_defaultFont);
}

// The caret's line stays on its screen row (the last one, should the new
// size show fewer rows); with the caret off the screen, the top line stays.
void TextViewActions::setViewFont(const QFont &font)
{
    const qsizetype top = m_view->firstVisibleLine();
    const qsizetype caretLine = m_view->lineAt(m_view->caretPosition());
    const bool caretShown = caretLine >= top && caretLine < top + m_view->visibleLines();
    m_view->setFont(font);
    if (caretShown) {
        m_view->scrollToLine(caretLine - qMin<qsizetype>(caretLine - top, m_view->visibleLines() - 1));
    } else {
        m_view->scrollToLine(top);
    }
    placeEdges();
}

void TextViewActions::setLineNumbersShown(bool shown)
{
    m_lineNumbers->setChecked(shown);
    m_gutter->setVisible(shown);
    placeEdges();
}

// Left of the text the line numbers; below it the find bar, then the filter
// pane, as tall as the reader made it while the text keeps a few lines.
void TextViewActions::placeEdges()
{
    const int left = m_gutter->isVisible() ? m_gutter->neededWidth() : 0;
    const int right = OverviewStrip::StripWidth;
    const int pane = m_pane->isVisible() ? paneHeight() : 0;
    m_view->setEdgeMargins(left, m_barHeight + pane, right);
    const QRect area = m_view->viewport()->geometry();
    m_gutter->setGeometry(area.left() - left, area.top(), left, area.height());
    m_strip->setGeometry(area.right() + 1, area.top(), right, area.height());
    m_bar->setGeometry(area.left() - left, area.bottom() + 1, area.width() + left + right, m_barHeight);
    m_pane->setGeometry(area.left() - left, area.bottom() + 1 + m_barHeight, area.width() + left + right, pane);
    m_gutter->update();
}

// A third of the view's height at first; never so tall that the text keeps
// fewer than MinTextLines lines, nor shorter than its tabs and two rows. It
// depends on the view's size only, never on where the pane is now.
int TextViewActions::paneHeight() const
{
    const int lineHeight = m_view->lineHeight();
    const QScrollBar *bar = m_view->horizontalScrollBar();
    const int below = m_barHeight + (bar->isVisibleTo(m_view) ? bar->height() : 0);
    const int textAndPane = m_view->contentsRect().bottom() + 1 - m_view->viewport()->y() - below;
    const int room = textAndPane - MinTextLines * lineHeight - TextTopMargin;
    const int wanted = m_pane->preferredHeight() > 0 ? m_pane->preferredHeight() : textAndPane / 3;
    const int smallest = m_pane->minimumSizeHint().height() + 2 * lineHeight;
    return qMax(0, qMin(room, qMax(smallest, wanted)));
}

bool TextViewActions::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        placeEdges();
    else if (watched == m_viewport && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeEdges();
    else if (watched == m_viewport && event->type() == QEvent::Paint && m_gutter->isVisible())
        m_gutter->update();
    return false;
}
