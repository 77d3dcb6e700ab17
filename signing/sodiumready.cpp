// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sodiumready.h"

#include <sodium.h>

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}
