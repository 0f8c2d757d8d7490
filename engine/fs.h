#pragma once
// The file-system operations the walks are built on, one implementation per platform.
// A folder is opened once and its entries are then addressed by name relative to it, so the
// walks build no long paths in their hot loops and, where the platform allows, go deeper than
// its path length limit. Nothing here reports to the user; every failure is a result, and the
// functions that can fail say why in their last argument (left as it was when they succeed).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/failures.h"
#include "engine/stop.h"

// An open folder. Opened by FsOpenRoot or FsOpenChild, released by FsClose. A folder is used by
// one thread at a time: the one walking it, or the one it was handed to (FsHandOver).
struct FsFolder;

// Answers of a query that must tell "not there" from "could not tell".
enum class FsAnswer {
  kFailed,  // the query failed (access refused, I/O error, ...): decide nothing from it
  kAbsent,  // there is really no such entry
  kFound,
};

// A last-write time as whole seconds and the nanoseconds within the second, on the platform's
// own epoch: no date a file system can hold overflows it (one count of nanoseconds ends in 2262).
struct FsTime {
  int64_t seconds = 0;
  int32_t nanos = 0;  // 0 to 999,999,999, also before the epoch
};

struct FsEntry {
  std::string name;
  FsKind kind = FsKind::kFile;
  FsTime time;
  // Owner, group and mode as the platform's status gives them where it keeps them (POSIX), with
  // the time; 0 elsewhere.
  uint32_t owner = 0;
  uint32_t group = 0;
  uint32_t mode = 0;
  int64_t size = 0;  // of a file, filled with the times
  FsTime changed;    // the last change of its status, where the platform keeps one
  // 1 once times, size, owner and mode are filled: by a lookup, or a listing that read them.
  int statusRead = 0;
};

// What the file system of a job's target keeps of names and times, learned from the target root
// when a walk opens it (a few queries, never a write).
struct FsTraits {
  // Nanoseconds the stored last-write times are cut down to; 0 when the file system can't tell
  // (FUSE and network file systems), and each stored time must show it.
  int64_t timeUnit = 1;
  // 1 when names that differ only in letter case are one name there (always on Windows).
  // kFsCaseUnknown on a disk whose type does not tell and whose root holds no name that could:
  // see FsLearnCase.
  int foldsCase = 0;
  // 1 when root runs the job and the target's disk keeps no owners or permission bits (FAT,
  // exFAT, NTFS through FUSE): every copy there is open to whoever can reach the disk.
  int ownersLost = 0;
  // 1 when a lookup finds an entry only under the exact name it is listed by, so a name that a
  // whole listing lacks is surely absent (not where the platform's queries match names in other
  // letters, as Windows does).
  int exactLookups = 0;
  // 0 where the source's links are passed over, never followed nor copied (Windows: a junction
  // or a symbolic link leads to what a backup of this folder must not hold, and its copy is one
  // the user is not always allowed to make). They are listed as passed over, not as failures.
  int keepsLinks = 1;
};

const int kFsCaseUnknown = -1;

// Opens a folder by its path text; null when it is no folder or can't be opened. Where the
// platform has owners, a job run by root follows no link on the way that belongs to another user
// (the error is then FailureKind::kLinkRefused), and the folder opened is the one the path led to
// when it was judged.
FsFolder* FsOpenRoot(const std::string& path, FsError& error);

// Opens the subfolder `name` of `parent` into *child. FsAnswer::kAbsent when there is no entry of
// that name or it is not a real folder (nothing can exist below it), FsAnswer::kFailed when it
// can't be opened.
FsAnswer FsOpenChild(FsFolder* parent, const std::string& name, FsFolder** child, FsError& error);

// Releases a folder opened above; a null folder is ignored. Within one thread's walk, children
// are closed before their parent.
void FsClose(FsFolder* folder);

// Readies a folder just opened for a walk on another thread: it takes its own descriptor of its
// parent and keeps nothing of the opener's walk, so that from then on that thread alone uses it
// and what it opens below it, while the opener goes on with the folder's parent (and may close it).
void FsHandOver(FsFolder* folder);

// How many folders a job between these roots may work on at once as far as their disks go: 2 for
// a FUSE disk, whose driver writes one file at a time; 4 for a disk that seeks; 0 for no limit of
// the disks' (the job then goes by the processor).
int FsParallelism(FsFolder* source, FsFolder* target);

// Fits a job's `threads` into the descriptors the process may open (the soft limit raised to the
// hard one first): how many threads it may use, at least 1, and each thread's window of open
// folders is made to fit beside them. Called before a job's walks.
int FsFitDescriptors(int threads);

// Reads the whole listing of the folder, "." and ".." included where the platform lists them, in
// the order delivered. `trimmed` selects the listing pattern made from TrimBlanks of the folder
// text. With `fileTimes` the statuses of all entries but folders are read (where the platform's
// listing does not hold them anyway, it takes a query per entry). 0, or -1 when the
// folder can't be listed (entries then holds what was read before the failure).
int FsList(FsFolder* folder, int trimmed, int fileTimes, std::vector<FsEntry>& entries,
           FsError& error);

// 1 when the trimmed and the untrimmed listing pattern of this folder differ.
int FsTrimChangesListing(FsFolder* folder);

// Looks up one entry by name (kind and time filled when found).
FsAnswer FsLookup(FsFolder* folder, const std::string& name, FsEntry& entry, FsError& error);

