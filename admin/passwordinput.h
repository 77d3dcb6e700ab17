// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "result.h"

#include <QString>

// Where quorvale-admin takes passwords from: typed on the terminal without
// echo, or, for scripts, one line at a time from standard input. The caller
// wipes each password it gets (passwordhash::wipe) once it is done with it.
class PasswordInput {
public:
    explicit PasswordInput(bool fromStdin) : m_fromStdin(fromStdin) {}

    // Shows prompt on /dev/tty and reads a line with echo off, or reads the
    // next line of standard input (the prompt is not shown). The line ending
    // (LF or CR LF) is not part of the password.
    Result<QString> read(const QString &prompt) const;

    // A new password: typed twice on the terminal, which must agree, or one
    // line of standard input. An empty password is refused.
    Result<QString> readNew(const QString &prompt, const QString &repeatPrompt) const;

private:
    bool m_fromStdin;
};
