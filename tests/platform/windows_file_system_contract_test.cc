// The FileSystem contract on the Windows file system (under Wine in
// scripts/windows), drive C: mapped to a fresh temporary directory.
#include <windows.h>

#include <filesystem>
#include <random>

#include "platform/cp437.h"
#include "platform/file_system_contract.h"
#include "platform/windows_file_system.h"

namespace keldrix::testing {
namespace {

namespace stdfs = std::filesystem;

// Runs the shared FileSystem contract against real files: the suite at the end hands the contract
// a maker, and each call of it builds a host with its own directory tree. Calls through fs() reach
// that tree by way of the drive map, while MakeReadOnly and MakeLink change it directly through
// Win32.
class WindowsHost : public ContractHost {
 public:
  WindowsHost() {
    std::random_device random;
    root_ = stdfs::temp_directory_path() / ("keldrix-contract-" + std::to_string(random()));
    stdfs::create_directories(root_);
    std::string drive;
    WideToCp437(root_.wstring(), &drive);
    // Drive Q: leads to a directory that is not there, as a drive that is
    // not there would.
    fs_ = std::make_unique<WindowsFileSystem>(
        std::map<char, std::string>{{'C', drive}, {'Q', drive + "\\missing"}});
  }
  ~WindowsHost() override {
    // Members are destroyed only after this body, so the file system must be let go by hand before
    // its directory is removed.
    fs_.reset();
    std::error_code ignored;
    // DeleteFileW refuses a file that has the read-only attribute, which MakeReadOnly sets.
    for (const auto& entry : stdfs::recursive_directory_iterator(root_, ignored)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    stdfs::remove_all(root_, ignored);
  }

  FileSystem& fs() override { return *fs_; }
  void MakeReadOnly(const std::string& name) override {
    stdfs::path path = root_ / stdfs::path(name).make_preferred();
    DWORD attributes = GetFileAttributesW(path.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << name;
    // The call replaces the whole attribute set, so the old bits are kept by the OR.
    ASSERT_NE(SetFileAttributesW(path.c_str(), attributes | FILE_ATTRIBUTE_READONLY), 0) << name;
  }
  bool MakeLink(const std::string& name, const std::string& target) override {
    stdfs::path link = root_ / stdfs::path(name).make_preferred();
    stdfs::path to = root_ / stdfs::path(target).make_preferred();
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    std::error_code ignored;
    // Windows has separate file and directory links; a target that does not exist gets a file
    // link.
    if (stdfs::is_directory(to, ignored)) flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    if (CreateSymbolicLinkW(link.c_str(), to.c_str(), flags) == 0) return false;
    // Wine answers success and makes nothing.
    DWORD attributes = GetFileAttributesW(link.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so the reparse test alone would take a missing
    // link for a made one.
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  }

 private:
  stdfs::path root_;
  std::unique_ptr<WindowsFileSystem> fs_;
};

INSTANTIATE_TEST_SUITE_P(Windows, FileSystemContract,
                         ::testing::Values(ContractHostMaker{
                             "Windows", [] { return std::make_unique<WindowsHost>(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keldrix::testing
