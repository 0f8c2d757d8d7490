#include "shell/headless.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include <vector>

#include "engine/job.h"
#include "engine/stop.h"
#include "job/checks.h"
#include "job/delete_text.h"
#include "job/exit_status.h"
#include "job/failure_text.h"
#include "job/messages.h"
#include "job/mount_guard.h"
#include "job/run_record.h"
#include "settings/settings.h"
#include "shell/instance_lock_posix.h"
#include "shell/progress_line_posix.h"
#include "shell/run_files_posix.h"
#include "shell/settings_trust_posix.h"
#include "shell/stderr_lines.h"

namespace {

// The job a signal stops; set while one runs. Only what is safe in a handler touches it.
JobStop* signalledStop = nullptr;
volatile sig_atomic_t stopSignals = 0;

// How long a stop may take before the process ends without it: a thread may wait in the kernel
// for a disk that never answers (a FUSE driver that hangs), and a stop can't reach it there.
const unsigned kStopGraceSeconds = 10;

// Ends the process at once, as a failed run: what was copied stays, a temporary left behind is
// removed by the next run, and the lock goes with the process.
void EndWithoutTheStop(int) {
  static const char kText[] =
      "\nPlivex: the job did not stop in time; ended without waiting for it\n";
  const ssize_t written = write(STDERR_FILENO, kText, sizeof kText - 1);
  (void)written;
  _exit(kExitFailed);
}

// The first signal asks the job to stop; a second one, or the grace running out, ends the process.
void OnStopSignal(int signal) {
  if (stopSignals != 0) EndWithoutTheStop(signal);
  stopSignals = 1;
  if (signalledStop != nullptr) RequestStop(*signalledStop);
  alarm(kStopGraceSeconds);
}

void InstallStopHandlers(JobStop* stop) {
  signalledStop = stop;
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  struct sigaction timeout = {};
  timeout.sa_handler = EndWithoutTheStop;
  sigemptyset(&timeout.sa_mask);
  sigaction(SIGALRM, &timeout, nullptr);
}

// Each failure as a stderr line as it is noted; the counts for the progress line on a terminal.
// An automatic run asks no question: deletes that would take most of the target are kept.
class HeadlessEvents : public JobEvents {
 public:
  HeadlessEvents(const std::string& source, const std::string& target)
      : source_(source), target_(target) {}
  void OnFailure(const Failure& failure) override {
    WriteStderrLine("Plivex: " + FailureLine(failure, source_, target_) + "\n");
  }
  void OnProgress(const JobCounts& counts, const std::string& folder) override {
    UpdateProgressLine(counts, folder);
  }

 private:
  const std::string& source_;
  const std::string& target_;
};

// Tells each reason on stderr and leaves a record that says the run did not happen.
int Refuse(RunRecord& record, const SettingsValues& settings,
           const std::vector<RunRefusal>& refusals) {
  for (const RunRefusal& refusal : refusals) TellOnStderr(refusal.text, refusal.subject);
  record.Refused(settings.sourceFolder, settings.targetFolder, refusals);
  return kExitNotRun;
}

// The options as the window would save them: a box shows any non-zero value as ticked.
void SaveAsRead(const std::string& settingsPath, SettingsValues settings) {
  settings.synchronizeTarget = settings.synchronizeTarget != 0;
  settings.minimizeOnUse = settings.minimizeOnUse != 0;
  settings.autoExit = settings.autoExit != 0;
  WriteSettingsFile(settingsPath, settings);
}

// Each entry the job deleted, one line each (-v).
void TellDeleted(const DeleteReport& deletes, const std::string& target) {
  for (const DeletedEntry& entry : deletes.items) {
    WriteStderrLine("Plivex: " + DeletedLine(entry, target) + "\n");
  }
  if (deletes.count > deletes.items.size()) {
    TellOnStderr("and " + std::to_string(deletes.count - deletes.items.size()) + " more deleted");
  }
}

// A preview's lines on stdout, its problems having gone to stderr as they came: 1 when it would
// keep something or could not read something.
int PrintPreview(const JobResult& result, const std::string& target) {
  // Half a preview would pass for a whole one.
  if (result.end == JobEnd::kStoppedByUser) return kExitFailed;
  for (const std::string& line : PreviewLines(result, target)) {
    std::fputs((line + "\n").c_str(), stdout);
  }
  std::fflush(stdout);
  return PreviewExitStatusOf(result);
}

}  // namespace

