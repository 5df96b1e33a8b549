// The FileSystem contract on the POSIX file system, drive C: a fresh
// directory under /tmp.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/file_system_contract.h"
#include "platform/posix_file_system.h"

namespace keldrix::testing {
namespace {

class PosixHost : public ContractHost {
 public:
  PosixHost() {
    char pattern[] = "/tmp/keldrix_contract_XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern must be a writable array and is copied to
    // root_ only after the call succeeds.
    if (mkdtemp(pattern) != nullptr) root_ = pattern;
    fs_ = std::make_unique<PosixFileSystem>(std::map<char, std::string>{{'C', root_}});
  }
  ~PosixHost() override {
    fs_.reset();
    // With an error_code, remove_all reports a file system error there instead of throwing out of
    // the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  FileSystem& fs() override { return *fs_; }
  void MakeReadOnly(const std::string& name) override {
    ASSERT_EQ(chmod((root_ + "/" + name).c_str(), 0444), 0) << name;
  }
  bool MakeLink(const std::string& name, const std::string& target) override {
    // The target is written as an absolute path, so the link resolves from root_ even when its own
    // name lies in a subdirectory.
    return symlink((root_ + "/" + target).c_str(), (root_ + "/" + name).c_str()) == 0;
  }

 private:
  std::string root_;
  std::unique_ptr<PosixFileSystem> fs_;
};

// Each call of the maker builds a new PosixHost with its own directory.
INSTANTIATE_TEST_SUITE_P(Posix, FileSystemContract,
                         ::testing::Values(ContractHostMaker{
                             "Posix", [] { return std::make_unique<PosixHost>(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keldrix::testing
