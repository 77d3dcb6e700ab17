// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "documentbuffer.h"
#include "finder.h"

// A document as the finder reads it: exactly the units shown, line ends
// included. It holds a snapshot of the document, so it can be read on
// another thread while the view goes on (one thread at a time). Given
// `from`, it is the units from there on, as if they began the document
// (positions counted from there), for a count begun part way.
class DocumentText : public Finder::Text {
public:
    explicit DocumentText(DocumentBuffer document, qsizetype from = 0);

    qsizetype size() const override;
    QStringView read(qsizetype from, qsizetype to) const override;

private:
    DocumentBuffer m_document;
    qsizetype m_from = 0;
    mutable QString m_buffer; // the last window read from a file
};
