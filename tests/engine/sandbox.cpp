/*
 * A Sandbox owns one scratch folder, builds paths inside it from relative names written with '/',
 * and deletes the folder whole when destroyed. The free functions create folders and files in it,
 * read them back and flatten a tree into the sorted strings the tests compare.
 */
#include "engine/sandbox.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/paths.h"

namespace fs = std::filesystem;

std::string Sandbox::Path(const std::string& relative) const {
  std::string path = root_;
  path += kSeparator;
  // For example, Path("a/b") gives root_, a separator, a, a separator, b.
  for (char c : relative) path += c == '/' ? kSeparator : c;
  return path;
}

Sandbox::~Sandbox() {
  RemoveTree(root_);
}

void MakeFolder(const std::string& path) {
  fs::create_directory(fs::path(path));
}

void WriteFile(const std::string& path, const std::string& content, int64_t time) {
  {
    // The inner scope closes the stream and flushes the content before SetWriteTime; a later flush
    // would move the write time again.
    std::ofstream out(fs::path(path), std::ios::binary | std::ios::trunc);
    out << content;
  }
  SetWriteTime(path, time);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(fs::path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Snapshot(const std::string& folder) {
  std::vector<std::string> entries;
  std::error_code error;
  const fs::path base(folder);
  for (auto it = fs::recursive_directory_iterator(base, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    std::string relative = it->path().lexically_relative(base).generic_string();
    // is_symlink is tested first because is_directory follows a link. The error_code form makes a
    // missing folder yield an empty list, and sorting keeps the result independent of listing
    // order.
    if (it->is_symlink()) {
      entries.push_back(relative + "->" + fs::read_symlink(it->path()).string());
    } else if (it->is_directory()) {
      entries.push_back(relative + "/");
    } else {
      entries.push_back(relative + "=" + ReadFile(it->path().string()));
    }
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}
