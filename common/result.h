// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

// What sort of failure an Error is, so a caller can choose its words by it
// instead of by the reason's text.
enum class ErrorKind {
    Io,         // the system failed (a read, a write, a rename); the default
    NotFound,   // the file or a folder on its way does not exist
    Permission, // the system refused access
    NotRegular, // a folder, a FIFO, a device or a socket where a file is wanted
    TooLarge,   // more than the reader takes, or than memory holds
    Invalid,    // the name or the contents are not what is wanted
    Cancelled,  // given up on request
    Changed,    // the file changed on disk after it was opened: it no longer reads as it did
};

// What went wrong, for the user: the file (or setting) concerned and the
// system's reason, kept apart so a caller can word its own message.
struct Error {
    QString path;
    QString reason;
    ErrorKind kind = ErrorKind::Io;

    QString message() const { return path.isEmpty() ? reason : path + QStringLiteral(": ") + reason; }
};

// The outcome of an operation that can fail: a value, or an Error.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Error error) : m_error(std::move(error)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only for a success: ask ok() first.
    const T &value() const &
    {
        Q_ASSERT_X(ok(), "Result::value", "the operation failed");
        return *m_value;
    }
    T &&value() &&
    {
        Q_ASSERT_X(ok(), "Result::value", "the operation failed");
        return std::move(*m_value);
    }
    const Error &error() const { return m_error; }

private:
    std::optional<T> m_value;
    Error m_error;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_failed(true), m_error(std::move(error)) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const Error &error() const { return m_error; }

private:
    bool m_failed = false;
    Error m_error;
};
