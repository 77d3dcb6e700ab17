// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// TextView's growing documents: a file that only grew goes on in place, and
// the view follows its end while it shows the last line.
#include "filewatch.h"
#include "textview.h"

#include <QScrollBar>
#include <QTimer>

namespace {

// Units of a growth indexed at once, before the new lines are painted; more
// go on in slices between events.
constexpr qint64 GrowthIndexUnits = qint64(1) << 20;

} // namespace

void TextView::growDocument(const DocumentBuffer &grown)
{
    const qsizetype oldSize = size();
    if (grown.size() < oldSize)
        return;
    m_caretFollows = m_follow && !hasSelection() && m_caret.position() == oldSize;
    m_index.extend(grown);
    m_fileWatch->watch(grown);
    const bool complete = m_index.indexMore(GrowthIndexUnits);
    updateScrollBars();
    viewport()->update();
    Q_EMIT documentGrew(oldSize);
    if (complete)
        Q_EMIT indexComplete(); // the caret follows then
    else
        m_indexTimer->start();
}

void TextView::setFollowingEnd(bool follow)
{
    m_follow = follow;
    m_followRefused = !follow;
    if (follow) {
        m_top = m_topMax;
        syncBars();
        viewport()->update();
    }
}

// After a scroll: the view follows the end while the last line is in view,
// once the index knows which line is last; after following was switched off
// there, only once the view has left the end and come back (or Ctrl+End).
void TextView::noteScroll()
{
    if (!m_index.isComplete())
        return;
    const bool atEnd = m_top >= m_topMax;
    if (!atEnd)
        m_followRefused = false;
    m_follow = atEnd && !m_followRefused;
}

// A caret at the old end of a followed document goes to its new end.
void TextView::followCaret()
{
    if (!std::exchange(m_caretFollows, false) || !m_follow || hasSelection())
        return;
    setSelection(size(), size());
}
