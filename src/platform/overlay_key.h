// The key the overlay files its changes under: one spelling for every way a
// sysop or a board may write the same DOS name.
#pragma once

#include <string>
#include <string_view>

namespace keldrix {

// A name's drive, whether it is rooted, and its components in capitals with
// "." and ".." resolved, so that every spelling of a name meets.
struct OverlayKey {
  std::string key;
  std::string parent;
  bool has_parent = false;  // false for a root or the current directory
};

// Made in one pass: a run asks for tens of thousands of names.
OverlayKey OverlayKeyOf(std::string_view name);
// The key of `folded_name` inside the directory whose key is `parent`.
std::string OverlayChildKey(const std::string& parent, std::string_view folded_name);
// The name of the directory that holds `name`, as a name the file system opens.
std::string OverlayParentName(std::string_view name);

}  // namespace keldrix
