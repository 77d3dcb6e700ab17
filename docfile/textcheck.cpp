// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "textcheck.h"

#include <QChar>

namespace textcheck {
namespace {

// Scores the start of a text by walking it one code point at a time, judging each first by
// category, then by script against the letter before it; the share that results is compared with a
// fixed threshold.
bool isLineOrTab(char32_t unit)
{
    return unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u'\f';
}

// Scripts that one writing system mixes count as one.
QChar::Script family(QChar::Script script)
{
    switch (script) {
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
        return QChar::Script_Han;
    default:
        return script;
    }
}

} // namespace

double oddShare(QStringView text)
{
    // The cut can split a surrogate pair at the end of the sample; its high half then counts as
    // one odd point.
    const QStringView sample = text.first(std::min(text.size(), sampleUnits));
    if (sample.isEmpty())
        return 0;
    qsizetype odd = 0;
    qsizetype counted = 0;
    QChar::Script lastScript = QChar::Script_Unknown;
    for (qsizetype i = 0; i < sample.size(); ++i) {
        char32_t point = sample[i].unicode();
        // Counted once per code point, so a surrogate pair weighs as one; each point adds at most
        // 1 to odd, which keeps the share within 0 to 1.
        ++counted;
        if (QChar::isHighSurrogate(point) && i + 1 < sample.size() && sample[i + 1].isLowSurrogate()) {
            point = QChar::surrogateToUcs4(sample[i], sample[i + 1]);
            ++i;
        }
        switch (QChar::category(point)) {
        case QChar::Other_NotAssigned:
        case QChar::Other_PrivateUse:
        case QChar::Other_Surrogate:
            ++odd;
            continue;
        case QChar::Other_Control:
            odd += isLineOrTab(point) ? 0 : 1;
            continue;
        default:
            break;
        }
        const QChar::Script script = QChar::script(point);
        // These leave lastScript alone, so a change of script is seen across spaces and digits:
        // "ab яз" has 5 points and one change, at я, giving 0.2, which is over the threshold.
        if (script == QChar::Script_Common || script == QChar::Script_Inherited || script == QChar::Script_Unknown)
            continue;
        const QChar::Script current = family(script);
        if (lastScript != QChar::Script_Unknown && current != lastScript)
            ++odd;
        lastScript = current;
    }
    return double(odd) / double(counted);
}

bool looksLikeText(QStringView text)
{
    return oddShare(text) < oddThreshold;
}

} // namespace textcheck
