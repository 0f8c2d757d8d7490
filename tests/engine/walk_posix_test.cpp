#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "engine/failures.h"
#include "engine/fs.h"
#include "engine/walk_fixture.h"

namespace {

using Tree = std::vector<std::string>;

std::string LinkText(const std::string& path) {
  char text[4096];
  const ssize_t length = readlink(path.c_str(), text, sizeof text);
  return length < 0 ? std::string("(not a link)") : std::string(text, static_cast<size_t>(length));
}

void MakeLink(const std::string& text, const std::string& path, int64_t time) {
  ASSERT_EQ(symlink(text.c_str(), path.c_str()), 0) << path;
  SetWriteTime(path, time);
}

TEST(WalkPosix, LinksAreCopiedAsLinksAndNeverFollowed) {
  WalkFixture f;
  MakeFolder(f.box.Path("outside"));
  WriteFile(f.box.Path("outside/precious.txt"), "p");
  WriteFile(f.S("file.txt"), "f");
  MakeFolder(f.S("sub"));
  MakeLink("file.txt", f.S("file-link"), kBaseTime + 1);
  MakeLink("../../outside", f.S("sub/folder-link"), kBaseTime + 2);
  MakeLink("nowhere", f.S("dangling"), kBaseTime + 3);
  MakeLink("..", f.S("sub/cycle"), kBaseTime + 4);

  f.Run(1);

  EXPECT_EQ(Snapshot(f.target), (Tree{"dangling->nowhere", "file-link->file.txt", "file.txt=f",
                                      "sub/", "sub/cycle->..", "sub/folder-link->../../outside"}));
  // Each link carries its own last-write time, so the next run compares equal.
  EXPECT_EQ(WriteTime(f.T("file-link")), kBaseTime + 1);
  EXPECT_EQ(WriteTime(f.T("sub/folder-link")), kBaseTime + 2);
  EXPECT_EQ(WriteTime(f.T("dangling")), kBaseTime + 3);
  EXPECT_EQ(Snapshot(f.box.Path("outside")), (Tree{"precious.txt=p"}));
}

TEST(WalkPosix, LinksAreComparedByTheirOwnTime) {
  WalkFixture f;
  WriteFile(f.S("data"), "d", kBaseTime + 1000);
  MakeLink("data", f.S("equal"), kBaseTime);
  MakeLink("data", f.S("later"), kBaseTime + 1);
  MakeLink("old-text", f.T("equal"), kBaseTime);
  MakeLink("old-text", f.T("later"), kBaseTime);
  f.Run(0);
  EXPECT_EQ(LinkText(f.T("equal")), "old-text");
  EXPECT_EQ(LinkText(f.T("later")), "data");
}

TEST(WalkPosix, NothingIsWrittenOrDeletedThroughATargetLink) {
  for (int synchronize = 0; synchronize <= 1; ++synchronize) {
    WalkFixture f;
    MakeFolder(f.box.Path("outside"));
    WriteFile(f.box.Path("outside/precious.txt"), "p");
    // The target has links where the source has a folder, and where the source has nothing.
    MakeFolder(f.S("sub"));
    WriteFile(f.S("sub/new.txt"), "n");
    MakeLink("../outside", f.T("sub"), kBaseTime);
    MakeLink("../outside", f.T("gone"), kBaseTime);

    f.Run(synchronize);

    EXPECT_EQ(Snapshot(f.box.Path("outside")), (Tree{"precious.txt=p"})) << synchronize;
    if (synchronize) {
      // The link itself made way for the folder.
      EXPECT_EQ(Snapshot(f.target), (Tree{"sub/", "sub/new.txt=n"}));
    } else {
      EXPECT_EQ(LinkText(f.T("sub")), "../outside");
      EXPECT_EQ(LinkText(f.T("gone")), "../outside");
    }
  }
}

// Files, folders, links and special files in each other's place: with Synchronize Target the
// source's kind wins in one run, never by time; without, nothing changes and each is reported.
TEST(WalkPosix, EveryKindChangeIsReplacedWithSynchronizeAndReportedWithout) {
  struct Case {
    const char* name;
    const char* source;  // "file", "folder", "link"
    const char* target;  // "file", "folder", "link", "pipe"
  };
  const Case cases[] = {
      {"link-was-folder", "link", "folder"}, {"folder-was-link", "folder", "link"},
      {"file-was-link", "file", "link"},     {"link-was-file", "link", "file"},
      {"file-was-pipe", "file", "pipe"},     {"folder-was-pipe", "folder", "pipe"},
  };
  auto make = [](const std::string& kind, const std::string& path, const std::string& text) {
    // Every target entry is later than its source's, so no time could ask for a copy.
    const int64_t time = text == "source" ? kBaseTime : kBaseTime + 1000;
    if (kind == "file") WriteFile(path, text, time);
    if (kind == "link") MakeLink(text, path, time);
    if (kind == "pipe") {
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    }
    if (kind == "folder") {
      MakeFolder(path);
      WriteFile(path + "/inside", text);
      SetWriteTime(path, time);
    }
  };
  for (int synchronize = 0; synchronize <= 1; ++synchronize) {
    WalkFixture f;
    MakeFolder(f.box.Path("outside"));
    WriteFile(f.box.Path("outside/precious.txt"), "p");
    for (const Case& c : cases) {
      make(c.source, f.S(c.name), "source");
      make(c.target, f.T(c.name), c.target == std::string("link") ? "../outside" : "target");
    }
    for (int run = 1; run <= 3; ++run) {
      f.Run(synchronize);
      int kindsRight = 1;
      for (const Case& c : cases) {
        struct stat st;
        ASSERT_EQ(lstat(f.T(c.name).c_str(), &st), 0) << c.name;
        const std::string kind = S_ISDIR(st.st_mode)   ? "folder"
                                 : S_ISLNK(st.st_mode) ? "link"
                                 : S_ISREG(st.st_mode) ? "file"
                                                       : "pipe";
        EXPECT_EQ(kind, synchronize ? c.source : c.target) << c.name << " run " << run;
        kindsRight &= kind == (synchronize ? c.source : c.target);
      }
      // A pipe left in the target would hold the snapshot for ever.
      ASSERT_TRUE(kindsRight);
      if (synchronize) {
        EXPECT_EQ(f.result.failures.count, 0u) << "run " << run;
        EXPECT_EQ(Snapshot(f.target), Snapshot(f.source)) << "run " << run;
      } else {
        EXPECT_EQ(f.result.failures.count, std::size(cases)) << "run " << run;
        for (const Failure& failure : f.result.failures.items)
          EXPECT_EQ(failure.action, FailureAction::kKept);
      }
      EXPECT_EQ(Snapshot(f.box.Path("outside")), (Tree{"precious.txt=p"}));
    }
  }
}

TEST(WalkPosix, NamesAreBytesMatchedExactly) {
  WalkFixture f;
  const std::string names[] = {"new\nline", "\xFF\xFE",    "star*", "what?",
                               " blank ",   "back\\slash", "A.txt"};
  for (const std::string& name : names) WriteFile(f.S(name), name);
  MakeFolder(f.S("dir\n\xFF"));
  WriteFile(f.S("dir\n\xFF/inner*?"), "i");
  // A target name that differs only in case is another name here.
  WriteFile(f.T("a.txt"), "lower");

  f.Run(1);

  EXPECT_EQ(Snapshot(f.target), Snapshot(f.source));
  EXPECT_EQ(PathExists(f.T("a.txt")), 0);
}

TEST(WalkPosix, PipesAndSocketsArePassedOverUnopenedAndAreNoFailure) {
  WalkFixture f;
  ASSERT_EQ(mkfifo(f.S("pipe").c_str(), 0644), 0);
  MakeFolder(f.S("sub"));
  ASSERT_EQ(mkfifo(f.S("sub/pipe").c_str(), 0644), 0);
  const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listening, 0);
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  const std::string socketPath = f.S("sub/socket");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  WriteFile(f.S("after.txt"), "a");
  // A backup that had a file of a pipe's name keeps it: the source still has the name.
  WriteFile(f.T("pipe"), "old file");
  for (int synchronize = 0; synchronize <= 1; ++synchronize) {
    f.Run(synchronize);  // would block forever if a pipe were opened
    EXPECT_EQ(f.result.failures.count, 0u) << synchronize;
    EXPECT_EQ(Snapshot(f.target), (Tree{"after.txt=a", "pipe=old file", "sub/"})) << synchronize;
  }
  close(listening);
}

