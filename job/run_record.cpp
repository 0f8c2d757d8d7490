/*
 * Builds the text record of a run and the one-line summaries. RunRecord keeps, under one mutex,
 * the record's path, the start times and folders noted by Begin, and the outcome of the last end.
 * Finish, Previewed and Refused each build the whole text and pass it to WriteRecord, which writes
 * a temporary file and then renames it over the record. Finish and Previewed use Begin's start
 * times and folders, so Begin must come first. Written and Seconds read the outcome under the same
 * lock.
 */
#include "job/run_record.h"

#include <ctime>

#include "job/delete_text.h"
#include "job/failure_text.h"
#include "job/messages.h"
#include "job/record_file.h"

namespace {

std::string LocalTimeText(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  const std::tm local = LocalTime(seconds);
  char text[64];
  // The format gives 19 characters, well inside the 64-byte buffer.
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string Count(uint64_t count) {
  return std::to_string(count);
}

// With kRunFailed and 1 failure, the result reads "1 item could not be copied or deleted".
std::string EndText(int end, uint64_t failed) {
  if (end == kRunStopped) return "stopped by the user";
  if (end == kRunFailed)
    return CountOf(failed, "item", "items") + " could not be copied or deleted";
  return "every item done";
}

// The items of a kind after the summary, each a line in the order of their paths, and how many
// more there were than the report kept.
template <typename Item, typename Line>
std::string ListOf(const std::vector<Item>& items, uint64_t count, const char* more, Line line) {
  std::string text;
  for (const Item& item : items) text += line(item) + "\n";
  // The count may exceed the items kept. For example, 250 items with 100 kept adds "and 150 more
  // failed".
  if (count > items.size()) {
    text += "and " + std::to_string(count - items.size()) + " more " + more + "\n";
  }
  return text;
}

// The entries the job left alone on purpose (links on Windows), which are no failures.
std::string PassedOverText(const JobResult& job, const std::string& source,
                           const std::string& target) {
  const FailureReport& passed = job.passedOver;
  if (passed.count == 0) return "";
  std::string text = "Passed over: " + std::to_string(passed.count) + "\n\n";
  for (const Failure& item : passed.items) text += PassedOverLine(item, source, target) + "\n";
  if (passed.count > passed.items.size()) {
    text += "and " + std::to_string(passed.count - passed.items.size()) + " more\n";
  }
  return text;
}

}  // namespace

int RunEndOf(const JobResult& result) {
  if (result.end == JobEnd::kStoppedByUser) return kRunStopped;
  // A stop takes precedence: a stopped job that also had failures is reported as stopped.
  return result.failures.count != 0 ? kRunFailed : kRunDone;
}

std::string CountOf(uint64_t count, const char* singular, const char* plural) {
  // A count of 0 takes the plural, as in "0 files".
  return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

std::string DurationText(double seconds) {
  char text[64];
  if (seconds < 60) {
    std::snprintf(text, sizeof text, "%.1f s", seconds);
  } else if (seconds < 3600) {
    // Fractions are truncated. For example, 725.9 s gives 725, which prints as "12 min 5 s".
    const long whole = static_cast<long>(seconds);
    std::snprintf(text, sizeof text, "%ld min %ld s", whole / 60, whole % 60);
  } else {
    // Seconds are dropped at this scale. For example, 7530 s is 125 minutes, which prints as "2 h
    // 5 min".
    const long minutes = static_cast<long>(seconds / 60);
    std::snprintf(text, sizeof text, "%ld h %ld min", minutes / 60, minutes % 60);
  }
  return text;
}

void RunRecord::SetPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  path_ = path;
}

void RunRecord::SetPreview() {
  std::lock_guard<std::mutex> lock(mutex_);
  preview_ = 1;
}

// Called with the lock held.
std::string RunRecord::Heading() const {
  // The heading depends on preview_, so SetPreview must be called before any record is written for
  // it to take effect.
  return preview_ ? "Plivex: a preview (x --dry-run), nothing was changed\n"
                  : "Plivex: the last run\n";
}

void RunRecord::Begin(const std::string& source, const std::string& target) {
  std::lock_guard<std::mutex> lock(mutex_);
  startedAt_ = std::chrono::system_clock::now();
  startedSteady_ = std::chrono::steady_clock::now();
  source_ = source;
  target_ = target;
  written_.clear();
}

// Writes the text to a new file and gives it the record's name; 0, or -1. Called with the lock
// held.
int RunRecord::WriteRecord(const std::string& text) {
  // The temporary name is the record's path plus ".new" and the process id. It therefore lies in
  // the same folder as the record, which the POSIX rename requires, and two processes never write
  // the same temporary file.
  const std::string newPath = path_ + ".new" + ProcessNamePart();
  std::FILE* out = CreateRecordFile(newPath);
  int result = out != nullptr ? 0 : -1;
  // When fputs fails, the file is still closed below.
  if (result == 0 && std::fputs(text.c_str(), out) < 0) result = -1;
  if (out != nullptr && std::fclose(out) != 0) result = -1;
  if (result == 0) result = ReplaceRecordFile(newPath, path_);
  // Any failed step removes the temporary file, and the previous record stays under its name.
  if (result != 0) RemoveRecordFile(newPath);
  // written_ is set only on success, and Begin and Refused clear it first, so after a failed write
  // Written stays empty.
  if (result == 0) written_ = path_;
  return result;
}

void RunRecord::Finish(int end, const JobResult& job) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Duration comes from the steady clock, so a change of the wall clock cannot distort it. It is
  // measured even without a record path, so Seconds still works.
  seconds_ =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - startedSteady_).count();
  if (path_.empty()) return;
  const uint64_t failed = job.failures.count;
  const JobCounts& counts = job.counts;
  // The order of the record is the heading, start, duration, folders, end, counts, optional owners
  // note, passed-over entries, deletions, then failures.
  WriteRecord(Heading() + "Started: " + LocalTimeText(startedAt_) + "\nTook: " +
              DurationText(seconds_) + "\nSource: " + source_ + "\nTarget: " + target_ +
              "\nEnded: " + EndText(end, failed) + "\nFiles copied: " + Count(counts.filesCopied) +
              "\nFolders created: " + Count(counts.foldersCreated) + "\nEntries deleted: " +
              Count(counts.entriesDeleted) + "\nEntries checked: " + Count(counts.entriesChecked) +
              "\nItems failed: " + std::to_string(failed) + "\n" +
              (job.ownersLost ? std::string("Note: ") + kOwnersLostWarning + "\n" : "") +
              PassedOverText(job, source_, target_) + DeletedText(job) + FailedText(job));
}

