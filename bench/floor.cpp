// The yardstick for a no-change run: the least file-system work any tool must do to find that
// nothing changed. Lists each source folder once and looks up every entry in the source and in
// the target, without following links; with --prune it also lists each target folder and looks
// up each of its entries in the source (the listing tells folders apart). It changes nothing.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

struct FloorCounts {
  long listed = 0;   // entries read from listings
  long lookups = 0;  // fstatat calls
  long found = 0;    // lookups that found an entry
};

static int IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

static int LookUp(int folder, const char* name, struct stat* info, FloorCounts& counts) {
  if (folder < 0) return 0;
  ++counts.lookups;
  if (fstatat(folder, name, info, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  ++counts.found;
  return 1;
}

static int OpenFolderAt(int parent, const char* name) {
  if (parent < 0) return -1;
  return openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Walks `listed` (closing it) and looks up each entry in `other`, and with `statListed` in
// `listed` too; descends where the entry is a folder on the listed side. `other` may be -1 when
// that side has no such folder. Without `statListed` the listing's type says what a folder is.
static void Walk(int listed, int other, int statListed, FloorCounts& counts) {
  DIR* listing = fdopendir(listed);
  if (listing == nullptr) {
    close(listed);
    return;
  }
  while (dirent* entry = readdir(listing)) {
    const char* name = entry->d_name;
    if (IsDotOrDotDot(name)) continue;
    ++counts.listed;
    struct stat here;
    struct stat there;
    int isFolder = 0;
    if (statListed || entry->d_type == DT_UNKNOWN) {
      isFolder = LookUp(listed, name, &here, counts) && S_ISDIR(here.st_mode);
    } else {
      isFolder = entry->d_type == DT_DIR;
    }
    int hasCounterpart = LookUp(other, name, &there, counts);
    if (!isFolder) continue;
    int child = OpenFolderAt(listed, name);
    if (child < 0) continue;
    int otherChild = hasCounterpart && S_ISDIR(there.st_mode) ? OpenFolderAt(other, name) : -1;
    Walk(child, otherChild, statListed, counts);
    if (otherChild >= 0) close(otherChild);
  }
  closedir(listing);
}

static int Usage() {
  std::fprintf(stderr, "usage: plivex-floor SOURCE TARGET [--prune]\n");
  return 2;
}

int main(int argc, char** argv) {
  const char* folders[2] = {nullptr, nullptr};
  int folderCount = 0;
  int prune = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--prune") == 0) {
      prune = 1;
    } else if (argv[i][0] == '-' || folderCount == 2) {
      return Usage();
    } else {
      folders[folderCount++] = argv[i];
    }
  }
  if (folderCount != 2) return Usage();

  FloorCounts counts;
  int source = open(folders[0], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int target = open(folders[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (source < 0 || target < 0) {
    std::fprintf(stderr, "plivex-floor: cannot open %s\n", source < 0 ? folders[0] : folders[1]);
    return 1;
  }
  // The copy walk needs the source's times; the prune walk only whether the source has a name.
  Walk(dup(source), target, 1, counts);
  if (prune) Walk(dup(target), source, 0, counts);
  close(source);
  close(target);
  std::printf("listed %ld, looked up %ld, found %ld\n", counts.listed, counts.lookups,
              counts.found);
  return 0;
}
