/*
 * Drives StartJob, WaitForWorker and RequestClose against a FakeView with marshalling on, so each
 * window call from the worker thread waits until the test thread pumps it inside WaitFor. Every
 * test starts from a sandbox holding source/ with a.txt and sub/b.txt, an empty target/, a
 * settings path not yet written, and labels that show the two folders. The tests compare the exact
 * order of window calls with WorkingCalls and kIdleCalls. They freeze the worker at a named call
 * with HoldWorkerAt to look at the state of that moment. The copy gate holds a copy in the middle
 * of its file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/copy_gate.h"
#include "common/sandbox.h"
#include "engine/paths.h"
#include "engine/stop.h"
#include "job/app_state.h"
#include "job/exit_status.h"
#include "job/fake_view.h"
#include "job/job_runner.h"
#include "job/messages.h"
#include "settings/settings.h"

namespace fs = std::filesystem;

namespace {

// What SetBusy asks of the window, boxes read first when working.
std::vector<std::string> WorkingCalls(int minimized) {
  // Boxes 2 to 4 are read before anything is disabled, the four other controls are disabled first
  // and the boxes next, and Show 1 comes only when the minimize box is on. Repaint is the last
  // call, so a worker held there has made every other change.
  return {"GetCheck 2",
          "GetCheck 3",
          "GetCheck 4",
          "Enable 5 0",
          "Enable 6 0",
          "Enable 7 0",
          "Enable 8 0",
          "Enable 2 0",
          "Enable 3 0",
          "Enable 4 0",
          "SetTitle Plivex: Working...",
          minimized ? "Show 1" : "Show 0",
          "Repaint"};
}
// Idle makes no reads: the same controls are enabled again in the same order, then the title comes
// back and Flash follows, which the tests wait on as the sign that the job has ended.
const std::vector<std::string> kIdleCalls = {
    "Enable 5 1", "Enable 6 1", "Enable 7 1",      "Enable 8 1", "Enable 2 1",
    "Enable 3 1", "Enable 4 1", "SetTitle Plivex", "Flash",      "Repaint"};

// a is taken by value, so the caller's vector stays as it was.
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Paths of the regular files below the folder, relative to it, with their sizes.
std::vector<std::pair<std::string, uintmax_t>> FilesBelow(const std::string& folder) {
  // Only regular files are listed, so empty folders leave no entry.
  std::vector<std::pair<std::string, uintmax_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      // generic_string uses '/' on every platform, so the expected paths need no separator.
      files.emplace_back(fs::relative(entry.path(), folder).generic_string(), entry.file_size());
    }
  }
  // Sorted, so the result does not depend on the order the directory iterator yields.
  std::sort(files.begin(), files.end());
  return files;
}

class JobRunnerTest : public ::testing::Test {
 protected:
  // The view is attached before anything else, because the job reads the window as well as the
  // state.
  void SetUp() override {
    state.view = &view;
    state.sourceFolder = temp.Path("source/");
    state.targetFolder = temp.Path("target/");
    state.settingsPath = temp.Path("Plivex.ini");
    fs::create_directory(state.sourceFolder);
    fs::create_directory(state.targetFolder);
    fs::create_directory(temp.Path("source/sub"));
    WriteFileText(temp.Path("source/a.txt"), "alpha");
    WriteFileText(temp.Path("source/sub/b.txt"), "beta");
    // The labels hold the same folders as the state, so a save that reads them from the window
    // gives the same values.
    view.texts[CONTROL_SOURCE_LABEL] = state.sourceFolder;
    view.texts[CONTROL_TARGET_LABEL] = state.targetFolder;
  }
  void TearDown() override {
    // A failed ASSERT can leave a worker held; releasing it and waiting means no worker touches
    // the view or the sandbox after they are destroyed.
    view.ReleaseWorker();
    WaitForWorker(state);
  }
  void SetBoxes(int sync, int minimize, int autoExit) {
    // The worker reads checks concurrently, so they are written under the view's lock.
    auto lock = view.Lock();
    view.checks[CONTROL_SYNC_BOX] = sync;
    view.checks[CONTROL_MINIMIZE_BOX] = minimize;
    view.checks[CONTROL_AUTO_EXIT_BOX] = autoExit;
  }
  // Runs a job to its idle end and returns the calls it made.
  std::vector<std::string> RunJobToIdle() {
    // Calls and flashes are copied under the lock so that only this job's calls are returned.
    std::vector<std::string> before;
    int flashes = 0;
    {
      auto lock = view.Lock();
      before = view.calls;
      flashes = view.flashes;
    }
    StartJob(state);
    // Exactly one more Flash marks this job's return to idle, and WaitFor pumps the worker's
    // marshalled calls while it waits.
    EXPECT_TRUE(view.WaitFor([&] { return view.flashes == flashes + 1; }));
    // After the flash the worker may still be finishing; WaitForWorker makes sure it has ended
    // before the log is read.
    WaitForWorker(state);
    auto lock = view.Lock();
    // The cast turns the size into an iterator offset, so only the calls made after the snapshot
    // are returned.
    return std::vector<std::string>(view.calls.begin() + static_cast<long>(before.size()),
                                    view.calls.end());
  }

  // Members are destroyed in reverse order, so the state goes before the view and the view before
  // the sandbox.
  Sandbox temp;
  // Marshalling on: the worker's window calls take effect only on the test thread.
  FakeView view{true};
  // Each case's own session, as a window program has one; made after the view it points at.
  AppState state;
};

// The checks run in a fixed order, source, target and then overlap, and the overlap is checked
// even when the folders are missing. "gone/" with its last character dropped begins "gone too/",
// and "source/" matches "SOURCE/sub/x/" because case does not count.
TEST_F(JobRunnerTest, RefusedJobsShowEachMessageInOrderAndStartNothing) {
  const struct {
    std::string source;
    std::string target;
    std::vector<std::string> messages;
  } cases[] = {
      {"", "", {kSourceMissingMessage, kTargetMissingMessage}},
      {temp.Path("gone/"), temp.Path("other/"), {kSourceMissingMessage, kTargetMissingMessage}},
      {temp.Path("gone/"),
       temp.Path("gone too/"),
       {kSourceMissingMessage, kTargetMissingMessage, kFoldersOverlapMessage}},
      {temp.Path("gone/"), temp.Path("source/"), {kSourceMissingMessage}},
      {temp.Path("source/"), temp.Path("source/sub/"), {kFoldersOverlapMessage}},
      {temp.Path("source/"),
       temp.Path("SOURCE/sub/x/"),
       {kTargetMissingMessage, kFoldersOverlapMessage}},
  };
  for (const auto& c : cases) {
    state.sourceFolder = c.source;
    state.targetFolder = c.target;
    // Both logs are cleared for each case, so the count check applies to that case alone.
    view.messages.clear();
    view.calls.clear();
    StartJob(state);
    EXPECT_EQ(view.messages, c.messages)
        << "source [" << c.source << "] target [" << c.target << "]";
    // A refused job makes only its ShowMessage calls.
    EXPECT_EQ(view.calls.size(), c.messages.size()) << "a refused job touches nothing else";
    EXPECT_EQ(state.jobActive.load(), 0);
    // automaticRun is off here, so a refusal leaves the process running.
    EXPECT_EQ(view.endProcessCalls, 0);
  }
}

// The settings hold a comment line and \r\n line ends, so the byte-for-byte compare shows that
// nothing was rewritten.
TEST_F(JobRunnerTest, RefusedAutomaticRunEndsTheProcessWithoutSaving) {
  const std::string settings = "[Profile]\r\nAuto Exit=1\r\n; kept as it is\r\n";
  WriteFileText(state.settingsPath, settings);
  state.automaticRun = 1;
  state.targetFolder = temp.Path("missing/");
  StartJob(state);
  EXPECT_EQ(view.messages, std::vector<std::string>{kTargetMissingMessage});
  EXPECT_EQ(view.endProcessCalls, 1);
  // kExitNotRun is told apart from the status of a job that ran and failed.
  EXPECT_EQ(view.exitStatus, kExitNotRun) << "a refused run did not run";
  EXPECT_EQ(state.jobActive.load(), 0);
  EXPECT_EQ(ReadFile(state.settingsPath), settings);
}

TEST_F(JobRunnerTest, WorkingStateDuringTheJobAndIdleAfterIt) {
  // The minimize box is on, so the working state is expected to minimize the window.
  SetBoxes(0, 1, 0);
  // Held at Repaint, the last working call, so every working change can be seen before any
  // copying.
  view.HoldWorkerAt("Repaint");
  StartJob(state);
  ASSERT_TRUE(view.WaitFor([&] { return view.held == 1; }));
  {
    auto lock = view.Lock();
    EXPECT_EQ(state.busy.load(), 1);
    // The labels' gray comes from the view's GrayTextColor and is reset to 0 at idle.
    EXPECT_EQ(state.labelTextColor.load(), FakeView::kGray);
    EXPECT_EQ(view.title, "Plivex: Working...");
    EXPECT_EQ(view.shown, SHOW_MINIMIZED);
    for (Control c :
         {CONTROL_SOURCE_BUTTON, CONTROL_TARGET_BUTTON, CONTROL_HELP_BUTTON, CONTROL_RUN_BUTTON,
          CONTROL_SYNC_BOX, CONTROL_MINIMIZE_BOX, CONTROL_AUTO_EXIT_BOX}) {
      EXPECT_EQ(view.enabled[c], 0) << "control " << c;
    }
    EXPECT_EQ(view.enabled[CONTROL_SOURCE_LABEL], 1) << "labels only change colour";
  }
  view.ReleaseWorker();
  ASSERT_TRUE(view.WaitFor([&] { return view.flashes == 1; }));
  WaitForWorker(state);
  // The exact log: the working calls with Show 1, then the idle calls, with nothing in between.
  EXPECT_EQ(view.calls, Joined(WorkingCalls(1), kIdleCalls));
  EXPECT_EQ(state.busy.load(), 0);
  EXPECT_EQ(state.labelTextColor.load(), 0u);
  EXPECT_EQ(view.title, "Plivex");
  EXPECT_EQ(view.shown, SHOW_MINIMIZED) << "the end of a job does not restore the window";
  EXPECT_EQ(ReadFile(temp.Path("target/a.txt")), "alpha");
  EXPECT_EQ(ReadFile(temp.Path("target/sub/b.txt")), "beta");
  EXPECT_FALSE(PathExists(state.settingsPath)) << "a job without Auto Exit saves nothing";
  EXPECT_TRUE(view.messages.empty());
}

TEST_F(JobRunnerTest, OptionsAreReadFromTheBoxesAtEachJobStart) {
  WriteFileText(temp.Path("target/stale.txt"), "old");
  // The loaded option is 1 but the box is off; the box read at the start wins, so stale.txt stays.
  state.synchronizeTarget = 1;  // as loaded; the box says otherwise
  SetBoxes(0, 0, 0);
  EXPECT_EQ(RunJobToIdle(), Joined(WorkingCalls(0), kIdleCalls));
  EXPECT_EQ(state.synchronizeTarget, 0);
  EXPECT_TRUE(PathExists(temp.Path("target/stale.txt")));

  // With the box on, the next job synchronizes: the file that is only in the target goes, and
  // copied files stay.
  SetBoxes(1, 0, 0);
  RunJobToIdle();
  EXPECT_EQ(state.synchronizeTarget, 1);
  EXPECT_FALSE(PathExists(temp.Path("target/stale.txt")));
  EXPECT_EQ(ReadFile(temp.Path("target/sub/b.txt")), "beta");
}

TEST_F(JobRunnerTest, AutoExitSavesFromTheWindowAndEndsTheProcess) {
  SetBoxes(1, 0, 1);
  // Trailing spaces on the label: the saved Source Folder is expected without them.
  view.texts[CONTROL_SOURCE_LABEL] = state.sourceFolder + "  ";
  StartJob(state);
  ASSERT_TRUE(view.WaitFor([&] { return view.endProcessCalls == 1; }));
  WaitForWorker(state);
  // Status 0 for a job where nothing failed; the process ends in place of the idle state, so there
  // is no flash.
  EXPECT_EQ(view.exitStatus, 0) << "a job that did everything";
  EXPECT_EQ(view.flashes, 0) << "the window is not switched back to idle";
  EXPECT_EQ(view.title, "Plivex: Working...");
  EXPECT_EQ(ReadFile(temp.Path("target/sub/b.txt")), "beta");
  std::string saved;
  // The file is written with \r\n; dropping each \r lets the expected text be written with \n.
  for (char c : ReadFile(state.settingsPath)) {
    if (c != '\r') saved += c;
  }
  EXPECT_EQ(saved,
            "[Profile]\nSynchronize Target=1\nMinimize On Use=0\nAuto Exit=1\nSource Folder=" +
                state.sourceFolder + "\nTarget Folder=" + state.targetFolder + "\n");
}

// A source file whose target counterpart is a folder can't be copied on any platform.
TEST_F(JobRunnerTest, ItemsThatFailAreToldAfterTheIdleStateOrByTheExitStatus) {
  // The same failure is run once interactively and once with Auto Exit, to compare how it is told.
  for (int autoExit = 0; autoExit <= 1; ++autoExit) {
    SCOPED_TRACE(autoExit ? "Auto Exit" : "interactive");
    // A folder where the source has a file; on the second pass it already exists, and
    // create_directories leaves it.
    fs::create_directories(temp.Path("target/sub/b.txt"));
    // The source file later than the folder (a folder's time can't be set everywhere).
    fs::last_write_time(temp.Path("source/sub/b.txt"),
                        fs::last_write_time(temp.Path("target/sub/b.txt")) + std::chrono::hours(1));
    SetBoxes(0, 0, autoExit);
    // Index into the call log, so each pass looks only at its own calls.
    const size_t callsBefore = view.calls.size();
    view.failureReports.clear();
    StartJob(state);
    // An Auto Exit run never flashes, so the end is found from jobActive instead.
    ASSERT_TRUE(view.WaitFor([&] { return state.jobActive.load() == 0; }));
    WaitForWorker(state);
    auto lock = view.Lock();
    const std::vector<std::string> calls(view.calls.begin() + static_cast<long>(callsBefore),
                                         view.calls.end());
    if (autoExit) {
      // Status 1 tells of failed items when there is no window left to show them.
      EXPECT_EQ(calls.back(), "EndProcess 1");
      EXPECT_TRUE(view.failureReports.empty()) << "nothing may wait for a person";
    } else {
      // ShowFailures comes only after the whole idle sequence.
      EXPECT_EQ(calls, Joined(Joined(WorkingCalls(0), kIdleCalls), {"ShowFailures"}))
          << "told once the window is idle again";
      ASSERT_EQ(view.failureReports.size(), 1u);
      const FailureReport& report = view.failureReports[0];
      EXPECT_EQ(report.count, 1u);
      ASSERT_EQ(report.items.size(), 1u);
      // A folder where the source has a file stays without Synchronize Target, and is told.
      EXPECT_EQ(report.items[0].action, FailureAction::kKept);
      EXPECT_EQ(report.items[0].side, FailureSide::kTarget);
      EXPECT_EQ(report.items[0].path, std::string("sub") + kSeparator + "b.txt");
    }
    EXPECT_EQ(ReadFile(temp.Path("target/a.txt")), "alpha");
  }
}

// The job holds its roots from before the working state: a target replaced by then (an unmounted
// disk leaves its bare mount point) gets nothing, and the job ends as a failed one, not a stopped.
TEST_F(JobRunnerTest, ATargetReplacedWhileTheJobRunsGetsNothingAndIsTold) {
  // Synchronize is on and stale.txt is only in the target, so a deletion would show if the job
  // used the new folder.
  SetBoxes(1, 0, 0);
  WriteFileText(temp.Path("target/stale.txt"), "old");
  view.HoldWorkerAt("Repaint");
  StartJob(state);
  ASSERT_TRUE(view.WaitFor([&] { return view.held == 1; }));
  // While the worker is held, the target is moved away and an empty folder is put in its place.
  fs::rename(temp.Path("target"), temp.Path("unmounted"));
  fs::create_directory(temp.Path("target"));
  view.ReleaseWorker();
  ASSERT_TRUE(view.WaitFor([&] { return view.flashes == 1; })) << "back to idle";
  WaitForWorker(state);
  // The new folder stays empty, and the moved one still holds stale.txt, undeleted.
  EXPECT_TRUE(fs::is_empty(temp.Path("target")));
  EXPECT_EQ(FilesBelow(temp.Path("unmounted")),
            (std::vector<std::pair<std::string, uintmax_t>>{{"stale.txt", 3}}));
  ASSERT_EQ(view.failureReports.size(), 1u);
  ASSERT_EQ(view.failureReports[0].items.size(), 1u);
  // The replaced root ends the job as kStopped on the target side.
  EXPECT_EQ(view.failureReports[0].items[0].action, FailureAction::kStopped);
  EXPECT_EQ(view.failureReports[0].items[0].side, FailureSide::kTarget);
  // The job stopped, but no one asked for a stop.
  EXPECT_EQ(StopRequested(state.stop), 0);
}

TEST_F(JobRunnerTest, SecondStartWhileTheFirstIsPendingStartsNothing) {
  // GetCheck 2 is the first working call, so the first job is held before the window changes.
  view.HoldWorkerAt("GetCheck 2");
  StartJob(state);
  ASSERT_TRUE(view.WaitFor([&] { return view.held == 1; }));
  // The second start comes while the first is held; it shows no message and adds no calls.
  StartJob(state);
  view.ReleaseWorker();
  ASSERT_TRUE(view.WaitFor([&] { return view.flashes == 1; }));
  WaitForWorker(state);
  // Only one working and idle sequence is logged.
  EXPECT_EQ(view.calls, Joined(WorkingCalls(0), kIdleCalls));
  EXPECT_TRUE(view.messages.empty());
  // Once the first has ended, a new one starts.
  EXPECT_EQ(RunJobToIdle(), Joined(WorkingCalls(0), kIdleCalls));
}

TEST_F(JobRunnerTest, CloseWhileIdleSavesWithoutAQuestion) {
  SetBoxes(0, 1, 0);
  // 1 means the window was closed; idle needs no question.
  EXPECT_EQ(RequestClose(state), 1);
  EXPECT_TRUE(view.questions.empty());
  EXPECT_EQ(view.calls.front(), "Show 2");
  EXPECT_EQ(view.calls.back(), "Destroy");
  EXPECT_EQ(view.destroyed, 1);
  // The close saves the boxes and the folders before Destroy.
  EXPECT_EQ(ReadSetting(state.settingsPath, "Profile", "Minimize On Use"), "1");
  EXPECT_EQ(ReadSetting(state.settingsPath, "Profile", "Source Folder"), state.sourceFolder);
}

TEST_F(JobRunnerTest, CloseDuringAJobAnsweredNoKeepsItRunning) {
  view.HoldWorkerAt("Repaint");
  StartJob(state);
  ASSERT_TRUE(view.WaitFor([&] { return view.held == 1; }));
  // Answering No returns 0, and the held job then runs to its normal idle end.
  view.answer = 0;
  EXPECT_EQ(RequestClose(state), 0);
  EXPECT_EQ(view.questions, std::vector<std::string>{kCancelJobQuestion});
  view.ReleaseWorker();
  ASSERT_TRUE(view.WaitFor([&] { return view.flashes == 1; }));
  WaitForWorker(state);
  EXPECT_EQ(view.destroyed, 0);
  EXPECT_EQ(StopRequested(state.stop), 0);
  EXPECT_EQ(ReadFile(temp.Path("target/sub/b.txt")), "beta");
  // A close that was declined saves nothing.
  EXPECT_FALSE(PathExists(state.settingsPath));
}

TEST_F(JobRunnerTest, CloseArrivingDuringACloseChangesNothing) {
  view.HoldWorkerAt("Repaint");
  StartJob(state);
  ASSERT_TRUE(view.WaitFor([&] { return view.held == 1; }));
  // Answering Yes; the two hooks run a second close while the first one asks and while it waits.
  view.answer = 1;
  int closedDuringQuestion = -1;
  int closedDuringWait = -1;
  // A close made during the question returns 0 and asks nothing more.
  view.duringQuestion = [&] { closedDuringQuestion = RequestClose(state); };
  // Runs while the first close waits for the worker; it releases the held worker so that the wait
  // can end.
  view.duringPump = [&] {
    closedDuringWait = RequestClose(state);
    view.ReleaseWorker();
  };
  EXPECT_EQ(RequestClose(state), 1);
  EXPECT_EQ(closedDuringQuestion, 0);
  EXPECT_EQ(closedDuringWait, 0);
  EXPECT_EQ(view.questions.size(), 1u);
  EXPECT_EQ(view.destroyed, 1);
  // The settings are read from the window once, so the nested closes saved nothing.
  EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "GetText 0"), 1)
      << "the settings were saved once";
  EXPECT_EQ(view.calls.back(), "Destroy");
  // The next close is a close again.
  EXPECT_EQ(RequestClose(state), 1);
  EXPECT_EQ(view.destroyed, 2);
}

// The close comes while a copy is surely under way, held at the gate, which opens only once the
// close has asked for the stop and waits for the worker.
TEST_F(JobRunnerTest, CloseDuringACopyAnsweredYesStopsItAndLeavesNoPartialFile) {
  // Only a file larger than one kernel copy (8 MiB) and a folder after it: the top folder's files
  // are copied before any subfolder, so the gate holds that file's copy in its middle.
  fs::remove(temp.Path("source/a.txt"));
  // The big file stays the only file in the top folder, and later/ would be copied only after it.
  fs::remove_all(temp.Path("source/sub"));
  WriteFileText(temp.Path("source/big.bin"), std::string(20 << 20, 'b'));
  fs::create_directory(temp.Path("source/later"));
  WriteFileText(temp.Path("source/later/a.txt"), "a");
  SetBoxes(1, 0, 1);
  // The gate is closed before the start, so the copy stops partway through big.bin.
  CloseCopyGate();
  StartJob(state);
  // The window keeps handling the worker's requests while the test waits.
  const bool held = view.WaitFor([] { return CopyWaitsAtGate() == 1; });
  // If the copy never reached the gate, it is opened so the worker can finish before the assertion
  // fails and TearDown waits for it.
  if (!held) OpenCopyGate();
  ASSERT_TRUE(held) << "the job never reached its copy";
  // The copy's temporary file while it is held, compared below with what is left after the stop.
  const int tempWhileHeld = CopyTempVisible(temp.Path("target"));
  view.answer = 1;
  // At the first request the close handles while it waits for the worker, after the stop.
  view.duringPump = [] { OpenCopyGate(); };
  EXPECT_EQ(RequestClose(state), 1);
  // RequestClose returns only after the worker has ended.
  EXPECT_EQ(state.jobActive.load(), 0) << "the close waits for the worker";
  EXPECT_EQ(view.calls.back(), "Destroy");
  EXPECT_EQ(view.endProcessCalls, 0) << "a stopped job does not run its Auto Exit";
  EXPECT_EQ(view.flashes, 0);
  EXPECT_EQ(ReadSetting(state.settingsPath, "Profile", "Auto Exit"), "1") << "the close saves";

  // The temporary file existed mid-copy and was removed after the stop.
  EXPECT_EQ(tempWhileHeld, 1);
  EXPECT_EQ(CopyTempVisible(temp.Path("target")), 0);
  // Neither big.bin nor later/a.txt reached the target.
  EXPECT_EQ(FilesBelow(state.targetFolder), (std::vector<std::pair<std::string, uintmax_t>>{}))
      << "no partial file, nothing after the stop";
  EXPECT_TRUE(fs::is_empty(state.targetFolder));
}

}  // namespace