// Every entry the job deleted, a folder once with what went with it, after a blank line.
std::string RunRecord::DeletedText(const JobResult& job) const {
  // Nothing at all is added when there were no deletions, not even the blank line.
  if (job.deletes.count == 0) return "";
  const std::string& target = target_;
  // Appended, as GCC 12 at -O3 warns of "\n" + a string.
  std::string text(1, '\n');
  text += ListOf(job.deletes.items, job.deletes.count, "deleted",
                 [&target](const DeletedEntry& entry) { return DeletedLine(entry, target); });
  return text;
}

// Every item that failed, after a blank line.
std::string RunRecord::FailedText(const JobResult& job) const {
  // With no failures, the text is empty and adds no blank line.
  if (job.failures.count == 0) return "";
  const std::string& source = source_;
  const std::string& target = target_;
  std::string text(1, '\n');
  text += ListOf(
      job.failures.items, job.failures.count, "failed",
      [&source, &target](const Failure& failure) { return FailureLine(failure, source, target); });
  return text;
}

void RunRecord::Previewed(const JobResult& job) {
  std::lock_guard<std::mutex> lock(mutex_);
  seconds_ =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - startedSteady_).count();
  if (path_.empty()) return;
  std::string text = Heading() + "Started: " + LocalTimeText(startedAt_) + "\nSource: " + source_ +
                     "\nTarget: " + target_ + "\n\n";
  for (const std::string& line : PreviewLines(job, target_)) text += line + "\n";
  // Failures come after the preview lines, each section following its own blank line.
  WriteRecord(text + FailedText(job));
}

void RunRecord::Refused(const std::string& source, const std::string& target,
                        const std::vector<RunRefusal>& reasons) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A refusal resets the duration and the written path so they do not report the previous job;
  // written_ is set again if this record is written.
  seconds_ = 0;
  written_.clear();
  if (path_.empty()) return;
  std::string header = Heading() + "Started: " + LocalTimeText(std::chrono::system_clock::now()) +
                       "\nSource: " + source + "\nTarget: " + target + "\n";
  for (const RunRefusal& reason : reasons) {
    // Only the reason's first line is kept. "Folder missing\r\nmore" gives "Folder missing", and
    // text without a line break is kept whole because find_first_of returns npos.
    header += "Ended: did not run: " + reason.text.substr(0, reason.text.find_first_of("\r\n"));
    if (!reason.subject.empty()) header += " (" + reason.subject + ")";
    header += "\n";
  }
  WriteRecord(header);
}

std::string RunRecord::Written() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return written_;
}

double RunRecord::Seconds() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return seconds_;
}

std::string RunSummary(const JobCounts& counts, double seconds) {
  return "done in " + DurationText(seconds) + ": " + CountOf(counts.filesCopied, "file", "files") +
         " copied, " + CountOf(counts.foldersCreated, "folder", "folders") + " created, " +
         CountOf(counts.entriesDeleted, "entry", "entries") + " deleted (" +
         CountOf(counts.entriesChecked, "entry", "entries") + " checked)";
}
