// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// PCRE2's match and depth limit written into a regular expression: the
// highlight rules run under it, and quorvale-admin check tries their
// expressions under the same one.
namespace matchlimit {

// Steps an expression of a highlight rule may take on a line, about 0.3 ms
// (PCRE2's default is 10 million).
inline constexpr int RuleSteps = 100000;

// The expression with both limits set to steps, after the options that open
// it: PCRE2 takes the last of two settings, so its own cannot raise them.
QString limited(const QString &pattern, int steps);

// Whether the expression (UTF-16, Unicode properties, case-insensitive unless
// matchCase) runs past steps on a small sample of lines that make nested
// quantifiers backtrack: runs of one of its letters, digits or spaces, each
// ended by a unit no such run holds and then by one of the pattern's own.
// A guide, not a proof: it may miss a costly expression.
bool isCostlyOnSample(const QString &pattern, bool matchCase, int steps);

} // namespace matchlimit
