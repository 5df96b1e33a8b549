#include "platform/dos_name.h"

#include <array>

#include "platform/cp437.h"
#include "util/text.h"

namespace keldrix {
namespace {

// Matches one part of a name ("*" ends the pattern part, "?" takes one character).
bool MatchesPart(std::string_view pattern, std::string_view part) {
  size_t i = 0;
  for (; i < pattern.size(); ++i) {
    if (pattern[i] == '*') return true;
    if (i >= part.size()) return false;
    if (pattern[i] != '?' && FoldCase(pattern[i]) != FoldCase(part[i])) return false;
  }
  return i == part.size();
}

void SplitAtLastDot(std::string_view name, std::string_view* base, std::string_view* ext) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    *base = name;
    *ext = {};
  } else {
    *base = name.substr(0, dot);
    *ext = name.substr(dot + 1);
  }
}

// "C:" and the like at the start of a name.
bool HasDriveLetter(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

constexpr std::string_view kNeverInDosNames = "\"*+,/:;<=>?[\\]|";
constexpr std::string_view kDosDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};

// The bytes no DOS name holds: control bytes, the blank, 0x7F, 0xFF (the
// no-break space) and the characters DOS keeps for itself.
constexpr std::array<bool, 256> kForbiddenBytes = [] {
  std::array<bool, 256> forbidden{};
  for (int c = 0; c < 256; ++c) {
    forbidden[c] = c <= 0x20 || c == 0x7F || c == 0xFF ||
                   kNeverInDosNames.find(static_cast<char>(c)) != std::string_view::npos;
  }
  return forbidden;
}();

// "a blank in MY GAMES", or after or before the name, where DOS shows none.
std::string BlankText(std::string_view component) {
  size_t first = component.find_first_not_of(' ');
  size_t last = component.find_last_not_of(' ');
  if (first == std::string_view::npos) return "a component of blanks only, DOS names hold none";
  std::string_view name = component.substr(first, last - first + 1);
  std::string where = "in";
  if (first > 0) where = "before";
  if (last + 1 < component.size()) where = "after";
  return "a blank " + where + " " + std::string(name) + ", DOS names hold none";
}

// What a byte of kForbiddenBytes is.
std::string ForbiddenByteText(std::string_view component, unsigned char c) {
  std::string invisible = InvisibleByteText(c);
  if (!invisible.empty()) return invisible + " in the path";
  if (c < 0x20 || c == 0x7F) return "a control byte (" + HexByte(c) + ") in the path";
  if (c == ' ') return BlankText(component);
  return "'" + std::string(1, static_cast<char>(c)) + "' is a character DOS names never hold";
}

bool IsDosDevice(std::string_view base) {
  // Every device name has 3, 4 or 6 characters.
  if (base.size() != 3 && base.size() != 4 && base.size() != 6) return false;
  for (std::string_view device : kDosDevices) {
    if (EqualsIgnoringCase(base, device)) return true;
  }
  // COM1-COM9 and LPT1-LPT9.
  return base.size() == 4 && base[3] >= '1' && base[3] <= '9' &&
         (EqualsIgnoringCase(base.substr(0, 3), "COM") ||
          EqualsIgnoringCase(base.substr(0, 3), "LPT"));
}

// What a byte of a name is, for the one look at each.
enum class ByteKind : uint8_t { kName, kSeparator, kDot, kForbidden };

constexpr std::array<ByteKind, 256> kByteKinds = [] {
  std::array<ByteKind, 256> kinds{};
  for (int c = 0; c < 256; ++c) {
    if (IsDosSeparator(static_cast<char>(c))) {
      kinds[c] = ByteKind::kSeparator;
    } else if (c == '.') {
      kinds[c] = ByteKind::kDot;
    } else if (kForbiddenBytes[c]) {
      kinds[c] = ByteKind::kForbidden;
    }
  }
  return kinds;
}();

// Whether a component of name bytes, whose one dot (if any) stands at
// `dot` (npos for none), is a DOS name: 1-8 characters, a dot and 1-3
// more, and no device.
bool IsPlainComponent(std::string_view component, size_t dot) {
  bool has_dot = dot != std::string_view::npos;
  size_t base = has_dot ? dot : component.size();
  if (base == 0 || base > 8) return false;
  if (has_dot && (component.size() - dot < 2 || component.size() - dot > 4)) return false;
  // Every device name has 3, 4 or 6 characters.
  return (base != 3 && base != 4 && base != 6) || !IsDosDevice(component.substr(0, base));
}

// What DOS finds wrong with a component, in the order it is told; kByte
// names the first forbidden byte.
enum class ComponentFault : uint8_t { kNone, kByte, kDots, kNoBase, kEndsInDot, kTooLong, kDevice };

// Judges a component without making any text, so that a name DOS opens
// costs no allocation; `*byte` receives the byte of a kByte fault.
ComponentFault JudgeComponent(std::string_view component, unsigned char* byte) {
  // One look at each byte: the first forbidden one, the first dot and whether another follows.
  size_t dot = std::string_view::npos;
  bool dots = false;
  for (size_t i = 0; i < component.size(); ++i) {
    auto c = static_cast<unsigned char>(component[i]);
    if (kForbiddenBytes[c]) {
      *byte = c;
      return ComponentFault::kByte;
    }
    if (c != '.') continue;
    dots = dot != std::string_view::npos;
    if (!dots) dot = i;
  }
  if (dots) return ComponentFault::kDots;
  std::string_view base = component.substr(0, dot);
  size_t ext_size = dot == std::string_view::npos ? 0 : component.size() - dot - 1;
  if (base.empty()) return ComponentFault::kNoBase;
  if (dot != std::string_view::npos && ext_size == 0) return ComponentFault::kEndsInDot;
  if (base.size() > 8 || ext_size > 3) return ComponentFault::kTooLong;
  if (IsDosDevice(base)) return ComponentFault::kDevice;
  return ComponentFault::kNone;
}

