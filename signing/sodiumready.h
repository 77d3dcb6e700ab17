// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Initialises libsodium once, on first use: guarded memory needs it, and it
// picks the BLAKE2b code for the processor (about 6% faster here than the
// portable one). False if libsodium cannot start.
bool sodiumReady();
