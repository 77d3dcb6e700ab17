// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandtable.h"

#include "configcommands.h"
#include "documentcommands.h"
#include "signingcommands.h"

#include <algorithm>

// Keeps the commands of quorvale-admin in one constant table and looks them up by name. An entry
// joins a command's help texts to the two functions that add its options and run it, which come
// from the configuration, document and signing command headers. Nothing is parsed or run here: the
// caller takes an entry and calls through its pointers. Both functions hand out the table's own
// storage, so a pointer from findCommand() stays good while the program runs. A new command needs
// an entry here, and its place in the list is its place in the help.
const QList<AdminCommand> &adminCommands()
{
    // Built on the first call and kept, so later calls cost nothing and two threads calling at
    // once still build it once. The values fill AdminCommand's members by position: name, summary,
    // description, arguments, argument count, addOptions, run. The first four are all strings and
    // the last two differ only in signature, so two swapped texts would compile unnoticed. The
    // arguments text and the count must agree, since one is shown and the other is checked: "IN
    // OUT" goes with 2, "DOC" with 1, "DOC..." with oneOrMoreArguments and an empty text with 0.
    // Descriptions carry their own line breaks.
    static const QList<AdminCommand> commands{
        {QStringLiteral("init"), QStringLiteral("Write a new configuration: key, password, start folder."),
         QStringLiteral("Writes a configuration file: the cipher key, the administrator password (kept\n"
                        "only as a salted argon2id hash), the start folder and the code page of ASCII\n"
                        "files. The password is asked twice without echo, or read from standard input\n"
                        "with --password-stdin. An existing file is kept unless --force is given. The\n"
                        "file gets mode 0600 (0644 for an installation file under XDG_CONFIG_DIRS)."),
         QString(), 0, addInitOptions, runInit},
        {QStringLiteral("passwd"), QStringLiteral("Change the administrator password."),
         QStringLiteral("Asks for the current administrator password, then for the new one twice, and\n"
                        "writes the new password's hash to the configuration file."),
         QString(), 0, addPasswdOptions, runPasswd},
        {QStringLiteral("encrypt"), QStringLiteral("Encrypt a text file into a UNICODE document."),
         QStringLiteral("Reads IN (8-bit text in the configured code page, or with --unicode a UNICODE\n"
                        "document), encrypts it with the configured key and writes OUT as a UNICODE\n"
                        "document. Asks for the administrator password and refuses a wrong one. IN or\n"
                        "OUT may be -, standard input or output; a document is not written to a terminal.\n"
                        "With --password-stdin and - as IN, the first line of standard input is the\n"
                        "password.\n"
                        "\n"
                        "With --append, IN's text goes onto the end of OUT, each unit encrypted at the\n"
                        "position it lands on, so OUT holds what encrypting all of its text at once\n"
                        "gives; what OUT held is never rewritten. OUT must be a UNICODE document or\n"
                        "an empty file; a missing OUT is made, as a program writing a log makes its\n"
                        "file. A folder, a FIFO, a device or any other file is refused. An append that\n"
                        "fails (a full disk) leaves OUT as it was. With - as IN, standard input is\n"
                        "followed as it comes: whole lines are appended and on disk as soon as no more\n"
                        "input waits, and at least once a second; a last line without its end, at the\n"
                        "end of the input. Each append finds OUT by its name again, so a document\n"
                        "rotated away is started anew. --sign signs OUT as it grows: after an append, at\n"
                        "most once every --sign-interval seconds (default 60; 0: after every append),\n"
                        "and at the end of the input. Each signature ends its trusted comment with\n"
                        "size:BYTES, the length it covers. A live encrypted log:\n"
                        "  { cat password; tail -n 0 -F app.log; } |\n"
                        "    quorvale-admin encrypt --append --password-stdin - app.uni"),
         QStringLiteral("IN OUT"), 2, addEncryptOptions, runEncrypt},
        {QStringLiteral("decrypt"), QStringLiteral("Decrypt a UNICODE document into a UNICODE document."),
         QStringLiteral("Reads the UNICODE document IN, decrypts it with the configured key and writes\n"
                        "OUT as a UNICODE document, or with --text as UTF-8 text. Asks for the\n"
                        "administrator password and refuses a wrong one. IN or OUT may be -, standard\n"
                        "input or output; a UNICODE document is not written to a terminal. With\n"
                        "--password-stdin and - as IN, the first line of standard input is the password."),
         QStringLiteral("IN OUT"), 2, addDecryptOptions, runDecrypt},
        {QStringLiteral("cat"), QStringLiteral("Show documents as text on standard output."),
         QStringLiteral("Reads each UNICODE document (- is standard input), decrypts it with the\n"
                        "configured key and writes its text to standard output as UTF-8, with the\n"
                        "document's own line ends, for pipes such as: quorvale-admin cat doc.uni |\n"
                        "grep ERROR. Needs no password: reading a document in the window needs none.\n"
                        "A file that does not decrypt to text (a plain log, a compressed file, a\n"
                        "document of another key) is refused with exit status 1, as the window warns\n"
                        "of it; --force shows it anyway."),
         QStringLiteral("DOC..."), oneOrMoreArguments, addCatOptions, runCat},
        {QStringLiteral("check"), QStringLiteral("Validate the configuration and show where each value comes from."),
         QStringLiteral("Reads and validates the configuration and prints which file each value comes\n"
                        "from. The key and the password hash are never printed."),
         QString(), 0, addCheckOptions, runCheck},
        {QStringLiteral("keygen"), QStringLiteral("Make a signing key pair (minisign's formats)."),
         QStringLiteral("Makes a new Ed25519 key pair: the secret key file, encrypted with a password asked\n"
                        "twice without echo (or read from standard input with --password-stdin), mode\n"
                        "0600, and the public key file, mode 0644: two files, never one by two names.\n"
                        "Both are written or neither: on a failure the old files stay. Prints the public\n"
                        "key line for the readers' configuration. Existing files are kept unless --force\n"
                        "is given. minisign reads and writes the same files. Without --secret-key the pair\n"
                        "is signing.key and signing.pub beside the user's configuration file, where sign,\n"
                        "encrypt --sign and verify look when nothing else names a key."),
         QString(), 0, addKeygenOptions, runKeygen},
        {QStringLiteral("sign"), QStringLiteral("Sign documents: DOC.minisig beside each."),
         QStringLiteral("Signs each DOC, exactly as stored, with the secret key and writes DOC.minisig\n"
                        "atomically (minisign's format, verifiable with minisign -V). The secret key's\n"
                        "password is asked without echo, or read from standard input with\n"
                        "--password-stdin. A secret key file that other users can read or write is not\n"
                        "used (chmod 600 fixes it), nor one whose password costs more to try than\n"
                        "minisign's strongest. The trusted comment is one line of at most 8173 bytes,\n"
                        "the most minisign -V takes."),
         QStringLiteral("DOC..."), oneOrMoreArguments, addSignOptions, runSign},
        {QStringLiteral("verify"), QStringLiteral("Check a document against DOC.minisig."),
         QStringLiteral("Checks DOC, exactly as stored, against DOC.minisig with the public key, and says\n"
                        "what the window says of it: when and as what file it was signed (another\n"
                        "program's trusted comment as it stands, control characters escaped).\n"
                        "Exit status 0 when the signature holds; 3 when it holds but the document was\n"
                        "signed as another file name (renamed since); 1 and one line saying why when it\n"
                        "does not: no signature, signed by another key, the document altered, the\n"
                        "trusted comment altered, or the signature file malformed (as one with a trusted\n"
                        "comment longer than minisign takes). A signature whose trusted comment ends in\n"
                        "size:BYTES covers DOC's first BYTES: when DOC has grown since, exit status 4 and\n"
                        "\"Signed up to line N — ...; M lines added since are not signed yet\" (lines\n"
                        "counted with the configured key); when DOC is shorter, it was altered. A public\n"
                        "key file that other users can write is not used (chmod go-w fixes it)."),
         QStringLiteral("DOC"), 1, addVerifyOptions, runVerify},
    };
    // A reference to the one list, not a copy. The list is const, so it never grows or reallocates
    // and the addresses of its entries do not change between calls.
    return commands;
}

// Matches the whole name, case and all: "encrypt" is found, while "Encrypt", "enc" and an empty
// name give nullptr. So does "help", which has no entry in the table and has to be dealt with by
// the caller before or after asking here. The result points into the table and is not the caller's
// to delete.
const AdminCommand *findCommand(const QString &name)
{
    // Bound by reference, so the search runs over the static list itself and the address returned
    // below belongs to storage that outlives this call.
    const auto &commands = adminCommands();
    // Entries are tried in table order and the first match ends the search: "cat" fails against
    // init, passwd, encrypt and decrypt, then matches the fifth entry. Names must therefore be
    // unique, as a second entry with a name already used could never be reached. With so few
    // commands a linear search is enough, and a separate index would be one more thing to keep in
    // step with the table.
    const auto found = std::find_if(commands.cbegin(), commands.cend(),
                                    [&](const AdminCommand &command) { return command.name == name; });
    // The end iterator refers to no entry, so it is tested before anything is dereferenced.
    // Otherwise &* turns the iterator into a plain pointer to the entry, which spares callers the
    // list's type and gives them nullptr to test for.
    return found == commands.cend() ? nullptr : &*found;
}
