/*
 * Turns backslashes into forward slashes, and takes a slash-separated path's folder part, so
 * backslashed paths go through PortablePath first.
 */
#include "portable_path.h"

std::string PortablePath(const std::string& path) {
  std::string result = path;
  for (char& c : result)
    if (c == '\\') c = '/';
  return result;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // A bare name such as "a.png" lies in ".", while "/a.png" gives the root "/", not an empty
  // string.
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}