// The text of a component's fault, as a detail row says it.
std::string ComponentFaultText(std::string_view component, ComponentFault fault,
                               unsigned char byte) {
  std::string shown(component);
  switch (fault) {
    case ComponentFault::kNone:
      break;
    case ComponentFault::kByte:
      return ForbiddenByteText(component, byte);
    case ComponentFault::kDots:
      return shown + " holds more than one dot, a DOS name holds one at most";
    case ComponentFault::kNoBase:
      return shown + " has no name before its dot";
    case ComponentFault::kEndsInDot:
      return shown + " ends in a dot";
    case ComponentFault::kTooLong:
      return shown + " is longer than a DOS name (8 characters, a dot and 3)";
    case ComponentFault::kDevice: {
      std::string_view base = component.substr(0, component.find('.'));
      if (base.size() == component.size()) return shown + " is a DOS device";
      return shown + " names the DOS device " + std::string(base);
    }
  }
  return {};
}

}  // namespace

std::optional<std::string> DosComponentFault(std::string_view component) {
  unsigned char byte = 0;
  ComponentFault fault = JudgeComponent(component, &byte);
  if (fault == ComponentFault::kNone) return std::nullopt;
  return ComponentFaultText(component, fault, byte);
}

bool OpensAsPlainDosName(std::string_view name) {
  const char* at = name.data() + (HasDriveLetter(name) ? 2 : 0);
  const char* end = name.data() + name.size();
  auto kind = [](const char* byte) { return kByteKinds[static_cast<unsigned char>(*byte)]; };
  for (;;) {
    // One look at each byte of the component.
    const char* start = at;
    const char* dot = nullptr;
    for (;;) {
      while (at < end && kind(at) == ByteKind::kName) ++at;
      if (at == end || kind(at) == ByteKind::kSeparator) break;
      if (kind(at) == ByteKind::kForbidden || dot != nullptr) return false;
      dot = at++;
    }
    // An empty component is left out, as between two separators.
    if (at > start) {
      std::string_view component(start, static_cast<size_t>(at - start));
      if (!IsPlainComponent(component, dot == nullptr ? std::string_view::npos
                                                      : static_cast<size_t>(dot - start))) {
        return false;
      }
    }
    if (at == end) return true;
    ++at;
  }
}

std::optional<DosNameFault> FindDosNameFault(std::string_view name) {
  if (OpensAsPlainDosName(name)) return std::nullopt;
  size_t start = HasDriveLetter(name) ? 2 : 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsDosSeparator(name[end])) ++end;
    std::string_view component = name.substr(start, end - start);
    if (!component.empty() && component != "." && component != "..") {
      unsigned char byte = 0;
      ComponentFault fault = JudgeComponent(component, &byte);
      if (fault != ComponentFault::kNone) {
        return DosNameFault{start, component.size(), ComponentFaultText(component, fault, byte)};
      }
    }
    start = end + 1;
  }
  return std::nullopt;
}

bool EndsWithDot(std::string_view name) {
  size_t end = name.size();
  while (end > 0 && IsDosSeparator(name[end - 1])) --end;
  size_t start = end;
  while (start > 0 && !IsDosSeparator(name[start - 1])) --start;
  std::string_view last = name.substr(start, end - start);
  if (start == 0 && last.size() >= 2 && last[1] == ':') last.remove_prefix(2);
  return last == ".";
}

bool StartsAtRoot(std::string_view name) {
  size_t at = HasDriveLetter(name) ? 2 : 0;
  return at < name.size() && IsDosSeparator(name[at]);
}

DosName ParseDosName(std::string_view name) {
  DosName parsed;
  if (HasDriveLetter(name)) {
    parsed.drive = FoldCase(name[0]);
    name.remove_prefix(2);
  }
  parsed.rooted = !name.empty() && IsDosSeparator(name[0]);
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsDosSeparator(name[end])) ++end;
    std::string_view component = name.substr(start, end - start);
    if (!component.empty() && component != ".") parsed.components.emplace_back(component);
    start = end + 1;
  }
  return parsed;
}

std::string DirectoryPart(std::string_view name) {
  size_t cut = name.find_last_of("\\/");
  if (cut != std::string_view::npos) return std::string(name.substr(0, cut + 1));
  if (name.size() >= 2 && name[1] == ':') return std::string(name.substr(0, 2));
  return {};
}

std::string FilePart(std::string_view name) {
  return std::string(name.substr(DirectoryPart(name).size()));
}

std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldCase(c);
  return folded;
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  std::string_view pattern_base, pattern_ext, name_base, name_ext;
  SplitAtLastDot(pattern, &pattern_base, &pattern_ext);
  SplitAtLastDot(name, &name_base, &name_ext);
  return MatchesPart(pattern_base, name_base) && MatchesPart(pattern_ext, name_ext);
}

std::string WithoutFinalSeparator(std::string path) {
  bool root = path.size() == 1 || (path.size() == 3 && path[1] == ':');
  if (!root && path.size() > 1 && IsDosSeparator(path.back())) path.pop_back();
  return path;
}

}  // namespace keldrix
