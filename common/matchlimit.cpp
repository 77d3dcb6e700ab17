// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "matchlimit.h"

#include <QRegularExpression>

namespace matchlimit {

QString limited(const QString &pattern, int steps)
{
    static const QRegularExpression openingOptions(QStringLiteral(
        R"(\A(?:\(\*(?:LIMIT_[A-Z]+=\d+|NOTEMPTY(?:_ATSTART)?|NO_[A-Z_]+|UTF|UCP|CR|LF|CRLF|ANYCRLF|ANY|NUL|)"
        R"(BSR_ANYCRLF|BSR_UNICODE)\))*)"));
    const qsizetype end = openingOptions.match(pattern).capturedEnd();
    return pattern.first(end) + QStringLiteral("(*LIMIT_MATCH=%1)(*LIMIT_DEPTH=%1)").arg(steps) + pattern.sliced(end);
}

bool isCostlyOnSample(const QString &pattern, bool matchCase, int steps)
{
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (!matchCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    const QRegularExpression expression(limited(pattern, steps), options);
    if (!expression.isValid())
        return false;
    // Runs of a letter, digit or space; after the run's end, any one unit of
    // the pattern's, as PCRE2 looks no further where a unit it needs is absent.
    QString runs = QStringLiteral("a0 ");
    QString after;
    for (QChar c : pattern) {
        if (c.isSurrogate() || after.contains(c))
            continue;
        after += c;
        if ((c.isLetterOrNumber() || c.isSpace()) && !runs.contains(c))
            runs += c;
    }
    for (QChar run : std::as_const(runs)) {
        const QString line = QString(40, run) + u'\x01';
        if (!expression.match(line).isValid())
            return true;
        for (QChar unit : std::as_const(after)) {
            if (!expression.match(line + unit).isValid())
                return true;
        }
    }
    return false;
}

} // namespace matchlimit
