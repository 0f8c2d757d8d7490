#include "job/job_runner.h"

#include <chrono>
#include <functional>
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

void StartJob(AppState& state) {
  // Only the gap between an accepted StartJob and the worker's first step lets a second request
  // through (the run button is still enabled then); it must not start a second worker.
  if (state.jobActive.load() != 0) return;

  // All three checks run every time, so each problem is shown; the record tells of them too.
  const std::vector<RunRefusal> refusals =
      CheckJobFolders(state.sourceFolder, state.targetFolder, state.settingsPath);
  if (!refusals.empty()) {
    for (const RunRefusal& refusal : refusals) {
      state.view->ShowMessageAbout(refusal.text, refusal.subject);
    }
    state.record.Refused(state.sourceFolder, state.targetFolder, refusals);
    RefuseJob(state);
    return;
  }

  int idle = 0;
  if (!state.jobActive.compare_exchange_strong(idle, 1)) return;
  // The previous worker has ended (jobActive was 0); its thread object is released here.
  if (state.workerThread.joinable()) state.workerThread.join();
  // Cleared here, on the thread that requests stops on close, so a close that comes before the
  // worker's first step is never forgotten.
  ClearStop(state.stop);
  state.record.Begin(state.sourceFolder, state.targetFolder);
  try {
    state.workerThread = std::thread(JobThreadMain, std::ref(state));
  } catch (const std::system_error&) {
    // No worker: nothing is reported and the window stays idle; a scheduler is told by the status.
    state.jobActive.store(0);
    RefuseJob(state);
  }
}

void RefuseJob(AppState& state) {
  if (state.automaticRun == 1) state.view->EndProcess(kExitNotRun);
}

namespace {

// The worker's side of a job: the working state once the roots are pinned, and the window's
// question before a job deletes most of the target.
class WorkerEvents : public JobEvents {
 public:
  explicit WorkerEvents(AppState& state) : state_(state) {}
  void OnRootsPinned(JobOrder& order) override {
    SetBusy(state_, 0);
    order.synchronize = state_.synchronizeTarget;
    // The walks' texts: the target always, the source when synchronizing, end in the separator.
    EnsureTrailingSeparator(state_.targetFolder);
  }
  // Only a person at the window is asked; an automatic run keeps them and says so.
  int ConfirmDeletes(const DeleteReport& held, uint64_t count, uint64_t) override {
    if (state_.automaticRun != 0) return 0;
    return state_.view->AskYesNo(DeleteQuestion(held, count, state_.targetFolder)) == 1;
  }

 private:
  AppState& state_;
};

}  // namespace

void JobThreadMain(AppState& state) {
  JobOrder order;
  order.source = state.sourceFolder;
  order.target = state.targetFolder;
  order.stop = &state.stop;
  order.confirmDeletes = state.confirmDeletes;
  const std::string mountState = MountStatePath(state.record.Path());
  order.unmountedFolders =
      UnmountedSourceFolders(order.source, LoadMountState(mountState, order.source));
  WorkerEvents events(state);
  JobResult result = RunJob(order, &events);
  if (result.end == JobEnd::kRefused) {
    const std::vector<RunRefusal> refusals =
        LinkRefusals(result, state.sourceFolder, state.targetFolder);
    for (const RunRefusal& refusal : refusals) {
      state.view->ShowMessageAbout(refusal.text, refusal.subject);
    }
    state.record.Refused(state.sourceFolder, state.targetFolder, refusals);
    RefuseJob(state);
    state.jobActive.store(0);
    return;
  }
  if (result.end == JobEnd::kDone || result.end == JobEnd::kDiskFull) {
    SaveMountState(mountState, order.source, order.unmountedFolders);
  }
  state.record.Finish(RunEndOf(result), result);
  const int pruned = result.end == JobEnd::kDone || result.end == JobEnd::kDiskFull;
  if (state.synchronizeTarget != 0 && pruned) {
    EnsureTrailingSeparator(state.sourceFolder);
  }
  // A job the user stopped belongs to the close that stopped it: that close saves and ends
  // everything. One that stopped itself is a failed job and ends as one.
  if (!StopRequested(state.stop)) {
    state.lastResult = std::move(result);
    const FailureReport& failures = state.lastResult.failures;
    if (state.autoExit == 1) {
      // Nobody may be there to answer a message: the exit status tells instead.
      SaveSettings(state);
      state.view->EndProcess(ExitStatusOf(state.lastResult));
    } else {
      SetBusy(state, 1);
      if (failures.count != 0) state.view->ShowFailures(failures);
    }
  }
  state.jobActive.store(0);
}

void SetBusy(AppState& state, int enabled) {
  View* view = state.view;
  state.busy.store(enabled == 0 ? 1 : 0);
  if (state.busy.load() == 1) {
    state.synchronizeTarget = view->GetCheck(CONTROL_SYNC_BOX);
    state.minimizeOnUse = view->GetCheck(CONTROL_MINIMIZE_BOX);
    state.autoExit = view->GetCheck(CONTROL_AUTO_EXIT_BOX);
  }
  const Control controls[] = {CONTROL_SOURCE_BUTTON, CONTROL_TARGET_BUTTON, CONTROL_HELP_BUTTON,
                              CONTROL_RUN_BUTTON,    CONTROL_SYNC_BOX,      CONTROL_MINIMIZE_BOX,
                              CONTROL_AUTO_EXIT_BOX};
  for (Control control : controls) view->Enable(control, enabled);
  state.labelTextColor.store(enabled == 1 ? 0 : view->GrayTextColor());
  view->SetTitle(state.busy.load() == 1 ? "Plivex: Working..." : "Plivex");
  if (enabled == 0) {
    view->Show(state.minimizeOnUse != 0 ? SHOW_MINIMIZED : SHOW_NORMAL);
  } else {
    view->Flash();
  }
  view->Repaint();
}

int ConfirmCancel(AppState& state) {
  const int yes = state.view->AskYesNo(kCancelJobQuestion);
  return yes == 1 ? 1 : 0;
}

int RequestClose(AppState& state) {
  if (state.closing) return 0;
  state.closing = 1;
  const int agreed = state.busy.load() == 0 || ConfirmCancel(state) == 1;
  state.closing = 0;
  if (!agreed) return 0;
  ShutDown(state);
  return 1;
}

void ShutDown(AppState& state) {
  if (state.closing) return;
  state.closing = 1;
  state.view->Show(SHOW_HIDDEN);
  // The walks and the copy honour the stop; a forced end of the thread could leave a lock held or
  // half a file written.
  RequestStop(state.stop);
  WaitForWorker(state);
  SaveSettings(state);
  state.view->Destroy();
  state.closing = 0;
}

void EndSession(AppState& state, int displayGone) {
  if (!displayGone) {
    ShutDown(state);
    return;
  }
  RequestStop(state.stop);
  WaitForWorker(state);
  SaveSettings(state);
}

void WaitForWorker(AppState& state) {
  // The worker may be waiting for the window to carry out a request: keep handling them.
  while (state.jobActive.load() != 0) {
    state.view->PumpRequests();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (state.workerThread.joinable()) state.workerThread.join();
}
