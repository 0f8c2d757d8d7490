#include "job/job_runner.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "engine/job.h"
#include "engine/paths.h"
#include "job/app_state.h"
#include "job/checks.h"
#include "job/delete_text.h"
#include "job/exit_status.h"
#include "job/messages.h"
#include "job/mount_guard.h"
#include "job/run_record.h"
#include "job/view.h"
#include "job/window_settings.h"

void StartJob() {
  // Only the gap between an accepted StartJob and the worker's first step lets a second request
  // through (the run button is still enabled then); it must not start a second worker.
  if (appState.jobActive.load() != 0) return;

  // All three checks run every time, so each problem is shown; the record tells of them too.
  const std::vector<RunRefusal> refusals =
      CheckJobFolders(appState.sourceFolder, appState.targetFolder, appState.settingsPath);
  if (!refusals.empty()) {
    for (const RunRefusal& refusal : refusals) {
      appState.view->ShowMessageAbout(refusal.text, refusal.subject);
    }
    appState.record.Refused(appState.sourceFolder, appState.targetFolder, refusals);
    RefuseJob();
    return;
  }

  int idle = 0;
  if (!appState.jobActive.compare_exchange_strong(idle, 1)) return;
  // The previous worker has ended (jobActive was 0); its thread object is released here.
  if (appState.workerThread.joinable()) appState.workerThread.join();
  // Cleared here, on the thread that requests stops on close, so a close that comes before the
  // worker's first step is never forgotten.
  ClearStop(appState.stop);
  appState.record.Begin(appState.sourceFolder, appState.targetFolder);
  try {
    appState.workerThread = std::thread(JobThreadMain);
  } catch (const std::system_error&) {
    // No worker: nothing is reported and the window stays idle; a scheduler is told by the status.
    appState.jobActive.store(0);
    RefuseJob();
  }
}

void RefuseJob() {
  if (appState.automaticRun == 1) appState.view->EndProcess(kExitNotRun);
}

namespace {

// The worker's side of a job: the working state once the roots are pinned, and what the job
// tells on its way passed on to the shell's listener.
class WorkerEvents : public JobEvents {
 public:
  void OnRootsPinned(JobOrder& order) override {
    SetBusy(0);
    order.synchronize = appState.synchronizeTarget;
    // The walks' texts: the target always, the source when synchronizing, end in the separator.
    EnsureTrailingSeparator(appState.targetFolder);
  }
  void OnFailure(const Failure& failure) override {
    if (appState.jobListener != nullptr) appState.jobListener->OnFailure(failure);
  }
  void OnProgress(const JobCounts& counts, const std::string& folder) override {
    if (appState.jobListener != nullptr) appState.jobListener->OnProgress(counts, folder);
  }
  // Only a person at the window is asked; an automatic run keeps them and says so.
  int ConfirmDeletes(const DeleteReport& held, uint64_t count, uint64_t) override {
    if (appState.automaticRun != 0) return 0;
    return appState.view->AskYesNo(DeleteQuestion(held, count, appState.targetFolder)) == 1;
  }
};

}  // namespace

