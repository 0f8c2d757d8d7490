#pragma once
// The record of the last run: when it ran, how long it took, what it did, then every entry it
// deleted and every failure, each in the order of their paths (past kDeletesKeptInFull and
// kFailuresKeptInFull, the first by path and how many more), written after each job to its file,
// replacing the previous record in one step. A run that did not happen leaves a record too, so the
// file never tells of a night that was not this one. Not being able to write it is no failure of
// the job.
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "engine/job.h"

// How a job ended, for the record.
enum RunEnd {
  kRunDone,     // every item done
  kRunFailed,   // some items failed
  kRunStopped,  // stopped by the user (a close, a signal)
};

// The RunEnd of a job's result: a stop asked for by the user is no failure.
int RunEndOf(const JobResult& result);

// Why a run did not happen, as its record says it: a message's first line and what it concerns.
struct RunRefusal {
  std::string text;
  std::string subject;
};

class RunRecord {
 public:
  RunRecord() = default;
  RunRecord(const RunRecord&) = delete;
  RunRecord& operator=(const RunRecord&) = delete;

  // Where the record goes; empty for none. Set before a job starts.
  void SetPath(const std::string& path);
  const std::string& Path() const { return path_; }

  // A record of a preview rather than of a run (the Windows program's x --dry-run, which has no
  // console): every record it writes is headed so, and Previewed writes its lines.
  void SetPreview();

  // At the acceptance of a job, before it starts: notes the start and the folders.
  void Begin(const std::string& source, const std::string& target);

  // At the end of the job: writes the record whole. Afterwards Written names it, or is empty when
  // it could not be written.
  void Finish(int end, const JobResult& result);

  // At the end of a preview: what the job would do, line by line (PreviewLines), then what it
  // could not read.
  void Previewed(const JobResult& result);

  // A run that did not happen: "Ended: did not run: REASON (SUBJECT)", one line per reason, with
  // the time it was asked for.
  void Refused(const std::string& source, const std::string& target,
               const std::vector<RunRefusal>& reasons);

  // The record of the job that ended last, when it was written; else empty.
  std::string Written() const;
  // How long the job that ended last took.
  double Seconds() const;

 private:
  int WriteRecord(const std::string& text);
  std::string DeletedText(const JobResult& job) const;
  std::string FailedText(const JobResult& job) const;

  mutable std::mutex mutex_;
  std::string Heading() const;

  std::string path_;
  int preview_ = 0;
  std::string source_;
  std::string target_;
  std::chrono::system_clock::time_point startedAt_;
  std::chrono::steady_clock::time_point startedSteady_;
  double seconds_ = 0;
  std::string written_;
};

// One line on a job that ended: "done in 3.2 s: 120 files copied, 3 folders created,
// 4 entries deleted (50000 entries checked)".
std::string RunSummary(const JobCounts& counts, double seconds);

// "3.2 s", "12 min 3 s", "2 h 5 min".
std::string DurationText(double seconds);

// "1 file", "2 files": the count and the noun, singular or plural.
std::string CountOf(uint64_t count, const char* singular, const char* plural);
