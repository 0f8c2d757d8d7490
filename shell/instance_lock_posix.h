#pragma once
// One instance per executable file name and user: an advisory lock held for the life of the
// process.
#include <string>

// The lock file: "<exe file name>.lock" in $XDG_RUNTIME_DIR. Without one (cron, a bare login),
// in this user's own folder "plivex-<uid>" below the shared temporary folder, created 0700 when
// missing: a lock that every user shares would let anyone stop everyone's backups. Empty when
// that folder is not a real folder of this user's that only this user can write.
std::string InstanceLockPath(const std::string& exeFileName,
                             const std::string& sharedTemporary = "/tmp");

// Takes the lock at the path without waiting. 1 when another process holds it; 0 when this
// process now holds it, or when there is no path or the lock file cannot be opened (a link
// included); then nobody is kept out. The descriptor stays open, and is not inherited by child
// processes, until the process ends.
int IsAlreadyRunning(const std::string& lockPath);