// Creates one folder level, with no rights for anyone but the running user until FsMatchFolder
// gives it its own: 0, or -1 when the name is taken or creation fails.
int FsCreateFolder(FsFolder* parent, const std::string& name, FsError& error);

// Copies a file or link of `source` (as listed) to the same name in `target`, keeping its
// last-write time. The old target entry is replaced only by a complete copy, and only while both
// roots are still in place (FsRootInPlace); a failure or a stop leaves it as it was and leaves no
// temporary behind. 0, -1, or kFsCopyVanished when the source entry was gone by the time it was
// opened (deleted while the job ran: nothing to back up). A requested `stop` cuts the copy short
// with -1. The entry's kind and name are all it needs; a copy made sets its size to what it copied.
// kFsCopyWithoutStreams for a copy made whole but for the file's named streams, which the
// target's disk cannot hold (Windows). A failure's error says which root refused: the source that
// could not be read, or the target that could not be written.
const int kFsCopyVanished = 1;
const int kFsCopyWithoutStreams = 3;
int FsCopy(FsFolder* source, FsEntry& entry, FsFolder* target, const JobStop& stop, FsError& error);

// Owners and permission bits, where the platform keeps them (POSIX; the Windows functions do
// nothing). A copy gets what `cp -a` by the same user gives: the source's owner, group and bits
// where root runs the job and the target's disk stores owners; elsewhere the running user's, the
// source's bits without setuid and setgid.

// 1 when the target's entry, as looked up (`counterpart`), already has the owner, group and bits
// a copy of the source's `entry` (listed in `source`) would get now, and its source's other
// attributes can't have changed since. Decided from the two statuses alone.
int FsAttributesMatch(FsFolder* source, FsFolder* target, const FsEntry& entry,
                      const FsEntry& counterpart);

// Gives the target's entry of the same name the bits of a copy of `entry` in place where that
// opens it to nobody it was closed to, without copying its data. 0, -1, or kFsCopyAgain when only
// a fresh copy can: the entry has other names too, is no longer of the entry's kind, would go to
// another owner, would be opened wider than root left it, or has other extended attributes. A
// failure's error says which root refused, as FsCopy's.
const int kFsCopyAgain = 2;
int FsMatchAttributes(FsFolder* source, const FsEntry& entry, FsFolder* target, FsError& error);

// Gives the target folder the owner, group, bits and extended attributes a copy of the source
// folder gets. `created` for a folder the job has just made (with no rights for anyone else),
// which gets its bits also on a disk that stores no owners. A folder that would go to another
// owner or be opened wider than root left it is changed only when empty. 0, or -1 with the root
// that refused in the error, as FsMatchAttributes.
int FsMatchFolder(FsFolder* source, FsFolder* target, int created, FsError& error);

// What the file system holding the folder keeps (see FsTraits). Asked once per job before any
// walk: it also settles what the copies learn of the root, so that threads only read it.
FsTraits FsTraitsOf(FsFolder* folder);

// Where the folding of case is still unknown, learns it from the folder of the same job's target:
// from the entry `written` that the walk has just written there, or, for an empty name, from the
// names the folder holds. Lookups only. What it learns holds for the rest of the job (FsTraitsOf
// answers it too). 1 or 0, or kFsCaseUnknown when this could not tell either.
int FsLearnCase(FsFolder* folder, const std::string& written);

// Gives the entry `from` of the folder the spelling `to`, a name that differs from it only in
// letter case, keeping its last-write time. On Linux it goes through a temporary name, since the
// kernel takes a rename to the same name in other letters for no change at all. 0, or -1 with the
// entry under its old name.
int FsRenameCase(FsFolder* folder, const std::string& from, const std::string& to, FsError& error);

// Deletes the entry `name` of the folder, a folder with everything inside; never follows a link.
// 0, or -1 when anything of it stays.
int FsDelete(FsFolder* folder, const std::string& name, FsError& error);

// The entries FsDelete removed on this thread since the last call (a folder and all inside it,
// each counted), and starts the count again.
uint64_t FsTakeDeletedCount();

// 1 when the folder is still reachable where it was opened from, so an absence read in it means
// the entry is really gone, not that the folder (or its disk) went away.
int FsStillThere(FsFolder* folder);

// 1 while the path that the folder's root was opened with still leads to that same folder (device
// and inode; on Windows volume serial and file index where the platform gives them, else a folder
// at the path). An unmounted disk or a replaced folder makes it 0.
int FsRootInPlace(FsFolder* folder);

// Makes everything written to the folder's file system durable: 0, or -1. A no-op where the
// platform's own copy is left to finish writing in its own time.
int FsSync(FsFolder* folder, FsError& error);

// The path of the entry `name` of the folder relative to the root it was opened below, with the
// platform's separators; an empty name gives the folder's own relative path.
std::string FsRelativePath(FsFolder* folder, const std::string& name);

// 1 when FsRelativePath of the folder costs next to nothing: the folder is no more than `levels`
// below its root, or the platform keeps its path whole anyway. Never looks further up than that.
int FsPathIsShort(FsFolder* folder, int levels);

// 1 when the error says the disk (or the user's quota on it) is full.
int FsIsDiskFull(const FsError& error);

// 1 for "." and "..", which a listing may hold and no walk ever judges.
int IsDotName(const std::string& name);

// 1 for a name that MakeTempName made: the names the copy gives its temporaries. A user's file
// may still bear one (a copy of a leftover), so only the walks judge what such an entry is.
int IsTempName(const std::string& name);

// Makes a fresh temporary name, one that no name a user would pick is taken for.
std::string MakeTempName();
