// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "passwordinput.h"

#include "passwordhash.h"
#include "systemerror.h"
#include "translate.h"
#include "uniquefd.h"

#include <sodium.h>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using quorvale::tr;

// A password longer than this is refused rather than read into a growing
// buffer, whose reallocations would leave copies behind.
constexpr size_t maxPasswordBytes = 1023;

// The terminal's settings while echo is off, so that an interrupt can give the
// user back a terminal that echoes.
int ttyFd = -1;
// Filled by tcgetattr in readFromTerminal before ttyFd is set, so a handler that finds ttyFd at 0
// or more also finds valid settings here.
termios savedTty;

extern "C" void restoreTtyAndRaise(int signal)
{
    if (ttyFd >= 0)
        tcsetattr(ttyFd, TCSAFLUSH, &savedTty);
    // With the default action back in place, the raised signal ends or stops the process as if it
    // had never been caught, and the parent sees the real signal.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Reads one line from fd into buffer, byte by byte so nothing past the line is
// consumed. Returns the length, or -1 if the line is too long.
ssize_t readLine(int fd, std::array<char, maxPasswordBytes + 1> &buffer, bool &sawAnything)
{
    size_t length = 0;
    sawAnything = false;
    char c = 0;
    for (;;) {
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // Set before the line end is looked at, so an empty line counts as input and an immediate
        // end of input does not; both return length 0.
        sawAnything = true;
        if (c == '\n')
            break;
        // The 1023rd byte still fits. One more byte that is not a line feed gives -1, and what
        // follows it stays unread.
        if (length == maxPasswordBytes)
            return -1;
        buffer[length++] = c;
    }
    // "abc" with CR LF arrives here with length 4 and leaves with 3.
    if (length > 0 && buffer[length - 1] == '\r')
        --length;
    return ssize_t(length);
}

// Wipes the whole buffer on both paths, including the bytes collected before an overlong line was
// given up. Bytes that are not valid UTF-8 become U+FFFD in the result.
Result<QString> lineToPassword(std::array<char, maxPasswordBytes + 1> &buffer, ssize_t length,
                               const QString &source)
{
    if (length < 0) {
        sodium_memzero(buffer.data(), buffer.size());
        return Error{source, tr("the password is longer than %1 bytes").arg(maxPasswordBytes)};
    }
    QString password = QString::fromUtf8(buffer.data(), length);
    sodium_memzero(buffer.data(), buffer.size());
    return password;
}

Result<QString> readFromStdin()
{
    std::array<char, maxPasswordBytes + 1> buffer;
    bool sawAnything = false;
    const ssize_t length = readLine(STDIN_FILENO, buffer, sawAnything);
    if (!sawAnything)
        return Error{QString(), tr("no password on standard input")};
    return lineToPassword(buffer, length, tr("standard input"));
}

Result<QString> readFromTerminal(const QString &prompt)
{
    const UniqueFd tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    const int fd = tty.get();
    termios quiet;
    if (!tty || tcgetattr(fd, &savedTty) != 0)
        return Error{QString(), tr("no terminal to ask for the password on; use --password-stdin")};
    const QByteArray promptBytes = prompt.toLocal8Bit();
    if (::write(fd, promptBytes.constData(), size_t(promptBytes.size())) < 0)
        return quorvale::systemError(QStringLiteral("/dev/tty"), errno);

    // TCSAFLUSH below throws away what was typed before echo went off. ECHONL still shows the
    // Enter key's newline, so later output starts on its own line.
    quiet = savedTty;
    quiet.c_lflag &= tcflag_t(~ECHO);
    quiet.c_lflag |= ECHONL;
    // The order matters: descriptor and saved settings first, then the handlers, then echo off. A
    // signal at any point after the change then finds all it needs to undo it.
    ttyFd = fd;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP})
        std::signal(signal, restoreTtyAndRaise);
    tcsetattr(fd, TCSAFLUSH, &quiet);

    std::array<char, maxPasswordBytes + 1> buffer;
    bool sawAnything = false;
    const ssize_t length = readLine(fd, buffer, sawAnything);

    // Echo comes back while the handlers are still installed. ttyFd is cleared before tty closes
    // the descriptor on return, so it does not keep a number that could be reused.
    tcsetattr(fd, TCSAFLUSH, &savedTty);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP})
        std::signal(signal, SIG_DFL);
    ttyFd = -1;
    if (!sawAnything)
        return Error{QString(), tr("no password typed")};
    return lineToPassword(buffer, length, QStringLiteral("/dev/tty"));
}

} // namespace

Result<QString> PasswordInput::read(const QString &prompt) const
{
    return m_fromStdin ? readFromStdin() : readFromTerminal(prompt);
}

Result<QString> PasswordInput::readNew(const QString &prompt, const QString &repeatPrompt) const
{
    auto first = read(prompt);
    if (!first)
        return first;
    QString password = std::move(first).value();
    // Standard input is read just once here, which leaves its next line for a later read.
    if (!m_fromStdin) {
        auto second = read(repeatPrompt);
        if (!second) {
            passwordhash::wipe(password);
            return second;
        }
        QString repeated = std::move(second).value();
        const bool same = repeated == password;
        passwordhash::wipe(repeated);
        if (!same) {
            passwordhash::wipe(password);
            return Error{QString(), tr("the two passwords differ")};
        }
    }
    // Checked after the comparison, so two empty entries agree and are refused here, as is an
    // empty line of standard input.
    if (password.isEmpty())
        return Error{QString(), tr("the password is empty")};
    return password;
}
