#include <dlfcn.h>
#include <unistd.h>

#include "common/copy_gate.h"

void HookCopies() {}

// The engine is linked into the test program, so this definition takes the place of the C
// library's for its copies; it waits while the gate is closed, then does the real copy.
extern "C" ssize_t copy_file_range(int in, off_t* inOffset, int out, off_t* outOffset,
                                   size_t length, unsigned int flags) {
  using Real = ssize_t (*)(int, off_t*, int, off_t*, size_t, unsigned int);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "copy_file_range"));
  PassCopyGate();
  return real(in, inOffset, out, outOffset, length, flags);
}
