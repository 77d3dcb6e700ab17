// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "highlightsetting.h"

#include "matchlimit.h"
#include "translate.h"

#include <QRegularExpression>

#include <map>

namespace {

using quorvale::tr;

// A value the INI reader may have split at its commas, joined again.
QString textOf(const QVariant &value)
{
    // An unquoted words,case arrives as the list "words", "case"; joining it gives words,case
    // back.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

// Sets the options named in text; the first unknown word, if any, comes back.
QString readOptions(const QString &text, HighlightSetting &setting)
{
    // Static, so the expression is compiled once. With empty parts skipped, "words, case," gives
    // just words and case, and an empty text sets nothing.
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    for (const QString &word : text.split(separators, Qt::SkipEmptyParts)) {
        // Only the comparison ignores case; an unknown word is returned as the user spelled it,
        // for the message.
        const QString option = word.toLower();
        if (option == QLatin1String("case"))
            setting.matchCase = true;
        else if (option == QLatin1String("words"))
            setting.wholeWords = true;
        else if (option == QLatin1String("regex"))
            setting.regex = true;
        else
            return word;
    }
    return {};
}

// On false, rgb keeps its old value.
bool readColour(const QString &text, quint32 &rgb)
{
    // \A and \z tie the match to the whole text; a $ would also accept a trailing newline.
    static const QRegularExpression hex(QStringLiteral("\\A#[0-9A-Fa-f]{6}\\z"));
    if (!hex.match(text).hasMatch())
        return false;
    // "#3366ff" becomes "3366ff" and then 0x3366ff; the match above guarantees six hex digits, so
    // the conversion cannot fail.
    rgb = text.mid(1).toUInt(nullptr, 16);
    return true;
}

// One rule's keys (pattern, options, colour, paint) into setting; empty, or
// what is wrong with them.
QString readRule(const QHash<QString, QString> &values, HighlightSetting &setting)
{
    // Unknown keys come first, so a misspelt "color" is named itself instead of being reported as
    // a missing colour.
    for (auto key = values.cbegin(); key != values.cend(); ++key) {
        static const QStringList known{QStringLiteral("pattern"), QStringLiteral("options"), QStringLiteral("colour"),
                                       QStringLiteral("paint")};
        if (!known.contains(key.key()))
            return tr("\"%1\" is not a setting of a rule (pattern, options, colour, paint)").arg(key.key());
    }
    setting.pattern = values.value(QStringLiteral("pattern"));
    if (setting.pattern.isEmpty())
        return tr("the pattern is missing or empty");
    // This must run before the regex check below, which depends on the flags it sets.
    if (const QString unknown = readOptions(values.value(QStringLiteral("options")), setting); !unknown.isEmpty())
        return tr("the option \"%1\" is none of case, words, regex").arg(unknown);
    const QString colour = values.value(QStringLiteral("colour"));
    if (!readColour(colour, setting.rgb))
        return tr("the colour \"%1\" is not of the form #RRGGBB").arg(colour);
    // The default applies only when the key is absent: an empty paint is rejected, and so is
    // "Text", since case counts here.
    const QString paint = values.value(QStringLiteral("paint"), QStringLiteral("background"));
    if (paint != QLatin1String("background") && paint != QLatin1String("text"))
        return tr("paint \"%1\" is neither background nor text").arg(paint);
    setting.text = paint == QLatin1String("text");
    // Only a regex pattern is compiled and tried out; for a plain one costly stays false.
    if (setting.regex) {
        const QRegularExpression expression(setting.pattern);
        if (!expression.isValid())
            return tr("the pattern is not a valid regular expression: %1 at offset %2")
                .arg(expression.errorString())
                .arg(expression.patternErrorOffset());
        // A costly rule is not a problem to report: it is returned with the flag set.
        setting.costly = matchlimit::isCostlyOnSample(setting.pattern, setting.matchCase, matchlimit::RuleSteps);
    }
    return {};
}

} // namespace

// Works in two passes: the first gathers the keys by rule number, since a QHash yields them in no
// useful order, and the second checks each rule as a whole. A bad key or rule is reported and
// skipped, and the others still count.
std::vector<HighlightSetting> readHighlightSettings(const QHash<QString, QVariant> &keys, QStringList &problems)
{
    // Keys by rule number; the map keeps the numbers in order.
    std::map<int, QHash<QString, QString>> rules;
    for (auto key = keys.cbegin(); key != keys.cend(); ++key) {
        const QString number = key.key().section(QLatin1Char('/'), 0, 0);
        bool ok = false;
        const int rule = number.toInt(&ok);
        // The slash is checked separately because a bare "3" would pass as a number.
        if (!ok || rule < 1 || !key.key().contains(QLatin1Char('/'))) {
            problems << tr("[highlight] %1: not a rule's setting; write N\\pattern, N\\options, N\\colour, "
                           "N\\paint with N = 1, 2, ...")
                            .arg(key.key());
            continue;
        }
        // Everything after the first slash is kept, so "1/a/b" is stored as "a/b", which readRule
        // then rejects by name.
        rules[rule].insert(key.key().section(QLatin1Char('/'), 1), textOf(key.value()));
    }
    std::vector<HighlightSetting> settings;
    for (const auto &[rule, values] : rules) {
        HighlightSetting setting;
        setting.rule = rule;
        // A rule that fails may be half filled in, so it is dropped here before it reaches the
        // result.
        if (const QString problem = readRule(values, setting); !problem.isEmpty()) {
            problems << tr("[highlight] rule %1: %2").arg(rule).arg(problem);
            continue;
        }
        settings.push_back(setting);
    }
    return settings;
}
