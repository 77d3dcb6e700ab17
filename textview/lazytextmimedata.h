// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMimeData>
#include <QString>

#include <functional>

// Plain text offered to the clipboard or the primary selection that is made
// only when someone asks for it (a paste), once: offering a selection of a
// gigabyte costs nothing until then.
class LazyTextMimeData : public QMimeData {
    Q_OBJECT

public:
    using Maker = std::function<QString()>;
    explicit LazyTextMimeData(Maker make);

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;
    bool isMade() const { return !m_make; } // whether the text was asked for

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    mutable Maker m_make; // empty once the text is made
    mutable QString m_text;
};
