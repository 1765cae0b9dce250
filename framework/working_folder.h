// Start-up in the executable's folder, where the game's files lie, wherever
// that folder is.
#pragma once

#include <string>

// Makes the folder that holds the executable the working folder. False when it
// cannot, with *failure saying what failed and why, as one line for the player.
bool SetWorkingFolderToExecutable(std::string* failure);

// The executable's path as the system links it at procLink; where that link
// cannot be read (no /proc, or a path too long for it), the path the program
// was started by. Empty with *error set when neither is known.
std::string ExecutablePath(const std::string& procLink, int* error);

// Enters the folder of the executable at that path; false with *failure as above.
bool EnterFolderOf(const std::string& executable, std::string* failure);

// Enters a folder whose path may be longer than the system's limit, one step
// at a time where it must. On failure the working folder is left as it was and
// *error is set.
bool EnterFolder(const std::string& path, int* error);
