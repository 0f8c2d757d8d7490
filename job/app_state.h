#pragma once
// The window's session record: one per window program, which defines it beside its main and
// hands it to every job/ function that needs it. Owned by the main thread; the worker writes busy,
// the three options and labelTextColor, and may add a separator to the folders during a job.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "engine/job.h"
#include "job/run_record.h"

class View;

struct AppState {
  std::string sourceFolder;
  std::string targetFolder;
  int synchronizeTarget = 0;
  int minimizeOnUse = 0;
  int autoExit = 0;
  int automaticRun = 0;
  // From the command line of an automatic run: a job that would delete most of the target may.
  int confirmDeletes = 0;
  std::atomic<int> busy{0};
  std::atomic<uint32_t> labelTextColor{0};
  std::string settingsPath;
  // The record of each job (see job/run_record.h); the shell sets its path.
  RunRecord record;
  // The window's stand-in for job control and settings; set by the shell before anything runs.
  View* view = nullptr;
  std::thread workerThread;
  // 1 from StartJob's acceptance until the worker has ended: at most one worker at a time.
  std::atomic<int> jobActive{0};
  // The running job's stop: a close or a signal requests it.
  JobStop stop;
  // What the last job that was not stopped by the user handed back; read once the worker ended.
  JobResult lastResult;
  // 1 from the start of a close until the window is gone. The window keeps handling its events
  // while it asks and while it waits for the worker, so a second close can arrive meanwhile; it
  // must neither ask again nor save and destroy a second time. Main thread only.
  int closing = 0;
};

// 1 from the moment a job is accepted until the window is idle again: the folders are not to be
// changed and the panels do not act then. The worker's working state comes a little after the
// acceptance, and a typed-ahead key or click must not slip into that gap.
int FoldersLocked(const AppState& state);

enum CommandId {
  CMD_SOURCE = 10,
  CMD_TARGET = 11,
  CMD_HELP = 12,
  CMD_AUTO_EXIT = 13,
  CMD_MINIMIZE_ON_USE = 14,
  CMD_SYNCHRONIZE = 15,
  CMD_RUN = 16,
};
