#include "shell/settings_trust_posix.h"

#include <unistd.h>

#include "engine/trusted_path_posix.h"

int SettingsFileTrusted(const std::string& path) {
  if (geteuid() != 0 || path.empty()) return 1;
  int fd = -1;
  // Any other failure to open it leaves the file unread as well.
  const int opened = OpenTrustedPath(path, kTrustOwnLinks | kTrustOwnEntries, &fd);
  if (fd >= 0) close(fd);
  return opened != kPathUntrusted;
}
