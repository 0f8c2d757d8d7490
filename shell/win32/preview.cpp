#include "shell/win32/preview.h"

#include <vector>

#include "engine/job.h"
#include "job/checks.h"
#include "job/exit_status.h"
#include "job/messages.h"
#include "job/mount_guard.h"
#include "job/run_record.h"
#include "settings/settings.h"
#include "shell/exe_path.h"
#include "shell/win32/instance.h"

int RunPreview() {
  RunRecord record;
  record.SetPath(RunLogPath());
  record.SetPreview();
  // A preview beside a running job would list what that job is changing.
  if (InstanceNameTaken()) {
    record.Refused("", "", {{kAlreadyRunningMessage, ""}});
    return kExitNotRun;
  }
  const std::string settingsPath = SettingsPathForExe();
  const SettingsValues settings = ReadSettingsFile(settingsPath);
  const std::vector<RunRefusal> refusals =
      CheckJobFolders(settings.sourceFolder, settings.targetFolder, settingsPath);
  if (!refusals.empty()) {
    record.Refused(settings.sourceFolder, settings.targetFolder, refusals);
    return kExitNotRun;
  }
  JobStop stop;
  JobOrder order;
  order.source = settings.sourceFolder;
  order.target = settings.targetFolder;
  order.synchronize = settings.synchronizeTarget != 0;
  order.stop = &stop;
  order.dryRun = 1;
  order.flush = 0;
  order.unmountedFolders = UnmountedSourceFolders(
      order.source, LoadMountState(MountStatePath(record.Path()), order.source));
  // Nobody is asked anything: deletes that would take most of the target are shown as kept.
  JobEvents events;
  record.Begin(settings.sourceFolder, settings.targetFolder);
  const JobResult result = RunJob(order, &events);
  if (result.end == JobEnd::kRefused) {
    record.Refused(settings.sourceFolder, settings.targetFolder,
                   LinkRefusals(result, settings.sourceFolder, settings.targetFolder));
    return kExitNotRun;
  }
  record.Previewed(result);
  // The record is all a preview hands back: one that could not be written showed nothing.
  if (record.Written().empty()) return kExitNotRun;
  return PreviewExitStatusOf(result);
}
