#include "ops/change_report.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "formats/area_record.h"
#include "formats/fdb_names.h"
#include "ops/report_field.h"
#include "platform/dos_name.h"
#include "util/text.h"

namespace keldrix {
namespace {

size_t RecordCount(const std::string& bytes) { return bytes.size() / AreaRecord::kSize; }

// Record k (from 0) of a store's bytes.
AreaRecord RecordAt(const std::string& bytes, size_t k) {
  AreaRecord r;
  std::memcpy(r.bytes.data(), bytes.data() + k * AreaRecord::kSize, AreaRecord::kSize);
  return r;
}

// The area of record k (from 0) of a store's bytes: a record numbered 0 is
// the area of its position, as the import reads it.
size_t AreaOfRecord(const std::string& bytes, size_t k) {
  const size_t at = k * AreaRecord::kSize + area::kAreaNum;
  size_t area = static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8;
  return area != 0 ? area : k + 1;
}

// Whether record `a` of store `as` holds the bytes of record `b` of `bs`.
bool SameRecord(const std::string& as, size_t a, const std::string& bs, size_t b) {
  return as.compare(a * AreaRecord::kSize, AreaRecord::kSize, bs, b * AreaRecord::kSize,
                    AreaRecord::kSize) == 0;
}

// A piece of a row to build: its text is borrowed until the row is built.
struct RowPiece {
  int color;
  std::string_view text;
};

void AppendPieces(ReportRow& row, std::initializer_list<RowPiece> pieces) {
  for (const RowPiece& piece : pieces) row.Append(piece.color, piece.text);
}

// Hands the rows of the report to the sink, each built in the same room,
// and counts them.
class RowWriter {
 public:
  explicit RowWriter(const RowSink& sink) : sink_(sink) {}

  // The row to build, empty.
  ReportRow& Start() {
    row_.Clear();
    return row_;
  }
  // Hands on the row Start gave.
  void Write() { WriteRow(row_); }
  void WriteRow(const ReportRow& row) {
    ++count_;
    sink_(row);
  }
  void Write(std::initializer_list<RowPiece> pieces) {
    AppendPieces(Start(), pieces);
    Write();
  }
  // Hands on a row that is not counted: the summary.
  void WriteUncounted(std::initializer_list<RowPiece> pieces) {
    AppendPieces(Start(), pieces);
    sink_(row_);
  }
  size_t count() const { return count_; }

 private:
  const RowSink& sink_;
  ReportRow row_;
  size_t count_ = 0;
};

// The rows of one area: the first says the area's number and name, the
// others its number only, so that each row stands alone for grep.
class AreaRows {
 public:
  // `name` stays readable while rows are added.
  AreaRows(RowWriter& rows, size_t number, std::string_view name)
      : rows_(rows), number_(number), name_(name) {}

  // The row to build, begun with "area 12 NAME: " in plain: one colour from
  // the number to the label, so that a terminal is told fewer colours.
  ReportRow& Start() {
    ReportRow& row = rows_.Start();
    std::string& lead = row.Piece(kReportPlain);
    lead += "area ";
    AppendDecimal(static_cast<uint32_t>(number_), &lead);
    if (!started_ && !name_.empty()) {
      lead += ' ';
      lead += name_;
    }
    lead += ": ";
    return row;
  }
  // Hands on the row Start gave.
  void Write() {
    rows_.Write();
    started_ = true;
  }
  void Add(std::initializer_list<RowPiece> pieces) {
    AppendPieces(Start(), pieces);
    Write();
  }
  bool started() const { return started_; }

