// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "highlightrules.h"
#include "highlightsetting.h"

#include <vector>

// The text view's rules: the configuration's own (already checked) first,
// then the built-in log-level rules.
HighlightRules highlightRulesFrom(const std::vector<HighlightSetting> &settings);
