#include "shell/headless.h"

#include <signal.h>
#include <unistd.h>

#include <vector>

#include "engine/job.h"
#include "engine/stop.h"
#include "job/checks.h"
#include "job/exit_status.h"
#include "job/failure_text.h"
#include "job/messages.h"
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

// Each failure as a stderr line and into the record as it is noted; the counts for the progress
// line on a terminal.
class HeadlessEvents : public JobEvents {
 public:
  HeadlessEvents(RunRecord& record, const std::string& source, const std::string& target)
      : record_(record), source_(source), target_(target) {}
  void OnFailure(const Failure& failure) override {
    record_.Note(failure);
    WriteStderrLine("Plivex: " + FailureLine(failure, source_, target_) + "\n");
  }
  void OnProgress(const JobCounts& counts, const std::string& folder) override {
    UpdateProgressLine(counts, folder);
  }

 private:
  RunRecord& record_;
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

}  // namespace

std::string LockRefusalText(int outcome, const std::string& detail) {
  if (outcome == kLockHeld) return HeadlessMessageText(kAlreadyRunningMessage, detail);
  return "Plivex: " + detail + "\n";
}

int RunHeadless(const StartCommand& command, const std::string& settingsPath) {
  RunRecord record;
  record.SetPath(RunLogPathFor(settingsPath));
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
  HeadlessEvents events(record, settings.sourceFolder, settings.targetFolder);
  record.Begin(settings.sourceFolder, settings.targetFolder);
  StartProgressLine();
  const JobResult result = RunJob(order, &events);
  StopProgressLine();
  signalledStop = nullptr;
  if (result.end == JobEnd::kRefused) {
    return Refuse(record, settings,
                  LinkRefusals(result, settings.sourceFolder, settings.targetFolder));
  }
  record.Finish(RunEndOf(result), result);
  if (result.ownersLost) TellOnStderr(kOwnersLostWarning);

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
