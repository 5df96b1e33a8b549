// DOS names taken to host paths on a POSIX system: drive letters mapped to
// host directories, every component found without regard to letter case.
#pragma once

#include <sys/stat.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_name.h"
#include "platform/posix_directory_cache.h"
#include "platform/posix_name_index.h"

namespace keldrix {

// How the last component of a name is found.
enum class Resolution {
  kOnDisk,    // the disk is asked; the host paths are filled in
  kFromScan,  // may be answered from the directory's read; the host paths too
  kKindOnly,  // may be answered from the directory's read; what the entry is, no paths
};

// A DOS name taken to a host path.
struct ResolvedName {
  DosError error = kDosOk;
  // The name ends at a directory reached on the way (a drive root, "\",
  // "C:\RA\.."): `path` is that directory and there is no entry below it.
  bool walked_directory = false;
  // Otherwise the name's last component: the host directory that holds it,
  // its name on disk (as spelled when it does not exist) and whether it does.
  std::string directory;
  DirectoryKey directory_key;
  std::string leaf;
  bool exists = false;
  std::string path;
  // The entry's lstat from the lookup, when that found its exact spelling.
  bool has_stat = false;
  struct stat st;
  // What the lookup tells of the entry without following a link.
  HostEntryType type = kEntryUnknown;
};

class PosixNameResolver {
 public:
  // `drives` maps drive letters to host directories, relative ones taken
  // from the current directory.
  explicit PosixNameResolver(const std::map<char, std::string>& drives);

  ResolvedName Resolve(std::string_view name, Resolution how = Resolution::kOnDisk);
  // An absolute host path as a DOS name: on the drive whose directory holds
  // it, else as a path from the host's root.
  std::string DosNameOf(const std::string& host_path) const;

  // What is known of the host's directories; the file system tells it of
  // the names it makes and removes.
  DirectoryCache& cache() { return cache_; }

 private:
  // A host directory in which a component is looked up; `fd` is an open
  // descriptor of it, or -1.
  struct HostDirectory {
    const std::string& path;
    const DirectoryKey& key;
    int fd = -1;
  };
  // What a lookup found of a component.
  struct Entry {
    bool found = false;
    std::string actual;  // the entry's name on disk
    HostEntryType type = kEntryUnknown;
    struct stat st = {};  // its lstat when a stat found it (st_mode 0 otherwise)
  };
  // The way down the components of a name: the host directory of its drive
  // (or "/"), the components below it walked so far and where they lead.
  struct Walk {
    std::string root = "/";
    std::vector<std::string> parts;
    std::string current;
    DirectoryKey key;
  };

  // Where the walk of a name starts: its drive, the root, or the current directory.
  DosError StartWalk(const DosName& parsed, Walk* walk) const;
  // The directory that holds the last component is looked up once per run,
  // by this key; empty for a name whose way is not kept (".." in it, no directory).
  static std::string WalkKeyOf(const DosName& parsed, const Walk& walk);
  DosError StepUp(Walk* walk);
  DosError StepDown(Walk* walk, const std::string& component);

  // Looks up the last component of a name in the host directory that holds
  // it and fills in `*r`; `ends_with_dot` for a name that asks for it as a directory.
  void ResolveLeaf(const HostDirectory& dir, const std::string& component, Resolution how,
                   bool ends_with_dot, ResolvedName* r);
  // Finds `component` in a host directory: the exact spelling first, then
  // the one in capitals, then the others of the directory's read; with
  // `from_scan`, from the read alone once the directory has been tested
  // often enough to be worth one.
  DosError LookUp(const HostDirectory& dir, const std::string& component, bool from_scan,
                  Entry* entry);

  std::map<char, std::string> drives_;
  DirectoryCache cache_;
};

}  // namespace keldrix
