// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "documentbuffer.h"
#include "finder.h"

// A document as the finder reads it: exactly the units shown, line ends
// included. It holds a snapshot of the document, so it can be read on
// another thread while the view goes on (one thread at a time).
class DocumentText : public Finder::Text {
public:
    explicit DocumentText(DocumentBuffer document);

    qsizetype size() const override;
    QStringView read(qsizetype from, qsizetype to) const override;

private:
    DocumentBuffer m_document;
    mutable QString m_buffer; // the last window read from a file
};
