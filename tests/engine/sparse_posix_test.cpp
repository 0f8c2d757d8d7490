/*
 * Builds source files of a set size in which only the listed byte runs are written and the rest is
 * left as holes, runs one job over them, and checks each copy. Each copy must match its source in
 * size and in every byte, and must have no more blocks allocated than the source. MakeHoledFile
 * writes each run with pwrite at its offset and then sets the final length. The cases cover a file
 * that is all hole, data at both ends, data only in the middle, several runs spread far apart, and
 * a file with no hole at all.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/walk_fixture.h"

namespace {

struct DataRun {
  off_t at;
  std::string bytes;
};

// A file of the size holding only the runs; the rest is left as holes.
void MakeHoledFile(const std::string& path, off_t size, const std::vector<DataRun>& runs) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  for (const DataRun& run : runs) {
    ASSERT_EQ(pwrite(fd, run.bytes.data(), run.bytes.size(), run.at),
              static_cast<ssize_t>(run.bytes.size()));
  }
  // Setting the length after the writes leaves everything past the last run as a hole; for
  // "all-hole", which has no runs, this call alone gives the file its 16 MiB.
  ASSERT_EQ(ftruncate(fd, size), 0);
  close(fd);
  SetWriteTime(path, kBaseTime);
}

std::string WholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct stat StatOf(const std::string& path) {
  struct stat st = {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(SparseCopy, HolesStayHolesAndTheBytesAreTheSame) {
  const off_t mib = 1 << 20;
  const std::string block(64 * 1024, 'x');
  struct Case {
    const char* name;
    off_t size;
    std::vector<DataRun> runs;
  };
  const Case cases[] = {
      {"all-hole", 16 * mib, {}},
      {"data-at-both-ends", 16 * mib, {{0, "head" + block}, {16 * mib - 4, "tail"}}},
      {"data-in-the-middle-only", 12 * mib, {{6 * mib, block + "middle"}}},
      {"several-runs-past-a-chunk", 12 * mib, {{0, block}, {9 * mib, block}, {11 * mib, block}}},
      {"dense", 3 * mib / 2, {{0, std::string(3 * mib / 2, 'd')}}},
  };
  WalkFixture f;
  for (const Case& c : cases) MakeHoledFile(f.S(c.name), c.size, c.runs);
  f.Run(0);
  for (const Case& c : cases) {
    const struct stat source = StatOf(f.S(c.name));
    const struct stat copy = StatOf(f.T(c.name));
    EXPECT_EQ(copy.st_size, source.st_size) << " in [" << c.name << ']';
    // st_blocks counts allocated blocks, so a copy that wrote zeros into the holes would have more
    // blocks than its source.
    EXPECT_LE(copy.st_blocks, source.st_blocks) << " in [" << c.name << ']';
    // EXPECT_TRUE on a comparison keeps a mismatch from printing megabytes of content.
    EXPECT_TRUE(WholeFile(f.T(c.name)) == WholeFile(f.S(c.name))) << " in [" << c.name << ']';
  }
}

}  // namespace
