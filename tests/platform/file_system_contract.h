// The contract of a FileSystem: one table of cases that the memory file
// system of the tests and every file system of a host must pass alike.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace keldrix::testing {

// A file system under test whose drive C: is empty and whose drive Q: is
// not there, and the one thing its cases need that the interface does not do.
class ContractHost {
 public:
  virtual ~ContractHost() = default;
  virtual FileSystem& fs() = 0;
  // Takes the right to write away from a file named from C:\ on, as it was spelled.
  virtual void MakeReadOnly(const std::string& name) = 0;
  // Plants a symbolic link at a name from C:\ on that leads to `target`,
  // named from C:\ on too and existing or not; false where the host cannot.
  virtual bool MakeLink(const std::string& name, const std::string& target) = 0;
};

struct ContractHostMaker {
  const char* name;
  std::function<std::unique_ptr<ContractHost>()> make;
};

inline void PrintTo(const ContractHostMaker& maker, std::ostream* os) { *os << maker.name; }

class FileSystemContract : public ::testing::TestWithParam<ContractHostMaker> {
 protected:
  void SetUp() override { host_ = GetParam().make(); }

  FileSystem& fs() { return host_->fs(); }
  void MakeReadOnly(const std::string& name) { host_->MakeReadOnly(name); }
  bool MakeLink(const std::string& name, const std::string& target) {
    return host_->MakeLink(name, target);
  }
  // Makes a file with the content, through the file system.
  void Write(std::string_view name, const std::string& content);
  // The whole content of a file, read in small blocks; nothing when it cannot be opened.
  std::optional<std::string> Content(std::string_view name);
  // The entries of a directory, files and directories, in the order of the search.
  std::vector<std::string> Names(const std::string& directory);

 private:
  std::unique_ptr<ContractHost> host_;
};

}  // namespace keldrix::testing
