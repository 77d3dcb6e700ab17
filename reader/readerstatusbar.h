// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStatusBar>

#include <array>

class KeyboardState;
class MinuteClock;
class QLabel;

// The reader window's status bar: six sunken panels, numbered from 1, in
// Times New Roman 12 pt.
//   1 message   written by the window; takes any spare width
//   2 "INS"     Insert mode, from KeyboardState
//   3 "CAPS"    Caps Lock, from KeyboardState
//   4 date      from MinuteClock, short format of the user's locale
//   5 time      likewise
//   6 size      written by the window
// Panels 2 to 6 are their design width (given in twips, converted through
// the screen's DPI), or their text's where that is wider; the message panel
// takes the rest, and is the one cut short when the bar is too narrow.
class ReaderStatusBar : public QStatusBar {
    Q_OBJECT

public:
    enum Panel : int { MessagePanel = 1, InsertPanel, CapsPanel, DatePanel, TimePanel, SizePanel };
    static constexpr int panelCount = SizePanel;

    explicit ReaderStatusBar(QWidget *parent = nullptr);
    // Null keyboard or clock: the bar makes its own. Given ones are not owned
    // and must outlive the bar.
    ReaderStatusBar(KeyboardState *keyboard, MinuteClock *clock, QWidget *parent = nullptr);

    // The message and size panels only; the others keep themselves and writes
    // to them, like panel numbers out of range, are ignored.
    void setPanelText(int panel, const QString &text);
    // Empty for a panel number out of range.
    QString panelText(int panel) const;
    // The panel's design width in pixels on the bar's screen; 0 out of range.
    int panelWidth(int panel) const;
    // The design width in twips; 0 out of range.
    static int designWidth(int panel);

protected:
    bool event(QEvent *event) override;

private:
    QLabel *label(int panel) const;
    void setText(int panel, const QString &text);
    void updateWidths();
    void updateWidth(int panel);
    void showKeyboard();
    void showClock();

    std::array<QLabel *, panelCount> m_panels{};
    KeyboardState *m_keyboard = nullptr;
    MinuteClock *m_clock = nullptr;
};
