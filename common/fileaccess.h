// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

// Who besides a file's owner may read or change it, by what stat says of its
// mode, owner and group. Root is not counted: it can do either anyway.
namespace fileaccess {

// A user private group (named after its owner, the owner's primary group, no
// other member) is the owner alone: writable by it is writable by the owner,
// as under the umask 002 such systems give.
bool groupIsOwnerAlone(uid_t owner, gid_t group);

// By its mode alone, sticky bit or not: others may write it, or a group that
// is not the owner alone.
bool writableByOthers(const struct stat &status);

// Its group or other users may read it; here a user private group counts as
// others, as the configuration's check of a secret key has it.
bool readableByOthers(const struct stat &status);

} // namespace fileaccess