 private:
  RowWriter& rows_;
  size_t number_;
  std::string_view name_;
  bool started_ = false;
};

struct Counts {
  size_t changed = 0;
  size_t created = 0;
  size_t unused = 0;
  size_t dropped = 0;
  size_t directories = 0;
  size_t fdb_files = 0;
  size_t fdb_moves = 0;
};

// The FDB files of area `number` that were there before the run (the kinds
// of `made` it made itself), and hold something: "FDB13.TXT 2 KB".
std::string FoundFdbFiles(FileSystem& fs, std::string_view base, uint32_t number,
                          const std::vector<std::string>& made) {
  std::string found;
  for (std::string_view kind : kFdbKinds) {
    if (std::find(made.begin(), made.end(), kind) != made.end()) continue;
    std::string name = FdbFileName(base, kind, LongToStr(static_cast<int32_t>(number)));
    FileId id = -1;
    if (fs.Open(name, OpenMode::kReadOnly, &id) != kDosOk) continue;
    uint64_t size = 0;
    DosError error = fs.Size(id, &size);
    fs.Close(id);
    if (error != kDosOk || size == 0) continue;
    uint64_t kilobytes = (size + 1023) / 1024;
    found += (found.empty() ? "" : ", ") + FilePart(name) + " " +
             LongToStr(static_cast<int32_t>(std::min<uint64_t>(kilobytes, INT32_MAX))) + " KB";
  }
  return found;
}

class Describer {
 public:
  // With `unmeant`, collects the rows of what the sysop may not have meant
  // there instead of describing every field.
  Describer(const BoardChanges& changes, const RowSink& sink,
            std::vector<std::string>* unmeant = nullptr)
      : changes_(changes),
        fields_(ListingFields(changes.de_flag)),
        rows_(sink),
        unmeant_(unmeant) {}

  void Describe() {
    DescribeAreas();
    DescribeFiles();
    WriteSummary();
  }

 private:
  // Rows for every field that differs; a new area (no old record) shows its values alone.
  void DescribeFields(AreaRows& out, const AreaRecord* old_record, const AreaRecord& record) {
    static const AreaRecord kEmpty;
    const AreaRecord& before = old_record != nullptr ? *old_record : kEmpty;
    std::array<bool, AreaRecord::kSize> unexplained{};
    for (size_t i = 0; i < AreaRecord::kSize; ++i) {
      unexplained[i] = before.bytes[i] != record.bytes[i];
    }
    const Archivers& archivers = *changes_.archivers;
    for (const ReportField& f : fields_) {
      if (old_record == nullptr && f.offset == area::kAreaNum) continue;
      if (SameValue(before, record, f)) continue;
      was_.clear();
      now_.clear();
      AppendShownChange(before, record, f, archivers, &was_, &now_);
      MarkShown(before, record, f, unexplained);
      ReportRow& row = out.Start();
      std::string& label = row.Piece(kReportPlain);
      label += f.label;
      label += ' ';
      if (old_record != nullptr) {
        row.Append(kReportOld, was_);
        row.Append(kReportPlain, " -> ");
      }
      row.Append(kReportNew, now_);
      out.Write();
    }
    if (old_record == nullptr) return;
    std::string other = OffsetRanges(unexplained);
    if (!other.empty()) out.Add({{kReportPlain, "other bytes " + other + " change"}});
  }

  void DescribeArea(size_t number, const AreaRecord* old_record, const AreaRecord& record) {
    if (old_record != nullptr && old_record->bytes == record.bytes) return;
    bool was_used = old_record != nullptr && !old_record->IsUnused();
    bool used = !record.IsUnused();
    std::string_view name = was_used ? old_record->StringView(area::kAreaName)
                                     : (used ? record.StringView(area::kAreaName) : "");
    AreaRows out(rows_, number, name);
    if (was_used && !used) {
      out.Add({{kReportStatus, "becomes unused"}});
      ++counts_.unused;
      bool listed = number < changes_.listed.size() && changes_.listed[number];
      Unmeant("area " + LongToStr(static_cast<int32_t>(number)) + " " + std::string(name) +
              " is now unused (" +
              (listed ? "an UNUSED line in the listing" : "no line in the listing") + ")");
      return;
    }
    if (!used && old_record == nullptr) {
      out.Add({{kReportStatus, "new, unused"}});
      ++counts_.unused;
      return;
    }
    if (used && !was_used) {
      out.Add({{kReportStatus, "new area"}});
      ++counts_.created;
      new_areas_.push_back(number);
    }
    if (unmeant_ != nullptr) return;
    bool counted = out.started();
    DescribeFields(out, old_record, record);
    if (out.started() && !counted) ++counts_.changed;
  }

