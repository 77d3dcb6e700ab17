// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "readerstatusbar.h"

#include "keyboardstate.h"
#include "minuteclock.h"
#include "twips.h"

#include <QEvent>
#include <QFont>
#include <QLabel>

#include <algorithm>

namespace {

constexpr std::array<int, ReaderStatusBar::panelCount> designWidths{3466, 510, 720, 1080, 930, 1440};

bool inRange(int panel)
{
    return panel >= 1 && panel <= ReaderStatusBar::panelCount;
}

} // namespace

ReaderStatusBar::ReaderStatusBar(QWidget *parent)
    : ReaderStatusBar(nullptr, nullptr, parent)
{
}

ReaderStatusBar::ReaderStatusBar(KeyboardState *keyboard, MinuteClock *clock, QWidget *parent)
    : QStatusBar(parent)
    , m_keyboard(keyboard ? keyboard : new KeyboardState(this))
    , m_clock(clock ? clock : new MinuteClock(this))
{
    setFont(QFont(QStringLiteral("Times New Roman"), 12));
    for (int panel = 1; panel <= panelCount; ++panel) {
        auto *panelLabel = new QLabel(this);
        panelLabel->setObjectName(QStringLiteral("panel%1").arg(panel));
        panelLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panelLabel->setTextFormat(Qt::PlainText); // a file name such as "<b>.uni" is no markup
        m_panels[std::size_t(panel - 1)] = panelLabel;
        // The message panel takes what room the others leave, and gives it up
        // first when the bar is too narrow: its text is cut, not the others'.
        if (panel == MessagePanel)
            panelLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        addWidget(panelLabel, panel == MessagePanel ? 1 : 0);
    }
    updateWidths();
    // The keyboard panels are empty while their key is off: a screen reader
    // gets their names, and their state as the description.
    label(InsertPanel)->setAccessibleName(tr("Insert"));
    label(CapsPanel)->setAccessibleName(tr("Caps Lock"));

    connect(m_keyboard, &KeyboardState::insertModeChanged, this, &ReaderStatusBar::showKeyboard);
    connect(m_keyboard, &KeyboardState::capsLockChanged, this, &ReaderStatusBar::showKeyboard);
    connect(m_clock, &MinuteClock::minuteChanged, this, &ReaderStatusBar::showClock);
    showKeyboard();
    showClock();
}

void ReaderStatusBar::setPanelText(int panel, const QString &text)
{
    if (panel == MessagePanel || panel == SizePanel)
        setText(panel, text);
}

QString ReaderStatusBar::panelText(int panel) const
{
    return inRange(panel) ? label(panel)->text() : QString();
}

int ReaderStatusBar::panelWidth(int panel) const
{
    return inRange(panel) ? twips::toPixelsX(designWidth(panel), this) : 0;
}

int ReaderStatusBar::designWidth(int panel)
{
    return inRange(panel) ? designWidths[std::size_t(panel - 1)] : 0;
}

bool ReaderStatusBar::event(QEvent *event)
{
    // The widths follow the DPI of the screen the bar is shown on.
    if (event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal)
        updateWidths();
    return QStatusBar::event(event);
}

QLabel *ReaderStatusBar::label(int panel) const
{
    return m_panels[std::size_t(panel - 1)];
}

void ReaderStatusBar::setText(int panel, const QString &text)
{
    label(panel)->setText(text);
    // The message panel cuts a long text (a failed open's reason); its tool
    // tip holds all of it.
    if (panel == MessagePanel)
        label(panel)->setToolTip(text);
    updateWidth(panel);
}

void ReaderStatusBar::updateWidths()
{
    for (int panel = 1; panel <= panelCount; ++panel)
        updateWidth(panel);
}

void ReaderStatusBar::updateWidth(int panel)
{
    // Panels 2 to 6: the design width, or wider where the text needs it (a
    // long date format, a large size). The message panel's width is whatever
    // the others leave, so it has no minimum of its own.
    if (panel != MessagePanel)
        label(panel)->setMinimumWidth(std::max(panelWidth(panel), label(panel)->sizeHint().width()));
}

void ReaderStatusBar::showKeyboard()
{
    setText(InsertPanel, m_keyboard->insertText());
    setText(CapsPanel, m_keyboard->capsText());
    for (const int panel : {InsertPanel, CapsPanel})
        label(panel)->setAccessibleDescription(label(panel)->text().isEmpty() ? tr("Off") : tr("On"));
}

void ReaderStatusBar::showClock()
{
    setText(DatePanel, m_clock->dateText());
    setText(TimePanel, m_clock->timeText());
}
