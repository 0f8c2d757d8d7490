#include <atomic>
#include <chrono>
#include <cstring>

#include "engine/fs.h"

static const char kTempPrefix[] = ".plivex-tmp-";
static const size_t kTempPrefixLength = sizeof(kTempPrefix) - 1;
static const size_t kTempSuffixLength = 6;
static const char kTempAlphabet[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

static int IsTempCharacter(char c) {
  return c != '\0' && std::strchr(kTempAlphabet, c) != nullptr;
}

int IsDotName(const std::string& name) {
  return name == "." || name == "..";
}

int IsTempName(const std::string& name) {
  if (name.size() != kTempPrefixLength + kTempSuffixLength) return 0;
  if (name.compare(0, kTempPrefixLength, kTempPrefix) != 0) return 0;
  for (size_t i = kTempPrefixLength; i < name.size(); ++i) {
    if (!IsTempCharacter(name[i])) return 0;
  }
  return 1;
}

std::string MakeTempName() {
  // Not secret, only unlikely to collide; creation is exclusive and retried on a clash.
  static std::atomic<uint64_t> counter{0};
  uint64_t x = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
  std::string name = kTempPrefix;
  for (size_t i = 0; i < kTempSuffixLength; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    name += kTempAlphabet[x % (sizeof(kTempAlphabet) - 1)];
  }
  return name;
}