  // Whether each record of the new store came from the old one's record of
  // its own number: a listing whose lines kept their numbers.
  bool NumbersStayed() const {
    size_t count = std::min(changes_.old_numbers.size(), RecordCount(changes_.new_files_ra));
    for (size_t k = 0; k < count; ++k) {
      if (changes_.old_numbers[k] != k + 1) return false;
    }
    return true;
  }

  void DescribeAreas() {
    const std::string& old_store = changes_.old_files_ra;
    const std::string& new_store = changes_.new_files_ra;
    // An unedited listing: every record as it was, where it was, says nothing.
    if (old_store == new_store && NumbersStayed()) return;
    // Where each area's record stands in the old store (from 1): a record
    // is paired with the one of its area, wherever that stands.
    std::vector<uint32_t> old_position(0x10000);
    for (size_t k = RecordCount(old_store); k-- > 0;) {
      size_t area = AreaOfRecord(old_store, k);
      if (area < old_position.size()) old_position[area] = static_cast<uint32_t>(k + 1);
    }
    std::vector<bool> paired(RecordCount(old_store));
    for (size_t k = 0; k < RecordCount(new_store); ++k) {
      size_t old_number = k < changes_.old_numbers.size() ? changes_.old_numbers[k] : k + 1;
      size_t from = old_number < old_position.size() ? old_position[old_number] : 0;
      std::optional<AreaRecord> old_record;
      if (from != 0 && !paired[from - 1]) {
        paired[from - 1] = true;
        // A record that stays as it was says nothing: compared where it stands.
        if (SameRecord(old_store, from - 1, new_store, k)) continue;
        old_record = RecordAt(old_store, from - 1);
      }
      DescribeArea(k + 1, old_record ? &*old_record : nullptr, RecordAt(new_store, k));
    }
    // Used areas behind the listing's last line, dropped from the first
    // area of a run of them on.
    size_t behind_from = 0;
    size_t behind_to = 0;
    std::string behind_name;
    for (size_t k = 0; k < paired.size(); ++k) {
      if (paired[k]) continue;
      AreaRecord dropped = RecordAt(old_store, k);
      size_t area = AreaOfRecord(old_store, k);
      bool was_used = !dropped.IsUnused();
      AreaRows out(rows_, area, was_used ? dropped.StringView(area::kAreaName) : "");
      out.Add({{kReportStatus, was_used ? "dropped" : "dropped, unused"}});
      ++counts_.dropped;
      if (!was_used) continue;
      if (area <= RecordCount(new_store)) {
        Unmeant("area " + LongToStr(static_cast<int32_t>(area)) + " " +
                dropped.String(area::kAreaName) +
                " is dropped from FILES.RA (no line in the listing)");
        continue;
      }
      if (behind_to != 0 && behind_to + 1 == area) {
        behind_to = area;
        continue;
      }
      UnmeantDropRun(behind_from, behind_to, behind_name);
      behind_from = area;
      behind_to = area;
      behind_name = dropped.String(area::kAreaName);
    }
    UnmeantDropRun(behind_from, behind_to, behind_name);
  }

  // The used areas `from` to `to` (0 for none), dropped behind the last
  // line; `name` is the name of area `from`.
  void UnmeantDropRun(size_t from, size_t to, const std::string& name) {
    if (to == 0) return;
    std::string tail = " dropped from FILES.RA (behind the listing's last line)";
    if (from == to) {
      Unmeant("area " + LongToStr(static_cast<int32_t>(from)) + " " + name + " is" + tail);
      return;
    }
    Unmeant("areas " + LongToStr(static_cast<int32_t>(from)) + " to " +
            LongToStr(static_cast<int32_t>(to)) + " are" + tail);
  }

