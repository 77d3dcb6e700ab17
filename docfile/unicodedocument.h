// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "result.h"
#include "unicodefile.h"
#include "unittransform.h"

#include <QString>

#include <memory>

// A UNICODE document as its file plus a per-unit transform: reading a range
// reads the blocks it needs and transforms them, so a document of any size
// costs a small cache, and Encrypt or Decrypt are O(1) whatever its size.
// Unit i reads exactly as unit i of the whole file, transformed by the same
// steps with EncryptText and DecryptText, would. A copy is a snapshot: it
// shares the file and keeps the transform it had.
class UnicodeDocument {
public:
    UnicodeDocument() = default; // no file: an empty document
    explicit UnicodeDocument(std::shared_ptr<const UnicodeFile> file, UnitTransform transform = {});

    bool isEmpty() const { return size() == 0; }
    qint64 size() const { return m_file ? m_file->size() : 0; } // units
    const std::shared_ptr<const UnicodeFile> &file() const { return m_file; }
    const UnitTransform &transform() const { return m_transform; }

    void encrypt(QStringView key) { m_transform.encrypt(key); }
    void decrypt(QStringView key) { m_transform.decrypt(key); }

    // Units that still read as opened, from the start (UnicodeFile).
    qint64 readableUnits() const { return m_file ? m_file->readableUnits() : 0; }

    // Units [at, at + n) as shown. Where the file cannot be read as opened,
    // a failure: *good (when given) gets the units read, the rest of out is 0.
    Result<void> read(qint64 at, char16_t *out, qsizetype n, qsizetype *good = nullptr) const;
    // The same as a text, which ends where the file cannot be read as opened.
    QString text(qint64 at, qsizetype n) const;
    QString text() const { return text(0, qsizetype(size())); } // the whole document
    // All n units, or the failure.
    Result<QString> readText(qint64 at, qsizetype n) const;

private:
    std::shared_ptr<const UnicodeFile> m_file;
    UnitTransform m_transform;
};
