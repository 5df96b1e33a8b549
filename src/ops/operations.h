// What the jobs of the program share over the board: the tests of a listing
// line and of a listing's start, and the journal of a renumbering.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "formats/area_line.h"
#include "formats/area_record.h"
#include "formats/fdb_names.h"
#include "formats/renum_journal.h"
#include "ops/board.h"
#include "ops/options.h"
#include "util/file.h"
#include "util/known_directories.h"

namespace keldrix {

class Import;

// How the listing's lines are decoded on the board, with the command's /D.
DecodeOptions DecodeOptionsOf(const Board& board, const Options& options);
// A FilePath DOS cannot open: the import would make its directory, which
// the BBS could never enter, so the line is refused through FatalError,
// whose detail row names line `line_number` of the listing; a directory the
// board already has is only warned of, in `warnings` (when given).
void CheckFilePathForDos(const Board& board, const AreaRecord& fields, std::string_view path,
                         std::string_view area_num_text, size_t line_number,
                         std::vector<std::string>* warnings);
// A FilePath of a code page 437 listing typed in UTF-8 (Ü as ├£): the
// import would make its directory under a name the sysop never typed, so
// the line is refused through FatalError naming line `line_number`; a
// directory the board already has is the name it has.
void CheckFilePathEncoding(const Board& board, const AreaRecord& fields, std::string_view path,
                           std::string_view area_num_text, size_t line_number);
// What holds the name of an area directory that is not there: a file, a
// named pipe or a link that leads nowhere; empty where nothing does.
std::string WhatHoldsDirectoryName(FileSystem& fs, std::string_view path);
// "C:\FILES names 2 directories, FILES and files: remove one of them" for
// the first directory on the way to `directory` (from the root down to its
// parent) that the disk holds in two spellings, of which DOS enters one
// that cannot be told (DOSBox: files, naming FILES FILES~1); empty where
// there is none.
std::string TwoSpellingsOnTheWay(FileSystem& fs, std::string_view directory);
// Why an area directory could not be made (`error` the answer of the
// making): its drive stands for nothing, its parent is missing, a file, a
// named pipe or a link that leads nowhere holds its name, or its parent may
// not be written.
std::string MakeDirectoryFault(const Board& board, std::string_view path, DosError error);
// The area directories a run is to make, line by line, each by the key of
// its name (OverlayKeyOf): a later line's directory may be made in one.
using DirectoriesToMake = std::unordered_set<std::string>;
// An area directory the import would make (Dev 0, not there) whose drive
// stands for nothing, whose parent is not there and is made by no line
// before (`to_make`), whose name a file, a named pipe or a link that leads
// nowhere holds, or whose parent may not be written, is refused through
// FatalError, as its making would be, before anything is written; one
// that is to be made goes into `to_make`. Answers whether the area needs
// no directory made: it is there, or the area is on a Device.
bool RefuseAreaDirectoryThatCannotBeMade(Board& board, KnownDirectories& known,
                                         const AreaRecord& fields, std::string_view path,
                                         size_t line_number, DirectoriesToMake& to_make);
// An AreaName of a code page 437 listing typed in UTF-8 (Müsik as M├╝sik)
// that the line changes against `stored`, the record it is merged with, is
// refused through FatalError; the name FILES.RA holds comes back as it is.
// So is one that holds `box_replacement` (BoxReplacementOf the header, 0
// for none) where `stored` holds a byte above 0x7F: a character the code
// page the listing was saved in lacks.
void CheckAreaNameEncoding(const AreaRecord& fields, const AreaRecord& stored,
                           std::string_view area_num_text, size_t line_number,
                           char box_replacement);
// Stops the run before anything is written where an FDB file of the area
// is a link that leads nowhere, or where one of the kinds `made` (bit k for
// kFdbKinds[k]: those the import makes where they are missing, or a
// renumbering moves in) has its name held by a directory, a named pipe or a
// device, naming it and what stands there. Answers the FDB files the area
// has, in the same bits.
uint8_t RefuseFdbNamesHeldOtherwise(KnownDirectories& known, const FdbDirectories& directories,
                                    std::string_view area_num_text, uint8_t made);
// By FDB kind (as kFdbKinds): the first area the import makes an FDB file
// of that kind for, 0 for none.
using FirstFdbFilesToMake = std::array<uint16_t, kFdbKinds.size()>;
// Notes the kinds area `area` lacks of `present` (bit k for kFdbKinds[k]).
void NoteFdbFilesToMake(FirstFdbFilesToMake& first, uint16_t area, uint8_t present);
// Stops the run before anything is written where an FDB directory that the
// import is to make a file in is not there or may not be written, with the
// runtime error the make of its first file would meet.
void RefuseFdbDirectoriesToMakeIn(FileSystem& fs, const FdbDirectories& directories,
                                  const FirstFdbFilesToMake& first);
// Opens the listing to read it. One that is not there stops the run with
// "either ... disappeared, or you made a typo!", and a row below naming a
// drive that stands for nothing; one that is there but cannot be opened
// too, with a row below saying why.
File OpenListingFile(const Board& board, const std::string& listing_name);
// Refuses a listing whose first line is the line of an area (the header is
// missing, and skipping it would lose that area) or that holds no line
// behind its header (it would empty FILES.RA).
void CheckListingStart(const std::string& listing_name, const std::string& header,
                       bool no_line_follows);
// Reads the journal `name` of a renumbering; false when there is none. One
// that records no move (cut short while it was written, or nothing moved
// yet) is erased with a row saying so, and false answered; a damaged one
// stops the run.
bool ReadPendingJournal(Board& board, const std::string& name, RenumJournal* journal);

}  // namespace keldrix