TEST(WalkPosix, AWriteThatFailsPartWayKeepsTheOldFileAndLeavesNoTemporary) {
  WalkFixture f;
  WriteFile(f.S("big"), std::string(4 << 20, 'n'), kBaseTime + 1);
  WriteFile(f.T("big"), "old", kBaseTime);
  WriteFile(f.S("small"), "s", kBaseTime);
  // A file size limit makes the write fail after 1 MiB, as a full disk would.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit tight = saved;
  tight.rlim_cur = 1 << 20;
  void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  f.Run(0);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(Snapshot(f.target), (Tree{"big=old", "small=s"}));
  EXPECT_EQ(CopyTempVisible(f.target), 0);
}

// The lowest descriptor limit that leaves exactly `count` descriptors free.
rlim_t LimitLeaving(int count) {
  rlim_t limit = 0;
  int free = 0;
  while (free < count) {
    if (fcntl(static_cast<int>(limit), F_GETFD) < 0) ++free;
    ++limit;
  }
  return limit;
}

TEST(WalkPosix, ASourceFolderThatCantBeOpenedCausesNoDeletes) {
  WalkFixture f;
  MakeFolder(f.S("sub"));
  MakeFolder(f.T("sub"));
  WriteFile(f.T("sub/only-in-target.txt"), "t");
  WriteFile(f.T("gone.txt"), "g");
  // Two roots and the target's subfolder can be opened; the source's subfolder then fails. The
  // count is of one walk's descriptors: one thread.
  // The hard limit too, which the job would raise the soft one to: in a child of its own.
  f.threads = 1;
  const pid_t child = fork();
  if (child == 0) {
    const rlim_t limit = LimitLeaving(3);
    const struct rlimit tight = {limit, limit};
    if (setrlimit(RLIMIT_NOFILE, &tight) != 0) _exit(2);
    f.Run(1);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "no limit could be set";
  EXPECT_EQ(Snapshot(f.target), (Tree{"sub/", "sub/only-in-target.txt=t"}));
}

// Exit statuses of the child that runs a job without privileges.
enum ChildExit { kChildRan = 0, kChildCantDropRoot = 10, kChildNotHeldBack = 11, kChildDied = 12 };

// Permissions do not hold back root, so as root the job runs in a child that has become the
// unprivileged user "nobody" and owns the tree; elsewhere the child keeps the caller's user.
int RunWithUnreadableFolder(WalkFixture& f, const std::string& unreadable) {
  const uid_t nobody = 65534;
  const int asRoot = geteuid() == 0;
  if (asRoot) {
    std::error_code error;
    lchown(f.box.Root().c_str(), nobody, nobody);
    for (auto it = std::filesystem::recursive_directory_iterator(f.box.Root(), error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      lchown(it->path().c_str(), nobody, nobody);
    }
  }
  const pid_t child = fork();
  if (child == 0) {
    if (asRoot && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) {
      _exit(kChildCantDropRoot);
    }
    if (chmod(unreadable.c_str(), 0) != 0) _exit(kChildCantDropRoot);
    if (open(unreadable.c_str(), O_RDONLY | O_DIRECTORY) >= 0) _exit(kChildNotHeldBack);
    f.Run(1);
    _exit(kChildRan);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return kChildDied;
  chmod(unreadable.c_str(), 0755);
  return WIFEXITED(status) ? WEXITSTATUS(status) : kChildDied;
}

TEST(WalkPosix, AnUnreadableSourceFolderCausesNoDeletes) {
  WalkFixture f;
  MakeFolder(f.S("sub"));
  MakeFolder(f.T("sub"));
  WriteFile(f.T("sub/only-in-target.txt"), "t");
  // Deleted by the same run: the job had the right to delete, and kept the other file anyway.
  WriteFile(f.T("gone.txt"), "g");
  ASSERT_EQ(RunWithUnreadableFolder(f, f.S("sub")), kChildRan)
      << "10: can't become an unprivileged owner of the tree, 11: the folder stayed readable";
  EXPECT_EQ(Snapshot(f.target), (Tree{"sub/", "sub/only-in-target.txt=t"}));
}

TEST(WalkPosix, LookupsTellAbsenceFromFailure) {
  FsError error;
  Sandbox box;
  WriteFile(box.Path("file"), "f");
  MakeFolder(box.Path("folder"));
  FsFolder* folder = FsOpenRoot(box.Root(), error);
  ASSERT_NE(folder, nullptr);
  struct Case {
    std::string name;
    FsAnswer answer;
  };
  const Case cases[] = {
      {"file", FsAnswer::kFound},
      {"folder", FsAnswer::kFound},
      {"missing", FsAnswer::kAbsent},
      {"file/below", FsAnswer::kAbsent},  // nothing exists below a file
      {"missing/below", FsAnswer::kAbsent},
      {std::string(300, 'n'), FsAnswer::kFailed},  // the file system can't even be asked
  };
  FsEntry entry;
  for (const Case& c : cases) {
    EXPECT_EQ(FsLookup(folder, c.name, entry, error), c.answer) << " in [" << c.name << ']';
  }
  FsClose(folder);
}

// A folder removed or moved away while open is not still there, nor is a root whose path now
// leads elsewhere. A folder handed to another thread is still checked against its parent, though
// its parent's descriptor belongs to the walk that handed it over, which may have closed it.
TEST(WalkPosix, AFolderThatVanishedMovedOrWasReplacedIsNotStillThere) {
  FsError error;
  Sandbox box;
  for (const char* folder : {"root", "root/sub", "root/a", "root/a/handed"}) {
    MakeFolder(box.Path(folder));
  }
  FsFolder* root = FsOpenRoot(box.Path("root"), error);
  ASSERT_NE(root, nullptr);
  FsFolder* sub = nullptr;
  FsFolder* a = nullptr;
  FsFolder* handed = nullptr;
  ASSERT_EQ(FsOpenChild(root, "sub", &sub, error), FsAnswer::kFound);
  ASSERT_EQ(FsOpenChild(root, "a", &a, error), FsAnswer::kFound);
  ASSERT_EQ(FsOpenChild(a, "handed", &handed, error), FsAnswer::kFound);
  FsHandOver(handed);
  FsClose(a);  // the walk that handed it over is done with the parent
  EXPECT_EQ(FsStillThere(sub), 1);
  EXPECT_EQ(FsStillThere(handed), 1);

  ASSERT_EQ(rmdir(box.Path("root/sub").c_str()), 0);
  EXPECT_EQ(FsStillThere(sub), 0) << "removed while open";
  FsEntry entry;
  EXPECT_EQ(FsLookup(sub, "anything", entry, error), FsAnswer::kAbsent)
      << "why the check is needed";

  ASSERT_EQ(rename(box.Path("root/a/handed").c_str(), box.Path("root/moved").c_str()), 0);
  EXPECT_EQ(FsStillThere(handed), 0) << "moved to another folder of the same tree";
  EXPECT_EQ(FsRelativePath(handed, "x"), "a/handed/x") << "the closed parent still names its place";

  // The whole source replaced (an unplugged disk, a remount): its path leads elsewhere now.
  ASSERT_EQ(rename(box.Path("root").c_str(), box.Path("old-root").c_str()), 0);
  MakeFolder(box.Path("root"));
  EXPECT_EQ(FsStillThere(root), 0);
  FsClose(handed);
  FsClose(sub);
  FsClose(root);
}

// Descriptors the process holds open.
int OpenDescriptors() {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                        std::filesystem::directory_iterator()));
}

// A folder handed over stands on its own: far below it the window of open descriptors still holds,
// paths are still named from the root, and each folder is found again on the way back up, though
// the walk that handed it over has closed its parent.
TEST(WalkPosix, AFolderHandedOverWalksDeeperThanTheWindowOfDescriptors) {
  FsError error;
  Sandbox box;
  const int depth = 60;
  std::string path = "root/a/handed";
  MakeFolder(box.Path("root"));
  MakeFolder(box.Path("root/a"));
  MakeFolder(box.Path(path));
  std::string relative = "a/handed";
  for (int level = 0; level < depth; ++level) {
    path += "/d";
    relative += "/d";
    MakeFolder(box.Path(path));
  }
  WriteFile(box.Path(path + "/bottom.txt"), "b");
  FsFolder* root = FsOpenRoot(box.Path("root"), error);
  ASSERT_NE(root, nullptr);
  FsFolder* a = nullptr;
  FsFolder* handed = nullptr;
  ASSERT_EQ(FsOpenChild(root, "a", &a, error), FsAnswer::kFound);
  ASSERT_EQ(FsOpenChild(a, "handed", &handed, error), FsAnswer::kFound);
  FsHandOver(handed);
  FsClose(a);
  const int before = OpenDescriptors();
  std::vector<FsFolder*> chain(1, handed);
  for (int level = 0; level < depth; ++level) {
    FsFolder* child = nullptr;
    ASSERT_EQ(FsOpenChild(chain.back(), "d", &child, error), FsAnswer::kFound) << "level " << level;
    chain.push_back(child);
  }
  EXPECT_LT(OpenDescriptors() - before, 30) << "one descriptor per level of " << depth;
  EXPECT_EQ(FsRelativePath(chain.back(), "bottom.txt"), relative + "/bottom.txt");
  EXPECT_EQ(FsStillThere(chain.back()), 1);
  for (size_t level = chain.size(); level-- > 0;) {
    std::vector<FsEntry> entries;
    EXPECT_EQ(FsList(chain[level], 0, 0, entries, error), 0) << "level " << level;
    FsEntry entry;
    const std::string below = level + 1 == chain.size() ? "bottom.txt" : "d";
    EXPECT_EQ(FsLookup(chain[level], below, entry, error), FsAnswer::kFound) << "level " << level;
    FsClose(chain[level]);
  }
  FsClose(root);
}

// The listing that goes by the trimmed root text is of the folder the job started with, even
// when that text comes to lead to another folder while the job runs.
TEST(WalkPosix, TheTrimmedListingIsOfTheFolderPinnedAtTheStart) {
  FsError error;
  Sandbox box;
  MakeFolder(box.Path("src"));
  MakeFolder(box.Path("src/first"));
  MakeFolder(box.Path("src "));
  FsFolder* root = FsOpenRoot(box.Path("src "), error);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(FsTrimChangesListing(root), 1);
  ASSERT_EQ(rename(box.Path("src").c_str(), box.Path("src-old").c_str()), 0);
  MakeFolder(box.Path("src"));
  MakeFolder(box.Path("src/second"));
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<FsEntry> entries;
    ASSERT_EQ(FsList(root, 1, 0, entries, error), 0);
    std::vector<std::string> names;
    for (const FsEntry& entry : entries) {
      if (!IsDotName(entry.name)) names.push_back(entry.name);
    }
    EXPECT_EQ(names, std::vector<std::string>{"first"}) << "listing " << pass + 1;
  }
  FsClose(root);
}