void JobThreadMain() {
  JobOrder order;
  order.source = appState.sourceFolder;
  order.target = appState.targetFolder;
  order.stop = &appState.stop;
  order.confirmDeletes = appState.confirmDeletes;
  const std::string mountState = MountStatePath(appState.record.Path());
  order.unmountedFolders =
      UnmountedSourceFolders(order.source, LoadMountState(mountState, order.source));
  WorkerEvents events;
  JobResult result = RunJob(order, &events);
  if (result.end == JobEnd::kRefused) {
    const std::vector<RunRefusal> refusals =
        LinkRefusals(result, appState.sourceFolder, appState.targetFolder);
    for (const RunRefusal& refusal : refusals) {
      appState.view->ShowMessageAbout(refusal.text, refusal.subject);
    }
    appState.record.Refused(appState.sourceFolder, appState.targetFolder, refusals);
    RefuseJob();
    appState.jobActive.store(0);
    return;
  }
  if (result.end == JobEnd::kDone || result.end == JobEnd::kDiskFull) {
    SaveMountState(mountState, order.source, order.unmountedFolders);
  }
  appState.record.Finish(RunEndOf(result), result);
  const int pruned = result.end == JobEnd::kDone || result.end == JobEnd::kDiskFull;
  if (appState.synchronizeTarget != 0 && pruned) {
    EnsureTrailingSeparator(appState.sourceFolder);
  }
  // A job the user stopped belongs to the close that stopped it: that close saves and ends
  // everything. One that stopped itself is a failed job and ends as one.
  if (!StopRequested(appState.stop)) {
    appState.lastResult = std::move(result);
    const FailureReport& failures = appState.lastResult.failures;
    if (appState.autoExit == 1) {
      // Nobody may be there to answer a message: the exit status tells instead.
      SaveSettings();
      appState.view->EndProcess(ExitStatusOf(appState.lastResult));
    } else {
      SetBusy(1);
      if (failures.count != 0) appState.view->ShowFailures(failures);
    }
  }
  appState.jobActive.store(0);
}

void SetBusy(int enabled) {
  View* view = appState.view;
  appState.busy.store(enabled == 0 ? 1 : 0);
  if (appState.busy.load() == 1) {
    appState.synchronizeTarget = view->GetCheck(CONTROL_SYNC_BOX);
    appState.minimizeOnUse = view->GetCheck(CONTROL_MINIMIZE_BOX);
    appState.autoExit = view->GetCheck(CONTROL_AUTO_EXIT_BOX);
  }
  const Control controls[] = {CONTROL_SOURCE_BUTTON, CONTROL_TARGET_BUTTON, CONTROL_HELP_BUTTON,
                              CONTROL_RUN_BUTTON,    CONTROL_SYNC_BOX,      CONTROL_MINIMIZE_BOX,
                              CONTROL_AUTO_EXIT_BOX};
  for (Control control : controls) view->Enable(control, enabled);
  appState.labelTextColor.store(enabled == 1 ? 0 : view->GrayTextColor());
  view->SetTitle(appState.busy.load() == 1 ? "Plivex: Working..." : "Plivex");
  if (enabled == 0) {
    view->Show(appState.minimizeOnUse != 0 ? SHOW_MINIMIZED : SHOW_NORMAL);
  } else {
    view->Flash();
  }
  view->Repaint();
}

int ConfirmCancel() {
  const int yes = appState.view->AskYesNo(kCancelJobQuestion);
  return yes == 1 ? 1 : 0;
}

// 1 from the start of a close until the window is gone. The window keeps handling its events
// while it asks and while it waits for the worker, so a second close can arrive meanwhile; it
// must neither ask again nor save and destroy a second time. Main thread only.
static int closing = 0;

int RequestClose() {
  if (closing) return 0;
  closing = 1;
  const int agreed = appState.busy.load() == 0 || ConfirmCancel() == 1;
  closing = 0;
  if (!agreed) return 0;
  ShutDown();
  return 1;
}

void ShutDown() {
  if (closing) return;
  closing = 1;
  appState.view->Show(SHOW_HIDDEN);
  // The walks and the copy honour the stop; a forced end of the thread could leave a lock held or
  // half a file written.
  RequestStop(appState.stop);
  WaitForWorker();
  SaveSettings();
  appState.view->Destroy();
  closing = 0;
}

void EndSession(int displayGone) {
  if (!displayGone) {
    ShutDown();
    return;
  }
  RequestStop(appState.stop);
  WaitForWorker();
  SaveSettings();
}

void WaitForWorker() {
  // The worker may be waiting for the window to carry out a request: keep handling them.
  while (appState.jobActive.load() != 0) {
    appState.view->PumpRequests();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (appState.workerThread.joinable()) appState.workerThread.join();
}
