// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <vector>

// Finds a literal in a run of units exactly as QStringView::indexOf does,
// case folding included, without a regular expression engine.
//
// Matching case, and ignoring it for a pattern of ASCII units, each pattern
// unit stands for the few units that compare equal to it: itself, or its
// two cases and any other unit that folds to it (the Kelvin sign for k, the
// long s for s). The search looks for the forms of the pattern's rarest
// unit with QStringView::indexOf(QChar), which Qt vectorises, and compares
// the rest unit by unit. Other patterns ignoring case go to indexOf.
class LiteralSearch {
public:
    LiteralSearch() = default;
    LiteralSearch(const QString &pattern, Qt::CaseSensitivity cs);

    qsizetype size() const { return m_pattern.size(); }

    // Successive searches of one run of units, from offsets that never go
    // back; it keeps where each form of the rarest unit is next.
    class Cursor {
    public:
        Cursor(const LiteralSearch &search, QStringView units);
        // The first occurrence starting at or after from, or -1.
        qsizetype next(qsizetype from);

    private:
        qsizetype nextAnchor(qsizetype from);

        const LiteralSearch &m_search;
        QStringView m_units;
        std::array<qsizetype, 4> m_next; // -2: not looked for yet, -1: none left
    };

private:
    static constexpr int MaxForms = 4;
    struct Forms {
        std::array<char16_t, MaxForms> units{};
        int count = 0;
        bool contains(char16_t u) const
        {
            for (int i = 0; i < count; ++i) {
                if (units[size_t(i)] == u)
                    return true;
            }
            return false;
        }
    };
    static Forms formsOf(char16_t unit, Qt::CaseSensitivity cs);
    bool matchesAt(QStringView units, qsizetype at) const;

    QString m_pattern;
    Qt::CaseSensitivity m_cs = Qt::CaseSensitive;
    bool m_byForms = false;
    qsizetype m_anchor = 0; // the pattern unit looked for first
    std::vector<Forms> m_forms;
};
