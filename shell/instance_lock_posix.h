#pragma once
// One run at a time per settings file: an advisory lock held for the life of the process, in a
// file beside the settings file, so every run that uses that file meets it whatever its
// environment (the window, cron's bare environment, a systemd unit), and runs with other
// settings files go on side by side.
#include <string>

enum LockOutcome {
  kLockTaken,   // this process holds it now
  kLockHeld,    // another process holds it; detail names which
  kLockUnsafe,  // no lock can be made that another user could not break; detail says why
};

// The lock file of a settings file: ".NAME.lock" in the real folder of the settings file (its
// links resolved, so a folder reached two ways has one lock). Empty when there is no settings
// file or its folder cannot be resolved.
std::string InstanceLockPath(const std::string& settingsPath);

// Kinds of holder, written into the lock for the next run to read.
enum LockHolder { kHolderWindow, kHolderRun };

// Takes the lock of the settings file without waiting. The descriptor stays open until the
// process ends and is not inherited by the programs it starts. On kLockHeld, detail is "the
// Plivex window" or "the run with pid N"; on kLockUnsafe, the reason and the path.
int TakeInstanceLock(const std::string& settingsPath, int holder, std::string& detail);