  void Unmeant(std::string text) {
    if (unmeant_ != nullptr) unmeant_->push_back("- " + std::move(text));
  }

  // The area number and kind of an FDB file's name, when it is one.
  bool ParseFdbName(std::string_view name, std::string* number, std::string* kind) const {
    for (std::string_view k : kFdbKinds) {
      std::string directory = changes_.file_base_path + std::string(k) + "\\";
      if (!EqualsIgnoringCase(DirectoryPart(name), directory)) continue;
      std::string file = FoldedName(FilePart(name));
      std::string tail = "." + std::string(k);
      if (file.size() <= 3 + tail.size() || file.compare(0, 3, "FDB") != 0 ||
          file.compare(file.size() - tail.size(), tail.size(), tail) != 0) {
        return false;
      }
      *number = file.substr(3, file.size() - 3 - tail.size());
      *kind = std::string(k);
      return number->find_first_not_of("0123456789") == std::string::npos;
    }
    return false;
  }

  // "FDB file " before one kind, "FDB files " before more.
  static std::string FdbFilesText(size_t kinds) { return kinds == 1 ? "FDB file " : "FDB files "; }

  static std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
  }

  void DescribeFiles() {
    std::map<uint32_t, std::vector<std::string>> to_make;  // area: kinds
    std::map<std::pair<uint32_t, uint32_t>, std::vector<std::string>> moves;
    std::set<std::string> moved_away;
    std::string number, kind, old_number, old_kind;
    for (const FileChange& c : changes_.files) {
      if (c.kind == FileChange::kMoved) moved_away.insert(FoldedName(c.source));
    }
    std::vector<ReportRow> others;
    for (const FileChange& c : changes_.files) {
      bool fdb = ParseFdbName(c.name, &number, &kind);
      switch (c.kind) {
        case FileChange::kDirectoryToMake:
          rows_.Write(
              {{kReportPlain, "directory "}, {kReportName, c.name}, {kReportPlain, " to make"}});
          ++counts_.directories;
          Unmeant("made the directory " + c.name +
                  (c.area != 0 ? " for area " + LongToStr(c.area) : std::string()));
          continue;
        case FileChange::kToMake:
          if (fdb) {
            to_make[std::stoul(number)].push_back(kind);
            ++counts_.fdb_files;
            continue;
          }
          others.push_back({{kReportName, c.name}, {kReportPlain, " to make"}});
          continue;
        case FileChange::kToRewrite:
          // The FDB file that stood under the name moves to another number,
          // and one is made for the area that takes the name.
          if (fdb && moved_away.count(FoldedName(c.name)) != 0) {
            to_make[std::stoul(number)].push_back(kind);
            ++counts_.fdb_files;
            continue;
          }
          others.push_back({{kReportName, c.name}, {kReportPlain, " to rewrite"}});
          continue;
        case FileChange::kToErase:
          if (moved_away.count(FoldedName(c.name)) != 0) continue;
          others.push_back({{kReportName, c.name}, {kReportPlain, " to erase"}});
          continue;
        case FileChange::kMoved:
          if (fdb && ParseFdbName(c.source, &old_number, &old_kind) && old_kind == kind) {
            moves[{std::stoul(number), std::stoul(old_number)}].push_back(kind);
            ++counts_.fdb_moves;
            continue;
          }
          others.push_back(
              {{kReportName, c.source}, {kReportPlain, " -> "}, {kReportName, c.name}});
          continue;
      }
    }
    for (size_t area_number = 1; area_number < changes_.fdb_made.size(); ++area_number) {
      for (size_t k = 0; k < kFdbKinds.size(); ++k) {
        if ((changes_.fdb_made[area_number] & (1u << k)) == 0) continue;
        to_make[static_cast<uint32_t>(area_number)].push_back(std::string(kFdbKinds[k]));
        ++counts_.fdb_files;
      }
    }
    for (const auto& [area_number, kinds] : to_make) {
      AreaRows(rows_, area_number, "")
          .Add({{kReportPlain, FdbFilesText(kinds.size()) + Joined(kinds) + " to make"}});
      std::string number_text = LongToStr(static_cast<int32_t>(area_number));
      Unmeant(kinds.size() == kFdbKinds.size() ? "made the FDB files of area " + number_text
                                               : "made the " + FdbFilesText(kinds.size()) +
                                                     Joined(kinds) + " of area " + number_text);
    }
    DescribeTakenFdbFiles(to_make);
    for (const auto& [numbers, kinds] : moves) {
      AreaRows(rows_, numbers.first, "")
          .Add({{kReportPlain, FdbFilesText(kinds.size())},
                {kReportOld, "#" + LongToStr(static_cast<int32_t>(numbers.second))},
                {kReportPlain, " -> "},
                {kReportNew, "#" + LongToStr(static_cast<int32_t>(numbers.first))},
                {kReportPlain, " (" + Joined(kinds) + ")"}});
    }
    for (const ReportRow& row : others) rows_.WriteRow(row);
  }

