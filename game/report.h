// The game's messages on stderr: one line each, naming the file in full where
// one is involved. Nothing else of the game writes to stderr.
#pragma once

#include <filesystem>
#include <iostream>
#include <string>

#include "framework.h"

// Why the program ends early, under its name; false, so a failing step can
// `return Fail(...)`.
inline bool Fail(const std::string& what, const std::string& reason = {}) {
  std::cerr << "Vorbel#67: " << what << (reason.empty() ? "" : ": " + reason) << "\n";
  return false;
}

// Something went wrong that the game plays on through.
inline void Warn(const std::string& message) {
  std::cerr << "warning: " << message << "\n";
}

// A path the game passes as written, as the user would look for it: absolute,
// with "/" between folders; as given when the working folder cannot be read.
inline std::string ShownPath(const std::string& url) {
  const std::string path = PortablePath(url);
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.string();
}
