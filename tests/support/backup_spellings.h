// The backups an earlier run may have left in the RemoteAccess directory, in
// the letters of other tools, for the tests of the names USE /B gives them.
#pragma once

#include <vector>

namespace keldrix::testing {

struct EarlierBackups {
  const char* files_ra;  // empty: none
  const char* files_rdx;
};

inline const std::vector<EarlierBackups>& EarlierBackupSpellings() {
  static const std::vector<EarlierBackups> spellings = {
      {"", ""},
      {"filesra.qvr", "filesrdx.qvr"},
      {"FilesRa.Qvr", "FILESrdx.qvr"},
      {"FILESRA.QVR", "FILESRDX.QVR"},
  };
  return spellings;
}

}  // namespace keldrix::testing
