// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "overviewstrip.h"

#include "documenttext.h"
#include "highlightcolours.h"
#include "matchcounter.h"
#include "textview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// Collects ticks by line as the view's signals come in and scales them to pixel rows only when
// painting, so a resize needs just a repaint. Matches come from the view's counter, words from a
// counter in each Word, marks from the view's list. Taking reads on from where each MatchTicks
// stopped, which serves both newly counted matches and a grown index. The mouse goes the other
// way, from a row to a line to scroll to.
constexpr int TickHeight = 2; // pixels, from the tick's row down

} // namespace

// A highlighted word, found literally and with its case, so a count begun
// part way through finds what one from the start would.
struct OverviewStrip::Word {
    QString text;
    Finder finder;
    int colour = 0;
    MatchCounter counter;
    MatchTicks ticks;
};

OverviewStrip::OverviewStrip(TextView *view)
    : QWidget(view)
    , m_view(view)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setAccessibleName(tr("Where the matches, marks and highlights are"));
    connect(m_view, &TextView::textChanged, this, [this] {
        followMatches();
        takeMarks();
        restartWords();
    });
    connect(m_view, &TextView::matchHighlightChanged, this, &OverviewStrip::followMatches);
    connect(m_view, &TextView::marksChanged, this, &OverviewStrip::takeMarks);
    connect(m_view, &TextView::wordHighlightsChanged, this, &OverviewStrip::syncWords);
    // The index grew (or began again after a zoom): more lines, and the
    // matches it has reached can be placed.
    connect(m_view->verticalScrollBar(), &QScrollBar::rangeChanged, this, &OverviewStrip::takeAll);
    connect(m_view, &TextView::indexComplete, this, &OverviewStrip::takeAll);
    followMatches();
    takeMarks();
    syncWords();
}

// Defaulted here, where Word is complete, as freeing the unique_ptrs needs its full type.
OverviewStrip::~OverviewStrip() = default;

void OverviewStrip::followMatches()
{
    // Needed even when the counter stays the same, as after textChanged: its signals would be
    // connected twice.
    if (m_matches)
        disconnect(m_matches, nullptr, this, nullptr);
    m_matches = m_view->matchHighlight();
    m_matchTicks.reset();
    if (m_matches) {
        connect(m_matches, &MatchCounter::counted, this, &OverviewStrip::takeMatches);
        connect(m_matches, &MatchCounter::progressed, this, &OverviewStrip::takeMatches);
        connect(m_matches, &QObject::destroyed, this, [this] { m_matches = nullptr; });
        m_matchTicks.take(*m_matches, *m_view);
    }
    update();
}

void OverviewStrip::takeMatches()
{
    if (!m_matches)
        return;
    // With 500 matches taken and a count of 3, the old ticks go and the 3 are taken from the
    // start.
    if (m_matches->count() < m_matchTicks.taken()) { // counting afresh
        m_matchTicks.reset();
        update();
    }
    if (m_matchTicks.take(*m_matches, *m_view))
        update();
}

void OverviewStrip::takeMarks()
{
    // Rebuilt whole, since a mark may have been toggled off.
    m_marks.clear();
    for (const qsizetype line : m_view->marks().lines())
        m_marks.add(line);
    update();
}

void OverviewStrip::takeAll()
{
    takeMatches();
    for (const std::unique_ptr<Word> &word : m_words)
        takeWord(*word);
    update(); // the rows move as the lines grow in number
}

// Follows the view's words, which are only ever added or all cleared.
void OverviewStrip::syncWords()
{
    const WordHighlights &words = m_view->highlightedWords();
    // The words held must be the first of the view's: with a, b held and a, b, c in the view only
    // c is added, but with x alone in the view all are dropped and x starts afresh.
    bool same = qsizetype(m_words.size()) <= words.size();
    for (size_t i = 0; same && i < m_words.size(); ++i)
        same = m_words[i]->text == words.finder(qsizetype(i)).pattern();
    if (!same)
        m_words.clear();
    for (qsizetype i = qsizetype(m_words.size()); i < words.size(); ++i) {
        auto word = std::make_unique<Word>();
        word->text = words.finder(i).pattern();
        word->finder = words.finder(i);
        word->colour = words.colourOf(i);
        // The Word stays at its heap address when m_words grows, and the connection ends with the
        // counter inside it.
        connect(&word->counter, &MatchCounter::counted, this, [this, w = word.get()] { takeWord(*w); });
        word->ticks.reset();
        startWord(*word);
        m_words.push_back(std::move(word));
    }
    update();
}