std::string LockRefusalText(int outcome, const std::string& detail) {
  if (outcome == kLockHeld) return HeadlessMessageText(kAlreadyRunningMessage, detail);
  return "Plivex: " + detail + "\n";
}

int RunHeadless(const StartCommand& command, const std::string& settingsPath) {
  const std::string recordPath = RunLogPathFor(settingsPath);
  RunRecord record;
  // A preview leaves no trace, not even a record: one that cannot run must not replace the last
  // run's record with its refusal.
  if (!command.dryRun) record.SetPath(recordPath);
  SettingsValues settings;
  // Judged before anything is created on the way to it.
  if (!SettingsFileTrusted(settingsPath)) {
    return Refuse(record, settings, {{kSettingsNotTrustedMessage, settingsPath}});
  }
  std::string lockDetail;
  const int lock = TakeInstanceLock(settingsPath, kHolderRun, lockDetail);
  if (lock != kLockTaken) {
    WriteStderrLine(LockRefusalText(lock, lockDetail));
    if (lock == kLockHeld) {
      record.Refused(settings.sourceFolder, settings.targetFolder,
                     {{kAlreadyRunningMessage, lockDetail}});
    } else {
      record.Refused(settings.sourceFolder, settings.targetFolder, {{lockDetail, ""}});
    }
    return kExitNotRun;
  }
  settings = ReadSettingsFile(settingsPath);
  const std::vector<RunRefusal> refusals =
      CheckJobFolders(settings.sourceFolder, settings.targetFolder, settingsPath);
  if (!refusals.empty()) return Refuse(record, settings, refusals);

  JobStop stop;
  InstallStopHandlers(&stop);
  JobOrder order;
  order.source = settings.sourceFolder;
  order.target = settings.targetFolder;
  order.synchronize = settings.synchronizeTarget != 0;
  order.stop = &stop;
  order.dryRun = command.dryRun;
  order.flush = command.dryRun ? 0 : 1;
  order.confirmDeletes = command.confirmDeletes;
  const std::string mountState = MountStatePath(recordPath);
  order.unmountedFolders =
      UnmountedSourceFolders(order.source, LoadMountState(mountState, order.source));
  HeadlessEvents events(settings.sourceFolder, settings.targetFolder);
  if (!command.dryRun) record.Begin(settings.sourceFolder, settings.targetFolder);
  StartProgressLine();
  const JobResult result = RunJob(order, &events);
  StopProgressLine();
  signalledStop = nullptr;
  if (result.end == JobEnd::kRefused) {
    return Refuse(record, settings,
                  LinkRefusals(result, settings.sourceFolder, settings.targetFolder));
  }
  if (command.dryRun) return PrintPreview(result, settings.targetFolder);
  if (result.end == JobEnd::kDone || result.end == JobEnd::kDiskFull) {
    SaveMountState(mountState, order.source, order.unmountedFolders);
  }
  record.Finish(RunEndOf(result), result);
  if (result.ownersLost) TellOnStderr(kOwnersLostWarning);
  if (command.verbose) TellDeleted(result.deletes, settings.targetFolder);

  // A signal is the close of the window: it saves. So does Auto Exit after a job; a job that
  // simply ended changed no setting, and a scheduled run leaves the file alone.
  const int stopped = result.end == JobEnd::kStoppedByUser;
  if (stopped || settings.autoExit != 0) SaveAsRead(settingsPath, settings);
  if (!stopped && result.failures.count > 1) TellOnStderr(FailureSummary(result.failures));
  if (!stopped && result.failures.count == 0 && command.verbose) {
    TellOnStderr(RunSummary(result.counts, record.Seconds()));
  }
  // A stopped job did not back up everything: a scheduler must not take it for a whole backup.
  if (stopped) return kExitFailed;
  return ExitStatusOf(result);
}
