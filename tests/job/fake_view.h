#pragma once
// A View that records what job control and settings do to the window. With marshalling on, a
// call from another thread waits until the owning thread handles it in PumpRequests or WaitFor,
// as a real window's thread would; so a test shows that nothing deadlocks on it.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "job/view.h"

class FakeView : public View {
 public:
  static constexpr uint32_t kGray = 0x00808080;

  explicit FakeView(bool marshal = false) : marshal_(marshal), owner_(std::this_thread::get_id()) {}

  // What the window shows; read under Lock() while a worker may run.
  int checks[CONTROL_RUN_BUTTON + 1] = {};
  std::string texts[CONTROL_RUN_BUTTON + 1];
  int enabled[CONTROL_RUN_BUTTON + 1] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::string title = "Plivex";
  ShowMode shown = SHOW_HIDDEN;
  int flashes = 0;
  int repaints = 0;
  int destroyed = 0;
  int endProcessCalls = 0;
  int exitStatus = -1;  // the status of the last EndProcess
  std::vector<FailureReport> failureReports;
  std::vector<std::string> messages;
  std::vector<std::string> questions;
  // Every call in order, e.g. "Enable 5 0", "SetTitle Plivex".
  std::vector<std::string> calls;
  // The answer AskYesNo gives: 1 Yes, 0 No.
  int answer = 0;
  // Run on the owning thread once, at the next question or pump: events the window handles
  // while it asks or waits (another close, say).
  std::function<void()> duringQuestion;
  std::function<void()> duringPump;

  // 1 while a worker waits at the call named in HoldWorkerAt.
  int held = 0;

  std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }

  // The next call of that name (e.g. "Repaint") from another thread waits, before it takes
  // effect, until ReleaseWorker: the test can look at the state of that moment.
  void HoldWorkerAt(const std::string& callName) {
    std::lock_guard<std::mutex> lock(mutex_);
    holdAt_ = callName;
  }
  void ReleaseWorker() {
    std::lock_guard<std::mutex> lock(mutex_);
    held = 0;
    changed_.notify_all();
  }

  // Waits, handling marshalled calls meanwhile, until the condition (checked under the lock)
  // holds; false when the deadline passes first.
  template <class Condition>
  bool WaitFor(Condition condition, std::chrono::seconds deadline = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
      PumpRequests();
      std::unique_lock<std::mutex> lock(mutex_);
      if (condition()) return true;
      if (std::chrono::steady_clock::now() >= end) return false;
      changed_.wait_for(lock, std::chrono::milliseconds(5));
    }
  }

  int GetCheck(Control box) override {
    return Call("GetCheck " + std::to_string(box), [&] { return checks[box] != 0 ? 1 : 0; });
  }
  void SetCheck(Control box, int state) override {
    Call("SetCheck " + std::to_string(box) + " " + std::to_string(state), [&] {
      checks[box] = state;
      return 0;
    });
  }
  std::string GetText(Control label) override {
    std::string text;
    Call("GetText " + std::to_string(label), [&] {
      text = texts[label];
      return 0;
    });
    return text;
  }
  void SetText(Control label, const std::string& text) override {
    Call("SetText " + std::to_string(label) + " " + text, [&] {
      texts[label] = text;
      return 0;
    });
  }
  void Enable(Control control, int state) override {
    Call("Enable " + std::to_string(control) + " " + std::to_string(state), [&] {
      enabled[control] = state;
      return 0;
    });
  }
  void SetTitle(const std::string& text) override {
    Call("SetTitle " + text, [&] {
      title = text;
      return 0;
    });
  }
  void Show(ShowMode mode) override {
    Call("Show " + std::to_string(mode), [&] {
      shown = mode;
      return 0;
    });
  }
  void Flash() override {
    Call("Flash", [&] { return ++flashes; });
  }
  void Repaint() override {
    Call("Repaint", [&] { return ++repaints; });
  }
  uint32_t GrayTextColor() override { return kGray; }
  void ShowMessage(const std::string& text) override {
    Call("ShowMessage", [&] {
      messages.push_back(text);
      return 0;
    });
  }
  void ShowFailures(const FailureReport& report) override {
    Call("ShowFailures", [&] {
      failureReports.push_back(report);
      return 0;
    });
  }
  int AskYesNo(const std::string& text) override {
    RunOnce(duringQuestion);
    return Call("AskYesNo", [&] {
      questions.push_back(text);
      return answer;
    });
  }
  void PumpRequests() override {
    RunOnce(duringPump);
    std::unique_lock<std::mutex> lock(mutex_);
    while (!pending_.empty()) {
      Pending* request = pending_.front();
      pending_.pop_front();
      request->result = request->work();
      request->done = true;
      changed_.notify_all();
    }
  }
  void Destroy() override {
    Call("Destroy", [&] { return ++destroyed; });
  }
  // The real one never returns; the code under test must cope with this one returning.
  void EndProcess(int status) override {
    Call("EndProcess " + std::to_string(status), [&] {
      exitStatus = status;
      return ++endProcessCalls;
    });
  }

 private:
  struct Pending {
    std::function<int()> work;
    int result = 0;
    bool done = false;
  };

  static void RunOnce(std::function<void()>& hook) {
    if (!hook) return;
    const std::function<void()> run = hook;
    hook = nullptr;
    run();
  }

  int Call(const std::string& name, const std::function<int()>& work) {
    std::unique_lock<std::mutex> lock(mutex_);
    calls.push_back(name);
    const bool fromOwner = std::this_thread::get_id() == owner_;
    if (!fromOwner && !holdAt_.empty() && name == holdAt_) {
      holdAt_.clear();
      held = 1;
      changed_.notify_all();
      changed_.wait(lock, [&] { return held == 0; });
    }
    if (!marshal_ || fromOwner) {
      const int result = work();
      changed_.notify_all();
      return result;
    }
    Pending request{work};
    pending_.push_back(&request);
    changed_.notify_all();
    changed_.wait(lock, [&] { return request.done; });
    return request.result;
  }

  bool marshal_;
  std::thread::id owner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Pending*> pending_;
  std::string holdAt_;
};
