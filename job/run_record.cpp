#include "job/run_record.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "engine/job.h"
#include "job/app_state.h"
#include "job/failure_text.h"
#include "job/record_file.h"

namespace {

std::mutex mutex;
std::FILE* spool = nullptr;
std::string spoolPath;
std::chrono::system_clock::time_point startedAt;
std::chrono::steady_clock::time_point startedSteady;
double lastSeconds = 0;
std::string written;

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
  if (end == kRunFailed) {
    return std::to_string(failed) + (failed == 1 ? " item" : " items") +
           " could not be copied or deleted";
  }
  return "every item done";
}

// Copies what the spool holds after the header; 0, or -1.
int AppendSpool(std::FILE* out) {
  if (spool == nullptr) return 0;
  if (std::fflush(spool) != 0 || std::fseek(spool, 0, SEEK_SET) != 0) return -1;
  char buffer[1 << 16];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, spool)) > 0;) {
    if (std::fwrite(buffer, 1, got, out) != got) return -1;
  }
  return std::ferror(spool) ? -1 : 0;
}

}  // namespace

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

void BeginRunRecord() {
  std::lock_guard<std::mutex> lock(mutex);
  startedAt = std::chrono::system_clock::now();
  startedSteady = std::chrono::steady_clock::now();
  written.clear();
  if (spool != nullptr) std::fclose(spool);
  spool = nullptr;
  if (appState.runLogPath.empty()) return;
  spoolPath = appState.runLogPath + ".failures";
  spool = CreateRecordFile(spoolPath);
}

void RecordRunFailure(const Failure& failure) {
  const std::string line =
      FailureLine(failure, appState.sourceFolder, appState.targetFolder) + "\n";
  std::lock_guard<std::mutex> lock(mutex);
  if (spool != nullptr) std::fputs(line.c_str(), spool);
}

void FinishRunRecord(int end, const JobResult& job) {
  std::lock_guard<std::mutex> lock(mutex);
  lastSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - startedSteady).count();
  const std::string path = appState.runLogPath;
  if (path.empty()) return;
  const uint64_t failed = job.failures.count;
  const JobCounts& counts = job.counts;
  const std::string header =
      "Plivex: the last run\n"
      "Started: " +
      LocalTimeText(startedAt) + "\nTook: " + DurationText(lastSeconds) +
      "\nSource: " + appState.sourceFolder + "\nTarget: " + appState.targetFolder +
      "\nEnded: " + EndText(end, failed) + "\nFiles copied: " + Count(counts.filesCopied) +
      "\nFolders created: " + Count(counts.foldersCreated) +
      "\nEntries deleted: " + Count(counts.entriesDeleted) +
      "\nEntries checked: " + Count(counts.entriesChecked) +
      "\nItems failed: " + std::to_string(failed) + "\n" + (failed != 0 ? "\n" : "");
  const std::string newPath = path + ".new";
  std::FILE* out = CreateRecordFile(newPath);
  int result = out != nullptr ? 0 : -1;
  if (result == 0 && std::fputs(header.c_str(), out) < 0) result = -1;
  if (result == 0) result = AppendSpool(out);
  if (out != nullptr && std::fclose(out) != 0) result = -1;
  if (result == 0) result = ReplaceRecordFile(newPath, path);
  if (result != 0) RemoveRecordFile(newPath);
  if (spool != nullptr) {
    std::fclose(spool);
    spool = nullptr;
    RemoveRecordFile(spoolPath);
  }
  if (result == 0) written = path;
}

std::string WrittenRunRecord() {
  std::lock_guard<std::mutex> lock(mutex);
  return written;
}

std::string RunSummary(const JobCounts& counts) {
  double seconds;
  {
    std::lock_guard<std::mutex> lock(mutex);
    seconds = lastSeconds;
  }
  return "done in " + DurationText(seconds) + ": " + Count(counts.filesCopied) + " files copied, " +
         Count(counts.foldersCreated) + " folders created, " + Count(counts.entriesDeleted) +
         " entries deleted (" + Count(counts.entriesChecked) + " entries checked)";
}
