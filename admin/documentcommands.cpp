// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentcommands.h"

#include "adminoutput.h"
#include "adminpassword.h"
#include "cipher.h"
#include "configuration.h"
#include "docfile.h"
#include "documentappender.h"
#include "growingsigner.h"
#include "pipeline.h"
#include "signingsupport.h"
#include "textcheck.h"
#include "translate.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <optional>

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

const QCommandLineOption appendOption(
    QStringLiteral("append"),
    QStringLiteral("Add IN's text to the end of the UNICODE document OUT (made if missing) instead of "
                   "replacing OUT; - as IN is followed line by line as it comes."));

const QCommandLineOption signIntervalOption(
    QStringLiteral("sign-interval"),
    QStringLiteral("With --append --sign: sign the growing document at most once every N seconds (and at "
                   "the end of the input); 0 signs after every append."),
    QStringLiteral("N"), QStringLiteral("60"));

// Whether the command line gives option; unlike isSet(), quiet about an
// option this command's parser does not know (decrypt has no --code-page).
bool given(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    return parser.optionNames().contains(option.names().constFirst());
}

// On stderr: how many bytes of IN were not valid in its code page (now U+FFFD).
void noteReplaced(const QString &in, const TextReadNotes &notes)
{
    if (notes.replaced > 0)
        printDiagnostic(tr("%1: %2 bytes not valid in %3 were replaced by U+FFFD")
                            .arg(in)
                            .arg(notes.replaced)
                            .arg(notes.encoding));
}

// IN's text; bytes not valid in its code page were replaced, which stderr says.
Result<QString> readInput(const QString &in, Encoding encoding, const QString &codePage)
{
    TextReadNotes notes;
    auto read = pipeline::readText(in, encoding, codePage, &notes);
    if (read)
        noteReplaced(in, notes);
    return read;
}

QString inputCodePage(const QCommandLineParser &parser, const Configuration &configuration)
{
    return given(parser, readCodePageOption) ? parser.value(readCodePageOption) : configuration.codePage;
}

// What encrypt and decrypt have before they read IN: IN is there (reading
// would create a missing file), the configuration, once the administrator
// password is right, and with --sign the secret key.
struct Unlocked {
    QString in;
    QString out;
    Configuration configuration;
    std::optional<SecretKey> signingKey;
};

Result<Unlocked> unlockFor(const QCommandLineParser &parser, const ConfigurationStore &store)
{
    Unlocked ready{parser.positionalArguments().at(0), parser.positionalArguments().at(1), {}, {}};
    if (isMissing(ready.in))
        return Error{ready.in, tr("no such file")};
    // With --password-stdin and - as IN, the password is standard input's first
    // line and IN the rest: the password is read first, byte by byte.
    auto unlocked = unlockConfiguration(parser, store, tr("Administrator password: "));
    if (!unlocked)
        return unlocked.error();
    ready.configuration = std::move(unlocked).value();
    auto signingKey = signingKeyFor(parser, ready.configuration, parser.isSet(passwordStdinOption()), ready.out);
    if (!signingKey)
        return signingKey.error();
    ready.signingKey = std::move(signingKey).value();
    return ready;
}

// The last step once OUT is written: signed with --sign; without it, a
// signature beside OUT that no longer matches is pointed out.
int signWrittenAndFinish(const Unlocked &ready)
{
    if (auto signature = signWritten(ready.signingKey, ready.out); !signature)
        return fail(signature.error().message());
    return ExitSuccess;
}

int transformFile(const QCommandLineParser &parser, const ConfigurationStore &store, Encoding encoding,
                  void (*transformInPlace)(QString &, QStringView))
{
    auto unlocked = unlockFor(parser, store);
    if (!unlocked)
        return fail(unlocked.error().message());
    const Unlocked &ready = unlocked.value();

    auto read = readInput(ready.in, encoding, inputCodePage(parser, ready.configuration));
    if (!read)
        return fail(read.error().message());
    // In place: a large document is held once, not twice.
    QString text = std::move(read).value();
    transformInPlace(text, ready.configuration.key);
    const auto written = given(parser, textOption) ? pipeline::writeUtf8(ready.out, text)
                                                   : pipeline::writeDocument(ready.out, text);
    if (!written)
        return fail(written.error().message());
    return signWrittenAndFinish(ready);
}

