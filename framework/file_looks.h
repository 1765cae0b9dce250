// What other users see of a file besides its bytes: owner, group, permission
// bits, every extended attribute (ACLs among them) and the file's own flags
// (chattr's no-atime, no-dump, sync, undeletable, secure deletion, ...).
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

// Calls fill with a buffer of the size it asks for (fill(nullptr, 0) asks)
// until the buffer is large enough; the bytes it gave, or false with errno set.
bool ReadSized(const std::function<ssize_t(char*, size_t)>& fill, std::string* bytes);

// Gives the empty file `to` every look of the file `from` before a byte goes
// in: owner and group, extended attributes (dropping any it came with), mode
// and flags. True only when the system then shows all of them the same: it
// may quietly leave out what this user may not set.
bool GiveLooks(int to, int from);
