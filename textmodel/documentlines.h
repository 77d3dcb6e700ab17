// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "finder.h"

class LineIndex;

// The lines of the view's document as the finder reads them: exactly the
// units shown, without their line ends.
class DocumentLines : public Finder::Lines {
public:
    explicit DocumentLines(const LineIndex &index);

    qsizetype lineCount() const override;
    qsizetype lineLength(qsizetype line) const override;
    QString text(qsizetype line, qsizetype from, qsizetype to) const override;
    qsizetype size() const override;
    qsizetype lineStart(qsizetype line) const override;
    qsizetype lineAt(qsizetype position) const override;
    QString units(qsizetype from, qsizetype to) const override;

private:
    const LineIndex &m_index;
    mutable QString m_buffer; // the last window read from a file
};
