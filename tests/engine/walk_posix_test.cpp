#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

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
  WalkFixture f;
  MakeFolder(f.box.Path("outside"));
  WriteFile(f.box.Path("outside/precious.txt"), "p");
  // The target has links where the source has a folder, and where the source has nothing.
  MakeFolder(f.S("sub"));
  WriteFile(f.S("sub/new.txt"), "n");
  MakeLink("../outside", f.T("sub"), kBaseTime);
  MakeLink("../outside", f.T("gone"), kBaseTime);

  f.Run(1);

  EXPECT_EQ(Snapshot(f.box.Path("outside")), (Tree{"precious.txt=p"}));
  EXPECT_EQ(LinkText(f.T("sub")), "../outside");
  EXPECT_EQ(PathExists(f.T("gone")), 0);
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

TEST(WalkPosix, PipesAndOtherSpecialFilesAreNeverOpened) {
  WalkFixture f;
  ASSERT_EQ(mkfifo(f.S("pipe").c_str(), 0644), 0);
  WriteFile(f.S("after.txt"), "a");
  f.Run(0);  // would block forever if the pipe were opened
  EXPECT_EQ(Snapshot(f.target), (Tree{"after.txt=a"}));
}

TEST(WalkPosix, LeftoversOfInterruptedCopiesAreRemovedAndNeverCopied) {
  WalkFixture f;
  MakeFolder(f.S("sub"));
  WriteFile(f.S("sub/changed.txt"), "new", kBaseTime + 1);
  WriteFile(f.S(".plivex-tmp-Src123"), "a leftover in the source");
  MakeFolder(f.T("sub"));
  WriteFile(f.T("sub/changed.txt"), "old", kBaseTime);
  WriteFile(f.T("sub/.plivex-tmp-aB3xY9"), "half");
  MakeFolder(f.S("quiet"));
  MakeFolder(f.T("quiet"));
  WriteFile(f.T("quiet/.plivex-tmp-Zz0000"), "half");
  // Only names of the exact temporary form are ours.
  WriteFile(f.S(".plivex-tmp-user-file"), "u");

  f.Run(0);
  EXPECT_EQ(Snapshot(f.T("sub")), (Tree{"changed.txt=new"}));
  EXPECT_EQ(PathExists(f.T(".plivex-tmp-Src123")), 0);
  EXPECT_EQ(ReadFile(f.T(".plivex-tmp-user-file")), "u");

  // A folder with nothing to copy keeps its leftover until a synchronizing run meets it.
  EXPECT_EQ(PathExists(f.T("quiet/.plivex-tmp-Zz0000")), 1);
  f.Run(1);
  EXPECT_EQ(PathExists(f.T("quiet/.plivex-tmp-Zz0000")), 0);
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
  // Two roots and the target's subfolder can be opened; the source's subfolder then fails.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  struct rlimit tight = saved;
  tight.rlim_cur = LimitLeaving(3);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  f.Run(1);
  setrlimit(RLIMIT_NOFILE, &saved);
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
  Sandbox box;
  WriteFile(box.Path("file"), "f");
  MakeFolder(box.Path("folder"));
  FsFolder* folder = FsOpenRoot(box.Root());
  ASSERT_NE(folder, nullptr);
  struct Case {
    std::string name;
    int answer;
  };
  const Case cases[] = {
      {"file", kFsFound},
      {"folder", kFsFound},
      {"missing", kFsAbsent},
      {"file/below", kFsAbsent},  // nothing exists below a file
      {"missing/below", kFsAbsent},
      {std::string(300, 'n'), kFsFailed},  // the file system can't even be asked
  };
  FsEntry entry;
  for (const Case& c : cases) {
    EXPECT_EQ(FsLookup(folder, c.name, entry), c.answer) << " in [" << c.name << ']';
  }
  FsClose(folder);
}

TEST(WalkPosix, AFolderThatVanishedOrWasReplacedIsNotStillThere) {
  Sandbox box;
  MakeFolder(box.Path("root"));
  MakeFolder(box.Path("root/sub"));
  FsFolder* root = FsOpenRoot(box.Path("root"));
  ASSERT_NE(root, nullptr);
  FsFolder* sub = nullptr;
  ASSERT_EQ(FsOpenChild(root, "sub", &sub), kFsFound);
  EXPECT_EQ(FsStillThere(sub), 1);

  ASSERT_EQ(rmdir(box.Path("root/sub").c_str()), 0);
  EXPECT_EQ(FsStillThere(sub), 0) << "removed while open";
  FsEntry entry;
  EXPECT_EQ(FsLookup(sub, "anything", entry), kFsAbsent) << "why the check is needed";

  // The whole source replaced (an unplugged disk, a remount): its path leads elsewhere now.
  ASSERT_EQ(rename(box.Path("root").c_str(), box.Path("old-root").c_str()), 0);
  MakeFolder(box.Path("root"));
  EXPECT_EQ(FsStillThere(root), 0);
  FsClose(sub);
  FsClose(root);
}

}  // namespace
