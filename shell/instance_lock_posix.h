#pragma once
// One instance per executable file name: an advisory lock held for the life of the process.
#include <string>

// The lock file: "<exe file name>.lock" in $XDG_RUNTIME_DIR, or in /tmp when that is unset.
std::string InstanceLockPath(const std::string& exeFileName);

// Takes the lock at the path without waiting. 1 when another process holds it; 0 when this
// process now holds it, or when the lock file cannot be opened at all (then nobody is kept out).
// The descriptor stays open, and is not inherited by child processes, until the process ends.
int IsAlreadyRunning(const std::string& lockPath);
