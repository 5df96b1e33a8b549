// File tests and moves on DOS names: whether a plain file or a directory
// exists, and moving or copying a file so that its target is never half written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_name.h"
#include "platform/file_system.h"
#include "util/file.h"

namespace keldrix {

// The block size of the copy loop of MoveFile and CopyFileOver.
constexpr size_t kCopyBlockSize = 2048;

// True for an existing plain file (not a directory or volume label), false
// for a missing file or path; any other failure of the query is an I/O error stop.
bool FileExists(FileSystem& fs, std::string_view name);
// What a name stands for, links followed; nothing for a missing name. Any
// other failure of the query is an I/O error stop.
std::optional<NodeKind> NodeKindOf(FileSystem& fs, std::string_view name);
// "a named pipe", "a character device", "a socket", "a block device", "a
// directory", "a file".
std::string NodeKindText(NodeKind kind);

// What stands at `name` in the place of a file or directory of the board
// (`wanted`): "a named pipe, not a file: remove it", "a link to X that does
// not exist; remove it"; empty where it is what it should be, or nothing.
// Asks without a stop of its own.
std::string WhatStandsInstead(FileSystem& fs, const std::string& name, NodeKind wanted);

// True for an existing directory, tested as the path followed by "\."; the
// path is used up to its first 79 characters. Never stops.
bool DirExists(FileSystem& fs, std::string_view path);

// Whether two names stand for the same file, existing or not: the same
// existing file, or the same name in the same directory.
bool NamesSameFile(FileSystem& fs, std::string_view a, std::string_view b);

// The name a listing is kept under when MAKE or RENUM replaces it: its
// extension becomes ".BAK" (KELDRIX.LST is kept as KELDRIX.BAK, AREAS as AREAS.BAK).
std::string ListingBackupName(std::string_view listing);

// The name beside `dest` under which new content is written before it is
// renamed over `dest`.
std::string ReplacementName(std::string_view dest);

// The name of the file `name` stands for: the target of a symbolic link (at
// the end of a chain of them), so that a replacement goes to the file the
// board reads and the link stays; any other name as it is.
std::string FollowedName(FileSystem& fs, std::string_view name);

// Creates the file to which new content for `dest` is written before it
// replaces it, never through a link: ReplacementName(dest) (a link there is
// removed first), or when that name is taken (another
// export to the same listing writes it now, or a stopped one left it) a name
// of its own beside it, so that no two runs ever write one temporary.
// Answers the DOS error of the create; `*temp` is the name created or tried.
DosError CreateReplacement(FileSystem& fs, std::string_view dest, File* file, std::string* temp);

// Puts a flushed and closed `temp` in the place of `dest`: it takes the
// permissions of the `dest` it replaces and is renamed over it in one step.
void CommitReplacement(FileSystem& fs, std::string_view temp, std::string_view dest);

// Copies `source` to `dest`: the content goes to a replacement made by
// CreateReplacement, is flushed, takes the permissions (mode, and owner and
// group where the system allows) of `source`, and is renamed over `dest`
// itself: a link at `dest` is replaced, what it leads to is never written. A
// failure is an I/O error stop; `dest` then holds its old content.
void CopyFileOver(FileSystem& fs, std::string_view source, std::string_view dest);
// Copies `source` to `dest` as a backup, the way CopyFileOver does, but
// reads `source` only, and the copy is on the disk before this returns, also
// where it replaces no file: whatever is replaced next may rely on it.
void KeepCopy(FileSystem& fs, std::string_view source, std::string_view dest);
// Keeps `source` as `dest` as KeepCopy does, but as a second name of the
// file itself (a hard link) where the disk has them: `source` is flushed,
// nothing is copied. A read-only `source`, and a disk or host without
// second names, get the copy.
void KeepByLink(FileSystem& fs, std::string_view source, std::string_view dest);
// Whether `a` and `b` are two names of one file (hard links) that are no
// symbolic links: each holds what the other does, and stays so when
// either is replaced by a rename.
bool AreTwoNamesOfOneFile(FileSystem& fs, std::string_view a, std::string_view b);
// Moves `source` to `dest`: within one directory by renaming it (flushed
// first when it replaces a file, taking that file's permissions), across
// directories by a copy as CopyFileOver makes it, with the permissions of
// the file it replaces, and then erasing `source`. Source and dest
// naming the same file stop the run with access denied before anything changes.
void MoveFile(FileSystem& fs, std::string_view source, std::string_view dest);
// MoveFile for a source this run has flushed and not written since (the new
// store, the new index): its content is not flushed a second time.
void MoveFlushedFile(FileSystem& fs, std::string_view source, std::string_view dest);
// Renames `from` to the free name `to` of the same directory and nothing
// more: a failure stops the run at "rename `from`".
void RenameOrStop(FileSystem& fs, std::string_view from, std::string_view to);
// Removes what stands at the name of a file this run makes anew (a file a
// stopped run left, or a link anyone planted there) by its name: what a link
// leads to stays as it is. What cannot be removed stops the run, naming it.
// Answers whether anything stood there.
bool RemoveLeftover(FileSystem& fs, std::string_view name);
// The row that names a file another program holds open (the error
// kDosSharingViolation), `name` as the sysop knows it.
std::string HeldFileRow(std::string_view name);
// Stops the run before anything has changed when another program holds
// the existing file `name` open so that it cannot be renamed or replaced:
// "<name> cannot be renamed now, <consequence>" with the row of a held file.
void RefuseHeldFile(FileSystem& fs, const std::string& name, std::string_view consequence);
// Stops the run before anything has changed when the user running it may
// not rename or replace the existing file `name` (another user's file in a
// directory with the sticky bit): "<name> may not be renamed or replaced,
// <consequence>" with a row saying why.
void RefuseUnrenamableFile(FileSystem& fs, const std::string& name, std::string_view consequence);
// Stops the run when a directory stands where this run makes or replaces a
// file of its own (a backup), naming it.
void RefuseDirectoryAt(FileSystem& fs, std::string_view name);
// Creates a file of this program's own anew ("files.tmp", KELDRIX.JNL): a
// leftover of that name is removed first, whatever its mode, and the file is
// made where the name then holds nothing, never through a link. A failure
// is an I/O error stop.
File CreateAnew(FileSystem& fs, std::string_view name);
// Stops the run when `name`, where a file is to be made, is a symbolic link
// that leads nowhere: "C:\RA\FDB\HDR\FDB13.HDR is a link to /srv/x that
// does not exist; remove it".
void RefuseDanglingLink(FileSystem& fs, std::string_view name);
// That text where `name` is such a link, empty otherwise; asks without a
// stop of its own.
std::string DanglingLinkFault(FileSystem& fs, std::string_view name);
// Stops the run when what holds `name`, where a file is to be made, is no
// file: a directory, a named pipe or a device (a link followed), or a link
// that leads nowhere; "C:\RA\FDB\HDR\FDB3.HDR is a directory where KELDRIX
// makes a file of its own; remove it".
void RefuseNoFileAt(FileSystem& fs, std::string_view name);
// Erases a file; a failure is an I/O error stop.
void EraseFile(FileSystem& fs, std::string_view name);

}  // namespace keldrix
