/*
 * Turns the engine's failure kinds into reasons. KindWords holds the fixed text of each kind that
 * needs nothing more. FailureReason first handles the kinds that quote a name, a second error or
 * the two entries' kinds, and ErrorReason gives a system error's text through SystemErrorText. The
 * delete guards' reasons come from HeldReason, so the record, the preview and the failure lines
 * word them alike.
 */
#include "job/failure_words.h"

#include "job/delete_text.h"
#include "job/system_error.h"

namespace {

// Falls through to "a file" for kFile and for any value outside the four cases.
const char* KindText(FsKind kind) {
  switch (kind) {
    case FsKind::kFolder:
      return "a folder";
    case FsKind::kLink:
      return "a link";
    case FsKind::kOther:
      return "a special file";
    case FsKind::kFile:
      break;
  }
  return "a file";
}

// The words of a kind that needs nothing but itself; empty for the others.
std::string KindWords(FailureKind kind) {
  // Every enumerator is named, and those without fixed words fall to the empty text, so a switch
  // warning can point at a kind added later without a case.
  switch (kind) {
    case FailureKind::kMoved:
      return "the folder was moved or replaced while the job ran";
    case FailureKind::kLinkRefused:
      return "the path leads through another user's link";
    case FailureKind::kForeignMount:
      return "another user's FUSE mount, which a job run by root does not enter";
    case FailureKind::kChanged:
      return "the file changed while it was copied; the next run copies it";
    case FailureKind::kFolderKept:
      return "the backup's folder would go to another owner or be opened to more users, and it is "
             "not empty: it stays as it is (emptied, it is made afresh)";
    case FailureKind::kNoLinks:
      return "the target disk cannot hold links";
    case FailureKind::kNameRefused:
      return "the target's disk does not take a name with any of : ? * \\ < > | \"";
    case FailureKind::kLinkOpensTarget:
      return "it is a link, which this system opens as what it leads to, so it cannot be removed "
             "as itself here and stays as it is";
    case FailureKind::kLeadsElsewhere:
      return "it is not the entry listed there (a link or another folder was put in its place)";
    case FailureKind::kSourceEmpty:
      return "not deleted, the source folder is empty";
    case FailureKind::kSourceFolderGone:
      return "not deleted, the source folder is no longer where it was";
    case FailureKind::kNotMounted:
      return HeldReason(DeleteGuard::kNotMounted);
    case FailureKind::kMostOfTarget:
      return HeldReason(DeleteGuard::kMostOfTarget);
    case FailureKind::kDiskFull:
      return "the disk is full";
    case FailureKind::kRootMoved:
      return "the folder is no longer the one the job started with (a disk unmounted or the "
             "folder replaced); nothing more was copied or deleted";
    case FailureKind::kNewFolderGone:
      return "the new folder was removed or replaced as soon as it was created";
    case FailureKind::kLinkNotFollowed:
      return "link, not followed";
    case FailureKind::kStreamsDropped:
      return "named streams not copied, the target's disk cannot hold them";
    case FailureKind::kNone:
    case FailureKind::kSystem:
    case FailureKind::kTwin:
    case FailureKind::kTwinCaseUnknown:
    case FailureKind::kCaseKept:
    case FailureKind::kKindDiffers:
    case FailureKind::kSourceUnreadable:
    case FailureKind::kNotDurable:
      break;
  }
  return "";
}

}  // namespace

std::string ErrorReason(const FsError& error) {
  // Only kSystem uses the code; for any other kind the code is ignored and the kind's fixed words
  // are given, empty where it has none.
  if (error.kind == FailureKind::kSystem) return SystemErrorText(error.code);
  return KindWords(error.kind);
}

std::string FailureReason(const Failure& failure) {
  switch (failure.kind) {
    case FailureKind::kSystem:
      // A kSystem failure takes its reason from its inner error, which may itself be kSystem or a
      // fixed kind.
      return ErrorReason(failure.error);
    case FailureKind::kTwin:
      return "another source name, " + failure.name + ", is the same name on the target";
    case FailureKind::kTwinCaseUnknown:
      return "not copied while it is unknown whether the target's disk tells it from " +
             failure.name;
    case FailureKind::kCaseKept:
      // Nests the inner error's reason, for example "the target keeps it as Read.me (Permission
      // denied)".
      return "the target keeps it as " + failure.name + " (" + ErrorReason(failure.error) + ")";
    case FailureKind::kKindDiffers:
      return std::string("the target has ") + KindText(failure.targetKind) +
             " where the source has " + KindText(failure.sourceKind) +
             "; only Synchronize Target replaces it";
    case FailureKind::kSourceUnreadable:
      return "not deleted, the source could not be read (" + ErrorReason(failure.error) + ")";
    case FailureKind::kNotDurable:
      return "what the job wrote could not be made durable on the disk (" +
             ErrorReason(failure.error) + ")";
    // The remaining kinds fall to KindWords, and kNone gives the empty text.
    default:
      break;
  }
  return KindWords(failure.kind);
}
