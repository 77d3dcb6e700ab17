// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "barcontrols.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>

namespace barcontrols {

namespace {

// A compact option button: its short text, a name and tooltip in words,
// and Alt with a letter when letter is given.
QToolButton *toggle(QWidget *parent, const QString &text, const QString &name, const QString &tip, Qt::Key letter)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setCheckable(true);
    button->setAutoRaise(true);
    // A click leaves the focus, and so the typing, in the pattern field.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAccessibleName(name);
    // Key_unknown stands for no shortcut; the tooltip then names none.
    if (letter != Qt::Key_unknown) {
        button->setShortcut(QKeySequence(Qt::ALT | letter));
        button->setToolTip(
            QCoreApplication::translate("FindBar", "%1 (Alt+%2)").arg(tip, QKeySequence(letter).toString()));
    } else {
        button->setToolTip(tip);
    }
    return button;
}

// A free function has no class to take a translation context from, so it names the one toggle()
// uses.
QString tr(const char *text)
{
    return QCoreApplication::translate("FindBar", text);
}

} // namespace

Finder::Options OptionButtons::options() const
{
    Finder::Options options;
    options.setFlag(Finder::MatchCase, matchCase->isChecked());
    options.setFlag(Finder::WholeWords, wholeWords->isChecked());
    options.setFlag(Finder::RegularExpression, regularExpression->isChecked());
    return options;
}

// Const because only the buttons change, not the pointers to them; a button whose state differs
// emits toggled().
void OptionButtons::setOptions(Finder::Options options) const
{
    matchCase->setChecked(options.testFlag(Finder::MatchCase));
    wholeWords->setChecked(options.testFlag(Finder::WholeWords));
    regularExpression->setChecked(options.testFlag(Finder::RegularExpression));
}

OptionButtons createOptionButtons(QWidget *parent, bool withKeys)
{
    const auto key = [withKeys](Qt::Key letter) { return withKeys ? letter : Qt::Key_unknown; };
    // The order must follow the fields of OptionButtons, which are filled by position.
    return {
        toggle(parent, u"Aa"_qs, tr("Match case"), tr("Match case: tell capital from small letters"), key(Qt::Key_C)),
        toggle(parent, u"\u201Cab\u201D"_qs, tr("Whole words"), tr("Whole words only"), key(Qt::Key_W)),
        toggle(parent, u".*"_qs, tr("Regular expression"), tr("The pattern is a regular expression"), key(Qt::Key_R))};
}

bool isWindowKey(const QKeyEvent *event)
{
    // The keypad flag says only where the key sits, so it must not count.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Further modifiers do not matter here: Ctrl+Shift+F passes as Ctrl+F does.
    if (!(modifiers & Qt::ControlModifier) || event->key() < Qt::Key_A || event->key() > Qt::Key_Z)
        return false;
    // These are Ctrl with a letter too, so they have to be taken out one by one; matches() follows
    // the platform's own bindings.
    for (const QKeySequence::StandardKey editing : {QKeySequence::SelectAll, QKeySequence::Cut, QKeySequence::Copy,
                                                    QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo}) {
        if (event->matches(editing))
            return false;
    }
    return true;
}

QString number(qint64 value)
{
    // The locale is fixed, so the grouping does not follow the system's settings: 1234567 is
    // always 1,234,567.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value);
}

} // namespace barcontrols
