// Files on disk as tests set them up and check them: whole files as bytes, and
// what stands at a path, looked at without following links or blocking.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// Every byte of the file; empty when it does not open. Never call it on a FIFO.
inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Afterwards the file holds exactly these bytes; a failure fails the test.
inline void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  WriteFileBytes(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The names in a folder, sorted: a temporary file left behind shows here.
inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What stands at the path, links not followed: "file <bytes>", "link -> <target>",
// "folder", "fifo", "device", "other" or "missing".
inline std::string OnDisk(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  switch (fs::symlink_status(path, error).type()) {
    case fs::file_type::regular:
      return "file " + ReadFileBytes(path);
    case fs::file_type::symlink:
      return "link -> " + fs::read_symlink(path, error).string();
    case fs::file_type::directory:
      return "folder";
    case fs::file_type::fifo:
      return "fifo";
    case fs::file_type::character:
    case fs::file_type::block:
      return "device";
    case fs::file_type::not_found:
      return "missing";
    default:
      return "other";
  }
}

// A character device that reads as endless zeros, to point links at. A save
// that wrongly went through a link would replace the device node, so root,
// who could replace the system's /dev/zero, gets a node of its own made at
// `node`; anyone else gets /dev/zero, which they cannot replace. Empty when
// root may not make the node.
inline std::string ZeroDevice(const std::string& node) {
  if (geteuid() != 0) return "/dev/zero";
  return mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0 ? node : "";
}
