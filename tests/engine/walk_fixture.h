#pragma once
// A source and a target folder in a fresh sandbox, and whole jobs run over them.
#include <string>
#include <vector>

#include "common/sandbox.h"
#include "engine/job.h"
#include "engine/paths.h"
#include "job/failure_words.h"

struct WalkFixture {
  Sandbox box;
  std::string source = box.Path("source");
  std::string target = box.Path("target");
  JobStop stop;
  int threads = 0;         // for the tree walk; 0 lets the job decide (or PLIVEX_THREADS)
  int confirmDeletes = 0;  // a Run that deletes most of the target may
  int dryRun = 0;
  std::vector<std::string> unmounted;  // source folders whose disk is not mounted
  JobResult result;                    // of the last Run

  WalkFixture() {
    MakeFolder(source);
    MakeFolder(target);
  }
  std::string S(const std::string& relative) const { return box.Path("source/" + relative); }
  std::string T(const std::string& relative) const { return box.Path("target/" + relative); }

  // One job over the two folders; `events` may act at its points.
  const JobResult& Run(int synchronize, JobEvents* events = nullptr) {
    return RunOn(source, target, synchronize, events);
  }
  const JobResult& RunOn(const std::string& from, const std::string& to, int synchronize,
                         JobEvents* events = nullptr) {
    JobOrder order;
    order.source = from;
    order.target = to;
    order.synchronize = synchronize;
    order.stop = &stop;
    order.threads = threads;
    order.confirmDeletes = confirmDeletes;
    order.dryRun = dryRun;
    order.unmountedFolders = unmounted;
    result = RunJob(order, events);
    return result;
  }
};

// Every failure noted, with its reason, for the message of a check that expects none.
inline std::string FailureList(const FailureReport& report) {
  std::string text;
  for (const Failure& item : report.items) text += item.path + ": " + FailureReason(item) + "\n";
  return text;
}

// The failures as "action side path: reason" lines, action and side as numbers.
inline std::vector<std::string> FailureLines(const FailureReport& report) {
  std::vector<std::string> lines;
  for (const Failure& failure : report.items) {
    lines.push_back(std::to_string(static_cast<int>(failure.action)) + " " +
                    std::to_string(static_cast<int>(failure.side)) + " " + failure.path + ": " +
                    FailureReason(failure));
  }
  return lines;
}
