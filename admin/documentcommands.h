// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class ConfigurationStore;
class QCommandLineParser;

// encrypt, decrypt and cat: documents through the cipher, from and to files or
// pipes. Each command adds its options to the parser, then runs on what was
// parsed.

void addEncryptOptions(QCommandLineParser &parser);
int runEncrypt(const QCommandLineParser &parser, const ConfigurationStore &store);

void addDecryptOptions(QCommandLineParser &parser);
int runDecrypt(const QCommandLineParser &parser, const ConfigurationStore &store);

void addCatOptions(QCommandLineParser &parser);
int runCat(const QCommandLineParser &parser, const ConfigurationStore &store);
