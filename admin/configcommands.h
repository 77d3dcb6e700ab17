// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class ConfigurationStore;
class QCommandLineParser;

// init, passwd and check: the configuration file and the administrator
// password. Each command adds its options to the parser, then runs on what was
// parsed.

void addInitOptions(QCommandLineParser &parser);
int runInit(const QCommandLineParser &parser, const ConfigurationStore &store);

void addPasswdOptions(QCommandLineParser &parser);
int runPasswd(const QCommandLineParser &parser, const ConfigurationStore &store);

void addCheckOptions(QCommandLineParser &parser);
int runCheck(const QCommandLineParser &parser, const ConfigurationStore &store);
