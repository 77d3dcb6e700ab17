// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class Finder;
class QPainter;
class TextView;

// Marks every match of finder's pattern on the visible part of each visible
// line of view, in the palette's highlight colour made lighter, before the
// text is drawn over it.
void paintMatches(QPainter &painter, const TextView &view, const Finder &finder);
