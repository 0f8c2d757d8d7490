#pragma once
// Which folders of the source are mount points of disks that are not mounted now: a bare mount
// point looks like a folder whose files were all deleted, and the backup must not follow it.
// Known from the system's list of disks to mount (fstab, systemd mount units) against the mount
// table, and from the source's own mount points at the job's last run, remembered in its state.
#include <string>
#include <vector>

// The mount points an fstab text lists (second field, octal escapes decoded); swap and comment
// lines left out.
std::vector<std::string> FstabMountPoints(const std::string& fstab);

// The Where= of a systemd mount unit's text; empty when it has none.
std::string MountUnitWhere(const std::string& unit);

// Every mount point of a mountinfo text.
std::vector<std::string> MountinfoPoints(const std::string& mountinfo);

// The path of `path` relative to the folder `root` (both absolute, resolved, without a trailing
// separator but for "/"): "" for the root itself. 0 when the path is not the root or below it.
int RelativeBelow(const std::string& root, const std::string& path, std::string& relative);

// The source folders (relative to the resolved source root) listed to be mounted and not mounted.
std::vector<std::string> ListedButNotMounted(const std::string& root,
                                             const std::vector<std::string>& listed,
                                             const std::vector<std::string>& mounted);

// The remembered mount points of a job's state text for this source root (none when the state
// was another source's), and the text that remembers these.
std::vector<std::string> ReadMountState(const std::string& text, const std::string& root);
std::string MountStateText(const std::string& root, const std::vector<std::string>& relative);

// Replaces the state file with the text in one step; a state that cannot be written is left as
// it was.
void WriteMountState(const std::string& statePath, const std::string& text);

// The platform's part. The source folders whose disk is not mounted now, relative to the source
// root as configured; `remembered` is what the state beside the record holds (see below).
std::vector<std::string> UnmountedSourceFolders(const std::string& source,
                                                const std::vector<std::string>& remembered);

// The state file beside the record of the run (`recordPath`), named after it ("last-run.mounts"
// for "last-run.log"); empty for none.
std::string MountStatePath(const std::string& recordPath);
std::vector<std::string> LoadMountState(const std::string& statePath, const std::string& source);

// After a run that was not stopped: remembers the source's mount points now, and those that were
// held back as not mounted (they stay remembered while their disk is away).
void SaveMountState(const std::string& statePath, const std::string& source,
                    const std::vector<std::string>& heldBack);
