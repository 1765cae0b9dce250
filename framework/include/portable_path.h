// Paths as the framework handles them. The game writes its paths the Windows
// way, "gfx\Arrow2.png"; every file the framework opens goes through
// PortablePath first.
#pragma once

#include <string>

// "\" becomes "/".
std::string PortablePath(const std::string& path);

// The folder part of a system path: "." for a bare name, "/" for a file of the root.
std::string FolderOf(const std::string& path);
