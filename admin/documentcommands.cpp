// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentcommands.h"

#include "adminoutput.h"
#include "adminpassword.h"
#include "cipher.h"
#include "configuration.h"
#include "docfile.h"
#include "pipeline.h"
#include "signingsupport.h"
#include "translate.h"

#include <QCommandLineParser>
#include <QFileInfo>

using quorvale::tr;

namespace {

// Reading would create a missing file; a typing mistake must not do that.
bool isMissing(const QString &in)
{
    return !pipeline::isStandardStream(in) && !QFileInfo::exists(in);
}

} // namespace

// encrypt, decrypt ----------------------------------------------------------

namespace {

const QCommandLineOption asciiOption(
    QStringLiteral("ascii"),
    QStringLiteral("IN is 8-bit text in the configured code page (the default)."));
const QCommandLineOption unicodeOption(QStringLiteral("unicode"),
                                       QStringLiteral("IN is a UNICODE document (UTF-16LE)."));
const QCommandLineOption readCodePageOption(
    QStringLiteral("code-page"),
    QStringLiteral("Read IN in code page NAME (such as UTF-8) instead of the configured one."),
    QStringLiteral("NAME"));

const QCommandLineOption textOption(
    QStringLiteral("text"),
    QStringLiteral("Write OUT as UTF-8 text with the document's own line ends, not as a UNICODE document."));

// Whether the command line gives option; unlike isSet(), quiet about an
// option this command's parser does not know (decrypt has no --code-page).
bool given(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    return parser.optionNames().contains(option.names().constFirst());
}

// IN's text; bytes not valid in its code page were replaced, which stderr says.
Result<QString> readInput(const QString &in, Encoding encoding, const QString &codePage)
{
    TextReadNotes notes;
    auto read = pipeline::readText(in, encoding, codePage, &notes);
    if (read && notes.replaced > 0)
        printDiagnostic(tr("%1: %2 bytes not valid in %3 were replaced by U+FFFD")
                            .arg(in)
                            .arg(notes.replaced)
                            .arg(notes.encoding));
    return read;
}

int transformFile(const QCommandLineParser &parser, const ConfigurationStore &store, Encoding encoding,
                  void (*transformInPlace)(QString &, QStringView))
{
    const QString in = parser.positionalArguments().at(0);
    const QString out = parser.positionalArguments().at(1);
    if (isMissing(in))
        return fail(tr("%1: no such file").arg(in));

    // With --password-stdin and - as IN, the password is standard input's first
    // line and IN the rest: the password is read first, byte by byte.
    auto unlocked = unlockConfiguration(parser, store, tr("Administrator password: "));
    if (!unlocked)
        return fail(unlocked.error().message());
    const Configuration &configuration = unlocked.value();
    auto signingKey = signingKeyFor(parser, configuration, parser.isSet(passwordStdinOption()), out);
    if (!signingKey)
        return fail(signingKey.error().message());

    const QString codePage = given(parser, readCodePageOption) ? parser.value(readCodePageOption)
                                                               : configuration.codePage;
    auto read = readInput(in, encoding, codePage);
    if (!read)
        return fail(read.error().message());
    // In place: a large document is held once, not twice.
    QString text = std::move(read).value();
    transformInPlace(text, configuration.key);
    const auto written = given(parser, textOption) ? pipeline::writeUtf8(out, text) : pipeline::writeDocument(out, text);
    if (!written)
        return fail(written.error().message());
    if (auto signature = signWritten(signingKey.value(), out); !signature)
        return fail(signature.error().message());
    return ExitSuccess;
}

} // namespace

void addEncryptOptions(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("IN"), QStringLiteral("The text file to encrypt; - reads standard input."));
    parser.addPositionalArgument(QStringLiteral("OUT"),
                                 QStringLiteral("The UNICODE document to write; - writes standard output."));
    parser.addOptions({asciiOption, unicodeOption, readCodePageOption, passwordStdinOption(), signOption(),
                       secretKeyOption()});
}

void addDecryptOptions(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("IN"),
                                 QStringLiteral("The UNICODE document to decrypt; - reads standard input."));
    parser.addPositionalArgument(QStringLiteral("OUT"),
                                 QStringLiteral("The UNICODE document (or with --text, the text) to write; - writes "
                                                "standard output."));
    parser.addOptions({textOption, passwordStdinOption()});
}

int runEncrypt(const QCommandLineParser &parser, const ConfigurationStore &store)
{
    if (parser.isSet(asciiOption) && parser.isSet(unicodeOption))
        return usageError(tr("give --ascii or --unicode, not both"), QStringLiteral("encrypt"));
    if (parser.isSet(readCodePageOption) && !isKnownCodePage(parser.value(readCodePageOption)))
        return usageError(tr("\"%1\" is not a code page known here").arg(parser.value(readCodePageOption)),
                          QStringLiteral("encrypt"));
    return transformFile(parser, store, parser.isSet(unicodeOption) ? Encoding::Unicode : Encoding::Ascii,
                         EncryptInPlace);
}

int runDecrypt(const QCommandLineParser &parser, const ConfigurationStore &store)
{
    return transformFile(parser, store, Encoding::Unicode, DecryptInPlace);
}

// cat -----------------------------------------------------------------------

void addCatOptions(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("DOC"),
                                 QStringLiteral("A UNICODE document to show; - reads standard input."),
                                 QStringLiteral("DOC..."));
}

// As a reader sees documents in the window: decrypted, no password asked.
int runCat(const QCommandLineParser &parser, const ConfigurationStore &store)
{
    const auto loaded = store.load();
    if (!loaded)
        return fail(loaded.error().message());
    for (const QString &document : parser.positionalArguments()) {
        if (isMissing(document))
            return fail(tr("%1: no such file").arg(document));
        auto read = pipeline::readText(document, Encoding::Unicode, loaded.value().codePage);
        if (!read)
            return fail(read.error().message());
        QString text = std::move(read).value();
        DecryptInPlace(text, loaded.value().key);
        if (auto written = pipeline::writeUtf8(QStringLiteral("-"), text); !written)
            return fail(written.error().message());
    }
    return ExitSuccess;
}
