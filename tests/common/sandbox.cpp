/*
 * Holds the sandbox parts shared by both platforms: joining relative paths onto the root, removing
 * the root on destruction, and the file helpers, each of which reaches its file through HostPath.
 */
#include "common/sandbox.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/paths.h"

namespace fs = std::filesystem;

std::string Sandbox::Path(const std::string& relative) const {
  std::string path = root_;
  path += kSeparator;
  // For root "R", "a/b" gives R, kSeparator, a, kSeparator, b.
  for (char c : relative) path += c == '/' ? kSeparator : c;
  return path;
}

Sandbox::~Sandbox() {
  RemoveTree(root_);
}

void MakeFolder(const std::string& path) {
  // Makes one level only, so the parent must already exist.
  fs::create_directory(HostPath(path));
}

std::string MakeDeepFolder(const std::string& top, size_t length) {
  MakeFolder(top);
  std::string below;
  // Each round adds 41 characters: with a 10-character top and a length of 100, three folders are
  // made, ending at 133.
  while (top.size() + below.size() < length) {
    below += kSeparator + std::string(40, 'd');
    MakeFolder(top + below);
  }
  return below;
}

void WriteFileText(const std::string& path, const std::string& content) {
  std::ofstream out(HostPath(path), std::ios::binary | std::ios::trunc);
  out << content;
}

void WriteFile(const std::string& path, const std::string& content, int64_t time) {
  WriteFileText(path, content);
  SetWriteTime(path, time);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(HostPath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
