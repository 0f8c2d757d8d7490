#pragma once
// A fresh folder per test under the system's temporary folder, removed with everything in it.
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "engine/paths.h"

class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (;;) {
      const std::filesystem::path candidate = base / ("plivex-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) {
        path_ = candidate.string();
        break;
      }
    }
    EnsureTrailingSeparator(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder, ending in the separator.
  const std::string& Path() const { return path_; }
  // A path below the folder; "/" in the name stands for the platform's separator.
  std::string Join(const std::string& name) const {
    std::string joined = path_ + name;
    for (char& c : joined) {
      if (c == '/') c = kSeparator;
    }
    return joined;
  }

 private:
  std::string path_;
};

inline void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
}

inline std::string ReadFileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}