// IN's text onto the end of the document; standard input as it comes, its
// whole lines appended as soon as they are there. A signer signs as it grows.
Result<void> appendInput(const QString &in, Encoding encoding, const QString &codePage, DocumentAppender &appender,
                         GrowingSigner *signer)
{
    const auto take = [&appender, signer](QStringView lines) -> Result<void> {
        if (auto appended = appender.append(lines); !appended || !signer)
            return appended;
        return signer->appended();
    };
    if (!pipeline::isStandardStream(in)) {
        auto read = readInput(in, encoding, codePage);
        if (!read)
            return read.error();
        return take(read.value());
    }
    pipeline::Quiet quiet;
    if (signer)
        quiet = {[signer] { return signer->msUntilDue(); }, [signer] { return signer->signIfDue(); }};
    TextReadNotes notes;
    auto followed = pipeline::followText(encoding, codePage, &notes, take, quiet);
    if (followed)
        noteReplaced(in, notes);
    return followed;
}

// --sign-interval's seconds; nothing when it is no count of them.
std::optional<int> signInterval(const QCommandLineParser &parser)
{
    bool ok = false;
    const int seconds = parser.value(signIntervalOption).toInt(&ok);
    if (!ok || seconds < 0)
        return std::nullopt;
    return seconds;
}

// encrypt --append: nothing is written before the password is right.
int appendToDocument(const QCommandLineParser &parser, const ConfigurationStore &store, Encoding encoding)
{
    if (pipeline::isStandardStream(parser.positionalArguments().at(1)))
        return usageError(tr("--append adds to a document file: OUT must be a file, not -"), QStringLiteral("encrypt"));
    const std::optional<int> interval = signInterval(parser);
    if (!interval)
        return usageError(tr("--sign-interval takes a number of seconds"),
                          QStringLiteral("encrypt"));
    auto unlocked = unlockFor(parser, store);
    if (!unlocked)
        return fail(unlocked.error().message());
    const Unlocked &ready = unlocked.value();

    auto opened = DocumentAppender::open(ready.out, ready.configuration.key);
    if (!opened)
        return fail(opened.error().message());
    DocumentAppender appender = std::move(opened).value();
    std::optional<GrowingSigner> signer;
    if (ready.signingKey)
        signer.emplace(*ready.signingKey, ready.out, *interval);
    const auto appended = appendInput(ready.in, encoding, inputCodePage(parser, ready.configuration), appender,
                                      signer ? &*signer : nullptr);
    if (!appended)
        return fail(appended.error().message());
    if (!signer)
        return signWrittenAndFinish(ready);
    if (auto signedDocument = signer->finish(); !signedDocument)
        return fail(signedDocument.error().message());
    return ExitSuccess;
}

} // namespace

void addEncryptOptions(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("IN"), QStringLiteral("The text file to encrypt; - reads standard input."));
    parser.addPositionalArgument(QStringLiteral("OUT"),
                                 QStringLiteral("The UNICODE document to write; - writes standard output."));
    parser.addOptions({asciiOption, unicodeOption, readCodePageOption, appendOption, passwordStdinOption(),
                       signOption(), secretKeyOption(), signIntervalOption});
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
    if (parser.isSet(signIntervalOption) && !(parser.isSet(appendOption) && parser.isSet(signOption())))
        return usageError(tr("--sign-interval needs --append --sign"), QStringLiteral("encrypt"));
    const Encoding encoding = parser.isSet(unicodeOption) ? Encoding::Unicode : Encoding::Ascii;
    if (parser.isSet(appendOption))
        return appendToDocument(parser, store, encoding);
    return transformFile(parser, store, encoding, EncryptInPlace);
}

int runDecrypt(const QCommandLineParser &parser, const ConfigurationStore &store)
{
    return transformFile(parser, store, Encoding::Unicode, DecryptInPlace);
}

// cat -----------------------------------------------------------------------

namespace {

const QCommandLineOption catForceOption(QStringLiteral("force"),
                                        QStringLiteral("Show a document even when it does not decrypt to text."));

} // namespace

void addCatOptions(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("DOC"),
                                 QStringLiteral("A UNICODE document to show; - reads standard input."),
                                 QStringLiteral("DOC..."));
    parser.addOption(catForceOption);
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
        // A plain log, a compressed file or another key's document decrypts to noise.
        if (!parser.isSet(catForceOption) && !textcheck::looksLikeText(text))
            return fail(tr("%1 does not look like text: was it encrypted with another key? --force shows it anyway")
                            .arg(pipeline::isStandardStream(document) ? tr("standard input") : document));
        if (auto written = pipeline::writeUtf8(QStringLiteral("-"), text); !written)
            return fail(written.error().message());
    }
    return ExitSuccess;
}
