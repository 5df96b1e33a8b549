// "keldrix --version" and "-V": one row with the version of project(),
// exit code 0, and nothing read from the board.
#include "shell/version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/board.h"

namespace keldrix::testing {
namespace {

TEST(Version, IsTheVersionOfTheProject) { EXPECT_EQ(kVersion, KELDRIX_PROJECT_VERSION); }

TEST(Version, AskedForWithItsTwoSpellingsOnly) {
  struct Case {
    std::vector<std::string> args;
    bool version;
    // Another first word that is no command word is a mistyped one.
    int exit_code = 0;
  };
  const std::vector<Case> cases = {
      {{"--version"}, true},         {{"-V"}, true},
      {{"--version", "MAKE"}, true}, {{"-V", "/B"}, true},
      {{"--VERSION"}, false, 1},     {{"-v"}, false, 1},
      {{"MAKE", "-V"}, false},       {{"version"}, false, 1},
      {{"--help"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    Board board;
    const std::vector<std::string> before = board.fs.List();
    EXPECT_EQ(board.Run(c.args), c.exit_code);
    bool shows_version =
        board.ScreenRows() == std::vector<std::string>{"keldrix " KELDRIX_PROJECT_VERSION, ""};
    EXPECT_EQ(shows_version, c.version) << board.Screen();
    if (c.version) {
      EXPECT_EQ(board.fs.List(), before);
    }
  }
}

TEST(Version, NeedsNeitherRaNorTheRemoteAccessFiles) {
  Board board;
  board.env.clear();
  board.fs = MemoryFileSystem();
  EXPECT_EQ(board.Run({"--version"}), 0);
  EXPECT_EQ(board.ScreenRows(), (std::vector<std::string>{"keldrix " KELDRIX_PROJECT_VERSION, ""}));
  EXPECT_EQ(board.fs.List(), MemoryFileSystem().List());
}

}  // namespace
}  // namespace keldrix::testing
