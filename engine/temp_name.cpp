#include <atomic>
#include <chrono>
#include <cstring>

#include "engine/fs.h"

// A temporary's name is the prefix, a random part and check characters worked out from the
// random part: a name that MakeTempName did not make passes IsTempName by chance about once in
// two thousand million. Letters of one case only, so a disk that folds case stores it as made.
static const char kTempPrefix[] = ".plivex-tmp-";
static const size_t kTempPrefixLength = sizeof(kTempPrefix) - 1;
static const size_t kRandomLength = 10;
static const size_t kCheckLength = 6;
static const char kTempAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
static const uint64_t kAlphabetSize = sizeof(kTempAlphabet) - 1;

static int IsTempCharacter(char c) {
  return c != '\0' && std::strchr(kTempAlphabet, c) != nullptr;
}

static std::string CheckOf(const char* random) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < kRandomLength; ++i) {
    hash ^= static_cast<unsigned char>(random[i]);
    hash *= 0x100000001b3ull;
  }
  // Spreads every input bit over the characters taken.
  hash ^= hash >> 31;
  hash *= 0x9E3779B97F4A7C15ull;
  hash ^= hash >> 29;
  std::string check;
  for (size_t i = 0; i < kCheckLength; ++i, hash /= kAlphabetSize) {
    check += kTempAlphabet[hash % kAlphabetSize];
  }
  return check;
}

int IsDotName(const std::string& name) {
  return name == "." || name == "..";
}

int IsTempName(const std::string& name) {
  if (name.size() != kTempPrefixLength + kRandomLength + kCheckLength) return 0;
  if (name.compare(0, kTempPrefixLength, kTempPrefix) != 0) return 0;
  for (size_t i = kTempPrefixLength; i < name.size(); ++i) {
    if (!IsTempCharacter(name[i])) return 0;
  }
  const char* random = name.c_str() + kTempPrefixLength;
  return name.compare(kTempPrefixLength + kRandomLength, kCheckLength, CheckOf(random)) == 0;
}

std::string MakeTempName() {
  // Not secret, only unlikely to collide; creation is exclusive and retried on a clash.
  static std::atomic<uint64_t> counter{0};
  uint64_t x = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
  std::string random;
  for (size_t i = 0; i < kRandomLength; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    random += kTempAlphabet[x % kAlphabetSize];
  }
  return kTempPrefix + random + CheckOf(random.c_str());
}
