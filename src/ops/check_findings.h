// What CHECK found on a board: one finding per fault, an error (the board
// cannot be edited, or the BBS will fail) or a warning, shown grouped by area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"

namespace keldrix {

struct Finding {
  // 0 for the board's own files; otherwise the area the finding is about.
  uint32_t area = 0;
  bool error = false;
  std::string text;
};

class Findings {
 public:
  // Names an area on its rows: "area 7 Uploads".
  void NameArea(uint32_t area, std::string name);
  void AddError(uint32_t area, std::string text) { Add(area, true, std::move(text)); }
  void AddWarning(uint32_t area, std::string text) { Add(area, false, std::move(text)); }

  size_t errors() const { return errors_; }
  size_t warnings() const { return findings_.size() - errors_; }
  bool empty() const { return findings_.empty(); }
  // Whether an error is about the area.
  bool HasErrorOf(uint32_t area) const;

  // One row per finding, the board's files first and then area by area,
  // errors in the colours of an error message and warnings in yellow, then
  // the summary row: "12 areas, 2 errors, 3 warnings" or "the board is whole".
  void Show(Console& console, size_t area_count) const;

 private:
  void Add(uint32_t area, bool error, std::string text);
  std::string Subject(uint32_t area) const;

  std::vector<Finding> findings_;
  size_t errors_ = 0;
  // By area number, the name its rows carry.
  std::vector<std::string> names_;
};

// "1 area", "2 areas": a count and its noun, "1 entry", "2 entries" with its plural.
std::string CountOf(size_t count, const std::string& noun, const std::string& plural = {});

}  // namespace keldrix
