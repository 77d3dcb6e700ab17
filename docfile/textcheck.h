// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

namespace textcheck {

// How much of the start of text (at most sampleUnits units) no text has: a
// unit that is unassigned, private use, a lone surrogate or a control other
// than tab, form feed and line ends, or a letter of another script than the
// letter before it (a text is written in runs of one script; a document
// decrypted with the wrong key changes script at nearly every letter).
// Han, kana and Hangul count as one script, as Japanese and Korean mix them.
// 0 for an empty text.
double oddShare(QStringView text);

// Whether a decrypted document still reads as text: its odd share is below
// the threshold measured on real logs and on documents decrypted with a wrong key.
bool looksLikeText(QStringView text);

constexpr qsizetype sampleUnits = 1 << 16;
constexpr double oddThreshold = 0.15;

} // namespace textcheck
