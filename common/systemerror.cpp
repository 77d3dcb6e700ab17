// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "systemerror.h"

#include <cerrno>
#include <cstring>

namespace quorvale {

// Turns an errno value into an Error, pairing the system's text with a kind callers can branch on.
QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

Error systemError(const QString &path, int code)
{
    ErrorKind kind = ErrorKind::Io;
    // ENOTDIR means a parent in the path is not a folder, so nothing can exist below it.
    if (code == ENOENT || code == ENOTDIR)
        kind = ErrorKind::NotFound;
    else if (code == EACCES || code == EPERM)
        kind = ErrorKind::Permission;
    return Error{path, systemReason(code), kind};
}

} // namespace quorvale
