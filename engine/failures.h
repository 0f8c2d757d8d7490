#pragma once
// What a job could not do: every item it could not copy, create, list or delete, and every
// delete it held back because the source could not answer. kFailuresKeptInFull items are kept
// whole, those first by path, and the rest only counted, so memory stays flat on huge trees and
// a job on several threads reports what it would on one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class FailureAction {
  kCopy = 0,
  kCreate = 1,
  kList = 2,
  kDelete = 3,
  kKept = 4,     // a delete held back on purpose: the source could not say the entry is gone
  kStopped = 5,  // the job stopped itself here: going on could have harmed the data
  // A target folder kept whole: its source folder is the mount point of a disk not mounted.
  kKeptNotMounted = 6,
  // Every delete of the job held back (`count` of them): it would have taken most of the target.
  kKeptMostOfTarget = 7,
};

// Which root a failure's path is relative to.
enum class FailureSide {
  kSource = 0,
  kTarget = 1,
};

// What an entry of a folder is, as a walk sees it.
enum class FsKind {
  kFile,
  kFolder,  // a real folder, never a link to one
  kLink,    // a symbolic link, judged and copied as itself
  kOther,   // device, pipe, socket: never opened, never copied
};

// Why something was not done. The first ones are what a file-system operation answers; the rest
// are what a walk concludes, some of them from such an answer (the failure's `error`).
enum class FailureKind {
  kNone = 0,
  kSystem,           // the system's error, its code in `code`
  kMoved,            // a folder was moved or replaced while the job ran
  kLinkRefused,      // the path leads through another user's link (a job run by root)
  kForeignMount,     // another user's FUSE mount, which a job run by root does not enter
  kChanged,          // the file changed while it was copied
  kFolderKept,       // a backup folder would go to another owner or more users, and is not empty
  kNoLinks,          // the target's disk cannot hold links
  kNameRefused,      // the target's disk does not take a character of the name
  kLinkOpensTarget,  // a link the system opens as what it leads to, so it stays (Windows)
  kLeadsElsewhere,   // not the entry listed there: something was put in its place (Windows)
  // From here on, a walk's own conclusions.
  kTwin,              // another source name (`name`) is the same name on the target
  kTwinCaseUnknown,   // ... and it is not known yet whether the target's disk tells them apart
  kCaseKept,          // the target keeps the file under another spelling (`name`); see `error`
  kKindDiffers,       // the target's entry is of another kind (`targetKind`, `sourceKind`)
  kSourceUnreadable,  // not deleted: the source could not be read (`error`)
  kSourceEmpty,       // not deleted: the source root is empty
  kSourceFolderGone,  // not deleted: the source folder is no longer where it was
  kNotMounted,        // not deleted: the source folder's disk is not mounted
  kMostOfTarget,      // not deleted: the source lacks most of the backup (`count` entries)
  kDiskFull,          // the target's disk is full: nothing more was copied
  kRootMoved,         // a root no longer leads to the folder the job started with
  kNotDurable,        // what the job wrote could not be flushed to the disk (`error`)
  kNewFolderGone,     // a folder the job created was gone at once
  kLinkNotFollowed,   // a link passed over where the job keeps no links (Windows)
  kStreamsDropped,    // named streams the target's disk cannot hold (Windows)
};

// The answer of a failed file-system operation: one of the first kinds above, with the system's
// error code (errno, or GetLastError's) for kSystem.
struct FsError {
  FailureKind kind = FailureKind::kNone;
  int64_t code = 0;
  // Of an operation on both roots (a copy, its owner and bits): the one that refused.
  FailureSide side = FailureSide::kSource;
};

struct Failure {
  FailureAction action = FailureAction::kCopy;
  FailureSide side = FailureSide::kSource;
  std::string path;  // relative to the root, platform separators; empty for the root itself
  FailureKind kind = FailureKind::kNone;
  FsError error;  // the operation's answer: for a failed operation, the whole of why
  // Entry names from the disks that some kinds quote (see FailureKind).
  std::string name;
  FsKind targetKind = FsKind::kFile;
  FsKind sourceKind = FsKind::kFile;
  uint64_t count = 0;  // with kKeptMostOfTarget: the entries held back, each in a folder counted
};

// A failure of the kind, with the operation's answer behind it where there was one.
Failure MakeFailure(FailureAction action, FailureSide side, const std::string& path,
                    FailureKind kind, const FsError& error = FsError());

// A failure whose reason is the operation's own answer.
Failure FsFailure(FailureAction action, FailureSide side, const std::string& path,
                  const FsError& error);

const size_t kFailuresKeptInFull = 10000;

struct FailureReport {
  // Up to kFailuresKeptInFull; while a job runs, in the order noted and up to twice as many.
  std::vector<Failure> items;
  uint64_t count = 0;  // all of them
};

// A report being filled, with the item noted last.
struct FailureRecord {
  FailureReport report;
  Failure last;
};

// Adds the failure to the record; 0 when it is the item noted last once more (both copy walks
// meet an unreadable root, say), which counts once. Not thread-safe: the job guards it.
int RecordFailure(FailureRecord& record, const Failure& failure);

// Puts the items in the order of their paths (then side, action, kind and error) and keeps the
// first kFailuresKeptInFull of them.
void SortFailures(FailureReport& report);
