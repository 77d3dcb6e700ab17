// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lazytextmimedata.h"

#include <utility>

using namespace Qt::StringLiterals;

// Offers text/plain alone and holds a maker in place of the text: the first retrieval runs it and
// keeps the string, which later retrievals reuse.
LazyTextMimeData::LazyTextMimeData(Maker make)
    : m_make(std::move(make))
{
}

QStringList LazyTextMimeData::formats() const
{
    return {u"text/plain"_s};
}

bool LazyTextMimeData::hasFormat(const QString &mimeType) const
{
    return mimeType == u"text/plain"_s;
}

QVariant LazyTextMimeData::retrieveData(const QString &mimeType, QMetaType type) const
{
    if (mimeType != u"text/plain"_s)
        return {};
    if (m_make) {
        m_text = m_make();
        // Dropping the maker marks the text as made, even an empty one, and releases whatever it
        // captured.
        m_make = nullptr;
    }
    if (type.id() == QMetaType::QByteArray)
        return m_text.toUtf8();
    return m_text;
}