// Exit statuses of the child that copies where anonymous files can't be named.
enum NamelessExit {
  kNamelessCopied = 0,
  kNamelessNoNamespace = 20,  // no private mount namespace or system call filter here
  kNamelessStillNamable = 21,
  kNamelessNoAnonymousFiles = 22,  // the target's file system has no O_TMPFILE: nothing to show
  kNamelessNotCopied = 23,
};

// Refuses linkat by descriptor (AT_EMPTY_PATH) as a kernel does to a caller without
// CAP_DAC_READ_SEARCH (before 6.10 even the file's own opener): ENOENT.
int RefuseLinkByDescriptor() {
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[4])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, AT_EMPTY_PATH, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOENT),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
  return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program);
}

// In a minimal chroot /proc is missing, and where a file made with O_TMPFILE can't be named by its
// descriptor either, the copies fall back to named temporaries instead of all failing.
TEST(WalkPosix, CopiesWorkWhereAnonymousFilesCantBeNamed) {
  if (geteuid() != 0) GTEST_SKIP() << "hiding /proc in a private mount namespace needs root";
  WalkFixture f;
  WriteFile(f.S("a.txt"), "a");
  MakeFolder(f.S("sub"));
  WriteFile(f.S("sub/b.txt"), "b");
  WriteFile(f.T("a.txt"), "old", kBaseTime - 1);
  const pid_t child = fork();
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
        mount("none", "/proc", "tmpfs", 0, nullptr) != 0 || RefuseLinkByDescriptor() != 0) {
      _exit(kNamelessNoNamespace);
    }
    const int anonymous = open(f.target.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (anonymous < 0) _exit(kNamelessNoAnonymousFiles);
    const std::string probe = f.T("probe");
    if (linkat(anonymous, "", AT_FDCWD, probe.c_str(), AT_EMPTY_PATH) == 0 ||
        access("/proc/self/fd", F_OK) == 0) {
      _exit(kNamelessStillNamable);
    }
    close(anonymous);
    f.Run(0);
    _exit(f.result.failures.count == 0 ? kNamelessCopied : kNamelessNotCopied);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNamelessNoAnonymousFiles) {
    GTEST_SKIP() << "the sandbox's file system has no O_TMPFILE";
  }
  ASSERT_EQ(WEXITSTATUS(status), kNamelessCopied)
      << "20: no private mount namespace or filter, 21: the file could still be named, 23: copies "
         "failed";
  EXPECT_EQ(Snapshot(f.target), (Tree{"a.txt=a", "sub/", "sub/b.txt=b"}));
}

}  // namespace

