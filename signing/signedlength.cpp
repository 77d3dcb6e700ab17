// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "signedlength.h"

#include "translate.h"
#include "verdict.h"

#include <algorithm>

using quorvale::tr;

namespace {

constexpr QByteArrayView field = "size:";

} // namespace

namespace signedlength {

// at must not exceed text.size(). In "a\r\nb" the CR is skipped because LF follows it, so the
// result is 0 for at 2 and 1 for at 3.
qint64 lineEndsBefore(QStringView text, qsizetype at)
{
    qint64 ends = 0;
    for (qsizetype unit = 0; unit < at; ++unit) {
        const char16_t c = text[unit].unicode();
        if (c == u'\n' || (c == u'\r' && (unit + 1 >= text.size() || text[unit + 1] != u'\n')))
            ++ends;
    }
    return ends;
}

QByteArray withLength(const QByteArray &comment, qint64 bytes)
{
    return comment + '\t' + field.toByteArray() + QByteArray::number(bytes);
}

Result<std::optional<qint64>> of(QByteArrayView comment)
{
    const qsizetype tab = comment.lastIndexOf('\t');
    // Without a tab lastIndexOf gives -1, so the whole comment is taken as the last field.
    const QByteArrayView last = comment.sliced(tab + 1);
    if (!last.startsWith(field))
        return std::optional<qint64>();
    const QByteArrayView digits = last.sliced(field.size());
    bool ok = false;
    // toLongLong alone would also take a sign or surrounding spaces, hence the digit test: "+12"
    // and "012" are refused, "0" passes. A number too large for qint64 leaves ok false.
    const qint64 bytes = digits.toLongLong(&ok);
    // Digits only, as withLength writes them: no sign, no spaces, no leading zero.
    const bool plain = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })
                       && (digits.size() == 1 || digits.front() != '0');
    if (!ok || !plain)
        return Error{QString(), tr("the trusted comment's size field \"%1\" is no length")
                                    .arg(QString::fromUtf8(last))};
    return std::optional<qint64>(bytes);
}

void countLines(Verdict &verdict, QStringView text)
{
    const qsizetype signedUnits = qMin(text.size(), qsizetype(qMax<qint64>(verdict.signedBytes - 2, 0) / 2));
    // Counting only up to the last signed unit keeps a line end on the line it closes, so a
    // signature that ends with a newline does not claim the next line.
    verdict.signedLine = signedUnits == 0 ? 0 : 1 + lineEndsBefore(text, signedUnits - 1);
    const qint64 lines = text.isEmpty() ? 0 : 1 + lineEndsBefore(text, text.size() - 1);
    verdict.linesAfter = lines - verdict.signedLine;
}

QString sentence(const Verdict &verdict, const QString &openedName)
{
    const QString added = verdict.linesAfter == 1 ? tr("1 line added since is not signed yet")
                                                  : tr("%1 lines added since are not signed yet").arg(verdict.linesAfter);
    // The last two texts go into one arg call, so a "%1" inside the signature's comment is not
    // taken for a place marker.
    return tr("Signed up to line %1 — %2; %3").arg(verdict.signedLine).arg(verdict.signedText(openedName), added);
}

} // namespace signedlength
