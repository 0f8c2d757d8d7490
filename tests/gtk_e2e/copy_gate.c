// Preloaded into the program by the tests that need a job caught in the middle: while the file
// named by PLIVEX_TEST_COPY_GATE exists, every kernel copy waits at its start (after creating
// "<gate>.entered"), and each copies at most 1 MiB, so a stop is seen between two of them.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef ssize_t (*CopyFileRange)(int, off_t*, int, off_t*, size_t, unsigned int);

ssize_t copy_file_range(int fdIn, off_t* offIn, int fdOut, off_t* offOut, size_t length,
                        unsigned int flags) {
  static CopyFileRange real;
  if (!real) real = (CopyFileRange)dlsym(RTLD_NEXT, "copy_file_range");
  const char* gate = getenv("PLIVEX_TEST_COPY_GATE");
  if (gate) {
    char entered[4096];
    snprintf(entered, sizeof entered, "%s.entered", gate);
    const int marker = open(entered, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (marker >= 0) close(marker);
    // Bounded, so a test that forgets the gate cannot hang the program for ever.
    const struct timespec tick = {0, 10 * 1000 * 1000};
    for (int i = 0; i < 6000 && access(gate, F_OK) == 0; ++i) nanosleep(&tick, NULL);
    if (length > (1u << 20)) length = 1u << 20;
  }
  return real(fdIn, offIn, fdOut, offOut, length, flags);
}
