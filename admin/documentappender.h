// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "result.h"
#include "uniquefd.h"
#include "unittransform.h"

#include <QString>
#include <QStringView>

// Adds encrypted text to the end of a UNICODE document file and never rewrites
// what is there. Each unit is encrypted at the position it lands on, so the
// file holds what encrypting all its text at once would give.
//
// Every append finds the file by its name again, as tail -F does: a document
// rotated away or removed is started anew (FF FE first), and one cut to nothing
// (copytruncate) starts again from its mark. Appends of quorvale-admin's to one
// file take turns (flock), so they never write over each other.
class DocumentAppender {
public:
    // Checks path: a regular file holding a UNICODE document (FF FE, an even
    // length) or nothing, or no file yet, which the first append creates as
    // encrypt would (through a link, where the link points). Neither blocks on a
    // FIFO or a device nor opens one.
    static Result<DocumentAppender> open(const QString &path, QStringView key);

    // Encrypts text, writes it at the document's end and waits until it is on
    // disk (fdatasync). On any failure the file is cut back to what it was, and
    // a file this append created is removed. An empty text gives a new or empty
    // file its mark.
    Result<void> append(QStringView text);

private:
    DocumentAppender(const QString &path, QStringView key);

    Result<void> follow();
    Result<bool> create();
    Result<void> lock() const;
    Result<qint64> documentBytes() const;
    Result<void> writeAt(qint64 bytes, QStringView text) const;
    void rollBack(qint64 bytes, bool created);

    QString m_path;
    UniqueFd m_file; // the file the name named at the last append; none while there is none
    UnitTransform m_cipher;
};
