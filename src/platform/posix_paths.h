// Host paths on a POSIX system: joining and taking them apart, the current
// directory, what an entry is by a stat, and renames done safely.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/posix_name_index.h"

namespace keldrix {

std::string JoinPath(const std::string& directory, const std::string& name);
std::string JoinPath(const std::string& root, const std::vector<std::string>& parts);
// The components of a host path, without empty ones.
std::vector<std::string> SplitHostPath(const std::string& path);
bool CurrentDirectory(std::string* path);

// stat(): answers 0 or the errno.
int StatOf(const std::string& path, struct stat* st);
HostEntryType EntryTypeOf(const struct stat& st);
// What an entry the directory's read could not tell is, following a link:
// answers 0 or the errno of the stat.
int FollowedTypeOf(const std::string& path, HostEntryType* type);

// Renames unless `to` exists; answers 0 or the errno, EEXIST for a `to`
// that exists. Where the host cannot tell a rename so, `to` is looked at
// just before.
int RenameWithoutReplacing(const std::string& from, const std::string& to);
// Makes a rename in a directory durable.
DosError SyncDirectory(const std::string& path);

}  // namespace keldrix
