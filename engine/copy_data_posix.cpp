#include "engine/copy_data_posix.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

// Between two looks at the stop flag: small enough to stop within a fraction of a second.
static const size_t kChunk = 8u << 20;
static const size_t kBufferSize = 1u << 20;

// Copies the bytes from `begin` up to `end` with plain reads and writes at the same offsets; 0,
// -1 on a read error or a stop, or kCopyWriteFailed.
static int CopyRange(int from, int to, off_t begin, off_t end, const JobStop& stop) {
  thread_local std::vector<char> buffer(kBufferSize);
  size_t sinceCheck = 0;
  for (off_t at = begin; at < end;) {
    if (sinceCheck >= kChunk) {
      if (StopRequested(stop)) return -1;
      sinceCheck = 0;
    }
    const size_t want =
        static_cast<size_t>(std::min<off_t>(end - at, static_cast<off_t>(buffer.size())));
    const ssize_t got = pread(from, buffer.data(), want, at);
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    for (ssize_t written = 0; written < got;) {
      const ssize_t put =
          pwrite(to, buffer.data() + written, static_cast<size_t>(got - written), at + written);
      if (put < 0) {
        if (errno == EINTR) continue;
        return kCopyWriteFailed;
      }
      written += put;
    }
    at += got;
    sinceCheck += static_cast<size_t>(got);
  }
  return 0;
}

// 1 for the errors of a kernel copy that is not offered between two files, where plain reads and
// writes must do the work instead.
static int KernelCopyRefused(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
         error == EBADF;
}

// Copies `size` bytes of `from` into `to`, the kernel's copy first; 0, -1 on an error or a stop,
// or kCopyWriteFailed. Never more than the size the file had when opened: one that grows meanwhile
// (to fill the target, say) is later than its copy and is copied again on the next run.
static int CopyDense(int from, int to, off_t size, const JobStop& stop) {
  for (off_t copied = 0; copied < size;) {
    if (StopRequested(stop)) return -1;
    const size_t want = static_cast<size_t>(std::min<off_t>(size - copied, kChunk));
    const ssize_t got = copy_file_range(from, nullptr, to, nullptr, want, 0);
    if (got == 0) return 0;
    if (got < 0)
      return copied == 0 && KernelCopyRefused(errno) ? CopyRange(from, to, 0, size, stop) : -1;
    copied += got;
  }
  return 0;
}

// Copies the data runs of a file with holes one by one and leaves the holes unwritten, so the
// copy takes no more blocks than its source. 0, -1 on an error or a stop, kCopyWriteFailed, or 1
// when the file system cannot tell data from holes (nothing has been written then).
static int CopySparse(int from, int to, off_t size, const JobStop& stop) {
  for (off_t at = 0; at < size;) {
    if (StopRequested(stop)) return -1;
    const off_t data = lseek(from, at, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // only a hole is left
    if (data < 0) return at == 0 && (errno == EINVAL || errno == EOPNOTSUPP) ? 1 : -1;
    if (data >= size) break;  // data the file gained after it was opened
    off_t hole = lseek(from, data, SEEK_HOLE);
    if (hole < 0) return -1;
    hole = std::min(hole, size);
    for (off_t in = data, out = data; in < hole;) {
      if (StopRequested(stop)) return -1;
      const size_t want = static_cast<size_t>(std::min<off_t>(hole - in, kChunk));
      const ssize_t got = copy_file_range(from, &in, to, &out, want, 0);
      if (got < 0 && in == data && KernelCopyRefused(errno)) {
        const int copied = CopyRange(from, to, data, hole, stop);
        if (copied != 0) return copied;
        break;
      }
      if (got < 0) return -1;
      if (got == 0) return 0;  // the file shrank meanwhile: it is later than its copy
    }
    at = hole;
  }
  // The trailing hole: the length without writing its blocks.
  return ftruncate(to, size) == 0 ? 0 : kCopyWriteFailed;
}

int CopyData(int from, int to, const struct stat& st, const JobStop& stop) {
  // Fewer blocks than bytes is the mark of holes; a dense file takes the straight path.
  if (st.st_blocks * 512 < st.st_size) {
    const int sparse = CopySparse(from, to, st.st_size, stop);
    if (sparse <= 0) return sparse;
  }
  return CopyDense(from, to, st.st_size, stop);
}
