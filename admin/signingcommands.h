// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class ConfigurationStore;
class QCommandLineParser;

// keygen, sign and verify: detached signatures in minisign's formats. Each
// command adds its options to the parser, then runs on what was parsed.

void addKeygenOptions(QCommandLineParser &parser);
int runKeygen(const QCommandLineParser &parser, const ConfigurationStore &store);

void addSignOptions(QCommandLineParser &parser);
int runSign(const QCommandLineParser &parser, const ConfigurationStore &store);

void addVerifyOptions(QCommandLineParser &parser);
int runVerify(const QCommandLineParser &parser, const ConfigurationStore &store);
