#include "job/run_record.h"

#include <ctime>

#include "job/failure_text.h"
#include "job/messages.h"
#include "job/record_file.h"

namespace {

std::string LocalTimeText(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  const std::tm local = LocalTime(seconds);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string Count(uint64_t count) {
  return std::to_string(count);
}

std::string EndText(int end, uint64_t failed) {
  if (end == kRunStopped) return "stopped by the user";
  if (end == kRunFailed)
    return CountOf(failed, "item", "items") + " could not be copied or deleted";
  return "every item done";
}

// Copies what the spool holds after the header; 0, or -1.
int AppendSpool(std::FILE* spool, std::FILE* out) {
  if (spool == nullptr) return 0;
  if (std::fflush(spool) != 0 || std::fseek(spool, 0, SEEK_SET) != 0) return -1;
  char buffer[1 << 16];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, spool)) > 0;) {
    if (std::fwrite(buffer, 1, got, out) != got) return -1;
  }
  return std::ferror(spool) ? -1 : 0;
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
  return result.failures.count != 0 ? kRunFailed : kRunDone;
}

std::string CountOf(uint64_t count, const char* singular, const char* plural) {
  return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

std::string DurationText(double seconds) {
  char text[64];
  if (seconds < 60) {
    std::snprintf(text, sizeof text, "%.1f s", seconds);
  } else if (seconds < 3600) {
    const long whole = static_cast<long>(seconds);
    std::snprintf(text, sizeof text, "%ld min %ld s", whole / 60, whole % 60);
  } else {
    const long minutes = static_cast<long>(seconds / 60);
    std::snprintf(text, sizeof text, "%ld h %ld min", minutes / 60, minutes % 60);
  }
  return text;
}

RunRecord::~RunRecord() {
  if (spool_ != nullptr) {
    std::fclose(spool_);
    RemoveRecordFile(spoolPath_);
  }
}

void RunRecord::SetPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  path_ = path;
}

void RunRecord::Begin(const std::string& source, const std::string& target) {
  std::lock_guard<std::mutex> lock(mutex_);
  startedAt_ = std::chrono::system_clock::now();
  startedSteady_ = std::chrono::steady_clock::now();
  source_ = source;
  target_ = target;
  written_.clear();
  if (spool_ != nullptr) std::fclose(spool_);
  spool_ = nullptr;
  if (path_.empty()) return;
  spoolPath_ = path_ + ".failures";
  spool_ = CreateRecordFile(spoolPath_);
}

void RunRecord::Note(const Failure& failure) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (spool_ == nullptr) return;
  const std::string line = FailureLine(failure, source_, target_) + "\n";
  std::fputs(line.c_str(), spool_);
}

// Writes the header and the failures to a new file and gives it the record's name; 0, or -1.
// The failures are the job's own, in the order of their paths, when it kept every one of them;
// else the spool's, in the order they were noted. Called with the lock held.
int RunRecord::WriteRecord(const std::string& header, const FailureReport* failures) {
  const std::string newPath = path_ + ".new" + ProcessNamePart();
  std::FILE* out = CreateRecordFile(newPath);
  int result = out != nullptr ? 0 : -1;
  if (result == 0 && std::fputs(header.c_str(), out) < 0) result = -1;
  if (failures != nullptr && failures->items.size() == failures->count) {
    for (size_t i = 0; result == 0 && i < failures->items.size(); ++i) {
      const std::string line = FailureLine(failures->items[i], source_, target_) + "\n";
      if (std::fputs(line.c_str(), out) < 0) result = -1;
    }
  } else if (result == 0) {
    result = AppendSpool(spool_, out);
  }
  if (out != nullptr && std::fclose(out) != 0) result = -1;
  if (result == 0) result = ReplaceRecordFile(newPath, path_);
  if (result != 0) RemoveRecordFile(newPath);
  if (spool_ != nullptr) {
    std::fclose(spool_);
    spool_ = nullptr;
    RemoveRecordFile(spoolPath_);
  }
  if (result == 0) written_ = path_;
  return result;
}

void RunRecord::Finish(int end, const JobResult& job) {
  std::lock_guard<std::mutex> lock(mutex_);
  seconds_ =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - startedSteady_).count();
  if (path_.empty()) return;
  const uint64_t failed = job.failures.count;
  const JobCounts& counts = job.counts;
  WriteRecord("Plivex: the last run\nStarted: " + LocalTimeText(startedAt_) +
                  "\nTook: " + DurationText(seconds_) + "\nSource: " + source_ +
                  "\nTarget: " + target_ + "\nEnded: " + EndText(end, failed) + "\nFiles copied: " +
                  Count(counts.filesCopied) + "\nFolders created: " + Count(counts.foldersCreated) +
                  "\nEntries deleted: " + Count(counts.entriesDeleted) + "\nEntries checked: " +
                  Count(counts.entriesChecked) + "\nItems failed: " + std::to_string(failed) +
                  "\n" + (job.ownersLost ? std::string("Note: ") + kOwnersLostWarning + "\n" : "") +
                  PassedOverText(job, source_, target_) + (failed != 0 ? "\n" : ""),
              &job.failures);
}

void RunRecord::Refused(const std::string& source, const std::string& target,
                        const std::vector<RunRefusal>& reasons) {
  std::lock_guard<std::mutex> lock(mutex_);
  seconds_ = 0;
  written_.clear();
  if (spool_ != nullptr) {
    std::fclose(spool_);
    spool_ = nullptr;
    RemoveRecordFile(spoolPath_);
  }
  if (path_.empty()) return;
  std::string header =
      "Plivex: the last run\nStarted: " + LocalTimeText(std::chrono::system_clock::now()) +
      "\nSource: " + source + "\nTarget: " + target + "\n";
  for (const RunRefusal& reason : reasons) {
    header += "Ended: did not run: " + reason.text.substr(0, reason.text.find_first_of("\r\n"));
    if (!reason.subject.empty()) header += " (" + reason.subject + ")";
    header += "\n";
  }
  WriteRecord(header, nullptr);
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
