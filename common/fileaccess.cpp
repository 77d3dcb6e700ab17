// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileaccess.h"

#include <cstring>

#include <grp.h>
#include <pwd.h>

namespace fileaccess {

// Judges from stat data and the user and group databases whether others can get at a file.
// writableByOthers consults groupIsOwnerAlone only when the group write bit decides the matter;
// readableByOthers goes by mode bits alone.
bool groupIsOwnerAlone(uid_t owner, gid_t group)
{
    const passwd *user = ::getpwuid(owner);
    // A failed lookup counts as not alone, so a group-writable file is then reported as writable
    // by others.
    if (!user || user->pw_gid != group)
        return false;
    const struct group *entry = ::getgrgid(group);
    if (!entry || std::strcmp(entry->gr_name, user->pw_name) != 0)
        return false;
    for (char **member = entry->gr_mem; *member; ++member) {
        if (std::strcmp(*member, user->pw_name) != 0)
            return false;
    }
    return true;
}

bool writableByOthers(const struct stat &status)
{
    if (status.st_mode & S_IWOTH)
        return true;
    return (status.st_mode & S_IWGRP) && !groupIsOwnerAlone(status.st_uid, status.st_gid);
}

bool readableByOthers(const struct stat &status)
{
    return status.st_mode & (S_IRGRP | S_IROTH);
}

} // namespace fileaccess
