#include "shell/progress_line_posix.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "job/shown_name.h"
#include "shell/stderr_lines.h"

namespace {

// A few times a second: enough to see it move, far too seldom to cost the walk anything.
const auto kTick = std::chrono::milliseconds(250);

std::thread drawer;
std::mutex wakeMutex;
std::condition_variable wake;
bool ending = false;
// Written under StderrMutex: 1 while the line stands on the terminal.
int shown = 0;
// The latest counts and folder from the job.
std::mutex latestMutex;
JobCounts latestCounts;
std::string latestFolder;
std::atomic<int> started{0};

std::string BytesText(uint64_t bytes) {
  const char* const units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
  while (value >= 1024 && unit < 4) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, units[unit]);
  return text;
}

int TerminalColumns() {
  struct winsize size = {};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

// Under StderrMutex: the line gives way to a whole line written after it.
void ClearLine() {
  if (!shown) return;
  std::fputs("\r\x1b[K", stderr);
  shown = 0;
}

void Draw() {
  JobCounts counts;
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(latestMutex);
    counts = latestCounts;
    folder = latestFolder;
  }
  // One column short of the width: a line that fills it wraps on some terminals.
  const std::string text = ProgressText(counts.entriesChecked, counts.filesCopied,
                                        counts.bytesCopied, folder, TerminalColumns() - 1);
  std::lock_guard<std::mutex> lock(StderrMutex());
  std::fputs(("\r" + text + "\x1b[K").c_str(), stderr);
  std::fflush(stderr);
  shown = 1;
}

void DrawUntilEnd() {
  std::unique_lock<std::mutex> lock(wakeMutex);
  while (!wake.wait_for(lock, kTick, [] { return ending; })) {
    lock.unlock();
    Draw();
    lock.lock();
  }
}

}  // namespace

std::string ProgressText(uint64_t checked, uint64_t copied, uint64_t bytes,
                         const std::string& folder, int columns) {
  std::string text = "Plivex: " + std::to_string(checked) + " checked, " + std::to_string(copied) +
                     " copied (" + BytesText(bytes) + ")";
  if (!folder.empty()) text += ", in " + ShownName(folder);
  // Cut by characters, never inside one: continuation bytes of UTF-8 take no column.
  int used = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (++used > columns) return text.substr(0, i);
  }
  return text;
}

void UpdateProgressLine(const JobCounts& counts, const std::string& folder) {
  if (!started) return;
  std::lock_guard<std::mutex> lock(latestMutex);
  latestCounts = counts;
  latestFolder = folder;
}

void StartProgressLine() {
  if (!isatty(STDERR_FILENO) || drawer.joinable()) return;
  started = 1;
  SetStderrLineGuard(ClearLine);
  ending = false;
  try {
    drawer = std::thread(DrawUntilEnd);
  } catch (const std::system_error&) {
    // No line then: the job itself needs no thread of this.
  }
}

void StopProgressLine() {
  if (!drawer.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(wakeMutex);
    ending = true;
  }
  wake.notify_all();
  drawer.join();
  std::lock_guard<std::mutex> lock(StderrMutex());
  ClearLine();
  std::fflush(stderr);
}