void OverviewStrip::restartWords()
{
    for (const std::unique_ptr<Word> &word : m_words) {
        // Before startWord(), which begins at next(): reset makes that 0, the new document's
        // start.
        word->ticks.reset();
        startWord(*word);
    }
}

// Counts the word's matches from the first one not taken yet.
void OverviewStrip::startWord(Word &word)
{
    // The counter's positions are relative to next(), so the ticks' base must equal it: reset() or
    // rebase() comes first.
    word.counter.start(word.finder, std::make_shared<DocumentText>(m_view->document(), word.ticks.next()));
}

void OverviewStrip::takeWord(Word &word)
{
    if (word.ticks.take(word.counter, *m_view))
        update();
    // With a limit of 3 and the third match ending at unit 90, rebase() makes 90 the base and the
    // taken count 0, and the new count begins at 90. The ticks so far stay.
    if (word.counter.isCounting() && word.ticks.taken() >= m_wordLimit) {
        word.ticks.rebase();
        startWord(word);
    } else if (!word.counter.isCounting() && word.ticks.taken() == word.counter.count()) {
        // While the index lags behind the last match, taken() is short of count() and the counter
        // is kept for a later takeAll().
        word.counter.stop(); // every match is placed: their memory goes
    }
}

std::vector<bool> OverviewStrip::rowsOf(const LineTicks &ticks) const
{
    std::vector<bool> rows(size_t(qMax(0, height())));
    if (m_view->size() > 0)
        ticks.markRows(rows, m_view->lineCount());
    return rows;
}

std::vector<bool> OverviewStrip::tickRows(Kind kind) const
{
    if (kind == Kind::Matches)
        return rowsOf(m_matchTicks.ticks());
    if (kind == Kind::Marks)
        return rowsOf(m_marks);
    std::vector<bool> rows(size_t(qMax(0, height())));
    for (const std::unique_ptr<Word> &word : m_words) {
        const std::vector<bool> own = rowsOf(word->ticks.ticks());
        for (size_t r = 0; r < rows.size(); ++r)
            rows[r] = rows[r] || own[r];
    }
    return rows;
}

void OverviewStrip::paintEvent(QPaintEvent *)
{
    if (m_view->size() == 0)
        return;
    QPainter painter(this);
    // At a width of 10 a lane is 3 pixels, so the lanes begin at 1, 4 and 7 and the leftmost pixel
    // stays free.
    const int lane = qMax(1, (width() - 1) / 3);
    const auto paintTicks = [&](const LineTicks &ticks, int left, const QColor &colour) {
        const std::vector<bool> rows = rowsOf(ticks);
        for (size_t r = 0; r < rows.size(); ++r) {
            if (rows[r])
                painter.fillRect(QRect(left, int(r), lane, TickHeight), colour);
        }
    };
    for (const std::unique_ptr<Word> &word : m_words)
        paintTicks(word->ticks.ticks(), 1,
                   highlightcolours::wordColour(word->colour, palette(), highlightcolours::TickShare));
    paintTicks(m_matchTicks.ticks(), 1 + lane, palette().color(QPalette::Highlight));
    paintTicks(m_marks, 1 + 2 * lane, palette().color(QPalette::Text));
}

void OverviewStrip::scrollTo(int y)
{
    if (m_view->size() == 0 || height() <= 0)
        return;
    const qsizetype line = LineTicks::lineAtRow(y, height(), m_view->lineCount());
    // The view's top line stays put if the line is already shown.
    m_view->centreOn(m_view->lineStart(line));
}

void OverviewStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        scrollTo(event->position().toPoint().y());
}

void OverviewStrip::mouseMoveEvent(QMouseEvent *event)
{
    // A move event's button() is always NoButton, so the held buttons are asked instead.
    if (event->buttons() & Qt::LeftButton)
        scrollTo(event->position().toPoint().y());
}

// Kept from the view, whose own drag it is not.
void OverviewStrip::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}
