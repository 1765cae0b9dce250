// The game writes its paths the Windows way, "gfx\Arrow2.png"; every file the
// framework opens goes through this first.
#pragma once

#include <string>

// "\" becomes "/".
std::string PortablePath(const std::string& path);
