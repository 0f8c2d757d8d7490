#pragma once
// Runs a job on a worker thread while the window shows its working state, and stops it when the
// window is closed. StartJob, ConfirmCancel, RequestClose and ShutDown run on the main thread.
// Each works on the window's session record, which outlives every worker it starts.

struct AppState;

// Runs the three checks and, when they pass, starts the worker; returns without waiting.
// A refused automatic run ends the process (RefuseJob).
void StartJob(AppState& state);

// The one end of a job that does not run, after whatever message told why: an automatic run ends
// the process with kExitNotRun (the window, still hidden, is never shown); interactively nothing
// more happens. Main thread.
void RefuseJob(AppState& state);

// The worker's body: working state, copy, prune with Synchronize Target, then Auto Exit or idle.
void JobThreadMain(AppState& state);

// enabled 0 switches the window to working, 1 back to idle.
void SetBusy(AppState& state, int enabled);

// 1 when the user agrees to cancel the running job.
int ConfirmCancel(AppState& state);

// Hides the window, stops the worker and waits for it, saves the settings, destroys the window.
void ShutDown(AppState& state);

// The close path: asks first while a job runs. 1 when the window has been shut down, 0 when the
// user kept the job.
int RequestClose(AppState& state);

// The session ends while the window is open (a logout, a shutdown, the display gone): what a
// close does, without the question. displayGone: nothing may be shown or destroyed any more; the
// job is stopped and waited for, and the settings saved.
void EndSession(AppState& state, int displayGone);

// Blocks until the current worker, if any, has ended, handling the view's requests meanwhile.
void WaitForWorker(AppState& state);