  // A new area whose FDB files were there before the run takes over what
  // they list, which may be the files of an area deleted before.
  void DescribeTakenFdbFiles(const std::map<uint32_t, std::vector<std::string>>& to_make) {
    if (changes_.fdb_files == nullptr) return;
    for (size_t number : new_areas_) {
      auto made = to_make.find(static_cast<uint32_t>(number));
      std::string found =
          FoundFdbFiles(*changes_.fdb_files, changes_.file_base_path, static_cast<uint32_t>(number),
                        made == to_make.end() ? std::vector<std::string>() : made->second);
      if (found.empty()) continue;
      AreaRows(rows_, number, "")
          .Add({{kReportStatus, "takes the FDB files that are there already (" + found + ")"}});
      Unmeant("the new area " + LongToStr(static_cast<int32_t>(number)) +
              " takes the FDB files that were already there (" + found +
              "): they may belong to an area deleted before");
    }
  }

  static std::string Counted(size_t n, std::string_view one, std::string_view many) {
    return LongToStr(static_cast<int32_t>(n)) + " " + std::string(n == 1 ? one : many);
  }

  void WriteSummary() {
    if (rows_.count() == 0) {
      rows_.WriteUncounted({{kReportSummary, "nothing to change"}});
      return;
    }
    std::string text = Counted(counts_.changed, "area", "areas") + " changed, " +
                       LongToStr(static_cast<int32_t>(counts_.created)) + " new, " +
                       LongToStr(static_cast<int32_t>(counts_.unused)) + " unused, " +
                       LongToStr(static_cast<int32_t>(counts_.dropped)) + " dropped; " +
                       Counted(counts_.directories, "directory", "directories") + " and " +
                       Counted(counts_.fdb_files, "FDB file", "FDB files") + " to make";
    if (counts_.fdb_moves != 0) {
      text += ", " + Counted(counts_.fdb_moves, "FDB file", "FDB files") + " to move";
    }
    rows_.WriteUncounted({{kReportSummary, text}});
  }

  const BoardChanges& changes_;
  std::vector<ReportField> fields_;
  RowWriter rows_;  // counts every row but the summary
  Counts counts_;
  // The old and the new value of the field being told.
  std::string was_;
  std::string now_;
  std::vector<std::string>* unmeant_;
  std::vector<size_t> new_areas_;
};

}  // namespace

void DescribeChanges(const BoardChanges& changes, const RowSink& sink) {
  Describer(changes, sink).Describe();
}

std::vector<std::string> DescribeUnmeantChanges(const BoardChanges& changes) {
  std::vector<std::string> rows;
  RowSink ignored = [](const ReportRow&) {};
  Describer(changes, ignored, &rows).Describe();
  return rows;
}

}  // namespace keldrix
