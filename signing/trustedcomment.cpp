// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "trustedcomment.h"

#include <algorithm>

namespace trustedcomment {

namespace {

// Splits a trusted comment into typed fields and makes text and signing times fit to show. parse
// cuts the comment at its tabs and hands each part except "hashed" to take, which fills one Fields
// object; the first part take refuses ends the parse with nothing. escaped goes through whole code
// points and asks needsEscape about those without a short escape of their own. No state is kept
// between calls.
bool isKey(QStringView key)
{
    return !key.isEmpty()
           && std::all_of(key.begin(), key.end(), [](QChar c) { return (c >= u'a' && c <= u'z') || c == u'_'; });
}

std::optional<QDateTime> secondsSinceEpoch(const QString &value)
{
    // Digits are checked first because toLongLong alone would also accept a sign or surrounding
    // spaces, such as "+5".
    if (value.isEmpty() || !std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    // Digits can still overflow: 9223372036854775808 clears ok, and the test below refuses it.
    const qint64 seconds = value.toLongLong(&ok);
    const QDateTime at = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    if (!ok || !at.isValid())
        return std::nullopt;
    return at;
}

// Takes one key:value part into fields; false when it does not fit the shape.
bool take(Fields &fields, const QString &part)
{
    // Only the first colon splits, so "file:a:b" gives the name "a:b".
    const qsizetype colon = part.indexOf(u':');
    if (colon < 0 || !isKey(QStringView(part).left(colon)))
        return false;
    const QStringView key = QStringView(part).left(colon);
    const QString value = part.mid(colon + 1);
    if (key == u"timestamp") {
        const auto at = secondsSinceEpoch(value);
        // A valid signedAt means an earlier part set it, so a repeated timestamp is refused even
        // with the same value.
        if (fields.signedAt.isValid() || !at)
            return false;
        fields.signedAt = *at;
        return true;
    }
    if (key == u"file") {
        // An empty file stands for "not seen yet", which works only because an empty value is
        // refused too.
        if (!fields.file.isEmpty() || value.isEmpty())
            return false;
        fields.file = value;
        return true;
    }
    fields.others.append(part);
    return true;
}

bool needsEscape(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<Fields> parse(const QString &comment)
{
    Fields fields;
    for (const QString &part : comment.split(u'\t')) {
        if (part != QLatin1String("hashed") && !take(fields, part))
            return std::nullopt;
    }
    if (!fields.signedAt.isValid() || fields.file.isEmpty())
        return std::nullopt;
    return fields;
}

QString escaped(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        switch (c) {
        case U'\t':
            result += QLatin1String("\\t");
            break;
        case U'\n':
            result += QLatin1String("\\n");
            break;
        case U'\r':
            result += QLatin1String("\\r");
            break;
        case U'\\':
            result += QLatin1String("\\\\");
            break;
        default:
            if (needsEscape(c))
                result += QStringLiteral("\\u{%1}").arg(QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
            else
                result += QString::fromUcs4(&c, 1);
        }
    }
    return result;
}

QString signedAt(const Fields &fields, const QLocale &locale, const QTimeZone &zone)
{
    // The abbreviation is read from the converted time, so it follows daylight saving on the
    // signing date.
    const QDateTime at = fields.signedAt.toTimeZone(zone);
    return locale.toString(at, QLocale::ShortFormat) + u' ' + at.timeZoneAbbreviation();
}

} // namespace trustedcomment