namespace {

// Run under a low limit of open descriptors (one the job can't raise), many threads fit it: what
// one thread copies, sixteen do, with nothing failing for want of a descriptor.
TEST(WalkPosix, ALowDescriptorLimitFailsNothing) {
  WalkFixture f;
  for (int folder = 0; folder < 60; ++folder) {
    const std::string sub = "sub" + std::to_string(folder) + "/";
    MakeFolder(f.S(sub));
    for (int i = 0; i < 16; ++i) WriteFile(f.S(sub + std::to_string(i)), sub);
  }
  std::string deep = "deep";
  MakeFolder(f.S(deep));
  for (int level = 0; level < 40; ++level) {
    deep += "/d";
    MakeFolder(f.S(deep));
  }
  WriteFile(f.S(deep + "/bottom"), "bottom");
  const pid_t child = fork();
  if (child == 0) {
    const struct rlimit limit = {64, 64};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(2);
    f.threads = 16;
    f.Run(0);
    _exit(f.result.failures.count == 0 && f.result.counts.filesCopied == 961 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: files failed or were left out, 2: no limit could be set";
  EXPECT_EQ(ReadFile(f.T(deep + "/bottom")), "bottom");
}

// Makes one system call fail with EIO, as a disk that went bad does, and refuses the kernel's copy
// (ENOSYS) so that the bytes go through plain reads and writes.
int FailWithIo(long call) {
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_copy_file_range, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
  return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program);
}

// An I/O error in the middle of a copy names the disk it came from: the target's path when writing
// the copy failed (a backup disk going bad must not read as a bad source), the source's when
// reading failed. The old copy stays either way.
TEST(WalkPosix, AnIoErrorNamesTheDiskThatFailed) {
  const struct {
    const char* what;
    long call;
    const char* line;  // "action side path: reason", as FailureLines gives it
  } cases[] = {
      {"writing the copy", __NR_pwrite64, "0 1 a.txt: Input/output error"},
      {"reading the source", __NR_pread64, "0 0 a.txt: Input/output error"},
  };
  for (const auto& c : cases) {
    WalkFixture f;
    WriteFile(f.S("a.txt"), "new");
    WriteFile(f.T("a.txt"), "old", kBaseTime - 1);
    int lines[2];
    ASSERT_EQ(pipe(lines), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(lines[0]);
      if (FailWithIo(c.call) != 0) _exit(2);
      f.threads = 1;
      f.Run(0);
      std::string text;
      for (const std::string& line : FailureLines(f.result.failures)) text += line + "\n";
      _exit(write(lines[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 3);
    }
    close(lines[1]);
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = read(lines[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    close(lines[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child) << c.what;
    ASSERT_TRUE(WIFEXITED(status)) << c.what;
    ASSERT_EQ(WEXITSTATUS(status), 0) << c.what << " (2: no system call filter here)";
    EXPECT_EQ(text, std::string(c.line) + "\n") << c.what;
    EXPECT_EQ(ReadFile(f.T("a.txt")), "old") << c.what;
  }
}

}  // namespace
