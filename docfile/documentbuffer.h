// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "unicodedocument.h"

#include <QString>
#include <QStringView>

// A document's units, wherever they are: a text in memory (an ASCII open, a
// test's text) or a UNICODE file read through its transform. Copies are
// cheap snapshots (a shared QString, a shared file). Units are plain 16-bit
// values, 0 and unpaired surrogates included.
class DocumentBuffer {
public:
    DocumentBuffer() = default;
    DocumentBuffer(QString text) : m_text(std::move(text)) {} // NOLINT: a text is a document
    explicit DocumentBuffer(UnicodeDocument document) : m_document(std::move(document)), m_inFile(true) {}

    bool isEmpty() const { return size() == 0; }
    qint64 size() const { return m_inFile ? m_document.size() : m_text.size(); }
    qint64 length() const { return size(); }
    bool isInFile() const { return m_inFile; }
    const UnicodeDocument &document() const { return m_document; }
    // The units of a document in memory, or nullptr for one in a file.
    const char16_t *memoryUnits() const
    {
        return m_inFile ? nullptr : reinterpret_cast<const char16_t *>(m_text.constData());
    }
    const QString &memoryText() const { return m_text; } // empty for a document in a file

    // Units [at, at + n), as shown; a failure where a file cannot be read as
    // opened, *good (when given) getting the units read before it.
    Result<void> read(qint64 at, char16_t *out, qsizetype n, qsizetype *good = nullptr) const;
    // The same as a text, which ends where a file cannot be read as opened.
    QString text(qint64 at, qsizetype n) const;
    // The whole document; for one in memory its own buffer, shared.
    QString text() const;
    // All n units, or the failure.
    Result<QString> readText(qint64 at, qsizetype n) const;
    // Units from the start known to read as opened: all of a text in memory;
    // of a file, up to the first block found changed on disk.
    qint64 readableUnits() const { return m_inFile ? m_document.readableUnits() : size(); }
    // Fails (ErrorKind::Changed) once part of a file is known not to read as opened.
    Result<void> checkReadable() const;

    // This document over file, its file grown (UnicodeFile::grown()): the
    // same transform, which goes by unit position, reads the new units too.
    DocumentBuffer grownTo(std::shared_ptr<const UnicodeFile> file) const
    {
        return DocumentBuffer(UnicodeDocument(std::move(file), m_document.transform()));
    }

    // The cipher's steps: in place for a text in memory, O(1) for a file.
    void encrypt(QStringView key);
    void decrypt(QStringView key);
    void clear() { *this = DocumentBuffer(); }

    // The same units by construction: one shared text, or one file through
    // one transform.
    bool sharesWith(const DocumentBuffer &other) const
    {
        if (m_inFile != other.m_inFile)
            return false;
        return m_inFile ? m_document.file() == other.m_document.file()
                              && m_document.transform() == other.m_document.transform()
                        : m_text.isSharedWith(other.m_text);
    }

    friend bool operator==(const DocumentBuffer &buffer, const QString &text)
    {
        return buffer.size() == text.size() && buffer.text() == text;
    }

private:
    QString m_text;
    UnicodeDocument m_document;
    bool m_inFile = false;
};
