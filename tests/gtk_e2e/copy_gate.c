// Preloaded into the program by the tests that need a job caught in the middle: while the file
// named by PLIVEX_TEST_COPY_GATE exists, every kernel copy waits at its start (after creating
// "<gate>.entered"), and each copies at most 1 MiB, so a stop is seen between two of them.
// Likewise, while the file named by PLIVEX_TEST_START_GATE exists, a thread the program starts
// through std::thread (its job's worker) waits before its first step; with PLIVEX_TEST_NO_THREADS
// set, such a thread cannot be created at all (as when the system is out of threads).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

// Marks the gate as reached, then waits while it exists; bounded, so a test that forgets the
// gate cannot hang the program for ever.
static void WaitAtGate(const char* gate) {
  char entered[4096];
  snprintf(entered, sizeof entered, "%s.entered", gate);
  const int marker = open(entered, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (marker >= 0) close(marker);
  const struct timespec tick = {0, 10 * 1000 * 1000};
  for (int i = 0; i < 6000 && access(gate, F_OK) == 0; ++i) nanosleep(&tick, NULL);
}

typedef ssize_t (*CopyFileRange)(int, off_t*, int, off_t*, size_t, unsigned int);

ssize_t copy_file_range(int fdIn, off_t* offIn, int fdOut, off_t* offOut, size_t length,
                        unsigned int flags) {
  static CopyFileRange real;
  if (!real) real = (CopyFileRange)dlsym(RTLD_NEXT, "copy_file_range");
  const char* gate = getenv("PLIVEX_TEST_COPY_GATE");
  if (gate) {
    WaitAtGate(gate);
    if (length > (1u << 20)) length = 1u << 20;
  }
  return real(fdIn, offIn, fdOut, offOut, length, flags);
}

typedef int (*PthreadCreate)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

struct HeldStart {
  void* (*routine)(void*);
  void* argument;
};

static void* StartAfterGate(void* data) {
  struct HeldStart start = *(struct HeldStart*)data;
  free(data);
  const char* gate = getenv("PLIVEX_TEST_START_GATE");
  if (gate) WaitAtGate(gate);
  return start.routine(start.argument);
}

// Only threads of the C++ library: the toolkit's own threads must run freely.
static int IsCppLibraryThread(void* (*routine)(void*)) {
  Dl_info info;
  return dladdr((void*)routine, &info) != 0 && info.dli_fname &&
         strstr(info.dli_fname, "libstdc++") != NULL;
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                   void* argument) {
  static PthreadCreate real;
  if (!real) real = (PthreadCreate)dlsym(RTLD_NEXT, "pthread_create");
  if (getenv("PLIVEX_TEST_NO_THREADS") && IsCppLibraryThread(routine)) return EAGAIN;
  struct HeldStart* start = NULL;
  if (getenv("PLIVEX_TEST_START_GATE") && IsCppLibraryThread(routine)) {
    start = malloc(sizeof *start);
  }
  if (!start) return real(thread, attributes, routine, argument);
  start->routine = routine;
  start->argument = argument;
  const int result = real(thread, attributes, StartAfterGate, start);
  if (result != 0) free(start);
  return result;
}
